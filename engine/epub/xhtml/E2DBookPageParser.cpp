/*
 * Turns the XML events of one chapter into the flat list of content elements that the chapter's
 * record keeps. ParseChapter sets up the state and hands the stream to Parse; the start, end and
 * character handlers then act according to m_section. In the body, known elements open frames, tag
 * actions change styles, links and text through the methods here, and FlushCurrent turns gathered
 * characters into a run styled by the merged style stack. AddControl puts its markers into the
 * same list at once, so pending text has to be flushed first to keep the reading order. Style text
 * is parsed under the keys of m_sheetKeys, whose first entry is the chapter's own.
 */
#include "epub/xhtml/E2DBookPageParser.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <new>

#include "epub/book/KitRoutines.h"
#include "epub/container/EntryLoader.h"
#include "epub/container/OCFContainer.h"
#include "epub/css/E2DPageStyleParser.h"
#include "epub/css/KitStyles.h"
#include "epub/css/EKSelector.h"
#include "epub/css/StyleValueReaders.h"
#include "epub/package/EpubPackage.h"
#include "epub/xhtml/EKTagActionTable.h"
#include "epub/xhtml/KeyOrderings.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"
#include "package/xml/XMLText.h"

namespace {

// Codes of the common, link and frame attribute tables.
enum : int32_t {
    // FindCoded compares these with the numbers the name tables yield, so a value changed here has
    // to change in the tables as well.
    kAttrClass = 0,
    kAttrStyle = 1,
    kAttrAlign = 2,
    kAttrId = 3,
    kAttrHref = 5,
    kAttrWidth = 6,
    kAttrHeight = 7,
    kAttrRel = 8,
    kAttrType = 9,
    kAttrFrameBorder = 10,
    kAttrNoResize = 11,
    kAttrMarginHeight = 12,
    kAttrMarginWidth = 13,
    kAttrName = 14,
    kAttrScrolling = 15,
    kAttrSrc = 16,
    kAttrValign = 24,
    kAttrBorder = 25,
};

// Token groups of the class tokens.
enum : int32_t {
    // Tokens made from an id carry group 0, which has no name here.
    kGroupStyleAttribute = 1,
    kGroupClassAttribute = 2,
    kGroupPresentational = 3,
};

// Imports are followed this many levels below a linked sheet.
constexpr int kMaxImportDepth = 5;

bool IsEmpty(const wchar_t* text)
{
    return !text || !*text;
}

// The value of the attribute whose name a table maps to code, the later of
// two; null when none.
const wchar_t* FindCoded(const EKNameTable& table, const wchar_t* const* attributes, int32_t code)
{
    const wchar_t* value = nullptr;
    // Names and values alternate and a null name ends the array; a null array yields null. The
    // loop runs on after a match, which lets the later attribute win.
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        int32_t found = -1;
        if (EKStyleTables::Find(table, a[0], &found) && found == code)
            value = a[1];
    }
    return value;
}

// The flag bit an element sets on its frame.
uint32_t OwnFlag(int32_t id)
{
    switch (id) {
    case kEKElemImg: return kEKFlagImage;
    case kEKElemSup: return kEKFlagSup;
    case kEKElemSub: return kEKFlagSub;
    case kEKElemTable: return kEKFlagTable;
    case kEKElemOl: return kEKFlagOrderedList;
    case kEKElemUl: return kEKFlagUnorderedList;
    case kEKElemDl: return kEKFlagDefinitionList;
    // The range test relies on the codes from kEKElemH1 to kEKElemH6 being consecutive.
    default: return id >= kEKElemH1 && id <= kEKElemH6 ? uint32_t(kEKFlagHeading) : 0u;
    }
}

// These names are compared directly, before the element table is asked, so SVG text is recognised
// whether or not the table lists it.
bool IsSvgText(const wchar_t* name)
{
    return VocabularyEqual(name, L"text") || VocabularyEqual(name, L"svg:text") ||
           VocabularyEqual(name, L"tspan") || VocabularyEqual(name, L"svg:tspan");
}

// An element with attributes is matched by the rules of attribute selectors,
// beside its classes.
void AddAttributeToken(EKElementFrame& frame)
{
    // The attributes must be in the frame before this runs; an element without them gets no such
    // token.
    if (!frame.attributes.empty())
        frame.tokens.push_back({CUnicodeString(kEKAttributeToken), kGroupClassAttribute});
}

// Splits at blanks and adds one class token per word: "a  b" gives ".a" and ".b". Runs of blanks,
// also at the ends, give no empty tokens.
void AppendWords(EKElementFrame& frame, const CUnicodeString& text, int32_t group)
{
    const wchar_t* p = text.GetBuffer();
    while (*p) {
        while (*p == L' ')
            ++p;
        const wchar_t* start = p;
        while (*p && *p != L' ')
            ++p;
        if (p > start) {
            EKSelectorToken token;
            token.text = L".";
            token.text += CUnicodeString(std::wstring(start, p).c_str());
            token.group = group;
            frame.tokens.push_back(std::move(token));
        }
    }
}

}  // namespace

CE2DBookPageParser::CE2DBookPageParser() = default;

CE2DBookPageParser::~CE2DBookPageParser()
{
    Reset();
}

void CE2DBookPageParser::FreeContent(EKChapterContent* content)
{
    // The content has to come from plain new, as it does in ParseChapter.
    delete content;
}

// True when the chapter's content had been released before this parse. The rules read earlier are
// then taken as still registered, so linked sheets, style elements and inline rules are not parsed
// a second time.
bool CE2DBookPageParser::StylesRegistered() const
{
    return m_record && m_record->statusBeforeParse == kEKChapterReleased;
}

// Puts the per-chapter state back to its starting values. ParseChapter calls it on its way out,
// not on its way in, so the next chapter relies on the previous call having finished with it.
// m_tables stays, since ParseChapter fetches it anew.
void CE2DBookPageParser::Reset()
{
    m_current.reset();
    m_frames.clear();
    m_framePointers.clear();
    m_unopenedDepth = 0;
    m_hiddenDepth = 0;
    m_svgDepth = m_svgTextDepth = 0;
    m_svgText = EKSVGText();
    m_svgStyleText.clear();
    m_svgRules.Clear();
    m_firstLine = nullptr;
    m_firstLineAt = 0;
    m_links.clear();
    m_drawing.reset();
    m_styleStack.clear();
    m_sheetKeys.clear();
    m_startSheetKeys.clear();
    m_headModes.clear();
    m_pendingText.clear();
    m_baseReference.Empty();
    m_rootClasses.Empty();
    m_rootId.Empty();
    m_chapterPath = nullptr;
    m_package = nullptr;
    m_record = nullptr;
    // Only the pointer is dropped: the content belongs to the record, which keeps it after the
    // parse.
    m_content = nullptr;
    m_section = kBeforeHead;
    m_spaceState = m_headSeen = m_bodyStarted = false;
    m_classCounter = 0;
    m_paragraph = 0;
}

