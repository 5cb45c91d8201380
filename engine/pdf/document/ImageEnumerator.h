// CImageEnumerator, the image walk of a page handed to hosts: each
// operation takes the render lock, loads the page's content when it is not
// loaded yet and forwards to the walk of the page's graphics list.
#pragma once

#include "pdf/document/DPKImageEnumerator.h"

class CDLPage;

class CImageEnumerator : public IDPKImageEnumerator {
public:
    // The page is required and not counted: it must outlive the enumerator.
    explicit CImageEnumerator(CDLPage* page) : m_page(page) {}

    // Itself for kDPKInterfaceObject and kDPKInterfaceImageEnumerator.
    void* QueryInterface(int32_t interfaceNumber) override;
    int32_t MoveFirst() override;
    int32_t MoveNext() override;
    int32_t GetCurrent(DPKImageRecord* record) override;

private:
    CDLPage* m_page;
};
