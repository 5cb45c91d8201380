/*
 * Interprets PDF page content: operators change a graphics state and build paths, and painted
 * paths become items that carry a copy of that state. ProcessPage and ProcessStream prepare
 * parser, scopes and state, Interpret opens the content, and RunOperators gathers operands until a
 * keyword arrives, which Dispatch looks up in the mode's table. Operators that paint or end a path
 * meet in FinishPath, and AppendGraphics charges the shared budget that stops the run. At nesting
 * 0 FlushItems copies the finished items to the graphics list in named groups.
 */
#include "pdf/content/SLContentStream.h"

#include "pdf/content/SLClipRecord.h"
#include "pdf/content/SLColorSpace.h"
#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLObjectValues.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLPathRecord.h"
#include "pdf/content/SLResourceScope.h"
#include "pdf/content/SLSpecialOP.h"
#include "pdf/content/SLState.h"
#include "pdf/content/SLText.h"
#include "foundation/EosDiagnostic.h"
#include "pdf/parser/ContentGraStream.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLStream.h"
#include "pdf/parser/PDFLexer.h"
#include "pdf/parser/PDFObjectParser.h"
#include "pdf/parser/PDFParser.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace {

// An operator name of at most three characters, zero-padded to four bytes,
// as one number: the numbers order as the names do byte by byte, so the
// tables sorted by name are searched by number.
uint32_t OperatorNameKey(const char* name)
{
    // The first character fills the highest byte, so q (0x71000000) sorts before re (0x72650000).
    // Four bytes are read whatever the length of the name, which is why it must be zero-padded.
    // The casts through uint8_t keep characters above 127 from being sign-extended into the other
    // bytes.
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 |
           uint32_t(uint8_t(name[2])) << 8 | uint32_t(uint8_t(name[3]));
}

// Tests one operand against a kind code from the operator table. An integer passes where a number
// is asked for, but a real does not pass for an integer, not even 1.0. An unknown code fits
// nothing, so an operator that asks for it does not run.
bool OperandFits(const CDPKObjectHandle& operand, int32_t code)
{
    const int32_t kind = operand.GetValueKind();
    const bool number = kind == kOLKindInteger || kind == kOLKindReal;
    switch (code) {
    case CSLContentStream::kOperandBoolean:
        return kind == kOLKindBoolean;
    case CSLContentStream::kOperandInteger:
        return kind == kOLKindInteger;
    case CSLContentStream::kOperandNumber:
        return number;
    case CSLContentStream::kOperandString:
        return kind == kOLKindString;
    case CSLContentStream::kOperandName:
        return kind == kOLKindName;
    case CSLContentStream::kOperandArray:
        return kind == kOLKindArray;
    case CSLContentStream::kOperandNameOrDict:
        return kind == kOLKindName || kind == kOLKindDict;
    case CSLContentStream::kOperandNumberOrName:
        return number || kind == kOLKindName;
    default:
        return false;
    }
}

double Num(const CDPKObjectHandle* operands, int32_t index)
{
    // Makes no check of its own; Dispatch has matched the operands with the table before a handler
    // reads them.
    return operands[index].GetNumber();
}

bool IsStream(const CDPKObjectHandle& handle)
{
    // The object pointer is tested as well as the kind, because callers cast it to COLStream and
    // use it at once.
    return handle.GetKind() == kOLKindStream + 1 && handle.GetObject();
}

// Filters that only images use: a stream decoded through one of them holds
// samples, never operators (a JBIG2 page read as content would be megabytes
// of pixels to scan for nothing).
bool ImageFilterName(const CDPKObjectHandle& name)
{
    static constexpr const char* kImageFilters[] = {"DCTDecode",      "DCT", "JPXDecode", "JBIG2Decode",
                                                    "CCITTFaxDecode", "CCF"};
    if (!name.IsName() || !name.GetName())
        return false;
    for (const char* filter : kImageFilters)
        if (std::strcmp(name.GetName(), filter) == 0)
            return true;
    return false;
}

// One image filter anywhere in a filter array rules the stream out: [/ASCII85Decode /DCTDecode]
// ends in samples. A stream without a dictionary or without a filter counts as content. The handle
// must have passed IsStream, since its object is cast here unchecked.
bool HoldsOperators(const CDPKObjectHandle& stream)
{
    COLDict* dict = SLAsDict(static_cast<COLStream*>(stream.GetObject())->GetDict());
    if (!dict)
        return true;
    const CDPKObjectHandle filter = dict->Get("Filter");
    if (filter.GetKind() == kOLKindArray + 1 && filter.GetObject()) {
        auto* filters = static_cast<COLArray*>(filter.GetObject());
        for (int32_t i = 0; i < filters->GetCount(); ++i)
            if (ImageFilterName(filters->GetAt(i)))
                return false;
        return true;
    }
    return !ImageFilterName(filter);
}

// The page box handed to the first state: the visible box, with x and y
// exchanged for quarter turns so that the state's matrix sets the rotated
// page upright with its lower-left corner at the origin.
void StateBox(const SLPageSetup& page, double box[4])
{
    // For a quarter turn the box 0, 792, 612, 0 (left, top, right, bottom) becomes 0, 612, 792, 0,
    // so a page 612 wide and 792 high is handed on as 792 wide and 612 high. Other rotations pass
    // the box unchanged.
    const double left = page.box[0], top = page.box[1], right = page.box[2], bottom = page.box[3];
    if (page.rotation == 90 || page.rotation == 270) {
        box[0] = bottom;
        box[1] = right;
        box[2] = top;
        box[3] = left;
    } else {
        std::memcpy(box, page.box, 4 * sizeof(double));
    }
}

}  // namespace

CSLContentStream::CSLContentStream() = default;

CSLContentStream::~CSLContentStream()
{
    Clear();
}

void CSLContentStream::AppendPointNode(const SLPointNode& node)
{
    m_points.Append(node);
}

void CSLContentStream::ClearPointList()
{
    m_points.Clear();
}

void CSLContentStream::ResetPointNode(SLPointNode* node)
{
    *node = SLPointNode{};
}

// Gives up what earlier runs built but leaves m_content alone, so a later ProcessPage reads the
// content already held. Pointers are set to null as their objects go, so the destructor can follow
// an explicit call without releasing anything twice.
void CSLContentStream::Clear()
{
    delete m_state;
    m_state = nullptr;
    if (m_saveRecorder)
        m_saveRecorder->Release();
    m_saveRecorder = nullptr;
    // A borrowed scope belongs to the caller of ProcessStream, so only the pointer to it is
    // dropped.
    if (!m_scopeBorrowed)
        delete m_scope;
    m_scope = nullptr;
    m_scopeBorrowed = false;
    m_textScope.reset();
    DropText();
    DropSpareText();
    // A path left open at the end of the content was never handed on.
    if (m_currentPath && m_currentPath->GetRefCount() == 0)
        SLReleaseGraphics(m_currentPath);
    m_currentPath = nullptr;
    if (m_sparePath)
        SLReleaseGraphics(m_sparePath);
    m_sparePath = nullptr;
    // Item states belong to the list the items were copied into.
    for (SLGraphicsItem& item : m_items)
        item.object->Release();
    m_items.clear();
    m_loaded = false;
}

