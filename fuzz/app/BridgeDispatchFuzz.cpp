// Dispatches arbitrary commands to a script bridge: the input is a command
// name, a NUL, the first text and, after a second NUL, the second text (a
// two-text command). Registered commands run against a private sandbox with
// a file service that answers nothing; nothing crashes, and a name that is
// not registered gets no answer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "core/Env.h"
#include "core/Files.h"
#include "core/Runtime.h"
#include "shared/BridgeNames.h"
#include "shared/PlatformServices.h"
#include "shared/ScriptBridge.h"
#include "tk/FilePicker.h"
#include "tk/ServiceLocator.h"

namespace {

class DispatchFuzzFiles : public app::FileService {
public:
    std::string FullPath(const std::string&, int32_t) override { return {}; }
    std::string RelativePath(const std::string& path, int32_t) override { return path; }
    bool FileExists(const std::string&) override { return false; }
    void DeleteFile(const std::string&) override {}
    std::string SaveImage(std::shared_ptr<plat::Image>) override { return {}; }
    std::string ResolvePath(const std::string&) override { return {}; }
    std::string ConvertForPage(const std::string& path) override { return path; }
    std::string ConvertLocationForPage(const std::string& location) override { return location; }
    void PrepareFolder(const std::string&) override {}
    plat::Task<void> QueryValueAsync() override { co_return; }
    plat::Task<double> QueryNumberAsync() override { co_return 1.0; }
    int64_t FileSize(const std::string&) override { return 0; }
    std::string ReadAllText(const std::string&) override { return {}; }
};

// No picker: a dialog must never open under the fuzzer.
class DispatchFuzzNoPicker : public plat::tk::FilePicker {
public:
    bool IsSupported() override { return false; }
    plat::Task<std::optional<std::string>> Pick() override { co_return std::nullopt; }
};

// The world's private folder under TMPDIR, removed when the program ends
// (the world itself is never destroyed).
const std::string& DispatchFuzzFolder() {
    static const plat::fs::TempFolder folder("lectra-dispatch-fuzz");
    return folder.path();
}

struct DispatchFuzzWorld {
    DispatchFuzzWorld() {
        plat::MainLoop::main().reset(plat::MainLoop::main().clock());
        const std::string& folder = DispatchFuzzFolder();
        if (folder.empty()) abort();
        auto box = plat::Sandbox::open(folder + "/home");
        if (!box) abort();
        plat::Env::current().home = box->root();
        plat::Env::current().makeFilePicker = [] { return std::make_shared<DispatchFuzzNoPicker>(); };
        plat::tk::ServiceLocator::registerService<app::FileService>(std::make_shared<DispatchFuzzFiles>());
        bridge = std::make_unique<app::ScriptBridge>();
        bridge->Attach([this](const app::ScriptCall&) { ++answers; });
    }
    std::unique_ptr<app::ScriptBridge> bridge;
    size_t answers = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static DispatchFuzzWorld* world = new DispatchFuzzWorld();
    static const std::set<std::string> kRegistered = {
        app::bridge::kOpenBook,         app::bridge::kQueryBook,         app::bridge::kQueryBookStatus,
        app::bridge::kQueryBookNumbers, app::bridge::kQueryBookList,     app::bridge::kRunServiceA,
        app::bridge::kStoreIdentity,    app::bridge::kDeleteBook,        app::bridge::kRunServiceB,
        app::bridge::kStartCapture,     app::bridge::kQueryWifiStatus,   app::bridge::kQueryServiceValue,
        app::bridge::kQueryServiceNumber, app::bridge::kStoreSetting,    app::bridge::kDownload};
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t first = input.find('\0');
    std::string name = input.substr(0, first);
    std::string arg1 = first == std::string::npos ? std::string() : input.substr(first + 1);
    size_t second = arg1.find('\0');
    std::optional<std::string> arg2;
    if (second != std::string::npos) {
        arg2 = arg1.substr(second + 1);
        arg1.resize(second);
    }
    size_t before = world->answers;
    if (arg2) world->bridge->Dispatch(name, arg1, *arg2);
    else world->bridge->Dispatch(name, arg1);
    if (!plat::MainLoop::main().settle(plat::Seconds(30)).empty()) abort();
    if (!kRegistered.count(name) && world->answers != before) abort();
    return 0;
}
