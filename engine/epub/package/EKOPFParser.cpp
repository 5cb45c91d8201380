/*
 * Reads a package document into an EpubPackage, driven by the base parser's element events. The
 * state on top of a stack says which elements are expected; each start tag pushes one state and
 * its end tag pops it. Manifest items fill the resources and the id index, in which the spine then
 * looks up its ids, and the spine gives resources the positions that guide references test. These
 * lookups happen as the tags arrive, so document order matters; only the cover id waits for the
 * end of the parse.
 */
#include "epub/package/EKOPFParser.h"

#include <cwchar>
#include <string>

#include "epub/book/EpubVocabulary.h"
#include "epub/book/KitRoutines.h"
#include "epub/package/EpubPackage.h"

namespace {

// States without a case in the start handler, such as those of an item, an itemref or an ignored
// element, cause everything nested in them to be ignored.
enum : int32_t {
    kOpfStateDocument = 0,
    kOpfStateIgnored = 1,
    kOpfStatePackage = 2,
    kOpfStateMetadata = 3,
    kOpfStateElement = 4,  // a metadata element or a manifest item
    kOpfStateManifest = 5,
    kOpfStateSpine = 7,
    kOpfStateItemref = 8,
    kOpfStateGuide = 9,
    kOpfStateReference = 10,
    kOpfStateTour = 11,
    kOpfStateSite = 12,
};

// Pairs an element name, as it is after its prefix is removed, with the index of its text in the
// package's metadata.
struct MetadataName {
    const wchar_t* local;
    int32_t field;
};
constexpr MetadataName kMetadataNames[] = {
    {kEKVocDcTitle, kEKMetaTitle},
    {kEKVocDcLanguage, kEKMetaLanguage},
    {kEKVocDcSubject, kEKMetaSubject},
    {kEKVocDcCreator, kEKMetaCreator},
    {kEKVocDcPublisher, kEKMetaPublisher},
    {kEKVocDcIdentifier, kEKMetaIdentifier},
    {kEKVocDcDescription, kEKMetaDescription},
    {kEKVocDcCoverage, kEKMetaCoverage},
    {kEKVocDcSource, kEKMetaSource},
    {kEKVocDcDate, kEKMetaDate},
    {kEKVocDcRights, kEKMetaRights},
    {kEKVocDcContributor, kEKMetaContributor},
    {kEKVocDcType, kEKMetaType},
    {kEKVocDcFormat, kEKMetaFormat},
    {kEKVocDcRelation, kEKMetaRelation},
    {kEKVocDcBuilder, kEKMetaBuilder},
    {kEKVocDcBuilderVersion, kEKMetaBuilderVersion},
};

// Null equals nothing, not even null, so the result of an attribute lookup can be passed in
// unchecked.
bool Equal(const wchar_t* a, const wchar_t* b)
{
    return a && b && std::wcscmp(a, b) == 0;
}

bool TextBeginsWith(const wchar_t* text, const wchar_t* prefix)
{
    return text && std::wcsncmp(text, prefix, std::wcslen(prefix)) == 0;
}

bool EndsWith(const wchar_t* text, const wchar_t* suffix)
{
    if (!text)
        return false;
    const size_t n = std::wcslen(text);
    const size_t m = std::wcslen(suffix);
    // The length test must come first: with a text of 3 characters and a suffix of 4, text + n - m
    // would point before the text.
    return n >= m && std::wcscmp(text + n - m, suffix) == 0;
}

}  // namespace

int CEKOPFParser::ParsePackage(COCFContainer* container, const CUnicodeString& path,
                               EpubPackage* package)
{
    if (!container || path.IsEmpty() || !package)
        return kEKDocBadArgument;
    m_package = package;
    m_path = path;
    int rc = ParseEntry(container, path);
    if (rc == 0) {
        // The cover id is looked up only now because the metadata may precede the manifest, when
        // the index does not hold the item yet. An id that no item has leaves the cover image
        // unset.
        if (!m_coverId.IsEmpty() && !package->metadataCoverImage) {
            auto it = package->idIndex.find(m_coverId);
            if (it != package->idIndex.end())
                package->metadataCoverImage = it->second;
        }
        if (!m_spineFound)
            rc = kEKDocNoSpine;
    }
    // Also forgets the prefixes, so that the bindings of one document do not apply to the next.
    Reset();
    return rc;
}