// Sets the fill and stroke spaces to DeviceGray, asking the scope first and making a new space
// when it has none. m_state must exist. If no space can be made, the state keeps the ones it has.
void CSLContentStream::ResetDeviceGray()
{
    CSLColorSpace* gray = m_scope ? m_scope->GetColorSpace("DeviceGray") : nullptr;
    if (!gray) {
        gray = CSLColorSpace::Create(CDPKObjectHandle::None());
        if (!gray)
            return;
        // A new space starts at count 0. Taking a reference here lets the one Release at the end
        // serve both ways of getting the space.
        gray->AddRef();
    }
    m_state->SetFillColorSpace(gray);
    m_state->SetStrokeColorSpace(gray);
    m_state->m_changes |= CSLState::kChangeFillColor | CSLState::kChangeStrokeColor;
    gray->Release();
}

// A mode from kModeText to kModeFull sets everything up on each call; any other mode does so only
// while m_loaded is unset, and Clear unsets it. The answer is Interpret's: 1 for content that was
// read or is empty, 0 for content that cannot be read.
int32_t CSLContentStream::ProcessPage(const SLPageSetup& page, uint32_t mode)
{
    // Every pass over the page has the whole budget, its item bytes in
    // proportion to the page's area.
    Budget().Reset();
    Budget().ScaleToPageArea(SLPageArea(page.box));
    // Nesting 0 marks page level: items are tagged as the page's own, and FlushItems passes them
    // to the list.
    m_nesting = 0;
    ClearPointList();
    m_carriedScale = 100;
    m_carriedRise = 0;
    const bool passMode = mode >= kModeText && mode <= kModeFull;
    if (passMode || !m_loaded) {
        if (!passMode)
            m_loaded = true;
        m_parser = page.parser;
        // Content held from an earlier call stays in use; page.contents is taken only when there
        // is none.
        if (!m_content.HasValue())
            m_content = page.contents;
        // Each output pointer is set for its own mode and null in the others, so code that writes
        // to it can test the pointer instead of the mode.
        m_list = mode == kModeDraw ? page.list : nullptr;
        m_graphicsStream = mode == kModeGraphicsStream ? page.graphicsStream : nullptr;
        m_cache = page.cache;
        m_distiller = mode == kModeText ? page.distiller : nullptr;
        m_textStream = mode == kModeTextStream ? page.textStream : nullptr;
        if (!m_state) {
            double box[4];
            StateBox(page, box);
            m_state = new CSLState(page.rotation, box);
        }
        // The state is kept from one pass to the next, so the matrix must return to its base
        // before the content's cm operators are applied again.
        m_state->RestoreBaseCTM();
        if (!m_saveRecorder) {
            m_saveRecorder = static_cast<CSLSpecialOP*>(SLCreateGraphics(kSLGraphicsSpecialOP));
            m_saveRecorder->Retain();
        }
        // Text and font passes go without a new main scope, and a draw pass goes without a text
        // scope, as does any mode above kModeFull.
        const bool mainScope = mode != kModeText && mode != kModeFonts;
        const bool textScope = mode != kModeDraw && mode <= kModeFull;
        if (mainScope) {
            if (!m_scopeBorrowed)
                delete m_scope;
            m_scope = new CSLResourceScope(page.parser, page.resources, nullptr, page.cache, false);
            m_scopeBorrowed = false;
        }
        if (textScope)
            m_textScope = std::make_unique<CSLResourceScope>(page.parser, page.resources, nullptr, page.cache, true);
        // This has to follow the creation of the scope, because ResetDeviceGray looks the space up
        // there first.
        if (mainScope)
            ResetDeviceGray();
    }
    const int32_t result = Interpret(mode);
    if (m_state)
        m_state->ResetTextState();
    return result;
}

// Runs a single stream under a parent's resources. A missing parser or a handle that is no stream
// ends the call before anything changes. Given an initial state, the run works on a new state made
// from it with the text state reset; without one it starts with a fresh state in DeviceGray. The
// budget is not reset here, unlike in ProcessPage, so the stream spends from what is left.
void CSLContentStream::ProcessStream(CSLGraphicsList* list, CPDFParser* parser, const CDPKObjectHandle& stream,
                                     const CSLState* initial, CSLDocResourceCache* cache,
                                     CSLResourceScope* parent, uint32_t mode)
{
    if (!parser || !IsStream(stream))
        return;
    // Nesting 1 stands for a stream with its own resources and 2, set below, for one that uses its
    // parent's. At both values the items stay in m_items, because FlushItems hands over only at
    // nesting 0.
    m_nesting = 1;
    m_parser = parser;
    m_content = stream;
    m_list = list;
    m_cache = cache;
    CDPKObjectHandle resources;
    if (COLDict* dict = SLAsDict(static_cast<COLStream*>(stream.GetObject())->GetDict()))
        resources = dict->Get("Resources");
    if (!m_scopeBorrowed)
        delete m_scope;
    if (SLAsDict(resources)) {
        m_scope = new CSLResourceScope(parser, resources, parent, cache, false);
        m_scopeBorrowed = false;
        m_textScope = std::make_unique<CSLResourceScope>(parser, resources, parent, cache, true);
    } else {
        m_nesting = 2;
        // The parent's scope is lent, not copied: it must live as long as this object uses it, and
        // the flag keeps it from being deleted here.
        m_scope = parent;
        m_scopeBorrowed = true;
    }
    delete m_state;
    if (initial) {
        m_state = new CSLState(initial);
        m_state->ResetTextState();
    } else {
        m_state = new CSLState();
        ResetDeviceGray();
    }
    // A stream without resources whose parent is null has no scope to look names up in, and is not
    // read at all.
    if (m_scope)
        Interpret(mode);
}

