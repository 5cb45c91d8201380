// The word segmenter: dictionary word graph with the most probable path,
// and a hidden Markov model for runs the dictionary lacks.
#include "support/CMKSegmentor.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <unordered_map>

#include "core/Files.h"
#include "core/Text.h"

namespace {

// States of the model, in the order of the tables: begin, end, middle,
// single. Ties between paths go to the state whose letter sorts last.
enum SegState { kSegB = 0, kSegE = 1, kSegM = 2, kSegS = 3 };
constexpr char kSegLetters[] = "BEMS";
// A character the model never saw, a transition it never makes.
constexpr double kSegMinFloat = -3.14e100;
constexpr double kSegMinInf = -std::numeric_limits<double>::infinity();
// The states each state may follow.
constexpr SegState kSegPrevious[4][2] = {{kSegE, kSegS}, {kSegB, kSegM}, {kSegM, kSegB}, {kSegS, kSegE}};
// Dictionary files above this size are not read.
constexpr uint64_t kSegMaxFileBytes = 64ull << 20;

struct SegHash {
    using is_transparent = void;
    size_t operator()(std::u32string_view text) const { return std::hash<std::u32string_view>()(text); }
};
struct SegEqual {
    using is_transparent = void;
    bool operator()(std::u32string_view a, std::u32string_view b) const { return a == b; }
};

// A block the word graph cuts: Han characters, ASCII letters and digits and
// the joiners + # & . _ % -.
bool SegInDagBlock(char32_t c) {
    return (c >= 0x4E00 && c <= 0x9FD5) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c == '+' || c == '#' || c == '&' || c == '.' || c == '_' || c == '%' ||
           c == '-';
}

bool SegIsHan(char32_t c) { return c >= 0x4E00 && c <= 0x9FD5; }

bool SegIsAsciiAlnum(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

std::optional<std::string> SegReadFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    return plat::fs::readFile(path, kSegMaxFileBytes);
}

std::u32string SegDecode(std::string_view utf8) { return plat::str::toUtf32(plat::str::fromUtf8(utf8)); }

// Splits a line at spaces and tabs.
std::vector<std::string_view> SegFields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') ++end;
        if (end > at) fields.push_back(line.substr(at, end - at));
        at = end;
    }
    return fields;
}

template <class Number>
bool SegNumber(std::string_view text, Number* value) {
    auto result = std::from_chars(text.data(), text.data() + text.size(), *value);
    return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

int SegStateOf(std::string_view letter) {
    if (letter.size() != 1) return -1;
    switch (letter[0]) {
        case 'B': return kSegB;
        case 'E': return kSegE;
        case 'M': return kSegM;
        case 'S': return kSegS;
        default: return -1;
    }
}

template <class Visit>
void SegLines(std::string_view text, Visit visit) {
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        visit(text.substr(at, end - at));
        at = end + 1;
    }
}

}  // namespace

struct CMKSegmentor::Model {
    std::unordered_map<std::u32string, int64_t, SegHash, SegEqual> words;
    size_t longestWord = 0;
    double logTotal = 0;
    double start[4] = {kSegMinFloat, kSegMinFloat, kSegMinFloat, kSegMinFloat};
    double trans[4][4];
    std::unordered_map<char32_t, double> emit[4];

    Model() {
        for (auto& row : trans)
            for (double& value : row) value = kSegMinInf;
    }

    int64_t frequency(std::u32string_view word) const {
        auto found = words.find(word);
        return found == words.end() ? 0 : found->second;
    }

    double emission(int state, char32_t c) const {
        auto found = emit[state].find(c);
        return found == emit[state].end() ? kSegMinFloat : found->second;
    }

    // Loads "word frequency [tag]" lines; false when no line gave a word.
    bool addWords(std::string_view text, double* total) {
        bool any = false;
        SegLines(text, [&](std::string_view line) {
            std::vector<std::string_view> fields = SegFields(line);
            int64_t frequency = 0;
            if (fields.size() < 2 || !SegNumber(fields[1], &frequency) || frequency < 0) return;
            std::u32string word = SegDecode(fields[0]);
            if (word.empty()) return;
            words[word] = frequency;
            longestWord = std::max(longestWord, word.size());
            *total += static_cast<double>(frequency);
            any = true;
        });
        return any;
    }

