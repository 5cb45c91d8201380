// The plain-text engine's life: opening with encoding detection, the text
// renderer set up from the reader's settings, settings updates, book
// information and closing.
#include "engines/txt/CMKTXTEngine.h"

#include <algorithm>
#include <cmath>

#include "support/CMKLock.h"
#include "engines/base/CMKDocDictKeys.h"
#include "engines/txt/CMKTXTCatalog.h"
#include "engines/txt/CMKTXTFlow.h"
#include "shared/CMKLocalized.h"
#include "shared/CMKScreen.h"
#include "shared/CMKSettingData.h"
#include "core/Device.h"
#include "core/Text.h"
#include "drux/core/kit/DruxKit.h"
#include "drux/core/kit/XEKTextRenderer.h"
#include "reflow/BlockLayout.h"

namespace {

// The font size of the reader's scale 1 in points.
constexpr double kTxtBaseFontPoints = 19.2;
constexpr double kTxtLeastFontPoints = 12;
constexpr double kTxtMostFontPoints = 72;
// The default Chinese font's name, which the reader's start-up registers.
constexpr char16_t kTxtDefaultFontName[] = u"DefaultGBKFontName";
// Charsets of the renderer's default fonts: ANSI and GB.
constexpr uint32_t kTxtCharsetAnsi = 0;
constexpr uint32_t kTxtCharsetGB = 134;

// The screen scale when it exceeds 1, else 1.
double TxtScreenScale() {
    double scale = CMKMainScreenScale();
    return scale > 1 ? scale : 1;
}

// Kit text of a string, zero-terminated.
std::wstring TxtWide(const plat::Str& text) {
    // Each code point becomes one wchar_t, which relies on wchar_t being 32 bits wide for
    // characters beyond U+FFFF.
    std::u32string wide = plat::str::toUtf32(text);
    return std::wstring(wide.begin(), wide.end());
}

// The sizes must ascend, because getCurrentReflowScale searches them by halving. The last run
// gives 42, 46 and so on up to 70; the next step, 74, is past its bound, so 72 itself is not in
// the list.
std::shared_ptr<plat::Array> TxtScaleList() {
    auto list = plat::Array::make();
    for (int size = 12; size <= 24; ++size) list->push(static_cast<int64_t>(size));
    for (int size = 26; size <= 40; size += 2) list->push(static_cast<int64_t>(size));
    for (int size = 42; size <= 72; size += 4) list->push(static_cast<int64_t>(size));
    return list;
}

// The reflow scale a book opens at: larger type on a tablet.
double TxtFlowScaleOfDevice() { return plat::Device::isPad() ? 1.25 : 1.0; }

}  // namespace

CMKTXTEngine::CMKTXTEngine() {
    setDocType(kDocTypeTXT);
    setScaleArray(TxtScaleList());
}

CMKTXTEngine::~CMKTXTEngine() {
    // Background work reads the file, so it has to end before closeFile drops it. After closeBook
    // the second closeFile finds nothing left to free.
    stopBackgroundWork();
    closeFile();
}

// ---- Opening -----------------------------------------------------------------------------

int32_t CMKTXTEngine::openBookfromPathWithCode(const plat::Str& path, const plat::Secret*) {
    double scale = TxtFlowScaleOfDevice();
    // The size is in pixels and must be set before the renderer is made, because prepareTextLayout
    // hands it to SetFont. A tablet with screen scale 2 gets 19.2 * 1.25 * 2 = 48.
    dFontSize = kTxtBaseFontPoints * scale * TxtScreenScale();
    std::shared_ptr<CMKTXTFlow> flow;
    int32_t result = openBookfromPath(path, &_pProcesser, &_pTextRenderer, &flow);
    if (result != kOpenDone) return result;
    if (!flow) {
        // A pre-opened book gets no renderer: it opens its file only, and
        // prepares its layout when a page is drawn (a cover).
        CMKDocEngine::openBookfromPathWithCode(path, nullptr);
        return kOpenDone;
    }
    useFlowWithScale(flow, scale);
    CMKDocEngine::openBookfromPathWithCode(path, nullptr);
    // Needs the open file, the text's start and the block size, which useFlowWithScale has just
    // set from the font size.
    holdsText_ = findsText();
    // A book with nothing to show says so over its blank page (the scene
    // does): its first page needs no notice of its own.
    if (!holdsText_) undecodableNotice_.clear();
    getOutline();
    return kOpenDone;
}