// Answers 0 when the content is neither a stream nor an array of streams, or when a single stream
// gives no decoded data. Missing content and content made only of image data count as an empty
// page and give 1. The parser made here lives for this one run.
int32_t CSLContentStream::Interpret(uint32_t mode)
{
    m_mode = mode;
    COLNameTable* names = m_parser ? m_parser->GetNameTable() : nullptr;
    CPDFLexer* lexer = nullptr;
    // A page without content of its own is an empty page.
    if (!m_content.HasValue())
        return 1;
    if (m_content.GetKind() == kOLKindArray + 1 && m_content.GetObject()) {
        auto* array = static_cast<COLArray*>(m_content.GetObject());
        // One element that is no stream fails the whole array. ReadableContent relies on this, as
        // it treats each element as a stream without testing it.
        for (int32_t i = 0; i < array->GetCount(); ++i)
            if (!IsStream(array->GetAt(i)))
                return 0;
    } else if (!IsStream(m_content)) {
        return 0;
    }
    const CDPKObjectHandle content = ReadableContent();
    if (IsStream(content)) {
        ICommonStream* data = static_cast<COLStream*>(content.GetObject())->GetDecodedStream();
        if (!data)
            return 0;
        lexer = new CPDFLexer(data, names);
        data->Release();
    } else if (content.HasValue()) {
        lexer = new CPDFLexer(content, names);
    } else {
        // Nothing of the content can hold operators: an empty page.
        return 1;
    }
    // This reference covers only the construction of the parser; after the Release below it is the
    // parser that keeps the lexer alive.
    lexer->AddRef();
    m_objects = new CPDFObjectParser(m_parser, lexer);
    lexer->Release();
    RunOperators(m_objects, mode);
    delete m_objects;
    m_objects = nullptr;
    return 1;
}

// Leaves out array elements that cannot hold operators and repetitions past kMaxContentRepeats. An
// empty handle means nothing is left to read. When no element was dropped the array itself is
// returned; otherwise a new array receives the kept elements in their order, so the file's own
// array is not changed.
CDPKObjectHandle CSLContentStream::ReadableContent() const
{
    if (IsStream(m_content))
        return HoldsOperators(m_content) ? m_content : CDPKObjectHandle();
    auto* array = static_cast<COLArray*>(m_content.GetObject());
    std::map<uintptr_t, int32_t> seen;
    std::vector<int32_t> kept;
    bool repeated = false;
    for (int32_t i = 0; i < array->GetCount(); ++i) {
        const CDPKObjectHandle element = array->GetAt(i);
        if (!HoldsOperators(element))
            continue;
        // Counted by the stream's key, not by position: were the bound 3, the fourth use of one
        // stream would be skipped while other streams were still kept.
        if (++seen[CSLNestingGuard::KeyOf(element)] > kMaxContentRepeats)
            repeated = true;
        else
            kept.push_back(i);
    }
    if (repeated)
        EosReportDiagnostic(kEosDiagWarning, "pdf", "a page's Contents array repeats a stream too often; "
                                                    "the repetitions past the bound are skipped");
    if (kept.empty())
        return CDPKObjectHandle();
    if (kept.size() == size_t(array->GetCount()))
        return m_content;
    CDPKObjectHandle readable = COLArray::Create(m_parser, false, 0, 0);
    auto* copy = static_cast<COLArray*>(readable.GetObject());
    for (int32_t i : kept)
        copy->Add(array->GetAtDirect(i));
    return readable;
}

// The main loop. Objects that are not keywords pile up as operands; a keyword uses them, and the
// pile is emptied afterwards whether or not the operator was known or ran. The fields reset first
// belong to one run and would otherwise carry open sections and ignored saves into the next.
void CSLContentStream::RunOperators(CPDFObjectParser* objects, uint32_t mode)
{
    // Items before this mark come from earlier runs and must not be handed to the list again.
    m_flushed = m_items.size();
    m_markedNames.clear();
    m_hiddenSections = 0;
    m_untrackedDepth = 0;
    m_inInlineImage = false;
    m_ignoredSaves = 0;
    m_pathCutReported = false;
    SLContentBudget& budget = Budget();
    CDPKObjectHandle operands[kMaxOperands];
    int32_t count = 0;
    bool overflowed = false;
    // A run stops where the budget it shares runs out (here or in a form,
    // pattern cell or glyph procedure it ran); what came before stays.
    while (!budget.spent) {
        CDPKObjectHandle object = objects->ParseObject(nullptr, false, 0, 0);
        const int32_t kind = object.GetValueKind();
        if (kind == kOLKindNone || kind == kOLKindEnd)
            break;
        if (kind == kOLKindKeyword || kind == kOLKindSeparator) {
            // The operator that passes the bound is counted but not run.
            if (!budget.SpendOperator())
                break;
            // ID ends an inline image's dictionary and raw bytes follow it, which the parser must
            // not read as objects, so it is handled before the operator table is asked.
            if (object.KeywordEquals("ID")) {
                InlineImage(objects);
            } else {
                Dispatch(object, operands, count, overflowed, mode);
            }
            // Emptied handles let go of their objects now instead of when a later operand
            // overwrites the slot.
            for (int32_t i = 0; i < count; ++i)
                operands[i] = CDPKObjectHandle();
            count = 0;
            overflowed = false;
        } else if (m_inInlineImage) {
            // An inline image's dictionary is bounded like any dictionary.
            if (m_inlineEntries.size() < 2 * 4096)
                m_inlineEntries.push_back(std::move(object));
        } else if (count < kMaxOperands) {
            operands[count++] = std::move(object);
        } else {
            // What is kept is the first kMaxOperands operands, not the last; the flag tells
            // Dispatch so.
            overflowed = true;
        }
    }
    // An interpreter sharing the budget may have reported already, in which case this call stays
    // silent.
    if (budget.spent)
        budget.ReportSpent();
    m_inInlineImage = false;
    m_inlineEntries.clear();
    // A text block the content leaves open ends with it.
    if (m_text)
        OpEndText(nullptr, 0);
    // Saves that the content left open are closed here, and the marker is appended once for each
    // restore CloseAll added, so that saves and restores in the list balance.
    if (mode == kModeDraw && m_saveRecorder) {
        const int32_t added = m_saveRecorder->CloseAll();
        for (int32_t i = 0; i < added; ++i)
            AppendGraphics(m_saveRecorder, nullptr);
    }
    // A path still open at the end was never painted.
    if (m_currentPath && m_currentPath->GetRefCount() == 0)
        SLReleaseGraphics(m_currentPath);
    m_currentPath = nullptr;
    // This comes last so that the text and the markers added just above go out too. If a marked
    // section is still open, they go out under the innermost name.
    FlushItems(m_markedNames.empty() ? nullptr : m_markedNames.back().name.c_str());
}

