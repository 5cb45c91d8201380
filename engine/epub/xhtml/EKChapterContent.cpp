/*
 * Ties each content element's untyped data to its kind: the kind alone decides which type the
 * pointer is cast to, both for reading a run and for freeing.
 */
#include "epub/xhtml/EKChapterContent.h"

#include "epub/package/EpubPackage.h"

EKTextRun::EKTextRun() = default;
// Defined here because the header only forward-declares EKHyperlink, and unique_ptr needs the
// complete type to delete the link.
EKTextRun::~EKTextRun() = default;

EKSVGGroup::EKSVGGroup() = default;
EKSVGGroup::~EKSVGGroup() = default;

EKContentElement::~EKContentElement()
{
    FreeData();
}

EKTextRun* EKContentElement::Run() const
{
    if (kind == kEKContentText || kind == kEKContentImage || kind == kEKContentItemStart)
        return static_cast<EKTextRun*>(data);
    return nullptr;
}

void EKContentElement::FreeData()
{
    if (!data)
        return;
    // The kind must still be the one the data was stored under, since a changed kind would delete
    // through the wrong type.
    switch (kind) {
    case kEKContentText:
    case kEKContentImage:
    case kEKContentItemStart:
        delete static_cast<EKTextRun*>(data);
        break;
    case kEKContentSVG:
        delete static_cast<EKSVGGroup*>(data);
        break;
    case kEKContentEmpty:
        delete static_cast<int32_t*>(data);
        break;
    case kEKContentFrameset:
        delete static_cast<EKFramesetDesc*>(data);
        break;
    case kEKContentFrame:
        delete static_cast<EKFrameDesc*>(data);
        break;
    case kEKContentTableStart:
        delete static_cast<EKTableDesc*>(data);
        break;
    case kEKContentTablePartStart:
        delete static_cast<EKCellDesc*>(data);
        break;
    default:
        // Kinds without data never keep any (AddControl frees it).
        break;
    }
    // Clearing the pointer makes a second call harmless, such as the destructor's after an
    // explicit FreeData.
    data = nullptr;
}