int CE2DBookPageParser::ParseChapter(COCFContainer* container, const CUnicodeString& path, EpubPackage* package,
                                     EKChapterRecord* record)
{
    // This result stands when the path, package, record or tables are missing; the branches below
    // replace it.
    int result = kEKChapterBadArgument;
    IEosStream* stream = nullptr;
    m_tables = GetStyleTables();
    if (!container) {
        if (record)
            record->sheetKeys = m_sheetKeys;
        Reset();
        return result;
    }
    if (!path.IsEmpty() && package && record && m_tables) {
        m_chapterPath = &path;
        m_package = package;
        m_record = record;
        // A record parsed before still owns its old content. It is freed here, so pointers into it
        // do not survive a new parse.
        delete record->content;
        record->content = nullptr;
        m_content = new (std::nothrow) EKChapterContent;
        record->content = m_content;
        if (!m_content) {
            result = kEKChapterParseFailed;
        } else if (container->GetEntryStream(path.GetBuffer(), &stream) != kEosOK || !stream) {
            result = kEKChapterNoEntry;
        } else {
            // A chapter parsed before brings back its whole key list, because LinkStyleSheet does
            // not run again once its styles are registered. Otherwise the list starts with the
            // chapter's own key alone, created on first use. In both cases that key is at the
            // front, where style elements and inline rules expect it.
            if (record->sheetKey != 0 && !record->sheetKeys.empty()) {
                m_sheetKeys = record->sheetKeys;
            } else {
                if (record->sheetKey == 0)
                    record->sheetKey = package->NewID();
                m_sheetKeys.assign(1, record->sheetKey);
            }
            // ReadMetaCharset returns to this list when the document has to be read again from its
            // start.
            m_startSheetKeys = m_sheetKeys;
            result = Parse(stream);
            // Broken markup after the body has started still counts as success, and the elements
            // gathered up to that point stand. If it breaks earlier there is nothing to show, and
            // the chapter is reported as having no body.
            if (result == kEKXMLNotWellFormed)
                result = m_headSeen && m_bodyStarted ? 0 : kEKChapterNoBody;
            else if (result == 1)
                result = kEKChapterParseFailed;
        }
    }
    if (stream)
        stream->Close();
    container->ReleaseEntry(path.GetBuffer());
    // Copied out before Reset clears the list; the next parse of this record starts from it.
    if (record)
        record->sheetKeys = m_sheetKeys;
    Reset();
    return result;
}

// ---- Events ---------------------------------------------------------------

int CE2DBookPageParser::OnStartElement(const wchar_t* name, const wchar_t* const* attributes)
{
    // Inside a hidden element starts are only counted, so that its own end can be recognised. For
    // a hidden div holding one p the depth goes 1, 2, back to 1 at the end of p and 0 at the end
    // of div.
    if (m_hiddenDepth > 0) {
        ++m_hiddenDepth;
        // A link to an element inside still leads to where it stands.
        const wchar_t* identifier = FindCoded(m_tables->commonAttributes, attributes, kAttrId);
        if (!IsEmpty(identifier) && m_content)
            m_content->anchors.emplace(CUnicodeString(identifier), static_cast<int32_t>(m_content->elements.size()));
        return 0;
    }
    // SVG text opens no frame. Its depth is kept in m_svgTextDepth, and OnEndElement tests for it
    // before its own table lookup in the same way.
    if (m_section == kInBody && m_svgDepth > 0 && IsSvgText(name)) {
        StartSvgText(name, attributes);
        return 0;
    }
    int32_t id = 0;
    // An element unknown to the table opens no frame, and its end is ignored in the body too,
    // which keeps starts and ends paired. Its children and text fall to the enclosing element.
    if (IsEmpty(name) || !EKStyleTables::Find(m_tables->elements, name, &id))
        return 0;
    switch (m_section) {
    case kBeforeHead:
        StartBeforeHead(id, attributes);
        break;
    case kInHead:
        StartInHead(id, attributes);
        break;
    case kInBody: {
        // At the nesting limit further elements are counted instead of opened. They lie inside the
        // opened ones, so their ends come first and OnEndElement uses up this count before it
        // closes a frame.
        if (m_frames.size() >= kEKMaxOpenElements) {
            ++m_unopenedDepth;
            break;
        }
        OpenElement(id, attributes);
        // The frame has to be open first, since the style is computed from the whole frame stack.
        // A hidden element keeps that frame until its end but gets no tag action at either end.
        if (InnermostIsHidden()) {
            m_hiddenDepth = 1;
            break;
        }
        // Raised only after the hidden test: the end of a hidden svg takes the hidden path, which
        // would not lower the count again.
        if (id == kEKElemSvg || id == kEKElemPrefixedSvg)
            ++m_svgDepth;
        if (const CEKXMLTagActionBase* action = GetTagActions()->Find(id))
            action->OnTagStart(*this, attributes);
        break;
    }
    case kInFrameset:
        if (id == kEKElemFrame)
            AddControl(kEKContentFrame, kEKElemFrame, MakeFrameDesc(attributes));
        break;
    default:
        break;
    }
    return 0;
}