// Hands the items from m_flushed to the end over as one run and moves the mark. Without a list or
// in a nested stream nothing is handed over, but the mark moves all the same. Runs named A, A, B,
// A end up in three groups: A, B, A.
void CSLContentStream::FlushItems(const char* name)
{
    if (!m_list || m_nesting != 0 || m_items.size() <= m_flushed) {
        m_flushed = m_items.size();
        return;
    }
    // A run continues the last group only when it has the run's name: the
    // runs of one name apart from each other keep their places, so that
    // content after a section draws over it and a section's clip acts
    // where it stands.
    const char* group = name ? name : CSLGraphicsList::kPageContent;
    const size_t count = m_list->GetGroupCount();
    CSLGraphicsGroup* target = count ? m_list->GetGroup(count - 1) : nullptr;
    if (!target || target->GetKind() != CSLGraphicsGroup::kContent || target->GetName() != group)
        target = m_list->AddGroup(CSLGraphicsGroup::kContent, group);
    // The items are copied, and m_items keeps its entries for Clear to release. Once the mark has
    // moved, JoinRectangleClip no longer changes them.
    target->AddItems(std::vector<SLGraphicsItem>(m_items.begin() + std::ptrdiff_t(m_flushed), m_items.end()));
    m_flushed = m_items.size();
}

namespace {

// The negative value the lexer gives at the end of the data is not white space here, so callers
// test for it separately.
bool InlineWhite(int32_t c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == 0;
}

// The end of the first word EI in bytes with white space before it (or the
// start) and after it (or the end): the offset where the white space
// before EI starts, or npos.
size_t FirstEndWord(const std::vector<uint8_t>& bytes)
{
    // In the bytes of "ab EI" the E is at 3 and the answer is 2, the length of the data without
    // its closing space. Writing k + 1 < size instead of k < size - 1 keeps an empty vector from
    // wrapping round.
    for (size_t k = 0; k + 1 < bytes.size(); ++k) {
        if (bytes[k] != 'E' || bytes[k + 1] != 'I' || (k > 0 && !InlineWhite(bytes[k - 1])))
            continue;
        if (k + 2 < bytes.size() && !InlineWhite(bytes[k + 2]))
            continue;
        return k > 0 ? k - 1 : 0;
    }
    return std::string::npos;
}

}  // namespace

// Reads the raw bytes after ID, up to and including EI. A size from 1 to maxBytes is taken at its
// word first and then checked against the EI that should follow; any other size means a search for
// EI. data may be null, and the bytes are then read past without being kept. Bytes beyond maxBytes
// are likewise read but dropped.
void CSLContentStream::ReadInlineImageData(CPDFObjectParser* objects, std::vector<uint8_t>* data, size_t maxBytes,
                                           size_t size)
{
    if (objects->GetInlineImageState() == 0)
        return;
    CPDFLexer* lexer = objects->GetLexer();
    auto keep = [&](int32_t c) {
        if (data && data->size() < maxBytes)
            data->push_back(uint8_t(c));
    };
    // The space lets an EI right at the start count as a word, and first stays true until a byte
    // of data was read, so that such an EI removes nothing from the buffer.
    int32_t previous = ' ';
    bool first = true;
    if (size > 0 && size <= maxBytes) {
        std::vector<uint8_t> sized;
        sized.reserve(size);
        // The size is tested before GetChar, so no byte past the stated size is taken from the
        // lexer.
        for (int32_t c = 0; sized.size() < size && (c = lexer->GetChar()) >= 0;)
            sized.push_back(uint8_t(c));
        if (sized.size() < size) {
            // The content ended inside the data.
            for (uint8_t c : sized)
                keep(c);
            return;
        }
        // EI after the bytes (and any white space) confirms the size.
        std::vector<uint8_t> after;
        // What is read from here on is collected in after, because it is part of the data if no EI
        // is found.
        int32_t c = lexer->PeekChar();
        while (c >= 0 && InlineWhite(c)) {
            after.push_back(uint8_t(lexer->GetChar()));
            c = lexer->PeekChar();
        }
        if (c == 'E') {
            after.push_back(uint8_t(lexer->GetChar()));
            if (lexer->PeekChar() == 'I') {
                after.push_back(uint8_t(lexer->GetChar()));
                // The character behind EI is only peeked at, so it stays in the lexer for the
                // parser.
                const int32_t next = lexer->PeekChar();
                if (next < 0 || InlineWhite(next)) {
                    for (uint8_t b : sized)
                        keep(b);
                    return;
                }
            }
        }
        // Not confirmed: the data is shorter than its dictionary says and
        // ends at an EI inside the bytes (what was read past it is lost),
        // or longer, and runs on to the next EI.
        const size_t end = FirstEndWord(sized);
        if (end != std::string::npos) {
            for (size_t k = 0; k < end; ++k)
                keep(sized[k]);
            return;
        }
        sized.insert(sized.end(), after.begin(), after.end());
        for (uint8_t b : sized)
            keep(b);
        // The search goes on from the last byte taken, which decides whether an E coming next
        // starts a word. sized is not empty, since size is above 0.
        previous = sized.back();
        first = false;
    }
    // The data runs to an "EI" with white space (or the end) on both sides;
    // the white space before it is not data.
    for (int32_t c = lexer->GetChar(); c >= 0; c = lexer->GetChar()) {
        if (c == 'E' && InlineWhite(previous) && lexer->PeekChar() == 'I') {
            lexer->GetChar();
            const int32_t next = lexer->PeekChar();
            if (next < 0 || InlineWhite(next)) {
                // Takes back the white space kept just before EI. A full buffer is left as it is,
                // since that byte may not have gone into it.
                if (data && !first && !data->empty() && data->size() < maxBytes)
                    data->pop_back();
                return;
            }
            keep('E');
            keep('I');
            previous = 'I';
            first = false;
            continue;
        }
        keep(c);
        previous = c;
        first = false;
    }
}

// Finds the operator in the table of the mode, fits the operands to it and calls its handler. An
// unknown name, a wrong count or an operand of the wrong kind drops the operator without a
// message, and this is what lets the handlers read their operands unchecked.
void CSLContentStream::Dispatch(const CDPKObjectHandle& keyword, const CDPKObjectHandle* operands, int32_t count,
                                bool overflowed, uint32_t mode)
{
    if (keyword.GetKind() != kOLKindKeyword)
        return;
    const uint32_t name = OperatorNameKey(keyword.GetKeyword());
    size_t size = 0;
    const OperatorEntry* table = TableOf(mode, &size);
    const OperatorEntry* end = table + size;
    // The binary search needs the table in the order of OperatorNameKey; an entry out of place may
    // not be found and its operator would then be ignored.
    const OperatorEntry* entry = std::lower_bound(
        table, end, name, [](const OperatorEntry& e, uint32_t n) { return OperatorNameKey(e.name) < n; });
    if (entry == end || OperatorNameKey(entry->name) != name)
        return;
    // Operators take their operands from the top of the stack: one of a
    // fixed count given more uses the last ones (stray numbers before a
    // rectangle do not drop it). Once the stack overflowed, the operands it
    // kept are not the last ones, so the operator is dropped.
    if (entry->count >= 0 && count > entry->count && !overflowed) {
        // For 9 1 2 3 4 re the pointer moves on by one, and the rectangle takes 1 2 3 4.
        operands += count - entry->count;
        count = entry->count;
    }
    // A negative table count is an upper limit: -4 accepts 0 to 4 operands, and more than that
    // drops the operator.
    if (entry->count >= 0 ? count != entry->count : count > -entry->count)
        return;
    for (int32_t i = 0; i < count; ++i)
        if (!OperandFits(operands[i], entry->kinds[i]))
            return;
    (this->*entry->handler)(operands, count);
}

