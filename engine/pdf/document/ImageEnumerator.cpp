/*
 * Walks a page's images without keeping a position here: the graphics list holds it, so
 * enumerators made for one page move the same walk.
 */
#include "pdf/document/ImageEnumerator.h"

#include "pdf/content/SLGraphicsList.h"
#include "pdf/content/SLKitServices.h"
#include "pdf/document/DLPage.h"

namespace {

// The page's graphics list, its content loaded when needed; the caller
// holds the render lock.
CSLGraphicsList* ListOf(CDLPage* page)
{
    if (!page)
        return nullptr;
    // Checked on every call, because the page's content can be unloaded between two steps of a
    // walk.
    if (!page->IsContentLoaded())
        page->LoadContent(0);
    return page->GetGraphicsList();
}

}  // namespace

void* CImageEnumerator::QueryInterface(int32_t interfaceNumber)
{
    if (interfaceNumber == kDPKInterfaceObject || interfaceNumber == kDPKInterfaceImageEnumerator)
        return this;
    return nullptr;
}

int32_t CImageEnumerator::MoveFirst()
{
    CSLRenderLock render;
    CSLGraphicsList* list = ListOf(m_page);
    return list && list->FirstImage() ? 1 : 0;
}

int32_t CImageEnumerator::MoveNext()
{
    CSLRenderLock render;
    CSLGraphicsList* list = ListOf(m_page);
    return list && list->NextImage() ? 1 : 0;
}

int32_t CImageEnumerator::GetCurrent(DPKImageRecord* record)
{
    CSLRenderLock render;
    CSLGraphicsList* list = ListOf(m_page);
    // A null page or list answers 0, the same as a walk that has ended.
    return list && list->GetCurrentImage(record) ? 1 : 0;
}