// The section is the same before the head, between head and body, and after a frameset, so
// m_headSeen and m_bodyStarted have to tell these places apart.
void CE2DBookPageParser::StartBeforeHead(int32_t id, const wchar_t* const* attributes)
{
    if (id == kEKElemHtml && !m_headSeen && !m_bodyStarted) {
        const EKNameTable& table = m_tables->commonAttributes;
        const wchar_t* classes = FindCoded(table, attributes, kAttrClass);
        const wchar_t* identifier = FindCoded(table, attributes, kAttrId);
        // The html element opens no frame, so its classes and id are kept aside for
        // FindRootBackground.
        m_rootClasses = classes ? classes : L"";
        m_rootId = identifier ? identifier : L"";
        return;
    }
    if (id == kEKElemHead) {
        if (!m_headSeen) {
            m_section = kInHead;
            m_headSeen = true;
        }
        return;
    }
    // A body or frameset is accepted only once, and only after a head has been seen.
    if (!m_headSeen || m_bodyStarted)
        return;
    if (id == kEKElemBody) {
        m_bodyStarted = true;
        m_section = kInBody;
        // Character data is dropped while there is no current element, so one has to exist before
        // the first text of the body.
        NewCurrentElement();
        FindRootBackground();
        OpenElement(id, attributes);
        // The body's style goes on the stack even when no rule matched (the
        // empty style's serial 0), so runs directly in the body merge with
        // the default style.
        const EKStyle* style = m_package->styles.ComputeElementStyle(m_framePointers, m_sheetKeys);
        m_frames.back()->style = style;
        // Pushed directly and not through PushStyle, which would drop the empty style.
        if (style)
            m_styleStack.push_back(style->serial);
        // Added after the push, so that the marker's merged style takes in the body's own style.
        AddControl(kEKContentBody, kEKElemBody, nullptr);
    } else if (id == kEKElemFrameset) {
        m_bodyStarted = true;
        m_section = kInFrameset;
        m_current.reset();
        AddControl(kEKContentFrameset, kEKElemFrameset, MakeFramesetDesc(attributes));
    }
}

// Matches a temporary html frame, made of the kept id and classes, against the sheets known so
// far. It runs at the start of the body because the head's sheets have been read by then. Only a
// background colour given as RGB is stored; otherwise rootBackground is left alone.
void CE2DBookPageParser::FindRootBackground()
{
    if (!m_content)
        return;
    EKElementFrame root;
    root.elementId = kEKElemHtml;
    if (!m_rootId.IsEmpty())
        root.tokens.push_back({CUnicodeString(L"#") + m_rootId, 0});
    AppendWords(root, m_rootClasses, kGroupClassAttribute);
    const EKStyle* style = m_package->styles.ComputeElementStyle({&root}, m_sheetKeys);
    if (style && style->background && style->background->color.kind == kEKColorRGB)
        m_content->rootBackground = style->background->color;
}

void CE2DBookPageParser::StartInHead(int32_t id, const wchar_t* const* attributes)
{
    switch (id) {
    case kEKElemBase: {
        const wchar_t* href = GetAttribute(attributes, L"href");
        // Kept as written; ResolveChapterReference puts it in front of later references. A second
        // base element replaces the first.
        if (href)
            m_baseReference = href;
        break;
    }
    case kEKElemLink:
        if (!StylesRegistered())
            LinkStyleSheet(attributes);
        break;
    case kEKElemMeta:
        ReadMetaCharset(attributes);
        break;
    case kEKElemStyle:
        // The buffer is shared by style text, the title and body text, so it is emptied before a
        // new use.
        m_pendingText.clear();
        m_headModes.push_back(kHeadStyle);
        break;
    case kEKElemTitle:
        m_pendingText.clear();
        m_headModes.push_back(kHeadTitle);
        break;
    default:
        break;
    }
}

int CE2DBookPageParser::OnEndElement(const wchar_t* name)
{
    if (m_hiddenDepth > 0) {
        // The hidden element's own end closes its frame and nothing else.
        if (--m_hiddenDepth == 0 && !m_frames.empty())
            CloseElement();
        return 0;
    }
    if (m_svgTextDepth > 0 && IsSvgText(name)) {
        EndSvgText();
        return 0;
    }
    int32_t id = 0;
    const bool known = !IsEmpty(name) && EKStyleTables::Find(m_tables->elements, name, &id);
    switch (m_section) {
    case kInFrameset:
        // With m_headSeen and m_bodyStarted both set, StartBeforeHead ignores whatever starts
        // after this point.
        if (known && id == kEKElemFrameset)
            m_section = kBeforeHead;
        break;
    case kInBody:
        if (!known)
            break;
        if (m_unopenedDepth > 0) {
            --m_unopenedDepth;
            break;
        }
        // The section stays kInBody after the body has closed, so the end of html arrives with no
        // frame open and is dropped here.
        if (m_frames.empty())
            break;
        // The text of an SVG style element may come in pieces, so its rules are added only at its
        // end. They apply to SVG text that starts after it.
        if (m_svgDepth > 0 && id == kEKElemStyle) {
            m_svgRules.Add(m_svgStyleText);
            m_svgStyleText.clear();
        }
        if ((id == kEKElemSvg || id == kEKElemPrefixedSvg) && m_svgDepth > 0)
            --m_svgDepth;
        // The action runs while the frame is still open and its styles are still stacked, because
        // text flushed here needs both. CloseElement then takes them away.
        if (const CEKXMLTagActionBase* action = GetTagActions()->Find(id))
            action->OnTagEnd(*this);
        CloseElement();
        break;
    case kInHead:
        if (known)
            EndInHead(id);
        break;
    default:
        break;
    }
    return 0;
}

// While a style or title is open, only its own end tag closes it; the ends of other elements are
// passed over. The end of the head leaves the section whatever is open.
void CE2DBookPageParser::EndInHead(int32_t id)
{
    if (id == kEKElemHead) {
        m_section = kBeforeHead;
        return;
    }
    if (m_headModes.empty())
        return;
    if (m_headModes.back() == kHeadStyle) {
        if (id != kEKElemStyle)
            return;
        // Embedded rules go under the chapter's own key, and their references are relative to the
        // chapter.
        if (!StylesRegistered() && !m_pendingText.empty())
            ParseStyleText(m_package->styleParser.get(), m_pendingText.c_str(), *m_chapterPath, m_sheetKeys.front(),
                           m_package);
        m_pendingText.clear();
        m_headModes.pop_back();
    } else if (m_headModes.back() == kHeadTitle) {
        if (id != kEKElemTitle)
            return;
        m_content->title = CUnicodeString(m_pendingText.c_str());
        m_pendingText.clear();
        m_headModes.pop_back();
    }
}