// ---- Shared by the handlers ----

bool CSLContentStream::AppendGraphics(ISLGraphics* object, CSLState* state)
{
    // The function owns state from here on: it goes into the item or is deleted below. The object
    // is retained only when it is kept, so after false the caller still has to deal with it. At
    // page level nothing is kept without a list.
    bool keep = object && (m_nesting != 0 || m_list);
    if (keep && m_hiddenSections > 0) {
        // Hidden layers draw nothing, but their clips and saved states still
        // act on what follows them: a clip keeps its path without paint, and
        // save markers and pattern cells stay.
        const int32_t type = object->GetType();
        if (type == kSLGraphicsPath && static_cast<CSLPath*>(object)->m_clip)
            static_cast<CSLPath*>(object)->m_paint = CSLPath::kPaintClipOnly;
        else
            keep = type == kSLGraphicsSpecialOP || type == kSLGraphicsTilingPattern || type == kSLGraphicsStatic;
    }
    if (!keep) {
        delete state;
        return false;
    }
    object->Retain();
    m_items.push_back({object, state, m_nesting == 0 ? SLGraphicsItem::kFromPage : SLGraphicsItem::kFromNestedStream});
    // What the item adds to the page: its record, its state copy and the
    // objects made per operator (paths and text); the save marker, images,
    // forms and patterns are shared and counted by their record.
    uint64_t bytes = sizeof(SLGraphicsItem);
    // The dash lengths lie outside the state object, so their allocated room is added to its size.
    if (state)
        bytes += sizeof(CSLState) + state->GetDash().capacity() * sizeof(double);
    if (object->GetType() == kSLGraphicsPath)
        bytes += static_cast<CSLPath*>(object)->GetFootprint();
    else if (object->GetType() == kSLGraphicsText)
        bytes += static_cast<CSLText*>(object)->GetFootprint();
    // The answer is not needed here: the item that uses the budget up is kept, and RunOperators
    // looks at spent before it reads on.
    Budget().SpendItemBytes(bytes);
    return true;
}

void CSLContentStream::AppendWithSnapshot(ISLGraphics* object)
{
    // A refused object that nobody holds would be lost, so it is released here; a count above 0
    // means that it has another holder.
    if (!AppendGraphics(object, new CSLState(m_state)) && object && object->GetRefCount() == 0)
        SLReleaseGraphics(object);
}

// Answers the open path and starts one if there is none. A path that FinishPath set aside is reset
// and used before a new one is made, which saves an allocation for each clip in a run of joined
// rectangles.
CSLPath* CSLContentStream::CurrentPath()
{
    if (!m_currentPath && m_sparePath) {
        m_currentPath = m_sparePath;
        m_sparePath = nullptr;
        m_currentPath->Reset();
    } else if (!m_currentPath) {
        m_currentPath = static_cast<CSLPath*>(SLCreateGraphics(kSLGraphicsPath));
        // Room for a rectangle, the most common path.
        m_currentPath->ReserveEntries(16);
    }
    return m_currentPath;
}

// Uses the path up: it becomes an item, is set aside as the spare or is released. m_currentPath,
// the pending clip and the point list are cleared in each of these cases, so the caller must not
// touch the path afterwards.
void CSLContentStream::FinishPath(CSLPath* path)
{
    if (!path)
        return;
    // W and W* only leave a note, and the clip takes effect here. For W f the path keeps its fill
    // and also clips; for W n it turns into a clip without paint.
    if (m_clipPending) {
        if (path->m_paint == CSLPath::kPaintNone)
            path->m_paint = CSLPath::kPaintClipOnly;
        path->m_clip = m_clipPending;
        // The point list, ended by the clip rule's node, joins the state's
        // clip record, so the snapshot the path is appended with already
        // holds it.
        SLPointNode end;
        end.type = m_clipPending == CSLPath::kClipEvenOdd ? SLPointNode::kEndEvenOdd : SLPointNode::kEndWinding;
        AppendPointNode(end);
        m_state->SetClip(m_points.GetHead());
        if (path->m_paint == CSLPath::kPaintClipOnly && JoinRectangleClip(path)) {
            if (m_sparePath)
                SLReleaseGraphics(m_sparePath);
            // After a join no item refers to this path, so CurrentPath can hand it out again.
            m_sparePath = path;
        } else
            AppendWithSnapshot(path);
    } else if (path->m_paint != CSLPath::kPaintNone) {
        AppendWithSnapshot(path);
    } else {
        SLReleaseGraphics(path);
    }
    m_clipPending = 0;
    m_currentPath = nullptr;
    ClearPointList();
}

// True when the last item took the rectangle over and the path must not be appended as well. On
// false nothing was changed.
bool CSLContentStream::JoinRectangleClip(CSLPath* path)
{
    // Clips intersect: a clip-only rectangle right after another, under the
    // same matrix and with nothing recorded between them, narrows that one
    // instead of adding a clip for the page to draw. Rectangles clip alike
    // under both rules.
    if (m_items.size() <= m_flushed)
        return false;
    const SLGraphicsItem& last = m_items.back();
    if (!last.state || last.object->GetType() != kSLGraphicsPath)
        return false;
    auto* previous = static_cast<CSLPath*>(last.object);
    double box[4], before[4];
    if (previous->m_paint != CSLPath::kPaintClipOnly || !path->GetRectangle(box) || !previous->GetRectangle(before))
        return false;
    // The two rectangles are in the coordinates of their own matrices, so they can be compared
    // only when the matrices are the same. The test is exact; a slight difference only means that
    // the clip is added as an item of its own.
    const SLMatrix& a = last.state->GetCTM();
    const SLMatrix& b = m_state->GetCTM();
    if (a.a != b.a || a.b != b.b || a.c != b.c || a.d != b.d || a.e != b.e || a.f != b.f)
        return false;
    // The overlap starts at the larger minimum and ends at the smaller maximum, but not before its
    // start: 0..10 with 20..30 gives 20..20, an empty clip and not an inverted one.
    box[0] = std::max(box[0], before[0]);
    box[1] = std::max(box[1], before[1]);
    box[2] = std::max(box[0], std::min(box[2], before[2]));
    box[3] = std::max(box[1], std::min(box[3], before[3]));
    previous->SetRectangle(box);
    return true;
}

