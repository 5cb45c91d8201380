#include "reflow/Hyphenator.h"

#include "reflow/BlockLayout.h"
#include "reflow/ResourceText.h"
#include "reflow/TextServices.h"
#include "reflow/VeskResourceFolder.h"

#include <sys/stat.h>

#include <algorithm>
#include <cwchar>
#include <map>
#include <memory>
#include <mutex>

namespace {

constexpr wchar_t kExceptionFile[] = L"Resource/Hyphen/en.pattern.exception";
constexpr wchar_t kHyphenMinus = L'-';
constexpr wchar_t kWordBoundary = L'.';

// The pattern file of a language id, or null.
const wchar_t* PatternFileOf(int32_t id) {
    switch (id) {
    case kHyphenationEnglish: return L"Resource/Hyphen/en.pattern";
    case kHyphenationGerman: return L"Resource/Hyphen/de.pattern";
    case kHyphenationGermanTraditional: return L"Resource/Hyphen/de-traditional.pattern";
    default: return nullptr;
    }
}

bool IsAsciiLetter(wchar_t ch) { return (ch >= L'A' && ch <= L'Z') || (ch >= L'a' && ch <= L'z'); }

// The characters that patterns see as letters; everything else separates.
bool IsWordLetter(wchar_t ch) {
    switch (ch) {
    case L'\'': case L'^':
    case 0x00C4: case 0x00D6: case 0x00DC: case 0x00DF:
    case 0x00E4: case 0x00F6: case 0x00FC:
        return true;
    default:
        return IsAsciiLetter(ch);
    }
}

// A to Z and the German capital umlauts in lower case.
wchar_t FoldWordLetter(wchar_t ch) {
    if (ch >= L'A' && ch <= L'Z') return ch + (L'a' - L'A');
    if (ch == 0x00C4 || ch == 0x00D6 || ch == 0x00DC) return ch + 0x20;
    return ch;
}

bool EqualsIgnoringAsciiCase(const char* code, const char* expected) {
    for (; *code && *expected; ++code, ++expected) {
        char c = *code;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
        if (c != *expected) return false;
    }
    return *code == 0 && *expected == 0;
}

// Words whose split points a hyphenator keeps at most.
constexpr size_t kCachedWords = 8192;

}  // namespace

CHyphenator::CHyphenator() = default;

CHyphenator::~CHyphenator() = default;

int32_t CHyphenator::SetLanguage(int32_t id) {
    const std::wstring folder = VeskGetResourceFolder();
    if (folder.empty() || id == kHyphenationNone) return 0;
    if (id == m_languageId && m_currentPatterns) return 1;
    m_languageId = id;
    m_currentPatterns = nullptr;
    auto cached = m_patternCache.find(id);
    if (cached != m_patternCache.end()) {
        m_currentPatterns = cached->second.get();
        return 1;
    }
    if (id == kHyphenationEnglish) {
        LoadExceptions(folder);
        m_words.clear();
    }
    const wchar_t* file = PatternFileOf(id);
    std::wstring path;
    if (!file || !ComposeResourcePath(folder, file, &path)) return 0;
    auto patterns = SharedPatterns(path);
    if (!patterns) return 0;
    m_currentPatterns = patterns.get();
    m_patternCache.emplace(id, std::move(patterns));
    return 1;
}

