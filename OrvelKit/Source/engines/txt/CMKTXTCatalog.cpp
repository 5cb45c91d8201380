// Chapter headings of plain-text books and the stored outline.
#include "engines/txt/CMKTXTCatalog.h"

#include <algorithm>

#include "engines/base/CMKDocDictKeys.h"
#include "engines/base/CMKDocEngineBuilder.h"
#include "txt/CMKTXTCodec.h"
#include "shared/CMKSettingData.h"
#include "core/Text.h"

namespace {

constexpr char16_t kTxtCatalogFirst[] = u"第";
// A numeral may mix these forms freely, since the characters are only tested for membership and
// the number's value is never worked out: "第1２三章" passes as well as "第123章".
constexpr char16_t kTxtCatalogNumbers[] =
    u"一二三四五六七八九零十百千两1234567890１２３４５６７８９０壹贰叁肆伍陆柒捌玖拾佰仟";
constexpr char16_t kTxtCatalogLast[] = u"卷部章回节集篇话";
// These count as blanks inside a heading along with tab, space and U+3000, so "第1.章" and "第【三】章"
// are still recognised.
constexpr char16_t kTxtCatalogBlank[] = u"《「『〖【》」』〗】.-—~．－〜。";
// Lines of 3 to 49 UTF-16 units (before trimming) may be headings.
constexpr size_t kTxtCatalogShortest = 3;
constexpr size_t kTxtCatalogLongest = 49;
// Bytes read at a time while scanning.
constexpr int64_t kTxtCatalogWindow = 65536;

bool TxtCatalogIn(const char16_t* set, char16_t c) { return std::u16string_view(set).find(c) != std::u16string_view::npos; }

bool TxtCatalogTrimmed(char16_t c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == 0x3000; }

// The file's bytes through a window that slides forward.
class TxtCatalogReader {
public:
    explicit TxtCatalogReader(const plat::fs::File& file) : file_(file) {}
    // The byte at `offset`; false past the file's end.
    bool at(int64_t offset, unsigned char* byte) {
        // A byte outside the window restarts the window at that very offset, so a scan that only
        // moves forward reads the file in steps of 65536 bytes. The second byte of a UTF-16 unit
        // may fall past the window's end; the window then starts at that byte, and the scan goes
        // on from there.
        if (offset < windowStart_ || offset >= windowStart_ + static_cast<int64_t>(window_.size())) {
            windowStart_ = offset;
            window_ = file_.readAt(static_cast<uint64_t>(offset), static_cast<size_t>(kTxtCatalogWindow));
            if (window_.empty()) return false;
        }
        *byte = static_cast<unsigned char>(window_[static_cast<size_t>(offset - windowStart_)]);
        return true;
    }
    // Reads straight from the file and leaves the window where it is, so fetching a finished line
    // does not make the scan read its stretch again.
    std::string bytes(int64_t offset, int64_t length) {
        return file_.readAt(static_cast<uint64_t>(offset), static_cast<size_t>(length));
    }

private:
    // Held by reference: the open file must outlive the reader.
    const plat::fs::File& file_;
    int64_t windowStart_ = 0;
    std::string window_;
};

}  // namespace

CMKTXTCatalog::CMKTXTCatalog(const plat::Str& path, int32_t coding)
    : filePath_(path), textCoding_(coding), fileStartPos_(CMKTXTCodec::textStart(coding)) {}

CMKTXTCatalog::~CMKTXTCatalog() = default;

// ---- Character sets and line tests ---------------------------------------------------------

bool CMKTXTCatalog::isBlankCharEx(char16_t c) {
    return c == '\t' || c == ' ' || c == 0x3000 || TxtCatalogIn(kTxtCatalogBlank, c);
}

bool CMKTXTCatalog::isNumberChar(char16_t c) { return TxtCatalogIn(kTxtCatalogNumbers, c); }

bool CMKTXTCatalog::isFirstChar(char16_t c) { return TxtCatalogIn(kTxtCatalogFirst, c); }

bool CMKTXTCatalog::isLastChar(char16_t c) { return TxtCatalogIn(kTxtCatalogLast, c); }

