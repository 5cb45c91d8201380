#include "pdf/document/DLNameTree.h"

#include "pdf/document/DLNames.h"
#include "pdf/parser/OLArray.h"
#include "pdf/parser/OLDict.h"
#include "pdf/parser/OLString.h"

#include <cstring>

namespace {

bool StringEquals(const CDPKObjectHandle& handle, const std::string& text)
{
    if (handle.GetKind() != kOLKindString + 1)
        return false;
    const auto* string = static_cast<COLString*>(handle.GetObject());
    return static_cast<size_t>(string->GetLength()) == text.size() &&
           (text.empty() || std::memcmp(string->GetBytes(), text.data(), text.size()) == 0);
}

}  // namespace

CDPKObjectHandle CDLNameTree::Lookup(const std::string& name) const
{
    int32_t visited = 0;
    return Search(m_root, name, 0, &visited);
}

CDPKObjectHandle CDLNameTree::Search(const CDPKObjectHandle& node, const std::string& name, int32_t depth,
                                     int32_t* visited) const
{
    const COLDict* dict = DLDictOf(node);
    if (!dict || depth > kMaxDepth || ++*visited > kMaxNodes)
        return CDPKObjectHandle::Null();
    if (COLArray* names = DLArrayOf(dict->Get("Names"))) {
        for (int32_t i = 0; i + 1 < names->GetCount(); i += 2) {
            if (StringEquals(names->GetAtDirect(i), name))
                return names->GetAt(i + 1);
        }
    }
    if (COLArray* kids = DLArrayOf(dict->Get("Kids"))) {
        for (int32_t i = 0; i < kids->GetCount(); ++i) {
            CDPKObjectHandle found = Search(kids->GetAt(i), name, depth + 1, visited);
            if (found.HasValue())
                return found;
        }
    }
    return CDPKObjectHandle::Null();
}