bool CMKTXTEngine::findsText() {
    // A character that shows: not a control, a space of any width, a
    // byte-order mark or an unpaired half of a surrogate pair.
    auto shows = [](char16_t c) {
        // U+FFFD is left out because undecodable bytes read as that character; a book of nothing
        // else has no text that shows.
        if (c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0x3000 || c == 0xFEFF || c == 0xFFFD) return false;
        return !(c >= 0x2000 && c <= 0x200F) && !(c >= 0x2028 && c <= 0x202F);
    };
    // The scan covers at most 16 MiB from the text's start, and less when the file ends sooner.
    const int64_t limit = std::min(_totalFileLength, _fileStartPos + kTextScanLimit);
    int64_t offset = _fileStartPos;
    while (offset < limit) {
        const int64_t before = offset;
        auto block = readNextBlockData(&offset);
        if (!block) break;
        if (std::any_of(block->text.begin(), block->text.end(), shows)) return true;
        // A block that does not advance the offset would keep the loop running for ever.
        if (offset <= before) break;
    }
    // Nothing showed in the stretch that was read. A book that goes on beyond the limit still
    // counts as text, since its rest was not looked at; a shorter one does not.
    return _totalFileLength > _fileStartPos + kTextScanLimit;
}

void CMKTXTEngine::useFlowWithScale(const std::shared_ptr<CMKTXTFlow>& flow, double scale) {
    flow_ = flow;
    currentStrategy_ = flow;
    flow->setDScale(scale);
    flowScale_ = scale;
    dFontSize = kTxtBaseFontPoints * scale * TxtScreenScale();
    // The argument is ignored: the block size follows from dFontSize, which therefore has to be
    // set first.
    setMaxBlockBuffer(0);

    auto setting = CMKSettingData::sharedSetting();
    // From here on the engine keeps its own copies of the settings in force, and
    // updateBookSettings compares against them to apply only what changed. The font recorded is
    // the default one the renderer was made with, so a different font chosen in the settings is
    // applied at the next update.
    setDefaultGBFontFileName(kTxtDefaultFontName);
    setDefaultAnsiFontFileName(kTxtDefaultFontName);
    setNHyphenationLanguage(setting->nHyphenationLanguage());
    setTextAlign(setting->textAlign());
    setLineSpace(setting->lineSpace());
    setParaSpace(setting->paraSpace());
    setBlanklineStrategy(setting->blanklineStrategy());
    setFirstLineIndent(setting->firstLineIndent());
}

bool CMKTXTEngine::prepareLayoutOfPreOpenedBook() {
    if (flow_) return true;
    // Only a pre-opened book whose file is open may get its layout late; without a file there
    // would be no length or encoding to build the flow from.
    if (!isPreOpenBook() || !hasOpenedDoc()) return false;
    const double scale = TxtFlowScaleOfDevice();
    dFontSize = kTxtBaseFontPoints * scale * TxtScreenScale();
    std::shared_ptr<CMKTXTFlow> flow;
    if (!prepareTextLayout(&_pProcesser, &_pTextRenderer, &flow) || !flow) return false;
    useFlowWithScale(flow, scale);
    return true;
}

int32_t CMKTXTEngine::openBookfromPath(const plat::Str& path, ISimpleBlockProcessor** processor,
                                       IXEKTextRenderer** renderer, std::shared_ptr<CMKTXTFlow>* strategy) {
    bool openedHere = false;
    // With a file already open, as for the page-break run, length, encoding and readability are
    // kept and only the empty slots are filled.
    if (!_fileHandle) {
        std::string utf8 = plat::str::toUtf8(path);
        auto file = plat::fs::File::open(utf8);
        if (!file) return kOpenFailed;
        _fileHandle = std::move(*file);
        _filePathUtf8 = utf8;
        openedHere = true;
        _totalFileLength = static_cast<int64_t>(_fileHandle->size());
        _textCoding = getTextEncoding();
        // The order matters: detection needs the open file, this call sets the text's start from
        // the result, and the readability test then reads from that start.
        setStringEncodingAccordingToResult(_textCoding);
        judgeTextReadability();
        _pageLineSize = plat::Device::isPad() ? 200 : 100;
    }
    // Drops the file only if this very call opened it, so a failed renderer for the page-break run
    // does not close the book being read.
    auto forgetFile = [&] {
        if (openedHere) {
            _fileHandle.reset();
            _filePathUtf8.clear();
        }
    };
    // The slots stay empty here; openBookfromPathWithCode recognises a pre-opened book by the
    // missing flow.
    if (isPreOpenBook()) return kOpenDone;
    if (!prepareTextLayout(processor, renderer, strategy)) {
        forgetFile();
        return kOpenFailed;
    }
    return kOpenDone;
}