// One stretch of text may arrive in several calls, so characters are only gathered here.
// FlushCurrent, EndSvgText and the end handlers make use of them later.
int CE2DBookPageParser::OnCharacterData(const wchar_t* text, int length)
{
    if (!text || length <= 0 || m_hiddenDepth > 0)
        return 0;
    if (m_section == kInBody && m_svgDepth > 0) {
        // SVG text has no frame, so its depth is asked before the innermost frame. Other
        // characters inside a drawing, such as line breaks between shapes, are dropped.
        if (m_svgTextDepth > 0)
            m_svgText.text.append(text, static_cast<size_t>(length));
        else if (const EKElementFrame* frame = InnermostFrame(); frame && frame->elementId == kEKElemStyle)
            m_svgStyleText.append(text, static_cast<size_t>(length));
        return 0;
    }
    if (m_section == kInBody) {
        if (!m_current)
            return 0;
        // A fresh element becomes a text element with its first characters; until then it can
        // still be used for something else.
        if (m_current->kind == kEKContentUnused) {
            m_current->kind = kEKContentText;
            if (!m_current->data)
                m_current->data = new EKTextRun;
        }
        if ((m_current->kind == kEKContentText || m_current->kind == kEKContentImage) && m_current->data)
            m_pendingText.append(text, static_cast<size_t>(length));
    } else if (m_section == kInHead && !m_headModes.empty()) {
        if (m_headModes.back() == kHeadTitle || (m_headModes.back() == kHeadStyle && !StylesRegistered()))
            m_pendingText.append(text, static_cast<size_t>(length));
    }
    return 0;
}

// ---- Element frames ---------------------------------------------------------

void CE2DBookPageParser::OpenElement(int32_t id, const wchar_t* const* attributes)
{
    auto frame = std::make_unique<EKElementFrame>();
    frame->elementId = id;
    // Taken before the element's own style is pushed. With two styles stacked at this point,
    // CloseElement cuts the stack back to two however many were added inside.
    frame->styleDepth = static_cast<int64_t>(m_styleStack.size());
    // Flags are inherited, so the innermost frame alone tells whether a list, table or heading
    // lies anywhere around it.
    frame->flags = (m_frames.empty() ? 0u : m_frames.back()->flags) | OwnFlag(id);

    const EKNameTable& table = m_tables->commonAttributes;
    const wchar_t* classes = FindCoded(table, attributes, kAttrClass);
    const wchar_t* style = FindCoded(table, attributes, kAttrStyle);
    const wchar_t* align = FindCoded(table, attributes, kAttrAlign);
    const wchar_t* identifier = FindCoded(table, attributes, kAttrId);
    const wchar_t* width = FindCoded(table, attributes, kAttrWidth);
    const wchar_t* height = FindCoded(table, attributes, kAttrHeight);
    const wchar_t* valign = FindCoded(table, attributes, kAttrValign);
    const wchar_t* border = FindCoded(table, attributes, kAttrBorder);

    if (!IsEmpty(identifier)) {
        EKSelectorToken token;
        token.text = identifier;
        token.group = 0;
        // The bare id is the anchor's key, while the selector token gets a leading "#". The value
        // is the index that the next content element will take, so a link leads to whatever
        // follows this start tag.
        m_content->anchors.emplace(token.text, static_cast<int32_t>(m_content->elements.size()));
        token.text = CUnicodeString(L"#") + token.text;
        frame->tokens.push_back(std::move(token));
    }

    for (const wchar_t* const* a = attributes; a && a[0] && a[1]; a += 2) {
        // Namespace declarations are no attributes to a selector.
        if (std::wcsncmp(a[0], L"xmlns", 5) == 0 && (a[0][5] == 0 || a[0][5] == L':'))
            continue;
        frame->attributes.emplace_back(CUnicodeString(a[0]), CUnicodeString(a[1]));
    }

    // The frame lives on the heap, so this pointer stays good after the move and when m_frames
    // grows. The two lists must be pushed and popped together, as m_framePointers is what style
    // matching reads.
    EKElementFrame* raw = frame.get();
    m_frames.push_back(std::move(frame));
    m_framePointers.push_back(raw);

    // Without class, style or presentational attributes there are no rules to make, and the
    // attribute token is all that can be added.
    if (IsEmpty(classes) && IsEmpty(style) && IsEmpty(align) && IsEmpty(valign) && IsEmpty(width) &&
        IsEmpty(height) && IsEmpty(border)) {
        AddAttributeToken(*raw);
        return;
    }

    std::wstring declarations;
    // Writes a presentational attribute as a CSS declaration, adding a unit to plain sizes: width
    // "50" becomes "width:50px;" and "50%" stays "width:50%;". Empty values are left out, which
    // also keeps text.back() valid.
    const auto declare = [&declarations](const wchar_t* property, const wchar_t* value, bool pixels) {
        if (IsEmpty(value))
            return;
        declarations += property;
        declarations += L':';
        declarations += value;
        const std::wstring text(value);
        if (pixels && text.back() != L'%')
            declarations += L"px";
        declarations += L';';
    };
    declare(L"text-align", align, false);
    declare(L"vertical-align", valign, false);
    declare(L"width", width, true);
    declare(L"height", height, true);
    declare(L"border", border, false);

    // Makes a class name from the chapter's own key and a running number, so key 7 gives
    // "@CSSIN7_0", then "@CSSIN7_1". The number advances even when ParseInlineRule parses nothing:
    // a chapter read again gets the same names in the same order and so finds its earlier rules.
    const auto newClassName = [this]() {
        CUnicodeString name;
        name.FormatA("@CSSIN%lld_%ld", static_cast<long long>(m_sheetKeys.empty() ? 0 : m_sheetKeys.front()),
                     static_cast<long>(m_classCounter));
        ++m_classCounter;
        return name;
    };
    CUnicodeString styleClass;
    if (!IsEmpty(style)) {
        styleClass = newClassName();
        ParseInlineRule(styleClass, style);
    }
    CUnicodeString presentationalClass;
    if (!declarations.empty()) {
        presentationalClass = newClassName();
        ParseInlineRule(presentationalClass, declarations);
    }
    // The generated name becomes a class token like the written ones, which is how the rule from
    // ParseInlineRule reaches just this element. The groups keep style attribute, classes and
    // presentational attributes apart.
    AppendWords(*raw, styleClass, kGroupStyleAttribute);
    AppendWords(*raw, CUnicodeString(classes ? classes : L""), kGroupClassAttribute);
    AddAttributeToken(*raw);
    AppendWords(*raw, presentationalClass, kGroupPresentational);
}

