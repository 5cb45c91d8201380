// CMKTXTEngine: the SDK's engine of plain-text books (book type 2). It opens a
// text file whose encoding is not declared, decides the encoding from a
// byte-order mark or the first bytes (UTF-8, UTF-16, Big5, else GB 18030),
// and serves the book as reflowed pages laid out by the DRUX kit's text
// renderer and its simple block processor, in line with the shared reader
// settings. The file is never loaded whole: it is read in blocks that end
// after a delimiter, with positioned reads, so paging, search and the
// page-break run never share a file position. Every position it hands out
// is a byte offset into the file, and the book's page count is the file's
// length.
//
// In lines that do not decode, each sequence that does not decode reads as
// U+FFFD where it stands (and maps back to its bytes); the lines are
// recorded as dirty lines (byte ranges, each once, under their own lock).
// A book most of whose first lines do not decode starts its first page
// with a notice that says so, and opening logs it.
//
// Threads: paging and page drawing run under the render lock of CMKLock;
// the page-break run (getPagesBreak) runs on its caller's thread with a
// renderer of its own and no render lock, and the chapter scan on the
// engine's outline thread; both count as background work, which closing
// stops and waits for before it frees anything. A search step counts as
// background work too, so closing never frees the file under it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engines/base/CMKDocEngine.h"
#include "engines/txt/CMKTXTBlock.h"
#include "core/Files.h"
#include "txt/CMKTXTCodec.h"
#include "txt/TxtEncodingDetect.h"

class CMKTXTFlow;
class CMKTXTCatalog;
class CMKTXTPage;
class CMKTXTDocPageData;
class IXEKTextRenderer;
class ISimpleBlockProcessor;

class CMKTXTEngine : public CMKDocEngine {
public:
    // Page steps of getDocPageDatafromWithAction.
    enum : int32_t { kActionPrevious = 0, kActionNext = 1, kActionSame = 2, kActionSameAgain = 4 };
    // A Big5 score (BIG5Probability over the first 4 KiB) at or above this
    // picks Big5 for a book without a mark that is not UTF-8.
    static constexpr int32_t kBig5Threshold = TxtEncodingDetect::kBig5Threshold;
    // Bytes of the start of the file that the Big5 score reads.
    static constexpr size_t kDetectionBytes = TxtEncodingDetect::kDetectionBytes;
    // Bytes the UTF-8 test reads, from the first byte above 0x7F.
    static constexpr size_t kUTF8SampleBytes = TxtEncodingDetect::kUTF8SampleBytes;
    // Bytes of the start of the file that opening reads: where to look for
    // the first byte above 0x7F, and how much of the book is judged for
    // whether it decodes (more than the largest first block a page reads).
    static constexpr size_t kDetectionReadOnBytes = TxtEncodingDetect::kDetectionReadOnBytes;
    // What opening found of the book's text (textReadability).
    enum : int32_t {
        kTextReadable = TxtEncodingDetect::kTextReadable,
        // Nothing but blank lines (or nothing) after the mark.
        kTextEmpty = TxtEncodingDetect::kTextEmpty,
        // Most of the lines read at opening do not decode in the encoding
        // found: the book's first page starts with the notice that says so.
        kTextMostlyUndecodable = TxtEncodingDetect::kTextMostlyUndecodable,
    };
    // A block whose last line runs on without a delimiter is cut this many
    // bytes after its planned end (at a character's end).
    static constexpr int64_t kMaxLineExtension = 16384;
    // Bytes of the stretch the page-break run decodes at a time.
    static constexpr int64_t kWindowBytes = 262144;
    // Searching back or forth for a line break stops this many bytes away.
    static constexpr int64_t kMaxLineBreakSearch = 65536;
    // The SDK's text of the notice on the first page of a book mostly
    // undecodable.
    static constexpr const char* kUndecodableNoticeKey = "STRING_TXT_ENCODING_NOT_RECOGNISED";

    CMKTXTEngine();
    ~CMKTXTEngine() override;