bool CMKTXTEngine::prepareTextLayout(ISimpleBlockProcessor** processor, IXEKTextRenderer** renderer,
                                     std::shared_ptr<CMKTXTFlow>* strategy) {
    // Both slots are filled only once renderer and processor exist, so a failure leaves the
    // caller's pointers as they were.
    if (renderer && processor && !*renderer) {
        IXEKTextRenderer* made = nullptr;
        if (DruxKitCreateTextRenderer(&made) != 0 || !made) return false;
        ISimpleBlockProcessor* madeProcessor = made->GetBlockProcessor();
        if (!madeProcessor) {
            DruxKitReleaseTextRenderer(made);
            return false;
        }
        std::wstring fontName = TxtWide(kTxtDefaultFontName);
        made->SetDefaultFont(fontName.c_str(), kTxtCharsetAnsi);
        made->SetDefaultFont(fontName.c_str(), kTxtCharsetGB);
        madeProcessor->SetFont(1, fontName.c_str(), dFontSize);
        *renderer = made;
        *processor = madeProcessor;
        // When the caller passed the engine's own slots, the assignment just above has already put
        // the new processor into _pProcesser, so the comparison is true. For slots of the
        // page-break run it is false, and the line gap and paragraph spacing of the engine's
        // processor stay untouched.
        applySettingsTo(madeProcessor, madeProcessor == _pProcesser);
    }

    // Pages are addressed by byte offset, so the page count is the file's length in bytes.
    setNTotalPageNumber(static_cast<uint64_t>(_totalFileLength));
    if (strategy && !*strategy && renderer && processor && *renderer)
        *strategy = std::make_shared<CMKTXTFlow>(this, *renderer, *processor, _totalFileLength, _eStringEncoding);
    return true;
}

void CMKTXTEngine::applySettingsTo(ISimpleBlockProcessor* processor, bool ownProcessor) {
    auto setting = CMKSettingData::sharedSetting();
    setHyphenationLanguageWithProcesser(setting->nHyphenationLanguage(), processor);
    setAlignTypeWithProcesser(setting->textAlign(), processor);
    if (ownProcessor) {
        // Line gap and paragraph spacing act on the engine's own processor;
        // the page-break run sets its second processor's itself.
        setLineGap(setting->lineSpace());
        setParaSpacing(setting->paraSpace());
    }
    setBlanklineStrategyWithProcesser(setting->blanklineStrategy(), processor);
    setFirstLineIndentWithProcesser(setting->firstLineIndent(), processor);
}

bool CMKTXTEngine::hasOpenedDoc() const { return _fileHandle.has_value(); }

int32_t CMKTXTEngine::getTextEncoding() {
    if (!_fileHandle) return CMKTXTCodec::kCodingShort;
    return textCodingOfHead(_fileHandle->readAt(0, kDetectionReadOnBytes));
}

void CMKTXTEngine::judgeTextReadability() {
    std::string head = readAt(_fileStartPos, static_cast<int64_t>(kDetectionReadOnBytes));
    // Tells readabilityOfText whether the last line is whole or was cut by the read.
    const bool toTheEnd = _fileStartPos + static_cast<int64_t>(head.size()) >= _totalFileLength;
    _textReadability = readabilityOfText(head, _fileStartPos, _textCoding, toTheEnd);
    undecodableNotice_.clear();
    if (_textReadability != kTextMostlyUndecodable) return;
    undecodableNotice_ = CMKLocalizedString(kUndecodableNoticeKey);
    // A book opened for its cover or its information is not being read.
    if (isPreOpenBook()) return;
    // Only the file name goes into the log. Without a slash, find_last_of answers npos, and adding
    // 1 wraps to 0, which keeps the whole string.
    std::string name = _filePathUtf8.substr(_filePathUtf8.find_last_of('/') + 1);
    plat::Log("plain-text book " + name + ": most of its first lines do not decode as " + stringEncoding() +
              ": its encoding is not recognised (what does not decode shows as U+FFFD)");
}