void CEKOPFParser::Reset()
{
    ResetStates();
    m_spineFound = false;
    m_package = nullptr;
    m_path.Empty();
    for (CUnicodeString& prefix : m_prefixes)
        prefix.Empty();
    m_coverId.Empty();
    m_field = 0;
}

const wchar_t* CEKOPFParser::StripOPFPrefix(const wchar_t* name)
{
    // Starts as the whole name, which is the answer when there is no OPF prefix to remove.
    const wchar_t* rest = name;
    SplitPrefix(name, m_prefixes[kPrefixOPF].GetStringOrNull(), &rest);
    return rest;
}

// Strips the OPF prefix from each attribute name before comparing, so an attribute is found with
// or without it. The first match wins, and null means that there is none. The answer points into
// the event's own array, so callers copy what they keep.
const wchar_t* CEKOPFParser::GetAttribute(const wchar_t* const* attributes, const wchar_t* name)
{
    if (!attributes)
        return nullptr;
    for (const wchar_t* const* a = attributes; a[0]; a += 2) {
        if (NamesEqual(StripOPFPrefix(a[0]), name))
            return a[1];
    }
    return nullptr;
}

void CEKOPFParser::RecordPrefixes(const wchar_t* const* attributes)
{
    // Names and values alternate, and a null name ends the array.
    for (const wchar_t* const* a = attributes; a && a[0]; a += 2) {
        const wchar_t* prefix = nullptr;
        if (!IsPrefixDeclaration(a[0], &prefix))
            continue;
        // The second "http://" slot is never reached: the first one always
        // matches first.
        int slot = -1;
        if (EqualsFolded(a[1], kEKVocNamespaceOPF))
            slot = kPrefixOPF;
        else if (EqualsFolded(a[1], kEKVocNamespaceDC))
            slot = kPrefixDC;
        else if (EqualsFolded(a[1], kEKVocNamespaceHttp))
            slot = kPrefixHttp;
        // A later declaration of the same namespace replaces the prefix; a namespace that fits no
        // slot is passed over.
        if (slot >= 0)
            m_prefixes[slot] = prefix;
    }
}

int CEKOPFParser::OnStartElement(const wchar_t* name, const wchar_t* const* attributes)
{
    // Uses the bindings recorded so far. For the package element there are none yet, which is why
    // its full name is tested by its ending below.
    const wchar_t* local = StripOPFPrefix(name);
    int32_t next = kOpfStateIgnored;
    switch (TopState()) {
    case kOpfStateDocument:
        // The package element's own attributes may bind the prefix it has.
        if (NameEndsWith(name, kEKVocPackage)) {
            RecordPrefixes(attributes);
            next = kOpfStatePackage;
        }
        break;
    case kOpfStatePackage:
        if (NamesEqual(local, kEKVocMetadata)) {
            // Prefixes bound on this element must be known before its first child is read, or the
            // child's name would not be recognised.
            RecordPrefixes(attributes);
            next = kOpfStateMetadata;
        } else if (NamesEqual(local, kEKVocManifest)) {
            next = kOpfStateManifest;
        } else if (NamesEqual(local, kEKVocSpine)) {
            SelectNCX(attributes);
            m_spineFound = true;
            next = kOpfStateSpine;
        } else if (NamesEqual(local, kEKVocGuide)) {
            next = kOpfStateGuide;
        } else if (NamesEqual(local, kEKVocTour)) {
            next = kOpfStateTour;
        }
        break;
    case kOpfStateMetadata:
        if (NamesEqual(local, kEKVocDcMetadata)) {
            RecordPrefixes(attributes);
            // The wrapper gets the same state as its parent, so the elements inside it are read as
            // if they stood directly in the metadata.
            next = kOpfStateMetadata;
        } else {
            // An element that is not recognised leaves m_field at 0, and its text is then dropped.
            StartMetadataElement(local, attributes);
            next = kOpfStateElement;
        }
        break;
    case kOpfStateManifest:
        if (NamesEqual(local, kEKVocItem)) {
            AddManifestItem(attributes);
            next = kOpfStateElement;
        }
        break;
    case kOpfStateSpine:
        if (NamesEqual(local, kEKVocItemref)) {
            AddSpineEntry(attributes);
            next = kOpfStateItemref;
        }
        break;
    case kOpfStateGuide:
        if (NamesEqual(local, kEKVocReference)) {
            AddReference(attributes);
            next = kOpfStateReference;
        }
        break;
    case kOpfStateTour:
        if (NamesEqual(local, kEKVocSite)) {
            AddReference(attributes);
            next = kOpfStateSite;
        }
        break;
    default:
        break;
    }
    // Unknown elements push a state as well; otherwise the pop at their end tag would remove their
    // parent's.
    PushState(next);
    return 0;
}