// Wraps the declarations in a rule for one generated class and parses it under the chapter's own
// key. Class "x" with "width:50px;" becomes ".x{width:50px;}".
void CE2DBookPageParser::ParseInlineRule(const CUnicodeString& className, const std::wstring& declarations)
{
    if (StylesRegistered() || m_sheetKeys.empty())
        return;
    std::wstring rule = L".";
    rule.append(className.GetBuffer(), className.GetLength());
    rule += L'{';
    rule += declarations;
    rule += L'}';
    ParseStyleText(m_package->styleParser.get(), rule.c_str(), *m_chapterPath, m_sheetKeys.front(), m_package);
}

// Requires an open frame; the callers check for one.
void CE2DBookPageParser::CloseElement()
{
    std::unique_ptr<EKElementFrame> frame = std::move(m_frames.back());
    m_frames.pop_back();
    m_framePointers.pop_back();
    // Cuts back to the recorded depth instead of popping one style, because an element may have
    // pushed none. A stack that is already shorter is left as it is.
    if (frame->styleDepth >= 0 && static_cast<size_t>(frame->styleDepth) < m_styleStack.size())
        m_styleStack.resize(static_cast<size_t>(frame->styleDepth));
    if (!m_frames.empty()) {
        // The parent keeps its closed direct children for sibling selectors;
        // a closed child keeps none of its own.
        frame->children.clear();
        m_frames.back()->children.push_back(std::move(frame));
    }
}

// Skips the empty style and a style equal to the one on top. An element may therefore add nothing
// to the stack, a case AddControl checks for when it styles the element's marker.
void CE2DBookPageParser::PushStyle(const EKStyle* style)
{
    if (!style || style == GetEmptyStyle())
        return;
    if (m_styleStack.empty() || m_styleStack.back() != style->serial)
        m_styleStack.push_back(style->serial);
}

// Remembers the first-line style and how deep the stack is now. The block's own style has to be
// pushed before the call, so that styles above this position are those of elements inside the
// block.
void CE2DBookPageParser::StartFirstLine()
{
    m_firstLine = m_package->styles.ComputeFirstLineStyle(m_framePointers, m_sheetKeys);
    m_firstLineAt = m_styleStack.size();
}

// Besides answering, it stores the computed style in the frame and marks it as computed, so
// ApplyElementStyle does not match the element again. A body element does not count as hidden.
bool CE2DBookPageParser::InnermostIsHidden()
{
    EKElementFrame* frame = InnermostFrame();
    if (!frame)
        return false;
    frame->style = m_package->styles.ComputeElementStyle(m_framePointers, m_sheetKeys);
    frame->styleComputed = true;
    return frame->elementId != kEKElemBody && frame->style && frame->style->box &&
           frame->style->box->display == kEKDisplayNone;
}

// Finds the innermost element's style, flushes if asked to, then pushes the style. Returns null
// when no style other than the empty one applies.
const EKStyle* CE2DBookPageParser::ApplyElementStyle(int flushMode, bool atEnd)
{
    EKElementFrame* innermost = InnermostFrame();
    const EKStyle* style = innermost && innermost->styleComputed
                               ? innermost->style
                               : m_package->styles.ComputeElementStyle(m_framePointers, m_sheetKeys);
    if (innermost)
        innermost->style = style;
    const bool matched = style && style != GetEmptyStyle();
    // Text gathered so far belongs to the outer style, so it has to be flushed before the push
    // below; afterwards it would be merged with the new style.
    if (flushMode == kEKFlushAlways || (flushMode == kEKFlushIfStyled && matched))
        FlushCurrent(atEnd, false, false);
    if (!matched)
        return nullptr;
    PushStyle(style);
    return style;
}

// ---- Content elements ---------------------------------------------------------

void CE2DBookPageParser::NewCurrentElement()
{
    m_current = std::make_unique<EKContentElement>();
}

// Ends the current element: an image goes into the list as it is, text only if characters are left
// after collapsing. A waiting drawing follows it. atEnd tells whether an end tag caused the call,
// plainMerge leaves the default style out of the merge, and keepEmpty spares a text element that
// was not added from being cleared.
void CE2DBookPageParser::FlushCurrent(bool atEnd, bool plainMerge, bool keepEmpty)
{
    bool flush = false;
    if (m_current && m_content) {
        EKTextRun* run = m_current->Run();
        if (m_current->kind == kEKContentImage) {
            m_current->style = m_package->styles.MergeStyleStack(m_styleStack, kEKUsageImage, false);
            flush = true;
        } else if (m_current->kind == kEKContentText && run && !m_pendingText.empty()) {
            const bool withDefault = !plainMerge && !m_styleStack.empty();
            const EKStyle* style = m_package->styles.MergeStyleStack(m_styleStack, kEKUsageText, withDefault);
            m_current->style = style;
            // A stack that has been cut below the remembered position gets no first-line style.
            if (m_firstLine && m_firstLineAt <= m_styleStack.size()) {
                // The first line stands between the block and the inline
                // elements inside it, which inherit from it.
                std::vector<int64_t> stack = m_styleStack;
                // Done on a copy, so the real stack is untouched. With stack 5, 9, 12, position 2
                // and first-line serial 30, the merge sees 5, 9, 30, 12.
                stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(m_firstLineAt), m_firstLine->serial);
                m_current->firstLineStyle = m_package->styles.MergeStyleStack(stack, kEKUsageText, true);
            }
            // Text whose style says nothing about white space is handled as value 1. Values 2 and
            // 4 keep the characters as they came, line breaks included.
            const int32_t whiteSpace = style && style->text ? style->text->whiteSpace : 1;
            if (whiteSpace == 2 || whiteSpace == 4) {
                run->text = CUnicodeString(m_pendingText.c_str());
                flush = true;
            } else {
                // m_spaceState outlives this call, so collapsing carries on from one run into the
                // next, as in "one " followed by a bold " two".
                const int32_t length = CollapseWhitespace(m_pendingText.data(),
                                                          static_cast<int32_t>(m_pendingText.size()), whiteSpace,
                                                          &m_spaceState);
                // A run that collapses to nothing adds no element, yet its characters are still
                // used up below.
                if (length > 0) {
                    m_pendingText.resize(static_cast<size_t>(length));
                    run->text = CUnicodeString(m_pendingText.c_str());
                    flush = true;
                }
            }
            m_pendingText.clear();
        }
        if (flush) {
            // The run gets its own copy of the innermost link, because the entry on the link stack
            // can be replaced or popped while the element lives on. A link the run already has is
            // kept.
            if (!m_links.empty() && m_links.back() && !run->link)
                run->link = std::make_unique<EKHyperlink>(*m_links.back());
            m_current->index = static_cast<uint32_t>(m_content->elements.size());
            const EKElementFrame* frame = nullptr;
            // Chooses the frame the text stood in. In "<p>one<b>" the frame of b is already open
            // when its start flushes "one", so the second frame from the top, p, is the right one.
            // At an end tag the closing element is still open and is itself the owner.
            if (atEnd)
                frame = InnermostFrame();
            else if (m_frames.size() >= 2)
                frame = m_frames[m_frames.size() - 2].get();
            uint32_t flags = frame ? frame->flags : 0;
            flags |= m_current->kind == kEKContentImage ? kEKFlagImage : kEKFlagText;
            if (run->link)
                flags |= kEKFlagLink;
            m_current->flags = flags;
            m_current->paragraph = m_paragraph;
            m_content->elements.push_back(std::move(m_current));
            NewCurrentElement();
        } else if (!keepEmpty && m_current->kind == kEKContentText) {
            // The element was not added and will be used again, so what it held is cleared.
            if (run)
                run->text.Empty();
            m_current->style = nullptr;
        }
    }
    // Runs after the text branch, so text flushed in the same call stands before the drawing in
    // the list.
    if (m_drawing) {
        std::unique_ptr<EKSVGGroup> drawing = std::move(m_drawing);
        // A drawing without shapes, images or texts is discarded. Otherwise release() passes the
        // group to the element, which holds it as a raw pointer.
        if (m_content && (!drawing->shapes.empty() || !drawing->images.empty() || !drawing->texts.empty())) {
            auto element = std::make_unique<EKContentElement>();
            element->kind = kEKContentSVG;
            element->index = static_cast<uint32_t>(m_content->elements.size());
            element->paragraph = m_paragraph;
            element->data = drawing.release();
            m_content->elements.push_back(std::move(element));
        }
    }
}