    // ---- Opening (the password is not used) ----------------------------------------
    // 1 opened, 0 not (no file, no renderer, no processor): nothing stays
    // open then.
    int32_t openBookfromPathWithCode(const plat::Str& path, const plat::Secret* password) override;
    // The base's opening by path alone stays callable beside the overload below.
    using CMKDocEngine::openBookfromPath;
    // Opens the file when the engine has none (length, coding, encoding),
    // then fills each empty slot: a renderer set up from the settings, its
    // processor, and a flow over them. The page-break run calls it with
    // empty slots of its own. 1 or 0.
    int32_t openBookfromPath(const plat::Str& path, ISimpleBlockProcessor** processor, IXEKTextRenderer** renderer,
                             std::shared_ptr<CMKTXTFlow>* strategy);
    bool closeBook() override;
    bool hasOpenedDoc() const;

    // ---- Encoding -------------------------------------------------------------------------
    int32_t getTextEncoding();
    void setStringEncodingAccordingToResult(int32_t coding);
    int32_t textCoding() const { return _textCoding; }
    const char* stringEncoding() const { return CMKTXTCodec::encodingName(_eStringEncoding); }
    // The coding of a book whose file starts with `head` (up to its first
    // kDetectionReadOnBytes bytes).
    static int32_t textCodingOfHead(std::string_view head);
    // Whether the lines of `bytes` (read at `fileOffset`; the file's end
    // when toTheEnd, else the last line, cut by the read, is left out
    // unless it is the only one) hold text that decodes in the coding:
    // kTextEmpty when none holds text and the book ends there,
    // kTextMostlyUndecodable when more than half of those that hold text
    // do not decode, else kTextReadable.
    static int32_t readabilityOfText(std::string_view bytes, int64_t fileOffset, int32_t coding, bool toTheEnd);
    int32_t textReadability() const { return _textReadability; }
    // The notice the first page starts with (empty unless the book is
    // mostly undecodable), in the reader's language.
    const plat::Str& undecodableNotice() const { return undecodableNotice_; }
    // The detection tests over the first `length` bytes (TxtEncodingDetect's).
    static int32_t getTextEncodingByAsciiCharWithLength(const uint8_t* bytes, size_t length);
    static bool isTextUTF8NoBomWithLength(const uint8_t* bytes, size_t length);
    static bool UTF8ProbabilityWithLength(const uint8_t* bytes, size_t length);
    static int32_t BIG5ProbabilityWithLength(const uint8_t* bytes, size_t length);
    // The weight of the Big5 cell of a lead and a trail byte (0 for any cell
    // outside the table).
    static int32_t big5Weight(uint8_t lead, uint8_t trail);

    // ---- Settings -------------------------------------------------------------------------
    void updateBookSettings() override;
    void getCurrentReflowScale(int64_t fontSize);
    void setMaxBlockBuffer(int64_t ignored);
    void setHyphenationLanguageWithProcesser(int32_t value, ISimpleBlockProcessor* processor);
    void setAlignTypeWithProcesser(int32_t value, ISimpleBlockProcessor* processor);
    void setBlanklineStrategyWithProcesser(int32_t value, ISimpleBlockProcessor* processor);
    void setFirstLineIndentWithProcesser(double value, ISimpleBlockProcessor* processor);
    void setLineGap(double value);
    void setParaSpacing(double value);
    void setDefaultFontPathWithProcessorWithTextRenderer(const plat::Str& name, const plat::Str& path,
                                                        ISimpleBlockProcessor* processor,
                                                        IXEKTextRenderer* renderer);

    // ---- Book information ---------------------------------------------------------------
    void getDocInfo(const std::shared_ptr<plat::Dict>& info) override;
    std::shared_ptr<const plat::Image> getCover() override { return nullptr; }
    // Found at the open: whether a character that shows decodes within the
    // first kTextScanLimit bytes (a longer book counts as text).
    bool holdsText() const override { return holdsText_; }
    static constexpr int64_t kTextScanLimit = 16 << 20;
    bool initReflow() const { return true; }
    bool hasReflowInfo() const { return true; }
    void createDocCatalog() override;
    void deleteCatalog() override;
    std::optional<plat::Str> getCatalogTextByNumber(int64_t offset) override;
    // The chapter title at a file offset; none without a catalog or while
    // the chapters are being found.
    std::optional<plat::Str> getCatalogTextByPageIndex(int64_t offset);