int CEKOPFParser::OnEndElement(const wchar_t*)
{
    const int32_t top = TopState();
    // Elements nested in a metadata element have the ignored state and do not clear the field, so
    // text after such a child is still collected.
    if (top == kOpfStateElement)
        m_field = 0;
    else if (top == kOpfStatePackage)
        Stop();
    PopState();
    return 0;
}

int CEKOPFParser::OnCharacterData(const wchar_t* text, int length)
{
    if (TopState() != kOpfStateElement || m_field < 1 || m_field >= kEKMetaCount)
        return 0;
    std::vector<CUnicodeString>& metadata = m_package->metadata;
    // The list gets its full size with the first text that is kept, so that any field can then be
    // used as an index.
    if (metadata.size() < static_cast<size_t>(kEKMetaCount))
        metadata.resize(kEKMetaCount);
    // One element's text can come in several pieces, so it is appended, not assigned.
    metadata[static_cast<size_t>(m_field)] += std::wstring(text, static_cast<size_t>(length)).c_str();
    return 0;
}

void CEKOPFParser::StartMetadataElement(const wchar_t* name, const wchar_t* const* attributes)
{
    const wchar_t* part = nullptr;
    // Either prefix is accepted for the metadata names. A name that carries one never reaches the
    // cover test below, even if the table does not know it.
    if (SplitPrefix(name, m_prefixes[kPrefixDC].GetStringOrNull(), &part) ||
        SplitPrefix(name, m_prefixes[kPrefixHttp].GetStringOrNull(), &part)) {
        for (const MetadataName& entry : kMetadataNames) {
            if (!Equal(part, entry.local))
                continue;
            m_field = entry.field;
            if (m_field == kEKMetaCreator) {
                // A creator whose role marks an author is filed as the author; one with another
                // role, or none, remains a creator.
                const wchar_t* role = GetAttribute(attributes, kEKVocRole);
                if (Equal(role, kEKVocRoleAuthor) || EndsWith(role, kEKVocRoleAuthorSuffix))
                    m_field = kEKMetaAuthor;
            }
            break;
        }
        return;
    }
    // Only the id is noted here; ParsePackage turns it into a resource.
    if (NamesEqual(name, kEKVocMeta) && Equal(GetAttribute(attributes, kEKVocName), kEKVocCover)) {
        const wchar_t* content = GetAttribute(attributes, kEKVocContent);
        if (content)
            m_coverId = content;
    }
}

void CEKOPFParser::AddManifestItem(const wchar_t* const* attributes)
{
    const wchar_t* href = GetAttribute(attributes, kEKVocHref);
    // An item without a path is dropped together with its id, so a spine entry that names it finds
    // nothing.
    if (!href || !*href)
        return;
    CUnicodeString path;
    ResolveReference(path, CUnicodeString(href), m_path);

    // Items that resolve to the same path share one resource, which collects the ids of them all.
    std::unique_ptr<EKResource>& slot = m_package->resources[path];
    if (!slot) {
        slot = std::make_unique<EKResource>();
        slot->path = path;
    }
    // The resource is held by a unique_ptr, so the plain pointers kept in the index, the spine
    // records and the cover fields stay valid while the map grows.
    EKResource* item = slot.get();

    const wchar_t* mediaType = GetAttribute(attributes, kEKVocMediaType);
    // Without a media type the kind stays as it was, which matters when an earlier item has
    // already set it for the same path.
    if (mediaType && *mediaType) {
        if (Equal(mediaType, kEKVocMediaCss))
            item->kind = kEKResourceStyleSheet;
        else if (Equal(mediaType, kEKVocMediaXhtml))
            item->kind = kEKResourceXHTML;
        else if (TextBeginsWith(mediaType, kEKVocMediaImagePrefix))
            item->kind = kEKResourceImage;
        else
            item->kind = kEKResourceOther;
    }

    const wchar_t* id = GetAttribute(attributes, kEKVocId);
    if (id && *id) {
        const CUnicodeString itemId(id);
        TestCoverId(itemId, item);
        item->ids.push_back(itemId);
        // emplace never replaces an entry that is already there.
        m_package->idIndex.emplace(itemId, item);
    }
}