    bool readModel(std::string_view text) {
        bool any = false;
        SegLines(text, [&](std::string_view line) {
            std::vector<std::string_view> fields = SegFields(line);
            if (fields.empty() || fields[0].front() == '#') return;
            double value = 0;
            if (fields[0] == "start" && fields.size() == 3) {
                int state = SegStateOf(fields[1]);
                if (state >= 0 && SegNumber(fields[2], &value)) start[state] = value, any = true;
            } else if (fields[0] == "trans" && fields.size() == 4) {
                int from = SegStateOf(fields[1]), to = SegStateOf(fields[2]);
                if (from >= 0 && to >= 0 && SegNumber(fields[3], &value)) trans[from][to] = value;
            } else if (fields[0] == "emit" && fields.size() == 4) {
                int state = SegStateOf(fields[1]);
                std::u32string c = SegDecode(fields[2]);
                if (state >= 0 && c.size() == 1 && SegNumber(fields[3], &value)) emit[state][c[0]] = value;
            }
        });
        return any;
    }

    // The model's cut of a run of Han characters.
    void viterbi(std::u32string_view run, std::vector<std::u32string>* out) const {
        size_t n = run.size();
        if (n == 0) return;
        std::vector<std::array<double, 4>> score(n);
        std::vector<std::array<int8_t, 4>> from(n);
        for (int y = 0; y < 4; ++y) score[0][y] = start[y] + emission(y, run[0]);
        for (size_t t = 1; t < n; ++t) {
            for (int y = 0; y < 4; ++y) {
                double em = emission(y, run[t]);
                double best = 0;
                int bestState = -1;
                for (SegState previous : kSegPrevious[y]) {
                    double value = score[t - 1][previous] + trans[previous][y] + em;
                    if (bestState < 0 || value > best ||
                        (value == best && kSegLetters[previous] > kSegLetters[bestState])) {
                        best = value;
                        bestState = previous;
                    }
                }
                score[t][y] = best;
                from[t][y] = static_cast<int8_t>(bestState);
            }
        }
        int state = score[n - 1][kSegS] >= score[n - 1][kSegE] ? kSegS : kSegE;
        std::vector<int> path(n);
        for (size_t t = n; t-- > 0;) {
            path[t] = state;
            if (t > 0) state = from[t][state];
        }
        size_t begin = 0, next = 0;
        for (size_t i = 0; i < n; ++i) {
            if (path[i] == kSegB) {
                begin = i;
            } else if (path[i] == kSegE) {
                out->emplace_back(run.substr(begin, i + 1 - begin));
                next = i + 1;
            } else if (path[i] == kSegS) {
                out->emplace_back(run.substr(i, 1));
                next = i + 1;
            }
        }
        if (next < n) out->emplace_back(run.substr(next));
    }

    // What the model makes of characters the word graph left single: Han
    // runs through the model, letters and digits (with a decimal part and a
    // percent sign) whole, anything else as it comes between them.
    void cutUnknown(std::u32string_view text, std::vector<std::u32string>* out) const {
        size_t at = 0;
        while (at < text.size()) {
            if (SegIsHan(text[at])) {
                size_t end = at;
                while (end < text.size() && SegIsHan(text[end])) ++end;
                viterbi(text.substr(at, end - at), out);
                at = end;
                continue;
            }
            size_t end = at;
            while (end < text.size() && !SegIsHan(text[end])) ++end;
            std::u32string_view other = text.substr(at, end - at);
            size_t i = 0, pending = 0;
            while (i < other.size()) {
                if (!SegIsAsciiAlnum(other[i])) {
                    ++i;
                    continue;
                }
                size_t j = i;
                while (j < other.size() && SegIsAsciiAlnum(other[j])) ++j;
                if (j + 1 < other.size() && other[j] == '.' && other[j + 1] >= '0' && other[j + 1] <= '9') {
                    j += 1;
                    while (j < other.size() && other[j] >= '0' && other[j] <= '9') ++j;
                }
                if (j < other.size() && other[j] == '%') ++j;
                if (i > pending) out->emplace_back(other.substr(pending, i - pending));
                out->emplace_back(other.substr(i, j - i));
                i = pending = j;
            }
            if (other.size() > pending) out->emplace_back(other.substr(pending));
            at = end;
        }
    }

