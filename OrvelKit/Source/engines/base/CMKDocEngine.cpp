// The engine base: kit strings, the base open and close, the
// count of background work, positions, and the neutral answers the format
// engines override.
#include "engines/base/CMKDocEngine.h"

#include <cstring>
#include <string>

#include "support/CMKBitMap.h"
#include "engines/base/CMKDocAnnotation.h"
#include "engines/base/CMKDocDictKeys.h"
#include "core/Text.h"

// Both allocWCharWithString overloads store one code point per wchar_t by a plain cast. With a
// 16-bit wchar_t every character above U+FFFF would be cut short, so such a platform fails to
// compile instead.
static_assert(sizeof(wchar_t) == sizeof(char32_t), "kit text is 32 bits a character");

namespace {

// Wipes a buffer in a way the compiler may not drop as a dead store.
void DocEngineWipe(void* bytes, size_t size) {
    if (bytes && size) explicit_bzero(bytes, size);
}

// A new zero-filled array of count + 1 units holding `units` up to their
// first zero.
wchar_t* DocEngineWideCopy(const char32_t* units, size_t count) {
    // The trailing () zero-fills the array, so the text is terminated wherever the loop stops.
    auto* text = new wchar_t[count + 1]();
    for (size_t i = 0; i < count && units[i] != 0; ++i) text[i] = static_cast<wchar_t>(units[i]);
    return text;
}

// The length of the UTF-8 sequence a lead byte starts, 0 for a byte that
// starts none.
size_t DocEngineUtf8Length(unsigned char lead) {
    if (lead < 0x80) return 1;
    // 0xC0 and 0xC1 could only begin overlong forms and bytes above 0xF4 only values beyond
    // U+10FFFF, so they give 0, as the continuation bytes 0x80 to 0xBF do.
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// Decodes UTF-8 into `out` (room for bytes.size() characters, which UTF-8
// never exceeds) without an intermediate string, so a password leaves no
// copy behind; a malformed sequence gives U+FFFD for its first byte. Stops
// at the first zero.
void DocEngineDecodeUtf8(std::string_view bytes, wchar_t* out) {
    // Indexed by sequence length: the smallest code point that needs that many bytes. E0 80 80 has
    // length 3 but decodes to 0, below 0x800, and is refused as overlong.
    static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
    size_t at = 0, written = 0;
    while (at < bytes.size() && bytes[at] != 0) {
        auto lead = static_cast<unsigned char>(bytes[at]);
        size_t length = DocEngineUtf8Length(lead);
        char32_t code = 0xFFFD;
        if (length == 1) {
            code = lead;
        } else if (length > 1 && at + length <= bytes.size()) {
            // The shift leaves the lead byte's payload bits: 0x1F for length 2, 0x0F for 3, 0x07
            // for 4. For E2 82 AC the value goes 0x2, 0x82, 0x20AC.
            char32_t value = lead & (0x7F >> length);
            bool ok = true;
            for (size_t i = 1; i < length && ok; ++i) {
                auto next = static_cast<unsigned char>(bytes[at + i]);
                ok = (next & 0xC0) == 0x80;
                value = (value << 6) | (next & 0x3F);
            }
            // Overlong forms, surrogates and values above U+10FFFF are not
            // characters.
            if (ok && value >= kSmallest[length] && value <= 0x10FFFF && !(value >= 0xD800 && value <= 0xDFFF))
                code = value;
            else
                length = 1;
        } else {
            // A byte that starts no sequence, or a sequence running past the end. Only one byte is
            // consumed, so decoding picks up again at the next one: a text ending in E2 82 gives
            // two U+FFFD.
            length = 1;
        }
        // Each pass consumes at least one byte and writes exactly one character, so `written`
        // never overtakes `at` and the output stays within bytes.size() characters.
        out[written++] = static_cast<wchar_t>(code);
        at += length;
    }
}

// The text up to its first U+0000.
std::u16string_view DocEngineUpToZero(std::u16string_view text) {
    size_t zero = text.find(u'\0');
    return zero == std::u16string_view::npos ? text : text.substr(0, zero);
}

}  // namespace

// ---- Kit strings ---------------------------------------------------------

wchar_t* CMKDocEngine::allocWCharWithString(std::u16string_view string) {
    std::u32string text = plat::str::toUtf32(DocEngineUpToZero(string));
    return DocEngineWideCopy(text.c_str(), text.size());
}

wchar_t* CMKDocEngine::allocWCharWithString(const plat::Secret& password) {
    std::string_view bytes = password.reveal();
    // Sized by bytes, the upper bound, so the password need not be decoded once just to measure
    // it. The zero fill supplies the terminator, which the decoder does not write.
    auto* text = new wchar_t[bytes.size() + 1]();
    DocEngineDecodeUtf8(bytes, text);
    return text;
}

void CMKDocEngine::deallocWChar(wchar_t* text) {
    if (!text) return;
    // The length is measured to the first zero, which covers the whole text because both
    // allocators stop copying there. It has to be wiped before delete[] gives the memory back.
    DocEngineWipe(text, std::wcslen(text) * sizeof(wchar_t));
    delete[] text;
}

char* CMKDocEngine::allocCharWithString(std::u16string_view string) {
    std::string bytes = plat::str::toUtf8(DocEngineUpToZero(string));
    auto* text = new char[bytes.size() + 1]();
    std::memcpy(text, bytes.data(), bytes.size());
    return text;
}

char* CMKDocEngine::allocCharWithString(const plat::Secret& password) {
    std::string_view bytes = password.reveal();
    // Without a zero, find gives npos and substr keeps the whole password.
    bytes = bytes.substr(0, bytes.find('\0'));
    auto* text = new char[bytes.size() + 1]();
    std::memcpy(text, bytes.data(), bytes.size());
    return text;
}

void CMKDocEngine::deallocChar(char* text) {
    if (!text) return;
    DocEngineWipe(text, std::strlen(text));
    delete[] text;
}

// ---- Life ------------------------------------------------------------------------------

// The word segmenter loads its dictionaries at its first cut (a word
// selection), not here: most engines never select a word.
CMKDocEngine::CMKDocEngine() = default;

// By now the subclass part is gone, so the virtual cancel calls inside stopBackgroundWork reach
// this class's versions, and cancelProcessPagesBreak does nothing here. A subclass that runs
// background work therefore has to stop it in its own destructor.
CMKDocEngine::~CMKDocEngine() { stopBackgroundWork(); }

// ---- Opening and closing ---------------------------------------------------------------

int32_t CMKDocEngine::openBookfromPath(const plat::Str& path) { return openBookfromPathWithCode(path, nullptr); }

int32_t CMKDocEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) {
    // The strategies must exist by now; one made after this call would not get the engine as its
    // delegate.
    if (flow_) flow_->setDocEngineDelegate(this);
    if (fixed_) fixed_->setDocEngineDelegate(this);
    if (!path.empty() && !filePath_) filePath_ = path;
    if (password && !passCode_) passCode_ = password->clone();
    if (!annotation_) annotation_ = std::make_shared<CMKDocAnnotation>();
    // The path goes in before the two loads, which take no path of their own.
    annotation_->setFilePath(filePath_);
    annotation_->loadAnnotation();
    annotation_->loadBookMark();
    return kOpenDone;
}

