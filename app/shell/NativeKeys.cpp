// The position keys as platform strings, made together on first use.
#include "shell/NativeKeys.h"

#include "core/Text.h"
#include "shell/DeviceInfoService.h"

namespace app::shell {

namespace {

struct Keys {
    plat::Str page, para, elem, percent, totalNumber, flowScale, currentPageNumber;
};

plat::Str KeyOf(FixedText which) { return plat::str::fromUtf8(DeviceInfoService::Text(which)); }

// Made once, in this order, the first time any key is asked for.
const Keys& TheKeys() {
    static const Keys keys{
        KeyOf(FixedText::PositionPage),        KeyOf(FixedText::PositionPara),
        KeyOf(FixedText::PositionElem),        KeyOf(FixedText::PositionPercent),
        KeyOf(FixedText::PositionTotalNumber), KeyOf(FixedText::PositionFlowScale),
        KeyOf(FixedText::PositionCurrentPageNumber),
    };
    return keys;
}

}  // namespace

void NativeKeys::EnsureKeys() { TheKeys(); }

const plat::Str& NativeKeys::Page() { return TheKeys().page; }
const plat::Str& NativeKeys::Para() { return TheKeys().para; }
const plat::Str& NativeKeys::Elem() { return TheKeys().elem; }
const plat::Str& NativeKeys::Percent() { return TheKeys().percent; }
const plat::Str& NativeKeys::TotalNumber() { return TheKeys().totalNumber; }
const plat::Str& NativeKeys::FlowScale() { return TheKeys().flowScale; }
const plat::Str& NativeKeys::CurrentPageNumber() { return TheKeys().currentPageNumber; }

}  // namespace app::shell