std::shared_ptr<const CHyphenator::PatternList> CHyphenator::SharedPatterns(const std::wstring& path) {
    // A list is kept with the file number, size and time its file had, and
    // read again when the file changes.
    struct Kept {
        ino_t file = 0;
        off_t size = 0;
        timespec modified{};
        std::shared_ptr<const PatternList> list;
    };
    // Made once and never destroyed: a layout on a worker may still ask
    // while the program's statics go.
    static auto* lock = new std::mutex;
    static auto* lists = new std::map<std::wstring, Kept>;
    std::unique_ptr<char[]> narrow(VeskWideToMultiByte(path.c_str(), kVeskCodePageLocale));
    struct stat st;
    if (!narrow || stat(narrow.get(), &st) != 0) return nullptr;
    const auto same = [&](const Kept& kept) {
        return kept.file == st.st_ino && kept.size == st.st_size && kept.modified.tv_sec == st.st_mtim.tv_sec &&
               kept.modified.tv_nsec == st.st_mtim.tv_nsec;
    };
    {
        std::lock_guard<std::mutex> hold(*lock);
        auto found = lists->find(path);
        if (found != lists->end() && same(found->second)) return found->second.list;
    }
    // Read outside the lock; two first readers at once both read the file.
    auto list = std::make_shared<PatternList>();
    if (!LoadPatterns(path, list.get())) return nullptr;
    std::lock_guard<std::mutex> hold(*lock);
    Kept& kept = (*lists)[path];
    kept.file = st.st_ino;
    kept.size = st.st_size;
    kept.modified = st.st_mtim;
    kept.list = std::move(list);
    return kept.list;
}

int32_t CHyphenator::SetLanguageByCode(const char* code) {
    if (!code) return 0;
    if (EqualsIgnoringAsciiCase(code, "en")) return SetLanguage(kHyphenationEnglish);
    if (EqualsIgnoringAsciiCase(code, "de")) return SetLanguage(kHyphenationGerman);
    return 0;
}

bool CHyphenator::LoadPatterns(const std::wstring& path, PatternList* list) {
    std::wstring text;
    if (!ReadResourceText(path, &text)) return false;
    for (std::wstring_view line : SplitResourceLines(text, L";")) {
        list->push_back(HyphenPattern::Parse(line));
    }
    // Of two patterns with the same letters, the one earlier in the file
    // is found first and is the one applied. The bundle's files are written
    // in this order, which a look over the list confirms in a fraction of
    // the sort's time.
    if (!std::is_sorted(list->begin(), list->end(), HyphenPattern::Less))
        std::stable_sort(list->begin(), list->end(), HyphenPattern::Less);
    return !list->empty();
}

void CHyphenator::LoadExceptions(const std::wstring& folder) {
    std::wstring path;
    if (!ComposeResourcePath(folder, kExceptionFile, &path)) return;
    m_exceptions.clear();
    std::wstring text;
    if (!ReadResourceText(path, &text)) return;
    std::transform(text.begin(), text.end(), text.begin(), FoldWordLetter);
    for (std::wstring_view line : SplitResourceLines(text, L";")) {
        m_exceptions.emplace_back(line);
    }
}

int CHyphenator::CompareWithException(std::wstring_view word, std::wstring_view entry) {
    size_t j = 0;
    for (size_t i = 0; i < word.size(); ++i, ++j) {
        if (j >= entry.size()) return 1;
        if (entry[j] == kHyphenMinus) {
            ++j;
            if (j >= entry.size()) return 1;
        }
        if (word[i] > entry[j]) return 1;
        if (word[i] < entry[j]) return -1;
    }
    return j == entry.size() ? 0 : -1;
}

bool CHyphenator::LookupException(std::wstring_view word, std::vector<uint8_t>& flags) const {
    if (m_languageId != kHyphenationEnglish || m_exceptions.empty()) return false;
    if (!std::all_of(word.begin(), word.end(), IsAsciiLetter)) return false;
    std::wstring folded(word);
    std::transform(folded.begin(), folded.end(), folded.begin(), FoldWordLetter);
    // A binary search over the file's order: the file lists its words
    // sorted without their hyphens.
    ptrdiff_t lo = 0;
    ptrdiff_t hi = static_cast<ptrdiff_t>(m_exceptions.size()) - 1;
    while (lo <= hi) {
        ptrdiff_t mid = lo + (hi - lo) / 2;
        const std::wstring& entry = m_exceptions[static_cast<size_t>(mid)];
        int order = CompareWithException(folded, entry);
        if (order > 0) {
            lo = mid + 1;
        } else if (order < 0) {
            hi = mid - 1;
        } else {
            size_t marks = 0;
            for (size_t j = 0; j < entry.size(); ++j) {
                if (IsAsciiLetter(entry[j])) continue;
                if (j - marks < flags.size()) flags[j - marks] = 1;
                ++marks;
            }
            return true;
        }
    }
    return false;
}

