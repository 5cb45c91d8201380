/*
 * Turns the action and destination objects of a PDF document into CDLAction objects, and those
 * into the fixed-size target records a caller passes in. Create or CreateFor picks the kind, and
 * the constructor or Load takes out the bytes and numbers it needs. GetTarget later widens or
 * converts them into the record. A go-to that names its destination keeps only the name until
 * GetDest resolves it through the catalog and caches the result, so the catalog must outlive the
 * action. The name-tree functions at the end search for a key by bisection, with limits on depth,
 * node count and loops.
 */
#include "pdf/document/DLAction.h"

#include "foundation/CodePage.h"
#include "pdf/document/DLCatalog.h"
#include "pdf/document/DLNames.h"
#include "pdf/document/DLPage.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Byte strings longer than this do not fit a target's name fields (1,024
// wide characters with the zero), and addresses longer than the other do
// not fit its address fields.
constexpr size_t kDLActionMaxName = kDPKTargetNameLength - 2;
constexpr size_t kDLActionMaxURI = kDPKTargetURILength - 2;

// The value must be an integer or a real, and the handle must either report that same kind itself
// or have an object behind it.
bool DLActionIsNumber(const CDPKObjectHandle& value)
{
    const int32_t kind = value.GetValueKind();
    return (kind == kOLKindInteger || kind == kOLKindReal) && (value.GetKind() == kind || value.GetObject());
}

bool DLActionIsString(const CDPKObjectHandle& value) { return value.GetKind() == kOLKindString + 1; }

// The bytes of a string value (all of them, zero bytes included).
std::string DLActionBytes(const CDPKObjectHandle& value)
{
    // The cast is unchecked, so callers test the value with DLActionIsString first.
    const auto* string = static_cast<const COLString*>(value.GetObject());
    // The length is signed. Zero or less ends here, because a negative one would become a huge
    // size in the cast below.
    if (!string || string->GetLength() <= 0)
        return std::string();
    return std::string(reinterpret_cast<const char*>(string->GetBytes()), static_cast<size_t>(string->GetLength()));
}

// Copies the bytes, read as text of the locale (with the kit's fallbacks),
// into a wide field of `size` characters with its zero.
void DLActionWiden(const std::string& bytes, wchar_t* field, size_t size)
{
    // The field is ended before anything can fail, so empty text or a failed conversion leaves an
    // empty string and not the record's old contents.
    field[0] = 0;
    if (bytes.empty())
        return;
    // The conversion stops at a zero byte, as the text of a C string would.
    wchar_t* wide = MultiByteToWide(bytes.c_str(), 0);
    if (!wide)
        return;
    size_t length = 0;
    // One place is kept for the zero: a field of 1,024 takes at most 1,023 characters.
    while (wide[length] && length + 1 < size) {
        field[length] = wide[length];
        ++length;
    }
    field[length] = 0;
    // The converted text belongs to this function and must be released on the way out.
    delete[] wide;
}

// A destination number that may be absent or null; false for any other
// kind, which spoils the destination.
bool DLActionOptionalNumber(const COLArray* array, int32_t index, double* value, uint8_t* has)
{
    // An index past the end counts as absent. Absent and null elements leave both *value and *has
    // as they were, so the flag is what tells a given 0 from no number.
    if (index >= array->GetCount())
        return true;
    const CDPKObjectHandle element = array->GetAt(index);
    if (element.IsNull() || element.GetKind() == kOLKindNone)
        return true;
    if (!DLActionIsNumber(element))
        return false;
    *value = element.GetNumber();
    // The zoom of XYZ has no flag, so its call passes null here.
    if (has)
        *has = 1;
    return true;
}

// The strict form, used for FitR: an absent, null or non-numeric element fails, and nothing is
// written for it.
bool DLActionRequiredNumber(const COLArray* array, int32_t index, double* value, uint8_t* has)
{
    if (index >= array->GetCount())
        return false;
    const CDPKObjectHandle element = array->GetAt(index);
    if (!DLActionIsNumber(element))
        return false;
    *value = element.GetNumber();
    *has = 1;
    return true;
}