bool CMKDocEngine::closeBook() {
    stopBackgroundWork();
    // Saved while the store and the path still exist. The result is only remembered, so a failed
    // save does not keep the rest from being released; without a store there is nothing to lose
    // and the answer is true.
    const bool kept = !annotation_ || annotation_->saveAnnotation();
    annotation_.reset();
    scaleArray_.reset();
    filePath_.reset();
    passCode_.reset();  // wiped as it goes
    // Taken only after stopBackgroundWork has returned, because that wait must run with no lock
    // held. It lasts to the end of the function and so covers the release of the shared bitmap.
    CMKBitMap::Hold hold;
    CMKDocEngineBuilder::releasePageImageByte();
    return kept;
}

// ---- Background work -------------------------------------------------------------------

bool CMKDocEngine::enterBackgroundWork() {
    // The test and the count share one lock, so an entry is either counted before closing begins,
    // and waited for, or refused.
    plat::LockGuard hold(workCondition_);
    if (closing_) return false;
    ++backgroundEntries_;
    return true;
}

void CMKDocEngine::leaveBackgroundWork() {
    plat::LockGuard hold(workCondition_);
    if (!PLAT_REQUIRE(backgroundEntries_ > 0, plat::Refusal::Unbalanced,
                      "CMKDocEngine: background work left that was never entered"))
        return;
    // Zero is the only count stopBackgroundWork waits for. Broadcast wakes every waiter, since
    // more than one thread may be stopping the work.
    if (--backgroundEntries_ == 0) workCondition_.broadcast();
}

