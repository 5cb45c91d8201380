#include "drux/pages/XPLPageNode.h"

#include "drux/core/XPLOwnedList.h"
#include "drux/core/XPLXMLWriting.h"
#include "foundation/DKTypes.h"
#include "foundation/EosStream.h"
#include "foundation/TextForms.h"

#include <limits>

namespace {

constexpr int32_t kVersionWithTemplate = 257;

// Writes one child node as its element.
int WriteChild(IEosXMLSAXWriter* writer, const CXPLPageNode& child, int32_t mode, int32_t version)
{
    const bool set = child.IsSet();
    const wchar_t* name = set ? L"PageSet" : L"Page";
    int rc = writer->StartElement(name, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, set ? kXPLPageSetWriteSetStart : kXPLPageSetWritePageStart);
    rc = child.Write(writer, mode, version);
    if (rc != 0)
        return EosSiteCode(rc, set ? kXPLPageSetWriteSet : kXPLPageSetWritePage);
    rc = writer->EndElement(name, nullptr);
    if (rc != 0)
        return EosSiteCode(rc, set ? kXPLPageSetWriteSetEnd : kXPLPageSetWritePageEnd);
    return 0;
}

}  // namespace

int CXPLPageLeaf::Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    if (ID == 0)
        return kXPLPageLeafNoID;
    if (XPLWriteLongAttribute(writer, L"ID", ID) != 0)
        return kXPLPageLeafWriteID;
    if (BaseLoc.IsEmpty())
        return kXPLPageLeafNoBaseLoc;
    CUnicodeString relative = BaseLoc;
    writer->MakeRelativePath(relative);
    if (XPLWriteAttribute(writer, L"BaseLoc", relative) != 0)
        return kXPLPageLeafWriteBaseLoc;
    return 0;
}

CXPLPageSet::~CXPLPageSet()
{
    delete Template;
    Template = nullptr;
    // Nested sets are destroyed through this destructor in turn; the reader
    // bounds the nesting of elements (kXPLMaxParseDepth), so the recursion
    // is at most that deep.
    XPLDeleteOwnedList(Children);
}

int CXPLPageSet::UpdateCount()
{
    uint64_t count = 0;
    if (Children != nullptr) {
        for (const CXPLPageNode* child : *Children) {
            if (child == nullptr)
                continue;
            count += child->IsSet() ? static_cast<const CXPLPageSet*>(child)->Count : 1;
        }
    }
    // A part cannot hold more pages than fit the count; clamp rather than wrap.
    Count = static_cast<uint32_t>(std::min<uint64_t>(count, std::numeric_limits<uint32_t>::max()));
    return 0;
}

namespace {

// Where page n (counted among a set's pages) lies: the child that holds it
// and, inside a child set, its number there.
struct PagePlace {
    size_t Index = 0;
    uint32_t Number = 0;
    CXPLPageSet* Set = nullptr;  // null when the child is the page itself
};

// A child set whose Count reaches n is entered; a smaller set is skipped
// and n decreases by its Count; a page is the target when n is 1, else n
// decreases by 1. False when the children run out.
bool FindPagePlace(const std::vector<CXPLPageNode*>& children, uint32_t n, PagePlace& place)
{
    for (size_t i = 0; i < children.size(); ++i) {
        CXPLPageNode* child = children[i];
        if (child == nullptr)
            continue;
        if (child->IsSet()) {
            auto* set = static_cast<CXPLPageSet*>(child);
            if (set->Count >= n) {
                place = {i, n, set};
                return true;
            }
            n -= set->Count;
            continue;
        }
        if (n == 1) {
            place = {i, 1, nullptr};
            return true;
        }
        --n;
    }
    return false;
}

}  // namespace

int CXPLPageSet::InsertLeaf(uint32_t n, CXPLPageLeaf* leaf, const std::vector<int64_t>* inherited)
{
    if (leaf == nullptr)
        return 1;
    const std::vector<int64_t>* templates = Template != nullptr ? Template : inherited;
    if (Children == nullptr) {
        if (n != 1 && n != Count + 1)
            return 1;
        Children = new std::vector<CXPLPageNode*>();
    }
    if (n == 0 || n > Count + 1)
        return 1;
    if (n == Count + 1) {
        // One past the set's pages: at its end, never inside a trailing set.
        Children->push_back(leaf);
    } else {
        PagePlace place;
        if (!FindPagePlace(*Children, n, place))
            return 1;
        if (place.Set != nullptr) {
            const int rc = place.Set->InsertLeaf(place.Number, leaf, templates);
            if (rc == 0)
                ++Count;
            return rc;
        }
        Children->insert(Children->begin() + static_cast<std::ptrdiff_t>(place.Index), leaf);
    }
    leaf->Templates = templates;
    ++Count;
    return 0;
}

int CXPLPageSet::RemoveLeaf(uint32_t n, XPLPageIDIndex& idIndex)
{
    if (Children == nullptr || n == 0 || Count < n)
        return 1;
    PagePlace place;
    if (!FindPagePlace(*Children, n, place))
        return 1;
    if (place.Set != nullptr) {
        const int rc = place.Set->RemoveLeaf(place.Number, idIndex);
        if (rc == 0)
            --Count;
        return rc;
    }
    auto* leaf = static_cast<CXPLPageLeaf*>((*Children)[place.Index]);
    auto indexed = idIndex.find(leaf->ID);
    if (indexed != idIndex.end() && indexed->second == leaf)
        idIndex.erase(indexed);
    delete leaf;
    Children->erase(Children->begin() + static_cast<std::ptrdiff_t>(place.Index));
    --Count;
    return 0;
}

int CXPLPageSet::Write(IEosXMLSAXWriter* writer, int32_t mode, int32_t version) const
{
    if (writer == nullptr)
        return 5;
    if (XPLWriteLongAttribute(writer, L"Count", Count) != 0)
        return kXPLPageSetWriteCount;
    if (Template != nullptr && !Template->empty()) {
        if (version > kVersionWithTemplate) {
            DK_ARRAY list;
            list.items = *Template;
            CUnicodeString text;
            LongVectorToText(list, text);
            if (XPLWriteAttribute(writer, L"Template", text) != 0)
                return kXPLPageSetWriteTemplates;
        } else if (version == kVersionWithTemplate) {
            if (XPLWriteLongAttribute(writer, L"Template", Template->front()) != 0)
                return kXPLPageSetWriteTemplate;
        }
    }
    if (Children == nullptr)
        return 0;
    for (const CXPLPageNode* child : *Children) {
        if (child == nullptr)
            continue;
        const int rc = WriteChild(writer, *child, mode, version);
        if (rc != 0)
            return rc;
    }
    return 0;
}
