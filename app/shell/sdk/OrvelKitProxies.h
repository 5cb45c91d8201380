// The SDK proxies the application calls: one class per public facade class
// of the SDK, each bound to that class (OrvelKitProxyTemplates.h holds what
// they do). The application's scene delegates derive from
// app::sdk::OrvelKitSceneDelegate (OrvelKitSceneDelegate.h).
//
//     app::sdk::OrvelKit::initialize();
//     app::sdk::OrvelKitSetting::setViewDegree(stored);
//     auto scene = app::sdk::OrvelKitScene::create();
//     if (scene.openWithType(path, 0) == 0) scene.setDelegate(delegate);
#pragma once

#include "orvelkit/OrvelKit.h"
#include "orvelkit/OrvelKitCropsInfo.h"
#include "orvelkit/OrvelKitDoc.h"
#include "orvelkit/OrvelKitDocInfo.h"
#include "orvelkit/OrvelKitScene.h"
#include "orvelkit/OrvelKitSetting.h"
#include "orvelkit/OrvelKitView.h"
#include "orvelkit/OrvelKitViewBackground.h"
#include "orvelkit/OrvelKitAnnObjectStyle.h"
#include "shell/sdk/OrvelKitProxyTemplates.h"

namespace app::sdk {

// The SDK's facade classes.
struct SdkFacade {
    using Kit = ::OrvelKit;
    using Scene = ::OrvelKitScene;
    using CropsInfo = ::OrvelKitCropsInfo;
    using View = ::OrvelKitView;
    using Doc = ::OrvelKitDoc;
    using DocInfo = ::OrvelKitDocInfo;
    using Setting = ::OrvelKitSetting;
    using Color = ::OrvelKitColor;
    using AnnObjectStyle = ::OrvelKitAnnObjectStyle;
    using ViewBackground = ::OrvelKitViewBackground;
};

using OrvelKit = BasicOrvelKit<SdkFacade>;
using OrvelKitScene = BasicOrvelKitScene<SdkFacade>;
using OrvelKitCropsInfo = BasicOrvelKitCropsInfo<SdkFacade>;
using OrvelKitView = BasicOrvelKitView<SdkFacade>;
using OrvelKitDoc = BasicOrvelKitDoc<SdkFacade>;
using OrvelKitDocInfo = BasicOrvelKitDocInfo<SdkFacade>;
using OrvelKitSetting = BasicOrvelKitSetting<SdkFacade>;
using OrvelKitColor = BasicOrvelKitColor<SdkFacade>;
using OrvelKitAnnObjectStyle = BasicOrvelKitAnnObjectStyle<SdkFacade>;
using OrvelKitViewBackground = BasicOrvelKitViewBackground<SdkFacade>;

// Compiled once, in the library.
extern template class BasicOrvelKit<SdkFacade>;
extern template class BasicOrvelKitScene<SdkFacade>;
extern template class BasicOrvelKitCropsInfo<SdkFacade>;
extern template class BasicOrvelKitView<SdkFacade>;
extern template class BasicOrvelKitDoc<SdkFacade>;
extern template class BasicOrvelKitDocInfo<SdkFacade>;
extern template class BasicOrvelKitSetting<SdkFacade>;
extern template class BasicOrvelKitColor<SdkFacade>;
extern template class BasicOrvelKitAnnObjectStyle<SdkFacade>;
extern template class BasicOrvelKitViewBackground<SdkFacade>;

}  // namespace app::sdk