// Writes into dest as it reads, so a false return can leave the page and some numbers already set.
// DLParseDest then clears valid and the flags; the other fields mean nothing unless valid is 1.
bool DLActionParseFit(DPK_DEST* dest, const COLArray* array)
{
    const CDPKObjectHandle page = array->GetAt(0);
    if (page.IsInteger()) {
        // An integer is a page index counted from 0. It is not checked here; FillGoTo does that
        // against the page count.
        dest->pageIsObject = 0;
        dest->page = page.GetInteger();
    } else if (DLDictOf(page)) {
        dest->pageIsObject = 1;
        const COLObject* object = page.GetObject();
        if (object->IsIndirect()) {
            // An indirect page is remembered by object number and generation, and becomes an index
            // only when FillGoTo asks the catalog for it.
            dest->page = object->GetObjectNumber();
            dest->generation = object->GetGeneration();
        } else {
            // A direct dictionary has no object number to record, so -1 takes its place. This
            // alone does not fail the parse.
            dest->page = -1;
            dest->generation = 0;
        }
    } else {
        return false;
    }
    const CDPKObjectHandle fit = array->GetAt(1);
    if (!fit.IsName())
        return false;
    const std::string_view name = fit.GetName();
    if (name == "XYZ") {
        dest->fit = kDPKFitXYZ;
        // For [0 /XYZ null 700 0] left stays unset, top becomes 700 with its flag, and zoom
        // becomes 0. An element of a wrong kind, such as a name, stops the chain and fails the
        // whole destination.
        return DLActionOptionalNumber(array, 2, &dest->left, &dest->hasLeft) &&
               DLActionOptionalNumber(array, 3, &dest->top, &dest->hasTop) &&
               DLActionOptionalNumber(array, 4, &dest->zoom, nullptr);
    }
    if (name == "Fit" || name == "FitB") {
        dest->fit = name == "Fit" ? kDPKFit : kDPKFitB;
        return true;
    }
    if (name == "FitH" || name == "FitBH") {
        dest->fit = name == "FitH" ? kDPKFitH : kDPKFitBH;
        return DLActionOptionalNumber(array, 2, &dest->top, &dest->hasTop);
    }
    if (name == "FitV" || name == "FitBV") {
        dest->fit = name == "FitV" ? kDPKFitV : kDPKFitBV;
        return DLActionOptionalNumber(array, 2, &dest->left, &dest->hasLeft);
    }
    if (name == "FitR") {
        dest->fit = kDPKFitR;
        // The array gives the rectangle as left, bottom, right, top, and all four are needed.
        return DLActionRequiredNumber(array, 2, &dest->left, &dest->hasLeft) &&
               DLActionRequiredNumber(array, 3, &dest->bottom, &dest->hasBottom) &&
               DLActionRequiredNumber(array, 4, &dest->right, &dest->hasRight) &&
               DLActionRequiredNumber(array, 5, &dest->top, &dest->hasTop);
    }
    return false;
}

// The URI of a link joined with the document's base: an address whose
// first "/" or ":" is a colon (it has a scheme) stays as it is; any other
// goes after the base, with one "/" between them.
std::string DLActionJoinURI(const CDPKObjectHandle& value, const std::string& base)
{
    // A value that is not a string gives an empty address, even when there is a base.
    if (!DLActionIsString(value))
        return std::string();
    std::string bytes = DLActionBytes(value);
    // Cut at the first zero byte, where DLActionWiden would stop too, so that GetURI and the
    // filled record agree on the text.
    bytes.resize(std::strlen(bytes.c_str()));
    if (base.empty())
        return bytes;
    // "mailto:x" meets the colon first and is kept. "docs/a:b" meets the slash first, so with the
    // base "root" it becomes "root/docs/a:b".
    const size_t first = bytes.find_first_of("/:");
    if (first != std::string::npos && bytes[first] == ':')
        return bytes;
    const char last = base.back();
    // A base ending in "?" is joined without a slash: "find?" and "/a" give "find?a", while
    // "root/" and "/a" give "root/a".
    if (last == '/' || last == '?') {
        if (!bytes.empty() && bytes[0] == '/')
            bytes.erase(0, 1);
        return base + bytes;
    }
    if (!bytes.empty() && bytes[0] == '/')
        return base + bytes;
    // An empty address also ends up here, so the base "root" alone gives "root/".
    return base + "/" + bytes;
}

