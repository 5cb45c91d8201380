// The command table.
#include "shared/ScriptBridge.h"

#include "shared/BridgeHandlers.h"
#include "shared/BridgeNames.h"

namespace app {

// Maps command names to handlers and runs the matching one when a command is dispatched. Commands
// with one argument and commands with two live in separate tables, both filled during
// construction. Nearly all entries forward to the one BridgeHandlers object the bridge owns, which
// also holds the reply callback set by Attach. Names that are not in the table are dropped without
// a reply or an error.
ScriptBridge::ScriptBridge() : m_handlers(std::make_unique<BridgeHandlers>()) {
    m_singleHandlers.reserve(static_cast<size_t>(m_singleCapacity));
    m_pairHandlers.reserve(static_cast<size_t>(m_pairCapacity));
    RegisterHandlers();
}

ScriptBridge::~ScriptBridge() = default;

void ScriptBridge::RegisterHandlers() {
    // The handlers capture this raw pointer, not a share in the object. Even a handler copied out
    // of the table is therefore valid only while the bridge still owns its BridgeHandlers.
    BridgeHandlers* h = m_handlers.get();
    // Turns a member function into a CommandHandler. Both pointers are captured by value, because
    // the returned function outlives this call.
    auto bind = [h](void (BridgeHandlers::*method)(const std::string&)) {
        return [h, method](const std::string& arg) { (h->*method)(arg); };
    };
    AddHandler(bridge::kOpenBook, bind(&BridgeHandlers::ForwardToLibrary1));
    AddHandler(bridge::kQueryBook, bind(&BridgeHandlers::ForwardToLibrary2));
    AddHandler(bridge::kQueryBookStatus, bind(&BridgeHandlers::ForwardToLibrary3));
    AddHandler(bridge::kQueryBookNumbers, bind(&BridgeHandlers::ForwardToLibrary4));
    AddHandler(bridge::kQueryBookList, bind(&BridgeHandlers::ForwardToLibrary5));
    AddHandler(bridge::kRunServiceA, bind(&BridgeHandlers::RunServiceCommandA));
    AddHandler(bridge::kStoreIdentity, bind(&BridgeHandlers::StoreSettingText));
    AddHandler(bridge::kDeleteBook, bind(&BridgeHandlers::ForwardToLibrary6));
    AddHandler(bridge::kRunServiceB, bind(&BridgeHandlers::RunServiceCommandB));
    AddHandler(bridge::kStartCapture, bind(&BridgeHandlers::StartCapture));
    AddHandler(bridge::kQueryWifiStatus, bind(&BridgeHandlers::QueryNetworkStatus));
    AddHandler(bridge::kQueryServiceValue, bind(&BridgeHandlers::QueryServiceValue));
    AddHandler(bridge::kQueryServiceNumber, bind(&BridgeHandlers::QueryServiceNumber));
    // The page's download of the address the reader entered.
    AddHandler(bridge::kDownload, bind(&BridgeHandlers::DownloadForPage));
    // The only command registered here with two arguments, a key and a value. It goes into the
    // pair table, so dispatching its name with one argument finds nothing.
    AddPairHandler(bridge::kStoreSetting, [h](const std::string& key, const std::string& value) {
        h->StoreSettingPair(key, value);
    });
}

void ScriptBridge::AddHandler(const std::string& name, CommandHandler handler) {
    // Refusing empty functions here keeps Dispatch from calling one, which would throw
    // std::bad_function_call.
    if (name.empty() || !handler) return;
    // Registering a name again replaces its earlier handler.
    m_singleHandlers[name] = std::move(handler);
}

void ScriptBridge::AddPairHandler(const std::string& name, PairCommandHandler handler) {
    if (name.empty() || !handler) return;
    m_pairHandlers[name] = std::move(handler);
}

void ScriptBridge::Attach(ReplyCallback callback) { m_handlers->SetReplyCallback(std::move(callback)); }

void ScriptBridge::Detach() {
    m_singleHandlers.clear();
    m_handlers->ClearReplyCallback();
}

void ScriptBridge::Dispatch(const std::string& name, const std::string& argument) {
    if (name.empty()) return;
    auto found = m_singleHandlers.find(name);
    if (found == m_singleHandlers.end()) return;
    // A copy: the handler may change the table (a page detaching itself).
    CommandHandler handler = found->second;
    handler(argument);
}

void ScriptBridge::Dispatch(const std::string& name, const std::string& argument1, const std::string& argument2) {
    if (name.empty()) return;
    // Only the pair table is searched. A name registered for one argument does not match here,
    // even if it exists in the other table.
    auto found = m_pairHandlers.find(name);
    if (found == m_pairHandlers.end()) return;
    PairCommandHandler handler = found->second;
    handler(argument1, argument2);
}

}  // namespace app
