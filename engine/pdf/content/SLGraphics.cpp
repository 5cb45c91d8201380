/*
 * Supplies the default behaviour, the lifetime rules and the factory shared by page graphics
 * objects. A new object starts with count 0, so its holder calls Retain first and later balances
 * that with Release, which may delete the object. SLReleaseGraphics skips the count, so it suits
 * only objects that nobody else holds.
 */
#include "pdf/content/SLGraphics.h"

#include "pdf/content/SLForm.h"
#include "pdf/content/SLImage.h"
#include "pdf/content/SLPath.h"
#include "pdf/content/SLText.h"
#include "pdf/content/SLTilingPattern.h"
#include "pdf/content/SLSpecialOP.h"

namespace {

bool Deletable(const ISLGraphics* object)
{
    const int32_t type = object->GetType();
    return type < 9 && type != kSLGraphicsStatic;
}

}  // namespace

bool ISLGraphics::HitTest(const double*, const SLMatrix&)
{
    return false;
}

void ISLGraphics::GetBounds(double box[4])
{
    box[0] = box[1] = box[2] = box[3] = 0;
}

void ISLGraphics::GetBBox(double*, CSLState*) {}

int32_t ISLGraphics::Release()
{
    const int32_t count = --m_refCount;
    // An object that was never retained drops to -1 and is deleted as well. For types that are not
    // deletable the count just goes on falling, so an answer of 0 does not prove that the object
    // is gone.
    if (count <= 0 && Deletable(this)) {
        delete this;
        return 0;
    }
    return count;
}

ISLGraphics* SLCreateGraphics(int32_t type)
{
    switch (type) {
    case kSLGraphicsText:
        return new CSLText();
    case kSLGraphicsPath:
        return new CSLPath();
    case kSLGraphicsSpecialOP:
        return new CSLSpecialOP();
    case kSLGraphicsImage:
        return new CSLImage();
    case kSLGraphicsForm:
        return new CSLForm();
    case kSLGraphicsTilingPattern:
        return new CSLTilingPattern();
    default:
        // Shadings are made from their dictionaries.
        return nullptr;
    }
}

void SLReleaseGraphics(ISLGraphics* object)
{
    if (object && Deletable(object))
        delete object;
}
