// What runs when a web page sends a command: most handlers pass the command
// on to the service that does the work and answers the page itself (the
// library, the capture picker, the network status, the settings); the rest
// ask the platform for a service and answer the page themselves. A handler
// returns at once; work that takes time runs detached, and its failures go
// to the log, never to the page. A platform service that is not registered
// is answered with the unavailable call (BuildCall11) naming the command.
#pragma once

#include <memory>
#include <string>

#include "core/Task.h"
#include "shared/ScriptReplyChannel.h"

namespace app {

class LibraryService;

class BridgeHandlers {
public:
    BridgeHandlers();

    void SetReplyCallback(ReplyCallback callback);
    void ClearReplyCallback();

    // OpenBook, ReplyFile, ReplyFileStatus, ReplyNumbers, ReplyAllFiles
    // (without the argument) and DeleteBookAsync of the library.
    void ForwardToLibrary1(const std::string& arg);
    void ForwardToLibrary2(const std::string& arg);
    void ForwardToLibrary3(const std::string& arg);
    void ForwardToLibrary4(const std::string& arg);
    void ForwardToLibrary5(const std::string& arg);
    void ForwardToLibrary6(const std::string& arg);
    // The platform's ServiceA / ServiceB command.
    void RunServiceCommandA(const std::string& arg);
    void RunServiceCommandB(const std::string& arg);
    // Downloads the web address `arg` into the library
    // (ContentService::DownloadForPage).
    void DownloadForPage(const std::string& arg);
    // Lets the user pick a picture (CapturePicker).
    void StartCapture(const std::string& arg);
    // Sets the identity and commits the settings.
    void StoreSettingText(const std::string& arg);
    // The Wi-Fi status (NetworkStatusReporter).
    void QueryNetworkStatus(const std::string& arg);
    // kServerAddressKey sets the first server's address, kUploadAddressKey
    // the upload server's, each only to an http or https address; any other
    // key or value changes nothing. The settings are committed in every case.
    void StoreSettingPair(const std::string& key, const std::string& value);
    // The FileService's pending work; BuildCall13 when it is done.
    void QueryServiceValue(const std::string& arg);
    // The FileService's number; BuildCall19 with it when it arrives.
    void QueryServiceNumber(const std::string& arg);

private:
    static plat::Task<void> QueryServiceValueAsync();
    static plat::Task<void> QueryServiceNumberAsync();

    std::shared_ptr<LibraryService> m_library;
};

}  // namespace app