    // The word graph's cut of a block, with the model for what it leaves.
    void cutBlock(std::u32string_view block, std::vector<std::u32string>* out) const {
        size_t n = block.size();
        // best[i]: the score of the best path from i to the end and the last
        // index of its first word.
        std::vector<std::pair<double, size_t>> best(n + 1, {0.0, 0});
        for (size_t i = n; i-- > 0;) {
            bool found = false;
            std::pair<double, size_t> choice{0.0, i};
            size_t longest = std::min(longestWord, n - i);
            for (size_t length = 1; length <= longest; ++length) {
                // Only dictionary words are edges; a character that is none
                // stands alone only when no word starts with it.
                int64_t frequency = this->frequency(block.substr(i, length));
                if (frequency <= 0) continue;
                size_t last = i + length - 1;
                double score = std::log(static_cast<double>(frequency)) - logTotal + best[last + 1].first;
                if (!found || score > choice.first || (score == choice.first && last > choice.second)) {
                    choice = {score, last};
                    found = true;
                }
            }
            if (!found) choice = {std::log(1.0) - logTotal + best[i + 1].first, i};
            best[i] = choice;
        }
        std::u32string single;
        auto flush = [&] {
            if (single.empty()) return;
            if (single.size() == 1)
                out->push_back(single);
            else if (frequency(single) <= 0)
                cutUnknown(single, out);
            else
                for (char32_t c : single) out->emplace_back(1, c);
            single.clear();
        };
        for (size_t i = 0; i < n;) {
            size_t next = best[i].second + 1;
            if (next - i == 1) {
                single.push_back(block[i]);
            } else {
                flush();
                out->emplace_back(block.substr(i, next - i));
            }
            i = next;
        }
        flush();
    }
};

CMKSegmentor::CMKSegmentor() : shared_(true) {}

CMKSegmentor::CMKSegmentor(const std::string& dictionaryPath, const std::string& modelPath,
                           const std::string& userPath) {
    auto dictionary = SegReadFile(dictionaryPath);
    auto tables = SegReadFile(modelPath);
    if (!dictionary || !tables) return;
    auto model = std::make_shared<Model>();
    double total = 0;
    if (!model->addWords(*dictionary, &total) || !model->readModel(*tables)) return;
    if (auto user = SegReadFile(userPath)) model->addWords(*user, &total);
    if (!(total > 0)) return;
    model->logTotal = std::log(total);
    model_ = std::move(model);
}

CMKSegmentor::~CMKSegmentor() = default;

CMKSegmentor& CMKSegmentor::sharedInstance() {
    // Never destroyed: a word hit test on a queue may outlive main's return.
    // The dictionaries load at the first cut that needs them.
    static CMKSegmentor* instance = new CMKSegmentor();
    return *instance;
}

std::shared_ptr<const CMKSegmentor::Model> CMKSegmentor::model() {
    std::lock_guard<std::mutex> hold(mutex_);
    if (model_ || !shared_) return model_;
    auto bundle = plat::Bundle::named("OrvelKitResources");
    if (!bundle) return nullptr;
    auto dictionary = bundle->pathForResourceOfType("jieba.dict.small", "utf8");
    auto tables = bundle->pathForResourceOfType("hmm_model", "utf8");
    auto user = bundle->pathForResourceOfType("user.dict", "utf8");
    if (!dictionary || !tables) return nullptr;
    CMKSegmentor loaded(*dictionary, *tables, user.value_or(std::string()));
    model_ = loaded.model_;
    return model_;
}

bool CMKSegmentor::hasDictionaries() { return model() != nullptr; }

std::vector<std::u32string> CMKSegmentor::cut(std::u32string_view text) {
    std::vector<std::u32string> words;
    std::shared_ptr<const Model> loaded = model();
    if (!loaded) return words;
    size_t at = 0;
    while (at < text.size()) {
        if (SegInDagBlock(text[at])) {
            size_t end = at;
            while (end < text.size() && SegInDagBlock(text[end])) ++end;
            loaded->cutBlock(text.substr(at, end - at), &words);
            at = end;
        } else if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
            words.emplace_back(text.substr(at, 2));
            at += 2;
        } else {
            words.emplace_back(1, text[at]);
            ++at;
        }
    }
    return words;
}

bool CMKSegmentor::cutSentenceCurIndexStartIndexEndIndex(const plat::Str& text, int64_t current, int64_t* start,
                                                         int64_t* end) {
    if (!start || !end) return false;
    std::vector<std::u32string> words = cut(plat::str::toUtf32(text));
    if (words.size() < 2) return false;
    int64_t position = *start;
    for (const std::u32string& word : words) {
        auto length = static_cast<int64_t>(plat::str::fromUtf32(word).size());
        position += length;
        if (current < position) {
            *start = position - length;
            *end = position - 1;
            return true;
        }
    }
    return false;
}
