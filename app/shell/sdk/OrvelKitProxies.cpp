/*
 * Instantiates each proxy template for SdkFacade, matching the extern declarations in the header
 * one for one. A template declared extern there needs its line here too, or callers can fail to
 * link.
 */
#include "shell/sdk/OrvelKitProxies.h"

#include "ui/Draw.h"

namespace app::sdk {

template class BasicOrvelKit<SdkFacade>;
template class BasicOrvelKitScene<SdkFacade>;
template class BasicOrvelKitCropsInfo<SdkFacade>;
template class BasicOrvelKitView<SdkFacade>;
template class BasicOrvelKitDoc<SdkFacade>;
template class BasicOrvelKitDocInfo<SdkFacade>;
template class BasicOrvelKitSetting<SdkFacade>;
template class BasicOrvelKitColor<SdkFacade>;
template class BasicOrvelKitAnnObjectStyle<SdkFacade>;
template class BasicOrvelKitViewBackground<SdkFacade>;

}  // namespace app::sdk