// Appends a marker at once, without flushing. Callers give up ownership of data, which must be of
// the type that belongs to the kind.
void CE2DBookPageParser::AddControl(uint32_t kind, int32_t code, void* data)
{
    auto element = std::make_unique<EKContentElement>();
    element->kind = kind;
    element->code = code;
    element->data = data;
    // Five kinds keep the data passed in; for the others it is freed here.
    if (kind != kEKContentEmpty && kind != kEKContentFrameset && kind != kEKContentFrame &&
        kind != kEKContentTableStart && kind != kEKContentTablePartStart)
        element->FreeData();
    if (!m_content)
        return;
    const EKElementFrame* frame = InnermostFrame();
    element->flags = frame ? frame->flags : 0;
    const bool inListOrTable = frame && (frame->flags & kEKFlagListOrTable) != 0;
    // A new paragraph number begins at blocks and rules outside lists and tables, and at each
    // list, table, frameset or frame. Blocks inside a list or table share its number: after a
    // first p with 1, a ul gets 2 and the blocks in it stay at 2. It is raised before the element
    // is numbered, so the opening marker already carries the new value.
    if ((kind == kEKContentEmpty && code == kEKElemHr && !inListOrTable) ||
        (kind == kEKContentBlockStart && frame && !inListOrTable) || kind == kEKContentListStart ||
        kind == kEKContentFrameset || kind == kEKContentFrame || kind == kEKContentTableStart)
        ++m_paragraph;
    // The marker of an element that pushed no style of its own (no rule
    // matched it, or its style is its parent's) takes that own style on top
    // of the stack: it inherits font and text from the ancestors but not
    // their margins, padding, borders or backgrounds.
    if (frame && frame->elementId == code && static_cast<int64_t>(m_styleStack.size()) <= frame->styleDepth) {
        std::vector<int64_t> own = m_styleStack;
        own.push_back(frame->style ? frame->style->serial : 0);
        element->style = m_package->styles.MergeStyleStack(own, kEKUsageMarker, false);
    } else {
        element->style = m_package->styles.MergeStyleStack(m_styleStack, kEKUsageMarker, false);
    }
    element->index = static_cast<uint32_t>(m_content->elements.size());
    element->paragraph = m_paragraph;
    m_content->elements.push_back(std::move(element));
}

// With no link open the new one is simply freed.
void CE2DBookPageParser::ReplaceTopHyperlink(std::unique_ptr<EKHyperlink> link)
{
    if (!m_links.empty())
        m_links.back() = std::move(link);
}

void CE2DBookPageParser::PopHyperlink()
{
    if (!m_links.empty())
        m_links.pop_back();
}

void CE2DBookPageParser::StartSvgText(const wchar_t* name, const wchar_t* const* attributes)
{
    if (m_svgTextDepth++ > 0)
        return;  // a span inside a text element adds its characters to it
    m_svgText = EKSVGText();
    // The first of a list of coordinates places the text.
    const auto number = [this, attributes](const wchar_t* attribute, double* value) {
        const wchar_t* text = GetAttribute(attributes, attribute);
        if (IsEmpty(text))
            return false;
        *value = ParseDouble(text);
        return true;
    };
    number(L"x", &m_svgText.x);
    number(L"y", &m_svgText.y);
    // Resolved under the name "text" whatever the element is called, so prefixed elements take the
    // same rules.
    const EKSVGPaint paint =
        m_svgRules.Resolve(L"text", GetAttribute(attributes, L"class"), GetAttribute(attributes, L"style"));
    // A size from the style rules comes before the font-size attribute.
    double size = 0;
    if (!paint.fontSize.empty())
        size = ParseDouble(paint.fontSize.c_str());
    else if (!number(L"font-size", &size))
        size = 0;
    // A size that is zero, negative or not finite is ignored, and the text keeps the default of
    // EKSVGText.
    if (size > 0 && std::isfinite(size))
        m_svgText.fontSize = ClampLengthValue(size);
    const wchar_t* fill = GetAttribute(attributes, L"fill");
    // The same precedence as for the size: style rules first, then the attribute.
    const std::wstring paintFill = !paint.fill.empty() ? paint.fill : std::wstring(fill ? fill : L"");
    if (!paintFill.empty()) {
        EKColor color;
        // "none" is tried only after the value fails as a colour, and it makes EndSvgText drop the
        // text. Other unreadable values leave the default fill.
        if (ParseColor(*m_tables, color, TrimCSS(EKStyleTables::RangeOf(paintFill.c_str()))))
            m_svgText.fill = color;
        else if (VocabularyEqual(paintFill.c_str(), L"none"))
            m_svgText.filled = false;
    }
    (void)name;
}