bool CMKDocEngine::isClosing() const {
    plat::LockGuard hold(workCondition_);
    return closing_;
}

void CMKDocEngine::stopBackgroundWork() {
    {
        // The lock is dropped before the cancels below: cancelGenerateOutline joins the outline
        // thread, which needs this same lock to leave its entry, so holding it would deadlock.
        plat::LockGuard hold(workCondition_);
        closing_ = true;
    }
    // The outline build itself (through a delegate's report) cannot wait for
    // itself to end.
    if (!PLAT_REQUIRE(!onOutlineThread(), plat::Refusal::WrongThread,
                      "CMKDocEngine: background work stopped from the outline build"))
        return;
    cancelGenerateOutline();
    cancelProcessPagesBreak();
    // The cancels come first, so that the work waited for has been told to end. The wait gives up
    // the lock while it sleeps, letting leaveBackgroundWork count down, and the loop tests the
    // count again after each wake-up.
    workCondition_.lock();
    while (backgroundEntries_ > 0) workCondition_.wait();
    workCondition_.unlock();
}

// ---- Positions -------------------------------------------------------------------------

bool CMKDocEngine::getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) {
    uint64_t pages = nTotalPageNumber_;
    if (pages == 0 || !position) return false;
    // With 200 pages, 0.5 gives page 100, 0.004 gives 0.8 and so page 1, and 1.0 gives page 200.
    // The range is tested before the cast because converting a negative or too large double to an
    // unsigned integer is undefined.
    double scaled = fraction * static_cast<double>(pages);
    // Truncated toward zero, then kept within the book (a fraction that is
    // not a number counts as the start).
    uint64_t page = scaled >= static_cast<double>(pages) ? pages : scaled >= 1 ? static_cast<uint64_t>(scaled) : 1;
    position->set(kCMKPosPage, static_cast<int64_t>(page));
    // Worked out from the whole page, so it can differ from the fraction passed in: 0.9 of 3 pages
    // is 2.7, hence page 2 and about 0.667. The title below is still looked up at the caller's
    // fraction.
    position->set(kCMKPosPercent, page == 1 ? 0.0 : static_cast<double>(page) / static_cast<double>(pages));
    if (auto title = getCatalogTextByPercent(fraction)) position->set(kCMKPosCatalogInfo, *title);
    return true;
}

bool CMKDocEngine::getPositionfromDataToPosition(const PageData& pageData,
                                                 const std::shared_ptr<plat::Dict>& position) {
    uint64_t pages = nTotalPageNumber_;
    if (pages == 0 || !pageData || !position) return false;
    if (flow_) position->set(kCMKPosFlowScale, flow_->dScale());
    // Taken from the page data as it is, without the clamping of getPosfromPercentToPos. Page 50
    // of 200 gives 0.25, and the title is looked up at that value.
    int64_t page = pageData->nPageNumber();
    double fraction = page == 1 ? 0.0 : static_cast<double>(page) / static_cast<double>(pages);
    position->set(kCMKPosPercent, fraction);
    position->set(kCMKPosPage, page);
    if (auto title = getCatalogTextByPercent(fraction)) position->set(kCMKPosCatalogInfo, *title);
    return true;
}