// One step of the name-tree search; see DLNameTreeLookup.
struct DLNameTreeWalk {
    // Held by reference: the caller's string must outlive the walk.
    const std::string& key;
    CDPKObjectHandle* out;
    // Counts nodes over the whole search and is not lowered on the way back up, so it bounds the
    // total work.
    int32_t visited = 0;
    // The nodes from the first one down to the parent of the current one, kept to detect loops.
    std::vector<DLObjectKey> path;
};

// The key against a string element: below 0, 0 or above 0; false when the
// element is not a string.
bool DLNameTreeCompare(const std::string& key, const CDPKObjectHandle& element, int* order)
{
    if (!DLActionIsString(element))
        return false;
    // The order is by unsigned bytes, not by locale: byte 0xE9 sorts after "z", and "ab" sorts
    // before "abc". The bisection relies on the tree being sorted the same way.
    const auto* string = static_cast<const COLString*>(element.GetObject());
    const std::string_view bytes(reinterpret_cast<const char*>(string->GetBytes()),
                                 static_cast<size_t>(std::max(0, string->GetLength())));
    *order = std::string_view(key).compare(bytes);
    return true;
}

// The answer steers the bisection in the parent: -1 sends it to earlier kids, 1 to later ones, and
// 0 ends it. Since 0 does not say whether the key was found, only a write to *walk.out shows a
// match.
int32_t DLNameTreeSearch(DLNameTreeWalk& walk, const CDPKObjectHandle& node, int32_t depth)
{
    const COLDict* dict = DLDictOf(node);
    // Hitting a limit answers 0, which also stops the bisection in every node above, so the search
    // ends instead of trying other kids.
    if (!dict || depth > kDLNameTreeMaxDepth || ++walk.visited > kDLNameTreeMaxNodes)
        return 0;
    const DLObjectKey self = DLKeyOf(node);
    // Only ancestors are on the path, so this catches a node that leads back to itself.
    if (std::find(walk.path.begin(), walk.path.end(), self) != walk.path.end())
        return 0;

    if (const COLArray* limits = DLArrayOf(dict->Get("Limits"))) {
        int low = 0, high = 0;
        // Limits that are short or not strings are ignored. The node then answers 0 whatever it
        // holds, and the parent looks no further.
        if (limits->GetCount() >= 2 && DLNameTreeCompare(walk.key, limits->GetAt(0), &low) &&
            DLNameTreeCompare(walk.key, limits->GetAt(1), &high)) {
            if (low < 0)
                return -1;
            if (high > 0)
                return 1;
        }
    }
    if (const COLArray* names = DLArrayOf(dict->Get("Names"))) {
        // Names holds key and value in turn. Five elements give 5 / 2 - 1 = 1, so pairs 0 and 1
        // are searched and the odd last element is ignored; an empty array gives -1 and skips the
        // loop.
        int32_t low = 0, high = names->GetCount() / 2 - 1;
        while (low <= high) {
            const int32_t middle = low + (high - low) / 2;
            int order = 0;
            // A key that is not a string gives no direction to continue in, so the search gives
            // up.
            if (!DLNameTreeCompare(walk.key, names->GetAt(2 * middle), &order))
                break;
            if (order == 0) {
                *walk.out = names->GetAt(2 * middle + 1);
                break;
            }
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        // A node with a Names array is treated as a leaf, and its Kids are not read.
        return 0;
    }
    if (const COLArray* kids = DLArrayOf(dict->Get("Kids"))) {
        walk.path.push_back(self);
        int32_t low = 0, high = kids->GetCount() - 1;
        while (low <= high) {
            const int32_t middle = low + (high - low) / 2;
            const CDPKObjectHandle kid = kids->GetAt(middle);
            if (!DLDictOf(kid))
                break;
            // With kids limited to a-c, d-f and g-i and the key "h", the middle kid answers 1, low
            // becomes 2, and the last kid answers 0 after searching its own names.
            const int32_t side = DLNameTreeSearch(walk, kid, depth + 1);
            if (side == 0)
                break;
            if (side < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        // The loop above leaves by break and not by return, so this pop always matches the push.
        walk.path.pop_back();
    }
    return 0;
}

}  // namespace

// ---- Creating actions -------------------------------------------------------------

std::unique_ptr<CDLAction> CDLAction::Create(const CDPKObjectHandle& action, CDLCatalog* catalog,
                                             const std::string& baseURI)
{
    const COLDict* dict = DLDictOf(action);
    if (!dict)
        return nullptr;
    const CDPKObjectHandle kind = dict->Get("S");
    if (!kind.IsName())
        return nullptr;
    const std::string_view name = kind.GetName();
    if (name == "GoTo") {
        // Load gets the whole action dictionary and takes D from it. It is a separate step because
        // a virtual call from the base constructor would not reach the override in CDLActionGoToR.
        auto goTo = std::make_unique<CDLActionGoTo>(catalog);
        goTo->Load(action);
        return goTo;
    }
    if (name == "GoToR") {
        auto remote = std::make_unique<CDLActionGoToR>(catalog);
        remote->Load(action);
        return remote;
    }
    if (name == "Launch")
        return std::make_unique<CDLActionLaunch>(action);
    if (name == "URI")
        return std::make_unique<CDLActionLinkURI>(dict->Get("URI"), baseURI);
    if (name == "Named")
        return std::make_unique<CDLActionNamed>();
    // An unfamiliar kind still yields an object, so a null result means a malformed action and not
    // an unsupported one.
    return std::make_unique<CDLActionUnknown>();
}

// ---- Go-to --------------------------------------------------------------------------

std::unique_ptr<CDLActionGoTo> CDLActionGoTo::CreateFromDest(const CDPKObjectHandle& dest, CDLCatalog* catalog)
{
    // The action is returned even when the value is unusable; GetDest then answers null.
    auto goTo = std::make_unique<CDLActionGoTo>(catalog);
    goTo->Load(dest);
    return goTo;
}

// Leaves one of three states: m_dest parsed, m_named set with the name in m_destName, or neither.
void CDLActionGoTo::Load(const CDPKObjectHandle& value)
{
    if (!value.HasValue())
        return;
    CDPKObjectHandle target = value;
    if (const COLDict* dict = DLDictOf(value))
        target = dict->Get("D");
    if (DLArrayOf(target)) {
        auto dest = std::make_unique<DPK_DEST>();
        if (DLParseDest(dest.get(), target))
            m_dest = std::move(dest);
    } else if (DLActionIsString(target)) {
        // The name is kept as the document's bytes: name trees file their
        // keys as byte strings, and a decoded text would not match one
        // written in UTF-16.
        m_destName = DLActionBytes(target);
        m_named = true;
    } else if (target.IsName()) {
        m_destName = target.GetName();
        m_named = true;
    }
}

// The pointer returned belongs to this action and must not be freed by the caller. A name found
// once is not looked up again.
const DPK_DEST* CDLActionGoTo::GetDest()
{
    if (m_dest)
        return m_dest.get();
    if (!m_named || !m_catalog)
        return nullptr;
    const CDPKObjectHandle found = m_catalog->LookupDestination(m_destName);
    if (!found.HasValue())
        return nullptr;
    // A value that cannot be parsed is looked up again next time.
    auto dest = std::make_unique<DPK_DEST>();
    if (!DLParseDest(dest.get(), found))
        return nullptr;
    m_dest = std::move(dest);
    return m_dest.get();
}

// Every failing return comes before the first write to the record, so an answer of 0 leaves
// *target untouched.
int32_t CDLActionGoTo::FillGoTo(DPK_GOTOTARGET* target)
{
    const DPK_DEST* dest = GetDest();
    if (!target || !dest || !m_catalog)
        return 0;
    // The record counts pages from 1. The sum is made in 64 bits so that the largest 32-bit index
    // cannot overflow.
    int64_t page = 0;
    if (dest->pageIsObject)
        page = static_cast<int64_t>(m_catalog->FindPageIndex(dest->page, dest->generation)) + 1;
    else
        page = static_cast<int64_t>(dest->page) + 1;
    // An index of -1 becomes page 0 and is refused here, as is any page beyond the last.
    if (page < 1 || page > m_catalog->GetPageCount())
        return 0;
    const int32_t index = static_cast<int32_t>(page - 1);
    const DPKBox* display = m_catalog->GetDisplayBox(index);
    const DPKBox* media = m_catalog->GetMediaBox(index);
    if (!display || !media)
        return 0;
    // The display box A and the media box B as four numbers each.
    const double a[4] = {display->left, display->top, display->right, display->bottom};
    const double b[4] = {media->left, media->top, media->right, media->bottom};
    target->fit = dest->fit;
    target->page = page;
    target->hasLeft = dest->hasLeft;
    target->hasTop = dest->hasTop;
    target->hasRight = dest->hasRight;
    target->hasBottom = dest->hasBottom;
    // Moves the coordinates from the display box's left and bottom edges to those of the media
    // box. With a display left of 10 and a media left of 0, a destination left of 100 becomes 90.
    // The numbers are computed even where the destination gave none.
    target->x1 = dest->left - a[0] + b[0];
    target->y1 = dest->bottom - a[3] + b[3];
    target->x2 = dest->right - a[0] + b[0];
    target->y2 = dest->top - a[3] + b[3];
    CDLPage* shown = m_catalog->GetPage(index);
    const int32_t rotation = shown ? shown->GetRotation() : 0;
    if (rotation == 90 || rotation == 270) {
        const double w = a[1] - a[3];
        // The old x values are saved because the swap overwrites x1 and x2 before they are used
        // for y1 and y2.
        const double x1 = target->x1, x2 = target->x2;
        target->x1 = target->y1;
        target->y1 = w - x1;
        target->x2 = target->y2;
        target->y2 = w - x2;
    }
    target->zoom = static_cast<float>(dest->zoom);
    return 1;
}

// The cast is unchecked, here and in the other kinds: the caller must pass the record that matches
// GetType.
int32_t CDLActionGoTo::GetTarget(void* target) { return FillGoTo(static_cast<DPK_GOTOTARGET*>(target)); }

// ---- Go-to in another file ------------------------------------------------------

void CDLActionGoToR::Load(const CDPKObjectHandle& value)
{
    CDLActionGoTo::Load(value);
    const COLDict* dict = DLDictOf(value);
    if (!dict)
        return;
    const CDPKObjectHandle window = dict->Get("NewWindow");
    // An absent or non-boolean NewWindow keeps the default of 1.
    if (window.GetValueKind() == kOLKindBoolean)
        m_newWindow = window.GetBoolean() ? 1 : 0;
    m_file = dict->Get("F");
    if (m_file.IsNull())
        m_file = CDPKObjectHandle();
    CDLActionLaunch::ReadFileSpec(m_file, &m_fileName);
}

int32_t CDLActionGoToR::GetTarget(void* target)
{
    auto* remote = static_cast<DPK_GOTORTARGET*>(target);
    if (!remote)
        return 0;
    // The flag and the file name are written before the go-to part is tried, so they can be set
    // even when the answer is 0.
    remote->newWindow = m_newWindow;
    if (m_fileName.size() <= kDLActionMaxName)
        DLActionWiden(m_fileName, remote->fileName, kDPKTargetNameLength);
    return FillGoTo(&remote->target);
}

// ---- Launch ---------------------------------------------------------------------------

std::unique_ptr<CDLAction> CDLAction::CreateFor(const COLDict* holder, CDLCatalog* catalog)
{
    if (!holder)
        return nullptr;
    const CDPKObjectHandle dest = holder->Get("Dest");
    if (dest.HasValue())
        return CDLActionGoTo::CreateFromDest(dest, catalog);
    const CDPKObjectHandle action = holder->Get("A");
    // The base is empty here, so a URI action made this way keeps its address unjoined.
    return DLDictOf(action) ? CDLAction::Create(action, catalog, std::string()) : nullptr;
}

CDLActionLaunch::CDLActionLaunch(const CDPKObjectHandle& action)
{
    const COLDict* dict = DLDictOf(action);
    if (!dict)
        return;
    const CDPKObjectHandle file = dict->Get("F");
    // When F has a value, Win is not read at all and the parameters stay empty.
    if (file.HasValue()) {
        ReadFileSpec(file, &m_fileName);
        return;
    }
    if (const COLDict* windows = DLDictOf(dict->Get("Win"))) {
        ReadFileSpec(windows->Get("F"), &m_fileName);
        const CDPKObjectHandle parameters = windows->Get("P");
        if (DLActionIsString(parameters))
            m_parameters = DLActionBytes(parameters);
    }
}

void CDLActionLaunch::ReadFileSpec(const CDPKObjectHandle& value, std::string* out)
{
    if (const COLDict* dict = DLDictOf(value)) {
        const CDPKObjectHandle windows = dict->Get("Win");
        // A Win string is taken even when it is empty; F is read only when Win is not a string.
        if (DLActionIsString(windows)) {
            *out = DLActionBytes(windows);
            return;
        }
        const CDPKObjectHandle file = dict->Get("F");
        if (DLActionIsString(file))
            *out = DLActionBytes(file);
        return;
    }
    if (DLActionIsString(value))
        *out = DLActionBytes(value);
}

int32_t CDLActionLaunch::GetTarget(void* target)
{
    auto* launch = static_cast<DPK_LAUNCHTARGET*>(target);
    if (!launch)
        return 0;
    launch->reserved = 0;
    // Both lengths, in bytes, are checked before either text is written, so a refusal changes
    // neither text field.
    if (m_fileName.size() > kDLActionMaxName || m_parameters.size() > kDLActionMaxName)
        return 0;
    DLActionWiden(m_fileName, launch->fileName, kDPKTargetNameLength);
    DLActionWiden(m_parameters, launch->parameters, kDPKTargetNameLength);
    return 1;
}

// ---- URI --------------------------------------------------------------------------------

CDLActionLinkURI::CDLActionLinkURI(const CDPKObjectHandle& uri, const std::string& baseURI)
    : m_uri(DLActionJoinURI(uri, baseURI))
{
}

int32_t CDLActionLinkURI::GetTarget(void* target)
{
    auto* address = static_cast<DPK_URITARGET*>(target);
    if (!address || m_uri.size() > kDLActionMaxURI)
        return 0;
    DLActionWiden(m_uri, address->uri, kDPKTargetURILength);
    // The record carries the same text twice. The size is that of the whole uri array in bytes, so
    // address must be at least as large.
    std::memcpy(address->address, address->uri, sizeof address->uri);
    return 1;
}

// ---- Destinations and name trees ---------------------------------------------------

int32_t DLParseDest(DPK_DEST* dest, const CDPKObjectHandle& value)
{
    if (!dest)
        return 0;
    CDPKObjectHandle array = value;
    // Load passes an array, but a value found by name may be a dictionary around one. Only one
    // level is unwrapped: a D that is itself a dictionary fails.
    if (const COLDict* dict = DLDictOf(value))
        array = dict->Get("D");
    const COLArray* elements = DLArrayOf(array);
    if (elements && DLActionParseFit(dest, elements)) {
        // Set only after the page, the fit and its numbers have all been accepted.
        dest->valid = 1;
        return 1;
    }
    dest->valid = 0;
    dest->hasLeft = dest->hasTop = dest->hasRight = dest->hasBottom = 0;
    return 0;
}

int32_t DLNameTreeLookup(const CDPKObjectHandle& node, const std::string& key, CDPKObjectHandle* out)
{
    CDPKObjectHandle found;
    // The search always has somewhere to write, even when the caller passes no out and wants only
    // the side.
    DLNameTreeWalk walk{key, out ? out : &found, 0, {}};
    return DLNameTreeSearch(walk, node, 0);
}

CDPKObjectHandle DLNameTreeFind(const CDPKObjectHandle& root, const std::string& key)
{
    // Starts as the null handle because the search writes only on a match. The returned side is
    // dropped, since 0 does not tell found from missing.
    CDPKObjectHandle out = CDPKObjectHandle::Null();
    DLNameTreeLookup(root, key, &out);
    return out;
}