void CE2DBookPageParser::EndSvgText()
{
    // Only the end of the outermost element goes on; the ends of spans inside just lower the
    // depth. The test for zero comes first to keep the count from wrapping.
    if (m_svgTextDepth == 0 || --m_svgTextDepth > 0)
        return;
    // Blanks collapse as in ordinary text, and a text without characters
    // draws nothing.
    std::wstring& text = m_svgText.text;
    // A local state, so that blanks in a drawing do not influence how the surrounding body text
    // collapses.
    bool space = false;
    const int32_t length = CollapseWhitespace(text.data(), static_cast<int32_t>(text.size()), 1, &space);
    text.resize(static_cast<size_t>(std::max(length, 0)));
    // Collapsing can leave a blank at the end, and a text of blanks alone has to become empty to
    // be dropped.
    while (!text.empty() && text.back() == L' ')
        text.pop_back();
    if (!text.empty() && m_svgText.filled && m_drawing)
        m_drawing->texts.push_back(std::move(m_svgText));
    m_svgText = EKSVGText();
}

void CE2DBookPageParser::StartDrawing()
{
    // A drawing that has not been flushed yet is kept and added to.
    if (!m_drawing)
        m_drawing = std::make_unique<EKSVGGroup>();
}

// ---- References ------------------------------------------------------------------

CUnicodeString CE2DBookPageParser::ResolveChapterReference(const wchar_t* reference) const
{
    // The base is joined without a separator, so base "../text/" and reference "a.xhtml" give
    // "../text/a.xhtml", which is then resolved against the chapter's path. A null reference
    // resolves the base alone.
    CUnicodeString combined = m_baseReference;
    combined += reference ? reference : L"";
    CUnicodeString resolved;
    ResolveReference(resolved, combined, m_chapterPath ? *m_chapterPath : CUnicodeString());
    return resolved;
}

// Yields the resource and id for an image path. The first call for a path creates the id, and
// later calls give the same one, so repeated images share it. A path without a resource gets a new
// one, and a resource of kind kEKResourceOther becomes an image; other kinds are left as they are.
void CE2DBookPageParser::RegisterImageResource(const CUnicodeString& path, EKResource** resource, int64_t* imageId)
{
    std::unique_ptr<EKResource>& slot = m_package->resources[path];
    if (!slot) {
        slot = std::make_unique<EKResource>();
        slot->path = path;
        slot->kind = kEKResourceImage;
    } else if (slot->kind == kEKResourceOther) {
        slot->kind = kEKResourceImage;
    }
    EKImageIdentifier& identifier = m_package->imageIdentifiers[slot->path];
    if (identifier.id == 0) {
        identifier.id = m_package->NewID();
        identifier.resource = slot.get();
    }
    *resource = identifier.resource;
    *imageId = identifier.id;
}

// ---- Head --------------------------------------------------------------------------

void CE2DBookPageParser::LinkStyleSheet(const wchar_t* const* attributes)
{
    const EKNameTable& table = m_tables->linkAttributes;
    const wchar_t* rel = FindCoded(table, attributes, kAttrRel);
    const wchar_t* type = FindCoded(table, attributes, kAttrType);
    const wchar_t* href = FindCoded(table, attributes, kAttrHref);
    // All three attributes are needed; a link without a type is ignored.
    if (IsEmpty(rel) || IsEmpty(type) || IsEmpty(href) || !VocabularyEqual(rel, L"stylesheet") ||
        !VocabularyEqual(type, L"text/css"))
        return;
    bool created = false;
    // Sheets belong to the package and are shared by chapters. One that another chapter has
    // already loaded is not read again; only its keys are added to this chapter's list.
    EKStyleSheet* sheet = m_package->styles.FindOrAddStyleSheet(ResolveChapterReference(href), &created);
    if (!sheet)
        return;
    if (!sheet->loaded) {
        std::vector<EKStyleSheet*> work{sheet};
        // Loading a sheet can append the sheets it imports to this list, so the loop goes by index
        // and asks for the size each time; iterators would not survive the growth.
        for (size_t i = 0; i < work.size(); ++i)
            if (!work[i]->loaded)
                LoadStyleSheet(m_package->styleParser.get(), m_package->container.get(), work[i], m_package, &work);
    }
    AppendSheetKeys(sheet, 0);
}

// Adds a sheet's key and then those of its imports, depth first. The depth limit also ends
// circular imports: two sheets importing each other give A, B, A, B, A, B for depths 0 to 5.
void CE2DBookPageParser::AppendSheetKeys(const EKStyleSheet* sheet, int depth)
{
    m_sheetKeys.push_back(sheet->key);
    if (depth >= kMaxImportDepth)
        return;
    for (const EKStyleSheet* imported : sheet->imports)
        if (imported)
            AppendSheetKeys(imported, depth + 1);
}

void CE2DBookPageParser::ReadMetaCharset(const wchar_t* const* attributes)
{
    // Once a code page is set the declaration is not looked at again, which keeps the second pass
    // from stopping at the same place.
    if (HasCodePage())
        return;
    const wchar_t* content = GetAttribute(attributes, L"content");
    if (IsEmpty(content))
        return;
    // The name starts after the last blank, semicolon or equals sign: "text/html;
    // charset=windows-1251" leaves "windows-1251". Other meta elements pass through here too and
    // drop out when the table does not know the word.
    const wchar_t* name = content;
    for (const wchar_t* p = content; *p; ++p)
        if (*p == L' ' || *p == L';' || *p == L'=')
            name = p + 1;
    int32_t codePage = 0;
    if (!EKStyleTables::Find(m_tables->charsets, name, &codePage))
        return;
    StopWithCodePage(codePage);
    // The parser has been stopped, so the ends of the open elements are supplied by hand, which
    // takes the section back to kBeforeHead.
    OnEndElement(L"meta");
    OnEndElement(L"head");
    // StartBeforeHead takes a head only while this is false, and the second pass has to enter it
    // again.
    m_headSeen = false;
    // The document comes again from its start: what the head gave so far
    // comes again with it.
    m_headModes.clear();
    m_pendingText.clear();
    // Without this, sheets linked before the declaration would be listed twice after the second
    // pass.
    m_sheetKeys = m_startSheetKeys;
}

