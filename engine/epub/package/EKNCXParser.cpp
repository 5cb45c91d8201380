/*
 * Turns the element events of an NCX document into a tree of navigation points. The state on top
 * of the base parser's stack decides which child element counts; each start tag pushes one state
 * and its end tag pops it. Points under construction wait on a second stack, gather label and link
 * while open, and move to their parent or the package's table of contents when they close.
 */
#include "epub/package/EKNCXParser.h"

#include <string>

#include "epub/book/EpubVocabulary.h"
#include "epub/book/KitRoutines.h"
#include "epub/package/EpubPackage.h"
#include "foundation/TextForms.h"

namespace {

// The content, text and ignored states have no case in the start handler, so whatever is nested in
// such an element is ignored as well.
enum : int32_t {
    kNcxStateDocument = 0,
    kNcxStateNcx = 1,
    kNcxStateNavMap = 2,
    kNcxStateNavPoint = 3,
    kNcxStateNavLabel = 4,
    kNcxStateContent = 5,
    kNcxStateText = 6,
    kNcxStateIgnored = 7,
};

// Navigation points nest at most this deep; a deeper point is ignored with
// everything inside it, so that no input can make the tree (and the code
// that walks or frees it) recurse without bound.
constexpr size_t kMaxNavDepth = 256;

}  // namespace

CEKNCXParser::CEKNCXParser() = default;
CEKNCXParser::~CEKNCXParser() = default;

int CEKNCXParser::ParseNCX(COCFContainer* container, const EKResource* ncx, EpubPackage* package)
{
    if (!container || !ncx || ncx->path.IsEmpty() || !package)
        return kEKDocBadArgument;
    package->tableOfContents.clear();
    m_package = package;
    m_path = ncx->path;
    int rc = ParseEntry(container, m_path);
    // A missing map is reported only after a successful parse, so that an earlier error code is
    // not hidden.
    if (rc == 0 && !m_navMapFound)
        rc = kEKDocNoNavMap;
    // Runs after a failure too, so that no pointer to the package is kept and the parser can read
    // another document.
    Reset();
    return rc;
}

void CEKNCXParser::Reset()
{
    // Points still open belong to a document cut short; they go with their
    // children.
    m_openPoints.clear();
    ResetStates();
    m_navMapFound = false;
    m_package = nullptr;
    m_path.Empty();
    m_prefix.Empty();
    m_counter = 0;
}

void CEKNCXParser::RecordPrefix(const wchar_t* const* attributes)
{
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        const wchar_t* prefix = nullptr;
        if (IsPrefixDeclaration(a[0], &prefix) && EqualsFolded(a[1], kEKVocNamespaceNCX))
            m_prefix = prefix;
    }
}

void CEKNCXParser::OpenPoint(const wchar_t* const* attributes)
{
    auto point = std::make_unique<EKNavPoint>();
    if (const wchar_t* playOrder = GetAttribute(attributes, kEKVocPlayOrder))
        point->playOrder = static_cast<int32_t>(ParseUInt(playOrder));
    // Numbers the points from 1 in the order of their start tags, a parent before its children.
    point->sequence = ++m_counter;
    m_openPoints.push_back(std::move(point));
}

void CEKNCXParser::ClosePoint()
{
    if (m_openPoints.empty())
        return;
    // The point comes off the stack first, so that back() is then its parent. With A and B open,
    // closing B files it under A, and closing A files it in the table of contents.
    std::unique_ptr<EKNavPoint> point = std::move(m_openPoints.back());
    m_openPoints.pop_back();
    if (!m_openPoints.empty())
        m_openPoints.back()->children.push_back(std::move(point));
    else
        m_package->tableOfContents.push_back(std::move(point));
}

int CEKNCXParser::OnStartElement(const wchar_t* name, const wchar_t* const* attributes)
{
    const wchar_t* local = name;
    SplitPrefix(name, m_prefix.GetStringOrNull(), &local);
    int32_t next = kNcxStateIgnored;
    switch (TopState()) {
    case kNcxStateDocument:
        // The root's own attributes may bind the prefix it has.
        if (NameEndsWith(name, kEKVocNcx)) {
            RecordPrefix(attributes);
            next = kNcxStateNcx;
        }
        break;
    case kNcxStateNcx:
        if (NamesEqual(local, kEKVocNavMap)) {
            m_navMapFound = true;
            next = kNcxStateNavMap;
        }
        break;
    case kNcxStateNavMap:
        if (NamesEqual(local, kEKVocNavPoint)) {
            OpenPoint(attributes);
            next = kNcxStateNavPoint;
        }
        break;
    case kNcxStateNavPoint:
        if (m_openPoints.empty())
            break;
        if (NamesEqual(local, kEKVocNavLabel)) {
            next = kNcxStateNavLabel;
        } else if (NamesEqual(local, kEKVocNavContent)) {
            if (const wchar_t* src = GetAttribute(attributes, kEKVocSrc)) {
                EKHyperlink& link = m_openPoints.back()->link;
                ResolveReference(link.href, CUnicodeString(src), m_path);
                m_package->ResolveLink(link);
            }
            next = kNcxStateContent;
        } else if (NamesEqual(local, kEKVocNavPoint) && m_openPoints.size() < kMaxNavDepth) {
            // With 255 points open one more is accepted; with 256 it stays ignored, and its end
            // tag then closes no point.
            OpenPoint(attributes);
            next = kNcxStateNavPoint;
        }
        break;
    case kNcxStateNavLabel:
        if (NamesEqual(local, kEKVocText))
            next = kNcxStateText;
        break;
    default:
        break;
    }
    PushState(next);
    return 0;
}

int CEKNCXParser::OnEndElement(const wchar_t*)
{
    const int32_t top = TopState();
    if (top == kNcxStateNcx || top == kNcxStateNavMap)
        Stop();
    else if (top == kNcxStateNavPoint)
        ClosePoint();
    PopState();
    return 0;
}

int CEKNCXParser::OnCharacterData(const wchar_t* text, int length)
{
    // Text may arrive in pieces, so it is appended. The length bounds the copy, as the piece need
    // not end in a null.
    if (TopState() == kNcxStateText && !m_openPoints.empty())
        m_openPoints.back()->label += std::wstring(text, static_cast<size_t>(length)).c_str();
    return 0;
}