void CSLContentStream::Paint(int32_t paint)
{
    if (!m_currentPath)
        return;
    if (paint == CSLPath::kPaintCloseStroke)
        m_currentPath->AddSegment(CSLPath::kClose, 0, 0);
    if (paint != CSLPath::kPaintNone)
        m_currentPath->m_paint = paint;
    FinishPath(m_currentPath);
}

void CSLContentStream::PaintAndRecord(int32_t paint, std::initializer_list<int32_t> records)
{
    // Noted before Paint, because FinishPath clears m_currentPath. Without a path there is nothing
    // to record.
    const bool painted = m_currentPath != nullptr;
    Paint(paint);
    if (painted)
        for (int32_t type : records)
            RecordPaint(type);
}

// Writes the points as the current matrix places them, whereas the path receives the operands
// untransformed, its matrix being in the state copy. A record has room for three points.
void CSLContentStream::RecordPoints(int32_t type, const CDPKObjectHandle* operands, int32_t pointCount)
{
    if (!m_graphicsStream)
        return;
    SLPathRecord record;
    record.type = type;
    for (int32_t i = 0; i < pointCount && i < 3; ++i)
        SLMatrixTransformPoint(&record.points[2 * i], &record.points[2 * i + 1], m_state->GetCTM(),
                               Num(operands, 2 * i), Num(operands, 2 * i + 1));
    SLPointListAppend(m_graphicsStream, record);
}

void CSLContentStream::RecordRectangle(double x, double y, double w, double h)
{
    if (!m_graphicsStream)
        return;
    const double corners[4] = {x, y, x + w, y + h};
    double box[4];  // left, top, right, bottom
    SLMatrixTransformRect(m_state->GetCTM(), corners, box);
    SLPathRecord record;
    // The record holds left, bottom, width and height of the transformed box: 10, 50, 40, 20
    // (left, top, right, bottom) is written as 10, 20, 30, 30. fabs keeps the sizes from being
    // negative when the matrix flips an axis.
    record.type = SLPathRecord::kRectangle;
    record.points[0] = box[0];
    record.points[1] = box[3];
    record.points[2] = std::fabs(box[2] - box[0]);
    record.points[3] = std::fabs(box[1] - box[3]);
    SLPointListAppend(m_graphicsStream, record);
}

namespace {

// Red in bits 0-7, green 8-15, blue 16-23; black without a space.
int32_t PackedColor(const CSLColorSpace* space, const double* components)
{
    if (!space)
        return 0;
    double rgb[3] = {0, 0, 0};
    space->GetRGB(components, rgb, false);
    int32_t packed = 0;
    for (int32_t i = 0; i < 3; ++i) {
        // A component that is not finite becomes 0, since converting NaN to an integer is
        // undefined. Red 1, green 0.5 and blue 0 give the bytes 255, 127 and 0, packed as 0x7FFF.
        const double value = std::isfinite(rgb[i]) ? std::clamp(rgb[i], 0.0, 1.0) : 0.0;
        packed |= static_cast<int32_t>(value * 255) << (8 * i);
    }
    return packed;
}

}  // namespace

// Writes a record without points. Colours and line parameters are taken from the state at this
// moment, so the call has to come before another operator changes them. Types other than the fills
// and the stroke keep the record's defaults.
void CSLContentStream::RecordPaint(int32_t type)
{
    if (!m_graphicsStream)
        return;
    SLPathRecord record;
    record.type = type;
    if (type == SLPathRecord::kFill || type == SLPathRecord::kFillEvenOdd) {
        record.color = PackedColor(m_state->GetFillColorSpace(), m_state->FillColor());
    } else if (type == SLPathRecord::kStroke) {
        record.color = PackedColor(m_state->GetStrokeColorSpace(), m_state->StrokeColor());
        record.lineWidth = m_state->m_lineWidth;
        record.strokeAlpha = m_state->m_strokeAlpha;
        record.lineJoin = m_state->m_lineJoin;
        record.lineCap = m_state->m_lineCap;
        record.flatness = m_state->m_flatness;
        const std::vector<double>& dash = m_state->GetDash();
        // The record has three dash places: a longer pattern is cut off, and a shorter one leaves
        // the rest at their defaults.
        for (size_t i = 0; i < 3 && i < dash.size(); ++i)
            record.dash[i] = dash[i];
    }
    SLPointListAppend(m_graphicsStream, record);
}

// ---- Save, restore and the state ----

int32_t CSLContentStream::GetSaveDepth() const
{
    // The saves still open: 5 saves and 3 restores give 2.
    return m_saveRecorder ? m_saveRecorder->GetSaves() - m_saveRecorder->GetRestores() : 0;
}

void CSLContentStream::OpSave(const CDPKObjectHandle*, int32_t)
{
    // Past the bound a save is only counted, and OpRestore pays that count off first. With a bound
    // of 2, the third q of q q q Q Q is ignored together with the first Q, and the second Q
    // restores the second q.
    if (m_ignoredSaves > 0 || GetSaveDepth() >= kMaxSaveDepth) {
        ++m_ignoredSaves;
        return;
    }
    if (!m_saveRecorder) {
        m_saveRecorder = static_cast<CSLSpecialOP*>(SLCreateGraphics(kSLGraphicsSpecialOP));
        m_saveRecorder->Retain();
    }
    m_state = CSLState::PushState(m_state);
    m_saveRecorder->RecordSave();
    // The same recorder is appended for each save and restore; its place among the items is what
    // shows where they happened.
    AppendGraphics(m_saveRecorder, nullptr);
}

void CSLContentStream::OpRestore(const CDPKObjectHandle*, int32_t)
{
    if (m_ignoredSaves > 0) {
        --m_ignoredSaves;
        return;
    }
    // When the recorder refuses the restore, the state is not popped either, which keeps both in
    // step.
    if (!m_saveRecorder || !m_saveRecorder->RecordRestore())
        return;
    m_state = CSLState::PopState(m_state);
    AppendGraphics(m_saveRecorder, nullptr);
}

void CSLContentStream::OpConcat(const CDPKObjectHandle* operands, int32_t)
{
    m_state->ConcatCTM({Num(operands, 0), Num(operands, 1), Num(operands, 2), Num(operands, 3), Num(operands, 4),
                        Num(operands, 5)});
}