// ---- Style sheets ------------------------------------------------------------------

int CE2DBookPageParser::ParseStyleText(CE2DPageStyleParser* styleParser, const wchar_t* text,
                                       const CUnicodeString& basePath, int64_t sheetKey, EpubPackage* package)
{
    if (!package || !styleParser)
        return kEKSheetBadArgument;
    if (!text)
        return kEKStyleTextMissing;
    EKStyleParseInput input;
    input.text = text;
    input.basePath = &basePath;
    input.sheetKey = sheetKey;
    return styleParser->Parse(input) == 0 ? 0 : int(kEKSheetParseFailed);
}

int CE2DBookPageParser::LoadStyleSheet(CE2DPageStyleParser* styleParser, COCFContainer* container,
                                       EKStyleSheet* sheet, EpubPackage* package,
                                       std::vector<EKStyleSheet*>* pending)
{
    if (!styleParser || !container || !sheet || sheet->path.IsEmpty() || sheet->key == 0 || !package)
        return kEKSheetBadArgument;
    // Set before reading, so a sheet that cannot be read is not tried again, and sheets that
    // import each other are each read once.
    sheet->loaded = true;
    uint8_t* bytes = nullptr;
    int64_t length = 0;
    if (container->LoadEntry(sheet->path.GetBuffer(), kOCFEntryStyleSheet, &bytes, &length) != kEosOK)
        return kEKSheetUnreadable;
    // Takes charge of the buffer at once, so the returns below free it.
    const std::unique_ptr<uint8_t[]> owned(bytes);
    CUnicodeString text;
    if (length >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        // UTF-16 little-endian with its byte-order mark, surrogate pairs
        // combined; the mark itself is no part of the text.
        text = WidenUTF16LE(bytes + 2, static_cast<size_t>(length - 2));
    } else if (length > 0) {
        // Whatever lacks the UTF-16 mark is read as UTF-8, as is a sheet shorter than four bytes.
        text = WidenUTF8(reinterpret_cast<const char*>(bytes), length);
    }
    if (text.IsEmpty())
        return kEKSheetNoText;
    EKStyleParseInput input;
    input.text = text.GetBuffer();
    input.basePath = &sheet->path;
    input.sheetKey = sheet->key;
    input.sheet = sheet;
    // Sheets the parser adds here are picked up by the loop in LinkStyleSheet.
    input.pendingSheets = pending;
    return styleParser->Parse(input) == 0 ? 0 : int(kEKSheetParseFailed);
}

// ---- Frames ---------------------------------------------------------------------------

void* CE2DBookPageParser::MakeFramesetDesc(const wchar_t* const* attributes)
{
    const wchar_t* cols = GetAttribute(attributes, L"cols");
    const wchar_t* rows = GetAttribute(attributes, L"rows");
    // Without columns and rows there is no description, so the frameset element carries null data.
    if (IsEmpty(cols) && IsEmpty(rows))
        return nullptr;
    auto desc = std::make_unique<EKFramesetDesc>();
    const auto read = [this](const wchar_t* value, std::vector<EKLength>& out) {
        if (IsEmpty(value))
            return;
        for (const EKCharRange& part : SplitCSSValue(EKStyleTables::RangeOf(value), true)) {
            EKLength length;
            // The result is not checked: a part that cannot be read still adds a default length,
            // so the number of entries matches the number of parts.
            ParseCSSLength(*m_tables, length, part);
            out.push_back(length);
        }
    };
    read(cols, desc->columns);
    read(rows, desc->rows);
    // Passed on as a raw pointer; AddControl puts it into the content element.
    return desc.release();
}

void* CE2DBookPageParser::MakeFrameDesc(const wchar_t* const* attributes)
{
    auto desc = std::make_unique<EKFrameDesc>();
    const EKNameTable& table = m_tables->frameAttributes;
    const wchar_t* border = FindCoded(table, attributes, kAttrFrameBorder);
    // Only a value starting with "1" turns the border on; a missing attribute means no border.
    desc->frameBorder = border && border[0] == L'1';
    const wchar_t* noResize = FindCoded(table, attributes, kAttrNoResize);
    desc->noResize = noResize && CUnicodeString(noResize) == L"noresize";
    desc->marginHeight = ParseInt(FindCoded(table, attributes, kAttrMarginHeight));
    desc->marginWidth = ParseInt(FindCoded(table, attributes, kAttrMarginWidth));
    if (const wchar_t* name = FindCoded(table, attributes, kAttrName))
        desc->name = name;
    const wchar_t* scrolling = FindCoded(table, attributes, kAttrScrolling);
    // 0 is left for values other than these three words.
    desc->scrolling = VocabularyEqual(scrolling, L"auto") ? 1 : VocabularyEqual(scrolling, L"no") ? 2
                      : VocabularyEqual(scrolling, L"yes")                                 ? 3
                                                                                        : 0;
    const wchar_t* src = FindCoded(table, attributes, kAttrSrc);
    if (!IsEmpty(src)) {
        const CUnicodeString path = ResolveChapterReference(src);
        // A source that the package does not know leaves the frame without a document.
        if (EKResource* resource = m_package->FindResource(path)) {
            if (resource->kind == kEKResourceOther || resource->kind == kEKResourceXHTML)
                resource->kind = kEKResourceFrame;
            // Records are kept by path, so two frames showing the same document share one record.
            // The package owns it, and the description only points to it.
            std::unique_ptr<EKChapterRecord>& slot = m_package->chapterRecords[resource->path];
            if (!slot) {
                slot = std::make_unique<EKChapterRecord>();
                slot->resource = resource;
            }
            // Queued each time a frame names the document, also when its record existed before.
            m_package->pendingDocuments.push_back(slot.get());
            desc->document = slot.get();
        }
    }
    return desc.release();
}
