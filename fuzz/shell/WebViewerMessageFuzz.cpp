// Hands arbitrary script-message bodies to the web viewer's renderer, as a
// page posting them to the bridge's handler: the input is the body's JSON
// text, in which every '@' stands for the view's token. Nothing crashes,
// and a body that does not carry the token never reaches the bridge. The
// bridge's handlers are made (in a private sandbox) but never run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/BridgeNames.h"
#include "shared/ScriptBridge.h"
#include "shared/WebViewer.h"
#include "shell/WebViewerRenderer.h"
#include "ui/Web.h"

namespace {

// Counts what reaches it and runs nothing.
class MessageFuzzBridge : public app::ScriptBridge {
public:
    void Dispatch(const std::string&, const std::string&) override { ++reached; }
    void Dispatch(const std::string&, const std::string&, const std::string&) override { ++reached; }
    size_t reached = 0;
};

// The world's private folder under TMPDIR, removed when the program ends
// (the world itself is never destroyed).
const std::string& MessageFuzzFolder() {
    static const plat::fs::TempFolder folder("lectra-webviewer-fuzz");
    return folder.path();
}

struct MessageFuzzWorld {
    MessageFuzzWorld() {
        plat::MainLoop::main().reset(plat::MainLoop::main().clock());
        // The bridge's handlers open the library in a private sandbox.
        const std::string& folder = MessageFuzzFolder();
        if (folder.empty()) abort();
        auto box = plat::Sandbox::open(folder + "/home");
        if (!box) abort();
        plat::Env::current().home = box->root();
        app::shell::WebViewerRenderer::Register();
        auto owned = std::make_unique<MessageFuzzBridge>();
        bridge = owned.get();
        viewer = std::make_shared<app::WebViewer>(std::move(owned));
        viewer->SetPageAddress(std::string("lectra-app:///Web/library.html"));
        viewer->realize();
        renderer = dynamic_cast<app::shell::WebViewerRenderer*>(viewer->renderer());
        if (!renderer) abort();
        web = std::dynamic_pointer_cast<plat::HeadlessWebView>(renderer->webView());
        if (!web) abort();
    }
    std::shared_ptr<app::WebViewer> viewer;
    MessageFuzzBridge* bridge = nullptr;
    app::shell::WebViewerRenderer* renderer = nullptr;
    std::shared_ptr<plat::HeadlessWebView> web;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static MessageFuzzWorld* world = new MessageFuzzWorld();
    std::string body(reinterpret_cast<const char*>(data), size);
    bool withToken = false;
    for (size_t at; (at = body.find('@')) != std::string::npos; withToken = true)
        body.replace(at, 1, world->renderer->token());
    size_t before = world->bridge->reached;
    world->web->deliver(app::bridge::kBridgeHandlerName, body, world->web->url());
    plat::MainLoop::main().runPending();
    if (!withToken && world->bridge->reached != before) abort();
    return 0;
}