void CSLContentStream::OpLineWidth(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_lineWidth = Num(operands, 0);
}

void CSLContentStream::OpLineCap(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_lineCap = operands[0].GetInteger();
    m_state->m_changes |= CSLState::kChangeLineCap;
}

void CSLContentStream::OpLineJoin(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_lineJoin = operands[0].GetInteger();
    m_state->m_changes |= CSLState::kChangeLineJoin;
}

void CSLContentStream::OpMiterLimit(const CDPKObjectHandle* operands, int32_t)
{
    m_state->m_miterLimit = Num(operands, 0);
    m_state->m_changes |= CSLState::kChangeMiterLimit;
}

void CSLContentStream::OpFlatness(const CDPKObjectHandle* operands, int32_t)
{
    // 2.9 becomes 2, and a value that is not finite becomes 0.
    const double value = Num(operands, 0);
    // Truncated toward zero, kept within 32 bits.
    m_state->m_flatness = std::isfinite(value) ? int32_t(std::clamp(value, -2147483648.0, 2147483647.0)) : 0;
    m_state->m_changes |= CSLState::kChangeFlatness;
}

void CSLContentStream::OpDash(const CDPKObjectHandle* operands, int32_t)
{
    auto* array = static_cast<COLArray*>(operands[0].GetObject());
    std::vector<double> entries;
    const int32_t count = array ? array->GetCount() : 0;
    // A single length serves as dash and gap alike, so [3] is stored as 3, 3. An empty array
    // stores no lengths.
    if (count == 1) {
        const double n = array->GetAt(0).GetNumber();
        entries = {n, n};
    } else {
        for (int32_t i = 0; i < count; ++i)
            entries.push_back(array->GetAt(i).GetNumber());
    }
    m_state->SetDash(std::move(entries), Num(operands, 1));
    m_state->m_changes |= CSLState::kChangeDash;
}

// Applies a dictionary named in the resources to the current state. An unknown name changes
// nothing, and a blend mode, flag or alpha of the wrong kind leaves the value set before.
void CSLContentStream::OpExtGState(const CDPKObjectHandle* operands, int32_t)
{
    if (!m_scope)
        return;
    CDPKObjectHandle value = m_scope->LookupValue(CSLResourceScope::kGraphicsStates, operands[0].GetName());
    COLDict* dict = SLAsDict(value);
    if (!dict)
        return;
    // If BM is an array, its first element is taken and the others are not tried.
    CDPKObjectHandle blend = dict->Get("BM");
    if (blend.GetKind() == kOLKindArray + 1 && blend.GetObject())
        blend = static_cast<COLArray*>(blend.GetObject())->GetAt(0);
    if (blend.IsName())
        m_state->SetBlendMode(blend.GetName());
    const CDPKObjectHandle shape = dict->Get("AIS");
    if (shape.GetValueKind() == kOLKindBoolean)
        m_state->m_alphaIsShape = shape.GetBoolean();
    const CDPKObjectHandle knockout = dict->Get("TK");
    if (knockout.GetValueKind() == kOLKindBoolean)
        m_state->m_textKnockout = knockout.GetBoolean();
    auto number = [](const CDPKObjectHandle& h) {
        const int32_t kind = h.GetValueKind();
        return kind == kOLKindInteger || kind == kOLKindReal;
    };
    const CDPKObjectHandle fillAlpha = dict->Get("ca");
    if (number(fillAlpha))
        m_state->m_fillAlpha = fillAlpha.GetNumber();
    const CDPKObjectHandle strokeAlpha = dict->Get("CA");
    if (number(strokeAlpha))
        m_state->m_strokeAlpha = strokeAlpha.GetNumber();
    ApplyLineParameters(dict);
    SetSoftMaskFrom(dict->Get("SMask"));
}

// The entries are tested one by one, so an unusable one is passed over and the others still apply.
void CSLContentStream::ApplyLineParameters(const COLDict* dict)
{
    const auto number = [](const CDPKObjectHandle& h) { return SLIsNumber(h); };
    // The line parameters a graphics state dictionary gives are set as the
    // operators w, J, j, M and d set them: a stroke after it takes them.
    const CDPKObjectHandle width = dict->Get("LW");
    if (number(width) && std::isfinite(width.GetNumber()))
        m_state->m_lineWidth = width.GetNumber();
    const CDPKObjectHandle cap = dict->Get("LC");
    // Only the styles 0 to 2 are accepted; a value such as 7 leaves the earlier cap in force. The
    // join below follows the same rule.
    if (cap.IsInteger() && cap.GetInteger() >= 0 && cap.GetInteger() <= 2) {
        m_state->m_lineCap = cap.GetInteger();
        m_state->m_changes |= CSLState::kChangeLineCap;
    }
    const CDPKObjectHandle join = dict->Get("LJ");
    if (join.IsInteger() && join.GetInteger() >= 0 && join.GetInteger() <= 2) {
        m_state->m_lineJoin = join.GetInteger();
        m_state->m_changes |= CSLState::kChangeLineJoin;
    }
    const CDPKObjectHandle miter = dict->Get("ML");
    if (number(miter) && std::isfinite(miter.GetNumber())) {
        m_state->m_miterLimit = miter.GetNumber();
        m_state->m_changes |= CSLState::kChangeMiterLimit;
    }
    // D: [dash-array phase].
    const COLArray* dash = SLAsArray(dict->Get("D"));
    const COLArray* entries = dash && dash->GetCount() == 2 ? SLAsArray(dash->GetAt(0)) : nullptr;
    if (entries && number(dash->GetAt(1))) {
        // The first 64 elements at most are looked at, and those that are no numbers are left out.
        // A single length is doubled as in OpDash, so [4 /X] gives 4, 4.
        std::vector<double> lengths;
        for (int32_t i = 0; i < entries->GetCount() && i < 64; ++i)
            if (number(entries->GetAt(i)))
                lengths.push_back(entries->GetAt(i).GetNumber());
        if (lengths.size() == 1)
            lengths.push_back(lengths[0]);
        m_state->SetDash(std::move(lengths), dash->GetAt(1).GetNumber());
        m_state->m_changes |= CSLState::kChangeDash;
    }
}

// ---- Paths ----

void CSLContentStream::ReportPathCut()
{
    // RunOperators clears the flag, so one run warns at most once, however many paths are cut.
    if (m_pathCutReported)
        return;
    m_pathCutReported = true;
    EosReportDiagnostic(kEosDiagWarning, "pdf", "a path holds too many segments; the segments past the bound "
                                                "are dropped");
}