    // ---- Blocks and dirty lines -----------------------------------------------------------
    // The block at *offset (advanced past it), or nullopt at the end.
    std::optional<CMKTXTBlock> readNextBlockData(int64_t* offset);
    // The bytes of that block, undecoded: false at the end.
    bool readNextBlockBytes(int64_t* offset, std::string* bytes);
    // The block that ends at *offset (moved to its start), or nullopt at the
    // text's start.
    std::optional<CMKTXTBlock> readPreBlockData(int64_t* offset);
    // The bytes at offset up to and including the next delimiter (tab, line
    // feed, carriage return, space), read pageLineSize bytes at a time and
    // never more than kMaxLineExtension.
    std::string readNextLineData(int64_t offset);
    // Up to `length` bytes at `offset` (fewer at the end).
    std::string readBytes(int64_t offset, int64_t length) const { return readAt(offset, length); }
    // Decodes bytes read at `fileOffset` line by line into a block, leaving
    // out and recording the lines that do not decode.
    CMKTXTBlock reConstructContentWithDataAndOffset(std::string bytes, int64_t fileOffset);
    // The bytes read at `start` decoded whole, else line by line.
    CMKTXTBlock decodeBlock(std::string bytes, int64_t start);
    // Moves *offset back to just after the previous delimiter (never before
    // the text's start); answers the bytes moved.
    int64_t getPreLinePos(int64_t* offset);
    // Whether the text at `offset` starts a paragraph: a carriage return (or
    // CR LF) right before it, or the text's start. A lone line feed does not.
    // The bytes before it come from `held` when that window holds them.
    bool isNewParagraph(int64_t offset, const CMKTXTWindow* held = nullptr);
    // Past carriage returns and line feeds at *offset (looking at most
    // 100 bytes ahead).
    void ignoreInvalidChar(int64_t* offset);
    // The recorded dirty lines as (file offset, length).
    std::vector<std::pair<int64_t, int64_t>> dirtyLines() const;
    bool isDirtyLineSaved(int64_t offset, int64_t length) const;

    // ---- Paging (render lock) -------------------------------------------------------------
    PageData getDocPageDatafromWithAction(const PageData& pageData, int32_t action) override;
    PageData getPageDownPageData(const PageData& pageData);
    PageData getPageUpPageData(const PageData& pageData);
    bool canPageNext(const PageData& pageData) override;
    bool canPagePrevious(const PageData& pageData) override;
    std::shared_ptr<const plat::Image> getPageImage(const PageData& pageData) override;
    CMKDocEngineBuilder::PixelBuffer getPageImageBytesToWidthToHeight(const PageData& pageData, int64_t* width,
                                                                        int64_t* height) override;

    // ---- Page breaks and positions ---------------------------------------------------
    void getPagesBreak(const PageData& pageData) override;
    void cancelProcessPagesBreak() override;
    // The index of the entry equal to the offset, else of the last entry
    // below it; -1 below the first.
    static int64_t queryIndexValue(const std::shared_ptr<plat::Array>& list, int64_t offset);
    bool getPositionfromDataToPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    bool getPosfromPercentToPos(double fraction, const std::shared_ptr<plat::Dict>& position) override;
    void getPosfromPagesInfoToPos(const std::shared_ptr<plat::Array>& pagesInfo,
                                  const std::shared_ptr<plat::Dict>& position) override;
    void gotoPositionWithPosition(const PageData& pageData, const std::shared_ptr<plat::Dict>& position) override;
    double getPercentForPosition(int64_t offset) const;
    double getReadingPercent(const PageData& pageData) const;
    std::optional<plat::Str> getBookMarkContentfromPage(const PageData& pageData) override;
    int64_t getReflowParaIndex(const PageData& pageData) override;
    PageData getDocPageFromPageBreakWithAction(const PageData& pageData, int32_t action);

