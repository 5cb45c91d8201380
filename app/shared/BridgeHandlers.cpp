// The command handlers.
#include "shared/BridgeHandlers.h"

#include "shared/AppSettings.h"
#include "shared/BridgeCommandNames.h"
#include "shared/BridgeNames.h"
#include "shared/ContentService.h"
#include "shared/LibraryService.h"
#include "shared/NetworkStatusReporter.h"
#include "shared/PlatformServices.h"
#include "tk/ServiceLocator.h"

namespace app {

namespace {

// Carries out the commands of the web pages by starting the matching service and returning without
// waiting for detached work. Library, download and settings work is detached, while the picker,
// the network reporter and the platform services are called directly. Answers made here go out
// through the one ScriptReplyChannel instance, which also holds the reply callback, so that
// callback is shared by all BridgeHandlers objects. A platform service is looked up when its
// command arrives, so one registered later is found by the next command.
void RaiseBridgeUnavailable(const char* commandName) {
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall11(std::string(commandName)));
}

}  // namespace

BridgeHandlers::BridgeHandlers() : m_library(LibraryService::Instance()) {}

// Sets the callback on the shared channel, so it also takes the answers the other users of that
// channel raise.
void BridgeHandlers::SetReplyCallback(ReplyCallback callback) {
    ScriptReplyChannel::Instance()->SetCallback(std::move(callback));
}

void BridgeHandlers::ClearReplyCallback() { ScriptReplyChannel::Instance()->ClearCallback(); }

void BridgeHandlers::ForwardToLibrary1(const std::string& arg) { plat::detach(m_library->OpenBook(arg)); }
void BridgeHandlers::ForwardToLibrary2(const std::string& arg) { plat::detach(m_library->ReplyFile(arg)); }
void BridgeHandlers::ForwardToLibrary3(const std::string& arg) { plat::detach(m_library->ReplyFileStatus(arg)); }
void BridgeHandlers::ForwardToLibrary4(const std::string& arg) { plat::detach(m_library->ReplyNumbers(arg)); }
// The argument is dropped: this command asks for the whole list.
void BridgeHandlers::ForwardToLibrary5(const std::string&) { plat::detach(m_library->ReplyAllFiles()); }
void BridgeHandlers::ForwardToLibrary6(const std::string& arg) { plat::detach(m_library->DeleteBookAsync(arg)); }

void BridgeHandlers::RunServiceCommandA(const std::string&) {
    auto service = plat::tk::ServiceLocator::get<ServiceA>();
    if (!service) return RaiseBridgeUnavailable(bridge::kRunServiceA);
    // The page gets no answer from this handler when the service exists; only its absence is
    // reported.
    service->Run();
}

void BridgeHandlers::RunServiceCommandB(const std::string&) {
    auto service = plat::tk::ServiceLocator::get<ServiceB>();
    if (!service) return RaiseBridgeUnavailable(bridge::kRunServiceB);
    service->Run();
}

void BridgeHandlers::DownloadForPage(const std::string& arg) {
    plat::detach(ContentService::Instance()->DownloadForPage(arg));
}

void BridgeHandlers::StartCapture(const std::string&) { CapturePicker::Instance()->Start(); }

// The identity is set before the commit starts, because CommitAsync writes the values as they are
// at its call. The text is passed on unchecked, an empty one included.
void BridgeHandlers::StoreSettingText(const std::string& arg) {
    AppSettings::SetIdentity(arg);
    plat::detach(AppSettings::CommitAsync());
}

void BridgeHandlers::QueryNetworkStatus(const std::string&) { NetworkStatusReporter::Instance()->ReportWifiStatus(); }

void BridgeHandlers::StoreSettingPair(const std::string& key, const std::string& value) {
    // Only a web address may name a server: the settings decide where the
    // identity and the report log are sent.
    if (AppSettings::IsServerAddress(value)) {
        // The address is checked before the key, so a known key with a refused value leaves the
        // earlier address in place.
        if (key == bridge::kServerAddressKey) AppSettings::SetServerAddress(value);
        else if (key == bridge::kUploadAddressKey) AppSettings::SetUploadAddress(value);
    }
    plat::detach(AppSettings::CommitAsync());
}

void BridgeHandlers::QueryServiceValue(const std::string&) { plat::detach(QueryServiceValueAsync()); }

void BridgeHandlers::QueryServiceNumber(const std::string&) { plat::detach(QueryServiceNumberAsync()); }

// Static, so the running coroutine does not depend on the BridgeHandlers object that started it.
plat::Task<void> BridgeHandlers::QueryServiceValueAsync() {
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) {
        RaiseBridgeUnavailable(bridge::kQueryServiceValue);
        co_return;
    }
    auto work = files->QueryValueAsync();
    // The answer is raised only after the work is done. If the work throws, the line below is not
    // reached and the page gets no call.
    co_await std::move(work);
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall13());
}

plat::Task<void> BridgeHandlers::QueryServiceNumberAsync() {
    auto files = plat::tk::ServiceLocator::get<FileService>();
    if (!files) {
        RaiseBridgeUnavailable(bridge::kQueryServiceNumber);
        co_return;
    }
    auto work = files->QueryNumberAsync();
    // Here the awaited result matters: it becomes the argument of BuildCall19, where a number that
    // is not finite turns into null.
    double number = co_await std::move(work);
    ScriptReplyChannel::Instance()->Raise(BridgeCommandNames::BuildCall19(number));
}

}  // namespace app
