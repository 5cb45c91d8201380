// OrvelKitCropsInfo: the crop settings an application hands the scene
// facade (OrvelKitScene::setCropsInfo): whether odd and even pages are cut
// differently, the crop type the engines interpret, and the crop rectangles
// of odd and even pages (x, y, width, height). It is the engines' own crop
// record, so the facade passes it on as it is.
#pragma once

#include <cstdint>

#include "core/Geometry.h"
#include "core/Runtime.h"

// The crop settings the fixed strategies apply to every page: which crop
// (0 and 1 boxes of the page itself, 2 the user rectangles), and the user
// rectangles for odd and even pages (the odd one for every page unless
// parity is on).
class CMKBookCropsInfo : public plat::Object {
public:
    int32_t eCropsType() const { return eCropsType_; }
    void setECropsType(int32_t value) { eCropsType_ = value; }
    bool isParityEnabled() const { return isParityEnabled_; }
    void setIsParityEnabled(bool value) { isParityEnabled_ = value; }
    const plat::Rect& rcCropsOdd() const { return rcCropsOdd_; }
    void setRcCropsOdd(const plat::Rect& value) { rcCropsOdd_ = value; }
    const plat::Rect& rcCropsEven() const { return rcCropsEven_; }
    void setRcCropsEven(const plat::Rect& value) { rcCropsEven_ = value; }

private:
    int32_t eCropsType_ = 0;
    bool isParityEnabled_ = false;
    plat::Rect rcCropsOdd_;
    plat::Rect rcCropsEven_;
};

class OrvelKitCropsInfo : public CMKBookCropsInfo {};