    // ---- What the flow and the catalog read ------------------------------------------
    int64_t totalFileLength() const { return _totalFileLength; }
    int64_t fileStartPos() const { return _fileStartPos; }
    int64_t pageBlockSize() const { return _pageBlockSize; }
    int32_t pageLineSize() const { return _pageLineSize; }
    double fontSize() const { return dFontSize; }
    std::shared_ptr<CMKTXTFlow> txtFlow() const;
    // The page list in use (the settings' list unless empty or starting
    // with -1), or null.
    static std::shared_ptr<plat::Array> usablePagesBreakInfo();

private:
    // Lays out one page from `start` with the processor into the page box
    // of `rcPage`: its end offset, and the page with its records when
    // `page` is given; without one the layout only measures (no records,
    // no alignment: the same lines) and `showsText` tells whether the page
    // holds any text. False when nothing can be laid out there.
    // A measured page takes its text from `window` (filled anew when it
    // does not hold the page's block) instead of decoding its block.
    bool layoutPageFrom(ISimpleBlockProcessor* processor, plat::Rect rcPage, int64_t start, int64_t* end,
                        CMKTXTPage* page, bool* showsText = nullptr, CMKTXTWindow* window = nullptr);
    // The code points of the file range [start, end) from the window, and
    // the index of the first, refilling the window from `start` when it
    // does not hold them; false when the bytes there do not fill a window.
    // The view lasts until the window is filled again.
    bool windowSlice(CMKTXTWindow* window, int64_t start, int64_t end, std::u32string_view* text, size_t* first);
    // The previous page's start before `start`, laid out in the engine's
    // own processor; nullopt when there is none.
    std::optional<int64_t> pageUpStart(plat::Rect rcPage, int64_t start);
    // The next page under the render lock already held.
    PageData pageDownLocked(const PageData& pageData);
    void recordDirtyLine(int64_t offset, int64_t length);
    // The file offset just after the last line-break unit before `offset`
    // (the text's start when there is none within reach).
    int64_t lineStartBefore(int64_t offset);
    // The file offset just after the first line-break unit at or after
    // `offset` (the file's end when there is none within reach).
    int64_t lineEndAfter(int64_t offset);
    std::string readAt(int64_t offset, int64_t length) const;
    // Moves *offset back to just after the nearest delimiter before it:
    // false when none lies within kMaxLineExtension (*offset is left where
    // the search stopped).
    bool findDelimiterBefore(int64_t* offset);
    // The first offset at or after `offset` where a character starts.
    int64_t alignToCharacter(int64_t offset);
    // Judges the start of the book (textReadability) and, for a book mostly
    // undecodable, takes the notice and logs it.
    void judgeTextReadability();
    // Frees the renderer, processor, flow, catalog and file; idempotent.
    void closeFile();
    // Fills each empty slot: a renderer set up from the settings, its
    // processor, and a flow over them. False when no renderer or processor
    // could be made.
    bool prepareTextLayout(ISimpleBlockProcessor** processor, IXEKTextRenderer** renderer,
                           std::shared_ptr<CMKTXTFlow>* strategy);
    // Makes the flow current at the scale and takes the typography from the
    // settings.
    void useFlowWithScale(const std::shared_ptr<CMKTXTFlow>& flow, double scale);
    // A pre-opened book's layout, made when a page of it is first drawn (its
    // cover): true when the engine has its flow.
    bool prepareLayoutOfPreOpenedBook();
    void applySettingsTo(ISimpleBlockProcessor* processor, bool ownProcessor);

    IXEKTextRenderer* _pTextRenderer = nullptr;
    ISimpleBlockProcessor* _pProcesser = nullptr;
    int64_t _totalFileLength = 0;
    int64_t _fileStartPos = 0;
    bool holdsText_ = true;
    // Reads the text from its start for a character that shows.
    bool findsText();
    // Read by the page-break run while the settings may change them.
    std::atomic<int64_t> _pageBlockSize{3000};
    int32_t _pageLineSize = 100;
    std::optional<plat::fs::File> _fileHandle;
    std::string _filePathUtf8;
    mutable std::mutex dirtyLinesMutex_;
    std::vector<std::pair<int64_t, int64_t>> _dirtyLines;
    int32_t _eStringEncoding = 0;
    int32_t _textCoding = 0;
    int32_t _textReadability = kTextReadable;
    plat::Str undecodableNotice_;
    std::atomic<double> dFontSize{19.2};
    // The flow's scale as the last open or settings update left it, for the
    // page-break run.
    std::atomic<double> flowScale_{1.0};
};