void CMKTXTEngine::setStringEncodingAccordingToResult(int32_t coding) {
    switch (coding) {
        case CMKTXTCodec::kCodingGB18030:
        case CMKTXTCodec::kCodingUTF16BE:
        case CMKTXTCodec::kCodingUTF16LE:
        case CMKTXTCodec::kCodingUTF8:
        case CMKTXTCodec::kCodingUTF8Mark:
        case CMKTXTCodec::kCodingBig5: _eStringEncoding = coding; break;
        default: _eStringEncoding = CMKTXTCodec::kCodingShort; break;
    }
    // Taken from the encoding just stored rather than from the argument, so the start always fits
    // the encoding in use, also after the fallback.
    _fileStartPos = CMKTXTCodec::textStart(_eStringEncoding);
}

// ---- Settings ----------------------------------------------------------------------------

void CMKTXTEngine::setMaxBlockBuffer(int64_t) {
    // Turns pixels back into whole points: 57.6 at screen scale 3 is 19, which gives blocks of
    // 2000 bytes on a phone; 48 at scale 2 is 24, which gives 2500 on a tablet. Smaller type fits
    // more text on a page, so its blocks are larger.
    auto points = static_cast<int64_t>(dFontSize / TxtScreenScale());
    if (plat::Device::isPad())
        _pageBlockSize = points >= 24 ? 2500 : points >= 20 ? 4000 : points >= 15 ? 7000 : 10500;
    else
        _pageBlockSize = points >= 23 ? 1500 : points >= 18 ? 2000 : points >= 15 ? 2500 : 3000;
}

void CMKTXTEngine::getCurrentReflowScale(int64_t fontSize) {
    auto list = scaleArray();
    // Sizes at or beyond the ends, 12 and 72, are left as they are.
    if (!list || list->empty() || fontSize >= 72 || fontSize <= 12) return;
    std::vector<int64_t> sizes;
    for (const plat::Value& value : list->items()) sizes.push_back(value.toInt());
    auto at = std::lower_bound(sizes.begin(), sizes.end(), fontSize);
    // On an exact match dFontSize keeps its fraction: 38.4 is looked up as 38, is found and stays
    // 38.4.
    if (at != sizes.end() && *at == fontSize) return;
    int64_t upper = at == sizes.end() ? sizes.back() : *at;
    int64_t lower = at == sizes.begin() ? sizes.front() : *(at - 1);
    // Snaps to the nearer neighbour, and a tie goes up: 43 lies between 42 and 46 and becomes 42,
    // while 25 lies midway between 24 and 26 and becomes 26. Beyond the last entry both neighbours
    // are 70, so 71 becomes 70.
    dFontSize = static_cast<double>(fontSize - lower < upper - fontSize ? lower : upper);
}

