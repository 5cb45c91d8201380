// The library page's notices.
#include "shared/LibraryNotices.h"

#include "shared/BridgeCommandNames.h"
#include "shared/NumberText.h"
#include "tk/Application.h"
#include "tk/MessageCentre.h"

namespace app {

std::string RefreshMessage() { return "LibraryRefresh"; }

ScriptCall ProgressNotice(const std::string& name, float percent) {
    // 0.3f goes to the page as 0.3, not as the float's exact 0.30000001….
    return BridgeCommandNames::BuildCall16(name, FloatAsShortestDouble(percent));
}

// The message carries no data: its receiver reads the catalogue again, so send it after the change
// it announces has been saved.
bool SendRefreshMessage() {
    std::shared_ptr<plat::tk::Application> application = plat::tk::Application::Current();
    if (!application) return false;
    plat::tk::MessageCentre::Send<LibraryNoticeSender>(*application, RefreshMessage());
    return true;
}

// The finished script call travels as the message's argument, so a subscriber needs no lookup of
// its own. The local pointer holds the application, which is the sender, until `Send` has
// returned.
bool SendProgressNotice(const ScriptCall& notice) {
    std::shared_ptr<plat::tk::Application> application = plat::tk::Application::Current();
    if (!application) return false;
    plat::tk::MessageCentre::Send<LibraryNoticeSender, ScriptCall>(*application, ProgressNoticeMessage, notice);
    return true;
}

}  // namespace app