std::optional<plat::Str> CMKTXTCatalog::formatLineText(const plat::Str& line) {
    // The length is tested before trimming, so indents and a carriage return count. In a file with
    // CR LF line ends, a heading of 49 units arrives as 50 and is refused.
    if (line.size() > kTxtCatalogLongest || line.size() < kTxtCatalogShortest) return std::nullopt;
    size_t first = 0, last = line.size();
    while (first < last && TxtCatalogTrimmed(line[first])) ++first;
    while (last > first && TxtCatalogTrimmed(line[last - 1])) --last;
    plat::Str trimmed = first == last ? line : line.substr(first, last - first);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// Walks the line once through three states. In "第十二章 风起", 第 leads to kBeforeNumber, 十 to
// kInNumber, 二 stays there and 章 answers true; the title after it is not looked at. The length
// limits are not tested here, so callers pass lines that formatLineText accepted.
bool CMKTXTCatalog::analyseLineText(std::u16string_view line) {
    enum { kBeforeMarker, kBeforeNumber, kInNumber } state = kBeforeMarker;
    for (size_t i = 0; i < line.size(); ++i) {
        char16_t c = line[i];
        switch (state) {
            case kBeforeMarker:
                if (isFirstChar(c)) {
                    // The marker must open the line or follow a blank. "上卷 第一章" passes, while
                    // "他在第一章" is refused at once, without looking for a later 第.
                    if (i > 0 && !isBlankCharEx(line[i - 1])) return false;
                    state = kBeforeNumber;
                }
                break;
            case kBeforeNumber:
                if (isBlankCharEx(c)) break;
                // At least one numeral is required: "第章" fails here because 章 is not one.
                if (!isNumberChar(c)) return false;
                state = kInNumber;
                break;
            case kInNumber:
                if (isBlankCharEx(c) || isNumberChar(c)) break;
                // The first character that is neither blank nor numeral decides the line: 章 in
                // "第三章" accepts it, 天 in "第三天" refuses it.
                return isLastChar(c);
        }
    }
    // The line ended before a unit word was reached, as in "第十二" or a line without 第.
    return false;
}

// ---- The stored outline --------------------------------------------------------------------

plat::Str CMKTXTCatalog::outlinePath(const plat::Str& path) const {
    plat::Str folder = CMKSettingData::sharedSetting()->directoryOfCatalog();
    plat::Str name = CMKDocEngineBuilder::getFileNameByExt(path);
    // An empty path stands for "no place to store"; the methods that test, load, save and delete
    // the outline all check for it before they touch the disk.
    if (folder.empty() || name.empty()) return plat::Str();
    return folder + u"/" + name + u".plist";
}

bool CMKTXTCatalog::hasGeneratedOutlines(const plat::Str& path) const {
    plat::Str stored = outlinePath(path);
    return !stored.empty() && plat::fs::isRegularFile(plat::str::toUtf8(stored));
}

bool CMKTXTCatalog::didGeneratingCatalog() { return hasGeneratedOutlines(filePath_); }

bool CMKTXTCatalog::loadOutlineWithCoding(const plat::Str& path, int32_t coding) {
    textCoding_ = coding;
    fileStartPos_ = CMKTXTCodec::textStart(coding);
    return loadOutlineData(path);
}

bool CMKTXTCatalog::loadOutlineData(const plat::Str& path) {
    plat::Str stored = outlinePath(path);
    if (stored.empty()) return false;
    std::optional<plat::Value> value = plat::plist::readFile(plat::str::toUtf8(stored));
    if (!value || !value->array()) return false;
    // The stored entries replace the ones held (loading twice must not list
    // every chapter twice).
    auto entries = plat::Array::make();
    // Entries that are not dictionaries are dropped. The order is taken as stored and not sorted,
    // and getCatalogTextByPageIndex relies on it being ascending by offset.
    for (const plat::Value& entry : value->array()->items())
        if (entry.dict()) entries->push(entry.dict()->copy());
    publishOutline(entries, CMKCatalogTitles());
    return true;
}

bool CMKTXTCatalog::saveOutlineDataWithData(const plat::Str& path, const std::shared_ptr<plat::Array>& entries) {
    plat::Str stored = outlinePath(path);
    if (!entries || stored.empty()) return false;
    return plat::plist::writeFile(plat::str::toUtf8(stored), plat::Value(entries));
}

void CMKTXTCatalog::deleteOutline(const plat::Str& path) {
    setArrayOfCatalog(plat::Array::make());
    plat::Str stored = outlinePath(path);
    if (!stored.empty()) plat::fs::remove(plat::str::toUtf8(stored));
}

// ---- Building ------------------------------------------------------------------------------

std::shared_ptr<plat::Array> CMKTXTCatalog::getOutline() {
    if (didGeneratingCatalog()) {
        loadOutlineWithCoding(filePath_, textCoding_);
        return arrayOfCatalog();
    }
    fileStartPos_ = CMKTXTCodec::textStart(textCoding_);
    // The empty array has to be in place before the scan: analyseCatalogFromFile returns without
    // publishing when the file does not open, and the test for emptiness below needs an array to
    // look at.
    setArrayOfCatalog(plat::Array::make());
    analyseCatalogFromFile(filePath_);
    if (arrayOfCatalog()->empty()) deleteOutline(filePath_);
    return arrayOfCatalog();
}

void CMKTXTCatalog::analyseCatalogFromFile(const plat::Str& path) {
    auto file = plat::fs::File::open(plat::str::toUtf8(path));
    if (!file) return;
    auto total = static_cast<int64_t>(file->size());
    auto entries = plat::Array::make();
    TxtCatalogReader reader(*file);
    bool utf16 = CMKTXTCodec::isUTF16(textCoding_);
    // UTF-16 is stepped through two bytes at a time from the text's start, so that halves of
    // neighbouring characters are never paired. Both bytes are compared because 0x0A also occurs
    // inside other characters: 上 is 4E 0A in big-endian order and no line feed.
    int64_t unit = utf16 ? 2 : 1;
    int64_t current = fileStartPos_;
    int32_t counter = 0;
    auto isLineFeed = [&](int64_t at) {
        unsigned char first = 0, second = 0;
        if (!reader.at(at, &first)) return false;
        if (!utf16) return first == '\n';
        if (!reader.at(at + 1, &second)) return false;
        return textCoding_ == CMKTXTCodec::kCodingUTF16BE ? first == 0 && second == '\n'
                                                          : first == '\n' && second == 0;
    };
    while (current < total && !shouldStopOutline()) {
        int64_t start = current;
        // The line feed that ends this line; a line whose feed does not lie
        // in its first chunk, or that the file's end ends, is no candidate.
        int64_t feed = start;
        while (feed + unit <= total && !isLineFeed(feed)) feed += unit;
        if (feed + unit > total) break;
        // Moves on before any of the tests below can skip the line; otherwise a refused line would
        // be scanned again for ever.
        current = feed + unit;
        // The limit is tested before the bytes are fetched, so an overlong line is never decoded.
        // A line of exactly 998 bytes with its feed still passes.
        if (feed + unit - start > kLineChunk) continue;
        std::optional<plat::Str> line = CMKTXTCodec::decode(reader.bytes(start, feed - start), textCoding_);
        if (!line) continue;
        std::optional<plat::Str> accepted = formatLineText(*line);
        if (!accepted) continue;
        // Counts the lines formatLineText accepted, headings or not. The stop flag is asked again
        // so that a stopped scan sends no further progress.
        if (++counter == kProgressLines && !shouldStopOutline()) {
            if (auto* listener = delegate())
                listener->generatingProcess(static_cast<float>(static_cast<double>(current) / static_cast<double>(total)));
            counter = 0;
        }
        if (analyseLineText(*accepted)) {
            auto entry = plat::Dict::make();
            entry->set(kCMKCatalogTitle, *accepted);
            entry->set(kCMKCatalogHasChild, false);
            // The offset is that of the untrimmed line, so it points at the indent if there is
            // one. Offsets grow from entry to entry, which the binary search in
            // getCatalogTextByPageIndex needs.
            entry->set(kCMKCatalogPage, start);
            entries->push(entry);
        }
    }
    publishOutline(entries, CMKCatalogTitles());
    // A stopped scan publishes what it found but must not store it: getOutline prefers the stored
    // file, so a partial outline would be loaded as the whole one at the next opening.
    if (!shouldStopOutline() && !entries->empty()) saveOutlineDataWithData(path, entries);
}

std::optional<plat::Str> CMKTXTCatalog::getCatalogTextByPageIndex(int64_t offset) const {
    auto entries = arrayOfCatalog();
    if (!entries || entries->empty()) return std::nullopt;
    const auto& items = entries->items();
    // Finds the first heading beyond the offset; the one before it is the answer. With headings at
    // 100, 500 and 900, offset 500 stops at 900 and answers the heading at 500, while offset 99
    // stops at the first and answers none.
    auto at = std::upper_bound(items.begin(), items.end(), offset, [](int64_t value, const plat::Value& entry) {
        auto dict = entry.dict();
        return value < (dict ? dict->get(kCMKCatalogPage).toInt() : 0);
    });
    if (at == items.begin()) return std::nullopt;
    auto dict = (at - 1)->dict();
    if (!dict) return std::nullopt;
    return dict->get(kCMKCatalogTitle).toStr();
}