void CMKTXTEngine::updateBookSettings() {
    auto setting = CMKSettingData::sharedSetting();
    if (flow_ && flow_->dScale() != 0) {
        double s = TxtScreenScale();
        // The limits are scaled to pixels like the size itself. At screen scale 2 they are 24 and
        // 144 around a base of 38.4, which holds the flow's scale between 0.625 and 3.75.
        double base = kTxtBaseFontPoints * s, least = kTxtLeastFontPoints * s, most = kTxtMostFontPoints * s;
        dFontSize = base * flow_->dScale();
        if (dFontSize <= least) {
            dFontSize = least;
            flow_->setDScale(least / base);
        } else if (dFontSize >= most) {
            dFontSize = most;
            flow_->setDScale(most / base);
        } else {
            getCurrentReflowScale(static_cast<int64_t>(dFontSize.load()));
            // Snapping may have changed the size, so the scale is worked out again from it;
            // otherwise flow and font would disagree.
            flow_->setDScale(dFontSize / base);
        }
        flowScale_ = flow_->dScale();
        if (_pProcesser) _pProcesser->SetFontSize(dFontSize);
        // Comes after the size is final, since the block size is derived from it.
        setMaxBlockBuffer(0);
    }
    plat::Str gbName = setting->defaultGBFontFileName();
    if (gbName != defaultGBFontFileName()) {
        // Runs after the size update because it sets the font again with the current dFontSize.
        setDefaultFontPathWithProcessorWithTextRenderer(gbName, setting->defaultGBFontFilePath(), _pProcesser,
                                                        _pTextRenderer);
        setDefaultGBFontFileName(gbName);
    }
    if (setting->lineSpace() != lineSpace()) {
        setLineGap(setting->lineSpace());
        setLineSpace(setting->lineSpace());
    }
    if (setting->nHyphenationLanguage() != nHyphenationLanguage()) {
        setHyphenationLanguageWithProcesser(setting->nHyphenationLanguage(), _pProcesser);
        setNHyphenationLanguage(setting->nHyphenationLanguage());
    }
    if (setting->paraSpace() != paraSpace()) {
        setParaSpacing(setting->paraSpace());
        setParaSpace(setting->paraSpace());
    }
    if (setting->firstLineIndent() != firstLineIndent()) {
        setFirstLineIndentWithProcesser(setting->firstLineIndent(), _pProcesser);
        setFirstLineIndent(setting->firstLineIndent());
    }
    if (setting->blanklineStrategy() != blanklineStrategy()) {
        setBlanklineStrategyWithProcesser(setting->blanklineStrategy(), _pProcesser);
        setBlanklineStrategy(setting->blanklineStrategy());
    }
    if (setting->textAlign() != textAlign()) {
        setAlignTypeWithProcesser(setting->textAlign(), _pProcesser);
        setTextAlign(setting->textAlign());
    }
}

void CMKTXTEngine::setHyphenationLanguageWithProcesser(int32_t value, ISimpleBlockProcessor* processor) {
    if (!processor) return;
    static constexpr int32_t kLanguages[] = {kHyphenationNone, kHyphenationEnglish, kHyphenationGerman,
                                             kHyphenationAutomatic};
    // A value outside 0 to 3 leaves the processor's hyphenation unchanged, unlike the alignment
    // and blank-line setters, which fall back to 0.
    if (value >= 0 && value <= 3) processor->SetHyphenation(kLanguages[value]);
}

void CMKTXTEngine::setAlignTypeWithProcesser(int32_t value, ISimpleBlockProcessor* processor) {
    if (!processor) return;
    // The setting and the processor number two of the alignments differently: 1 becomes 2 and 2
    // becomes 1, while 0 and 3 stay.
    static constexpr int32_t kAlignments[] = {0, 2, 1, 3};
    processor->SetAlignment(value >= 0 && value <= 3 ? kAlignments[value] : 0);
}

void CMKTXTEngine::setBlanklineStrategyWithProcesser(int32_t value, ISimpleBlockProcessor* processor) {
    if (!processor) return;
    processor->SetBlankLineMode(value >= 0 && value <= 2 ? value : 0);
}

void CMKTXTEngine::setFirstLineIndentWithProcesser(double value, ISimpleBlockProcessor* processor) {
    if (!processor) return;
    // The setting is the indent in ems: 0 none, 2 two ems.
    processor->SetFirstLineIndent(std::isfinite(value) && value > 0 ? value : 0.0);
}

void CMKTXTEngine::setLineGap(double value) {
    if (_pProcesser) _pProcesser->SetLineGap(value);
}

void CMKTXTEngine::setParaSpacing(double value) {
    if (_pProcesser) _pProcesser->SetParagraphSpacing(value);
}

void CMKTXTEngine::setDefaultFontPathWithProcessorWithTextRenderer(const plat::Str& name, const plat::Str& path,
                                                                  ISimpleBlockProcessor* processor,
                                                                  IXEKTextRenderer* renderer) {
    if (!processor || !renderer) return;
    plat::Str applied = name;
    // Without a font file the given name is passed over and the default font is used.
    if (path.empty()) {
        applied = kTxtDefaultFontName;
    } else {
        std::wstring wideName = TxtWide(name), widePath = TxtWide(path);
        // Registration comes before SetDefaultFont below, which refers to the font by this name.
        DruxKitRegisterFont(wideName.c_str(), widePath.c_str());
    }
    std::wstring wide = TxtWide(applied);
    renderer->SetDefaultFont(wide.c_str(), kTxtCharsetAnsi);
    renderer->SetDefaultFont(wide.c_str(), kTxtCharsetGB);
    // The font and size are set only on the renderer's own block processor, not on one that
    // belongs to another renderer.
    if (processor == renderer->GetBlockProcessor()) processor->SetFont(1, wide.c_str(), dFontSize);
}

