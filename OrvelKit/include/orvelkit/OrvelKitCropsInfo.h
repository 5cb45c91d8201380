// OrvelKitCropsInfo: the crop settings an application hands the scene
// facade (OrvelKitScene::setCropsInfo): whether odd and even pages are cut
// differently, the crop type the engines interpret, and the crop rectangles
// of odd and even pages (x, y, width, height). It is the engines' own crop
// record, so the facade passes it on as it is.
#pragma once

#include "engines/base/CMKDocPageData.h"

class OrvelKitCropsInfo : public CMKBookCropsInfo {};
