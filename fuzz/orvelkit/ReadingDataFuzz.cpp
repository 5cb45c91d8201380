// Feeds arbitrary bytes to the "ReadingData" reader. Whatever it accepts
// must write a document that reads back into as many annotations of the
// same kinds; after one more round (the written forms drop what reading
// keeps, such as a note's last change or a width below 1) writing and
// reading must give the same document again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "annotations/AnnotationParser.h"

namespace {

bool ReadingDataSameKinds(const CMKAnnotationObjects& a, const CMKAnnotationObjects& b) {
    if (a.getAnnotationCount() != b.getAnnotationCount()) return false;
    for (size_t i = 0; i < a.annObjects()->size(); ++i) {
        auto x = a.annObjects()->at(i).object<CMKAnnotationObject>();
        auto y = b.annObjects()->at(i).object<CMKAnnotationObject>();
        if (!x || !y || x->nType() != y->nType()) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto first = AnnotationParser::loadAnnotation(std::make_shared<plat::Bytes>(data, data + size));
    if (!first) return 0;
    auto written = AnnotationParser::saveAnnotation(first);
    auto second = AnnotationParser::loadAnnotation(written);
    if (!second || !ReadingDataSameKinds(*first, *second)) abort();
    auto settled = AnnotationParser::saveAnnotation(second);
    auto third = AnnotationParser::loadAnnotation(settled);
    if (!third || !ReadingDataSameKinds(*second, *third)) abort();
    if (*AnnotationParser::saveAnnotation(third) != *settled) abort();
    return 0;
}