void CEKOPFParser::TestCoverId(const CUnicodeString& id, EKResource* item)
{
    const wchar_t* text = id.GetBuffer();
    // Dismisses ids with neither beginning before the exact comparisons.
    if (!TextBeginsWith(text, kEKVocCoverIdStart) && !TextBeginsWith(text, kEKVocCoverIdStartUpper))
        return;
    // The first matching item is kept, for the page and the image separately.
    if (!m_package->idCoverPage && (Equal(text, kEKVocCoverPage) || Equal(text, kEKVocCoverPageDashed)))
        m_package->idCoverPage = item;
    else if (!m_package->idCoverImage &&
             (Equal(text, kEKVocCoverImage) || Equal(text, kEKVocCoverImageDashed) ||
              Equal(text, kEKVocCover)))
        m_package->idCoverImage = item;
}

void CEKOPFParser::SelectNCX(const wchar_t* const* attributes)
{
    const wchar_t* toc = GetAttribute(attributes, kEKVocToc);
    if (!toc)
        return;
    // Finds only items that have been read already, so the manifest has to precede the spine.
    auto it = m_package->idIndex.find(CUnicodeString(toc));
    if (it == m_package->idIndex.end())
        return;
    // Overrides the kind that the media type gave the item.
    it->second->kind = kEKResourceNCX;
    m_package->ncx = it->second;
}

void CEKOPFParser::AddSpineEntry(const wchar_t* const* attributes)
{
    const wchar_t* idref = GetAttribute(attributes, kEKVocIdref);
    if (!idref || !*idref)
        return;
    auto it = m_package->idIndex.find(CUnicodeString(idref));
    // An unknown id adds nothing and leaves no gap in the positions.
    if (it == m_package->idIndex.end())
        return;
    EKResource* item = it->second;
    item->kind = kEKResourceSpineChapter;
    // Positions count from 1: with four entries in the spine the new one gets 5. AddReference
    // relies on this when it takes a position of at least 1 as being in the spine.
    item->spinePosition = static_cast<int32_t>(m_package->spine.size()) + 1;
    // Records are kept by path, so a resource listed twice has one record, which the spine then
    // points to twice.
    std::unique_ptr<EKChapterRecord>& record = m_package->chapterRecords[item->path];
    if (!record) {
        record = std::make_unique<EKChapterRecord>();
        record->resource = item;
    }
    m_package->spine.push_back(record.get());
}

// Serves guide references and tour sites alike. A type that matches none of the three leaves the
// kind at its default.
void CEKOPFParser::AddReference(const wchar_t* const* attributes)
{
    auto reference = std::make_unique<EKGuideReference>();
    if (const wchar_t* title = GetAttribute(attributes, kEKVocTitle))
        reference->title = title;
    const wchar_t* type = GetAttribute(attributes, kEKVocType);
    if (Equal(type, kEKVocGuideCover))
        reference->kind = kEKGuideCover;
    else if (Equal(type, kEKVocGuideText))
        reference->kind = kEKGuideText;
    else if (Equal(type, kEKVocGuideCoverImage))
        reference->kind = kEKGuideCoverImage;
    const wchar_t* href = GetAttribute(attributes, kEKVocHref);
    ResolveReference(reference->link.href, CUnicodeString(href), m_path);
    // Has to run before the target is read below.
    m_package->ResolveLink(reference->link);

    EKResource* target = reference->link.targetResource;
    // A cover page counts only if its target is in the spine already, so the guide must follow the
    // spine; a cover image needs just a target. The first of each is kept.
    if (reference->kind == kEKGuideCover && target && target->spinePosition >= 1 &&
        !m_package->guideCoverPage)
        m_package->guideCoverPage = target;
    else if (reference->kind == kEKGuideCoverImage && target && !m_package->guideCoverImage)
        m_package->guideCoverImage = target;
    // Comes last because the move empties reference, which the tests above still read.
    m_package->guide.push_back(std::move(reference));
}
