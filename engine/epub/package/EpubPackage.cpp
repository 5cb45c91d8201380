#include "epub/package/EpubPackage.h"

EKResource* EpubPackage::FindResource(const CUnicodeString& path) const
{
    auto it = resources.find(path);
    return it == resources.end() ? nullptr : it->second.get();
}

void EpubPackage::ResolveLink(EKHyperlink& link) const
{
    link.targetResource = nullptr;
    const int32_t hash = link.href.Find(L'#');
    if (hash >= 0) {
        link.fragment = link.href.Mid(static_cast<uint32_t>(hash) + 1,
                                      link.href.GetLength() - static_cast<uint32_t>(hash) - 1);
        link.targetResource = FindResource(link.href.Left(static_cast<uint32_t>(hash)));
    } else {
        link.fragment.Empty();
        link.targetResource = FindResource(link.href);
    }
}