// Needs an open path. False means that the path is full; the callers then skip their record too,
// so the graphics stream does not show a segment that the path lacks.
bool CSLContentStream::AddPathSegment(int32_t kind, double x1, double y1, double x2, double y2, double x3, double y3)
{
    if (m_currentPath->AddSegment(kind, x1, y1, x2, y2, x3, y3))
        return true;
    ReportPathCut();
    return false;
}

void CSLContentStream::OpMoveTo(const CDPKObjectHandle* operands, int32_t)
{
    // A move opens a path if there is none, as OpRectangle does. The line, curve and close
    // operators do nothing without one.
    CurrentPath();
    if (AddPathSegment(CSLPath::kMoveTo, Num(operands, 0), Num(operands, 1)))
        RecordPoints(SLPathRecord::kMove, operands, 1);
}

void CSLContentStream::OpLineTo(const CDPKObjectHandle* operands, int32_t)
{
    if (m_currentPath && AddPathSegment(CSLPath::kLineTo, Num(operands, 0), Num(operands, 1)))
        RecordPoints(SLPathRecord::kLine, operands, 1);
}

void CSLContentStream::OpCurveTo(const CDPKObjectHandle* operands, int32_t)
{
    if (m_currentPath && AddPathSegment(CSLPath::kCurveTo, Num(operands, 0), Num(operands, 1), Num(operands, 2),
                                        Num(operands, 3), Num(operands, 4), Num(operands, 5)))
        RecordPoints(SLPathRecord::kCurve, operands, 3);
}

void CSLContentStream::OpCurveV(const CDPKObjectHandle* operands, int32_t)
{
    // v gives two points: the current point serves as the first control point.
    if (m_currentPath && AddPathSegment(CSLPath::kCurveFromCurrent, Num(operands, 0), Num(operands, 1),
                                        Num(operands, 2), Num(operands, 3)))
        RecordPoints(SLPathRecord::kCurveFromCurrent, operands, 2);
}

void CSLContentStream::OpCurveY(const CDPKObjectHandle* operands, int32_t)
{
    // y gives two points: the last one is both the second control point and the end.
    if (m_currentPath && AddPathSegment(CSLPath::kCurveToEnd, Num(operands, 0), Num(operands, 1), Num(operands, 2),
                                        Num(operands, 3)))
        RecordPoints(SLPathRecord::kCurveToEnd, operands, 2);
}

void CSLContentStream::OpClosePath(const CDPKObjectHandle*, int32_t)
{
    // A close has no points, so its record is written by RecordPaint.
    if (m_currentPath && AddPathSegment(CSLPath::kClose, 0, 0))
        RecordPaint(SLPathRecord::kClose);
}

void CSLContentStream::OpRectangle(const CDPKObjectHandle* operands, int32_t)
{
    // Negative sizes are kept as given: x 10 with w -4 runs from 10 to 6.
    const double x = Num(operands, 0), y = Num(operands, 1), w = Num(operands, 2), h = Num(operands, 3);
    CSLPath* path = CurrentPath();
    // A rectangle is added whole or not at all.
    if (!path->HasRoomFor(6)) {
        ReportPathCut();
        return;
    }
    path->AddSegment(CSLPath::kMoveTo, x, y);
    path->AddSegment(CSLPath::kLineTo, x + w, y);
    path->AddSegment(CSLPath::kLineTo, x + w, y + h);
    path->AddSegment(CSLPath::kLineTo, x, y + h);
    // The fourth side is drawn back to the start and then closed, which makes the six segments
    // asked of HasRoomFor.
    path->AddSegment(CSLPath::kLineTo, x, y);
    path->AddSegment(CSLPath::kClose, 0, 0);
    RecordRectangle(x, y, w, h);
}

void CSLContentStream::OpClip(const CDPKObjectHandle*, int32_t)
{
    // The path stays open. If both W and W* are given for it, the later one counts.
    m_clipPending = CSLPath::kClipWinding;
}

void CSLContentStream::OpClipEvenOdd(const CDPKObjectHandle*, int32_t)
{
    m_clipPending = CSLPath::kClipEvenOdd;
}

void CSLContentStream::OpEndPath(const CDPKObjectHandle*, int32_t)
{
    Paint(CSLPath::kPaintNone);
    // Unlike the painting operators, n leaves its record even when no path was open.
    RecordPaint(SLPathRecord::kEnd);
}

void CSLContentStream::OpFill(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintFill, {SLPathRecord::kFill});
}

void CSLContentStream::OpFillEvenOdd(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintFillEvenOdd, {SLPathRecord::kFillEvenOdd});
}

void CSLContentStream::OpStroke(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintStroke, {SLPathRecord::kStroke});
}

void CSLContentStream::OpCloseStroke(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintCloseStroke, {SLPathRecord::kStroke});
}

void CSLContentStream::OpFillStroke(const CDPKObjectHandle*, int32_t)
{
    // The records follow the painting order, with the stroke over the fill.
    PaintAndRecord(CSLPath::kPaintFillStroke, {SLPathRecord::kFill, SLPathRecord::kStroke});
}

void CSLContentStream::OpFillStrokeEvenOdd(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintFillStrokeEvenOdd, {SLPathRecord::kFillEvenOdd, SLPathRecord::kStroke});
}

void CSLContentStream::OpCloseFillStroke(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintCloseFillStroke,
                   {SLPathRecord::kClose, SLPathRecord::kFill, SLPathRecord::kStroke});
}

void CSLContentStream::OpCloseFillStrokeEvenOdd(const CDPKObjectHandle*, int32_t)
{
    PaintAndRecord(CSLPath::kPaintCloseFillStrokeEvenOdd,
                   {SLPathRecord::kClose, SLPathRecord::kFillEvenOdd, SLPathRecord::kStroke});
}

// ---- Compatibility sections, glyph metrics and the rest ----

void CSLContentStream::OpBeginCompat(const CDPKObjectHandle*, int32_t)
{
    ++m_compatDepth;
}

void CSLContentStream::OpEndCompat(const CDPKObjectHandle*, int32_t)
{
    // An EX without its BX leaves the depth at 0.
    if (m_compatDepth > 0)
        --m_compatDepth;
}

void CSLContentStream::OpGlyphWidth(const CDPKObjectHandle* operands, int32_t)
{
    // d0 sets just the first two of the six numbers that d1 fills; the others keep their values.
    m_glyphMetrics[0] = Num(operands, 0);
    m_glyphMetrics[1] = Num(operands, 1);
}

void CSLContentStream::OpGlyphWidthBox(const CDPKObjectHandle* operands, int32_t)
{
    for (int32_t i = 0; i < 6; ++i)
        m_glyphMetrics[i] = Num(operands, i);
}

// Changes nothing: an operator whose table entry names this handler is used up together with its
// operands.
void CSLContentStream::OpNone(const CDPKObjectHandle*, int32_t) {}