// ---- Book information --------------------------------------------------------------------

void CMKTXTEngine::getDocInfo(const std::shared_ptr<plat::Dict>& info) {
    if (!info) return;
    info->set("title", plat::Str());
    info->set("author", plat::Str());
    info->set("publisher", plat::Str());
    // The length in bytes, in line with the page count set by prepareTextLayout.
    info->set("number", _totalFileLength);
}

void CMKTXTEngine::createDocCatalog() {
    // Keeps a catalog that is already there, so calling this again does not throw away its
    // entries.
    if (getDocCatalog() || _filePathUtf8.empty()) return;
    setDocCatalog(std::make_shared<CMKTXTCatalog>(plat::str::fromUtf8(_filePathUtf8), _textCoding));
}

void CMKTXTEngine::deleteCatalog() {
    // Only a finished outline is deleted; while a scan is building one, its entries and stored
    // file are left alone.
    if (eGenerateOutLine() != kOutlineBuilt) return;
    if (auto catalog = std::dynamic_pointer_cast<CMKTXTCatalog>(getDocCatalog())) {
        catalog->deleteOutline(plat::str::fromUtf8(_filePathUtf8));
        catalog->setArrayOfCatalog(plat::Array::make());
    }
    setEGenerateOutLine(kOutlineNotBuilt);
}

std::optional<plat::Str> CMKTXTEngine::getCatalogTextByPageIndex(int64_t offset) {
    // While the scan runs the entries are not complete, so no title is given rather than an
    // outdated or missing one.
    if (eGenerateOutLine() == kOutlineBuilding) return std::nullopt;
    auto catalog = std::dynamic_pointer_cast<CMKTXTCatalog>(getDocCatalog());
    return catalog ? catalog->getCatalogTextByPageIndex(offset) : std::nullopt;
}

std::optional<plat::Str> CMKTXTEngine::getCatalogTextByNumber(int64_t offset) {
    return getCatalogTextByPageIndex(offset);
}

std::shared_ptr<CMKTXTFlow> CMKTXTEngine::txtFlow() const { return std::dynamic_pointer_cast<CMKTXTFlow>(flow_); }

// ---- Closing -----------------------------------------------------------------------------

bool CMKTXTEngine::closeBook() {
    // Whether the bookmarks were kept.
    const bool kept = CMKDocEngine::closeBook();
    // Must follow the base's closing, which stops the background work that still uses the file and
    // the catalog.
    closeFile();
    return kept;
}

void CMKTXTEngine::closeFile() {
    // Background work is stopped and waited for already (closeBook and the
    // destructor stop it first); page requests on other threads hold the
    // render lock, which the renderer is freed under.
    setDocCatalog(nullptr);
    setDelegate(std::weak_ptr<CMKDocEngineDelegate>());
    // A pre-opened book (a cover, its information) never paged: the
    // page-break settings are the reader's of the book on the screen.
    if (!isPreOpenBook()) {
        auto setting = CMKSettingData::sharedSetting();
        setting->setBEnablePagesBreak(false);
        setting->setPagesBreakInfo(nullptr);
    }
    {
        // The block ends this lock before the render lock is taken, so the two are never held
        // together here.
        std::lock_guard<std::mutex> hold(dirtyLinesMutex_);
        _dirtyLines.clear();
    }
    CMKLock::RenderHoldUnlessHeld hold;
    currentStrategy_.reset();
    // The flow was built over the renderer and processor, so the engine lets go of it before the
    // renderer is freed.
    flow_.reset();
    if (_pTextRenderer) DruxKitReleaseTextRenderer(_pTextRenderer);
    _pTextRenderer = nullptr;
    // The processor came from the renderer's GetBlockProcessor and is not released separately; its
    // pointer is cleared so that later calls, which test it for null, do nothing.
    _pProcesser = nullptr;
    _fileHandle.reset();
}