void CHyphenator::ApplyPatterns(std::wstring_view dotted, std::vector<uint8_t>& flags) {
    if (!m_currentPatterns) return;
    const PatternList& patterns = *m_currentPatterns;
    const size_t n = dotted.size();
    m_wordLevels.assign(n + 1, 0);
    auto before = [](const HyphenPattern& pattern, std::wstring_view key) {
        return HyphenPattern::Compare(pattern.letters, key) < 0;
    };
    // A match never starts on the last letter or on the closing full stop.
    for (size_t i = 0; i + 2 < n; ++i) {
        // The patterns that start with the key so far: a longer key is
        // searched among them only.
        auto first = patterns.begin();
        auto last = patterns.end();
        for (size_t m = 1; m <= n - i; ++m) {
            std::wstring_view key = dotted.substr(i, m);
            auto found = std::lower_bound(first, last, key, before);
            if (found == last) break;
            std::wstring_view letters = found->letters;
            if (letters == key) {
                found->MergeLevels(m_wordLevels, i);
            } else if (letters.substr(0, m) != key) {
                // The first pattern at or after the key does not continue
                // it, so no pattern starts with a longer key either.
                break;
            }
            // They all start with the key's first m - 1 letters.
            first = found;
            last = std::partition_point(found, last, [&](const HyphenPattern& pattern) {
                return pattern.letters.size() >= m && pattern.letters[m - 1] == key[m - 1];
            });
        }
    }
    for (size_t k = 0; k + 1 < n; ++k) flags[k] = m_wordLevels[k + 1] % 2;
}

std::vector<uint8_t> CHyphenator::Hyphenate(const wchar_t* word) {
    const std::wstring_view text = word ? std::wstring_view(word) : std::wstring_view();
    if (m_wordsLanguage != m_languageId || m_wordsPatterns != m_currentPatterns) {
        m_words.clear();
        m_wordsLanguage = m_languageId;
        m_wordsPatterns = m_currentPatterns;
    }
    std::wstring key(text);
    auto known = m_words.find(key);
    if (known != m_words.end()) return known->second;
    std::vector<uint8_t> flags = HyphenateWord(text);
    if (m_words.size() >= kCachedWords) m_words.clear();
    m_words.emplace(std::move(key), flags);
    return flags;
}

std::vector<uint8_t> CHyphenator::HyphenateWord(std::wstring_view text) {
    const size_t length = text.size();
    std::vector<uint8_t> flags(length + 1, 0);
    if (LookupException(text, flags)) return flags;

    m_letterFlags.clear();
    m_dotted.clear();
    m_dotted.push_back(kWordBoundary);
    for (wchar_t ch : text) {
        bool letter = IsWordLetter(ch);
        m_letterFlags.push_back(letter ? 1 : 0);
        m_dotted.push_back(letter ? FoldWordLetter(ch) : kWordBoundary);
    }
    m_dotted.push_back(kWordBoundary);
    ApplyPatterns(m_dotted, flags);

    auto letterOrHyphen = [&](size_t k) { return m_letterFlags[k] || text[k] == kHyphenMinus; };
    for (size_t k = 0; k <= length; ++k) {
        if (k < 2 || k + 2 > length) {
            flags[k] = 0;
        } else if (text[k - 1] == kHyphenMinus) {
            // An explicit hyphen: the word may break right after it.
            flags[k] = k >= 3 && letterOrHyphen(k - 3) && letterOrHyphen(k - 2) &&
                               letterOrHyphen(k) && letterOrHyphen(k + 1)
                           ? 1
                           : 0;
        } else if (!(m_letterFlags[k - 2] && m_letterFlags[k - 1] && m_letterFlags[k] &&
                     m_letterFlags[k + 1])) {
            flags[k] = 0;
        }
    }
    return flags;
}
