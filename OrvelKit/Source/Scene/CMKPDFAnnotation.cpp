// The PDF book's annotation store.
#include "Scene/CMKPDFAnnotation.h"

// Stores the plain pointer only; the empty bookmark list and the changed flag come from the
// generic store's constructor, and the destructor does not free the document.
CMKPDFAnnotation::CMKPDFAnnotation(IDPKDoc* document) : document_(document) {}

CMKPDFAnnotation::~CMKPDFAnnotation() = default;

void CMKPDFAnnotation::hiddenAnnot(int64_t) {}

std::shared_ptr<CMKAnnotationObjects> CMKPDFAnnotation::getAnnObjectsfromPageWithViewRectWithPageRect(int64_t,
                                                                                                      plat::Rect,
                                                                                                      plat::Rect) {
    return nullptr;
}
