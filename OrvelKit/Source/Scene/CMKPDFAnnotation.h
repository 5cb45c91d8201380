// CMKPDFAnnotation: the annotation store of a PDF book, over the open kit
// document (not owned: the engine releases the store before the document).
// Until the reader's annotations are kept in PDF files it behaves as the
// generic store: it hides none of the document's annotations and gives no
// annotation objects for a page.
#pragma once

#include <cstdint>
#include <memory>

#include "Scene/CMKDocAnnotation.h"
#include "core/Geometry.h"

class IDPKDoc;

class CMKPDFAnnotation : public CMKDocAnnotation {
public:
    // initWithDoc:
    explicit CMKPDFAnnotation(IDPKDoc* document);
    ~CMKPDFAnnotation() override;

    // Hides the annotations of the page that the reader draws itself; none
    // yet.
    void hiddenAnnot(int64_t pageNumber) override;
    // The reader's annotation objects of the page in view coordinates; none
    // yet.
    virtual std::shared_ptr<CMKAnnotationObjects> getAnnObjectsfromPageWithViewRectWithPageRect(
        int64_t pageNumber, plat::Rect viewRect, plat::Rect pageRect);

    IDPKDoc* document() const { return document_; }

private:
    IDPKDoc* document_;
};