// ---- Neutral answers -------------------------------------------------------------------

void CMKDocEngine::gotoPositionWithPosition(const PageData&, const std::shared_ptr<plat::Dict>&) {}

void CMKDocEngine::getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>&, const std::shared_ptr<plat::Dict>&) {}

void CMKDocEngine::getDocInfo(const std::shared_ptr<plat::Dict>&) {}

void CMKDocEngine::getPagesBreak(const PageData&) {}

void CMKDocEngine::updateBookSettings() {}

void CMKDocEngine::cleanCacheData() {}

// stopBackgroundWork calls this and then waits for the count to reach zero. An engine that
// computes page breaks has to override it, or closing lasts until the computation finishes by
// itself.
void CMKDocEngine::cancelProcessPagesBreak() {}

void CMKDocEngine::stopSearching() {}

std::shared_ptr<const plat::Image> CMKDocEngine::getCover() { return nullptr; }

std::shared_ptr<const plat::Bytes> CMKDocEngine::getExtentionData() { return nullptr; }

std::shared_ptr<const plat::Image> CMKDocEngine::getPageImage(const PageData&) { return nullptr; }

// Width and height are not written, so a caller must test the result before reading them.
CMKDocEngineBuilder::PixelBuffer CMKDocEngine::getPageImageBytesToWidthToHeight(const PageData&, int64_t*, int64_t*) {
    return nullptr;
}

CMKDocEngine::PageData CMKDocEngine::getDocPageDatafromWithAction(const PageData&, int32_t) { return nullptr; }

// Paging is not held back here; an engine that knows where its book ends overrides this and
// canPagePrevious.
bool CMKDocEngine::canPageNext(const PageData&) { return true; }

bool CMKDocEngine::canPagePrevious(const PageData&) { return true; }

std::shared_ptr<plat::Dict> CMKDocEngine::hitTestObjectByPos(const PageData&, plat::Point) { return nullptr; }

plat::Rect CMKDocEngine::hitTestObjectBoxByPos(const PageData&, plat::Point) { return plat::Rect::null(); }

std::optional<plat::Str> CMKDocEngine::createVideoDataFileByPos(const PageData&, plat::Point) { return std::nullopt; }

std::shared_ptr<plat::Array> CMKDocEngine::getRectsfromRefContentDocPageViewPageDataToView(
    const std::shared_ptr<CMKRefContentObject>&, const std::shared_ptr<plat::View>&, const PageData&,
    const std::shared_ptr<plat::View>&) {
    return nullptr;
}

std::shared_ptr<CMKAnnotationObjects> CMKDocEngine::getAnnObjectsfromPageNumberWithViewRect(int64_t, plat::Rect) {
    return nullptr;
}

plat::Rect CMKDocEngine::getPageRectFromCropsType(int64_t, int32_t) { return plat::Rect::zero(); }

plat::Size CMKDocEngine::getPageSizeToViewFromRectFitType(int64_t, plat::Rect viewRect, int32_t) {
    return viewRect.size;
}

int64_t CMKDocEngine::getReflowParaIndex(const PageData&) { return 0; }

int64_t CMKDocEngine::getReflowElemIndex(const PageData&) { return 0; }

// False means the rectangle was not written; the point and page number of the next method follow
// the same rule.
bool CMKDocEngine::getRectfromAnnWithPageDataToRcValue(const std::shared_ptr<CMKAnnotationObject>&, const PageData&,
                                                       plat::Rect*) {
    return false;
}

bool CMKDocEngine::getPointfromAnnWithPageDataToPageNumberToPoint(const std::shared_ptr<CMKAnnotationObject>&,
                                                                  const PageData&, int64_t*, plat::Point*) {
    return false;
}
