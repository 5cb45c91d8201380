// What the shared logic's tests share: fakes of the platform's file, folder
// and document services over the test's sandbox and of the page that
// presents books, a recorder of the answers sent to the page, a wait for a
// task on main, and a list of the files left in the sandbox.
#pragma once

#include <algorithm>
#include <filesystem>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/Files.h"
#include "core/Task.h"
#include "shared/PlatformServices.h"
#include "shared/ScriptReplyChannel.h"
#include "shared/StorageRoots.h"
#include "testkit/Harness.h"
#include "tk/ServiceLocator.h"

namespace apptest {

// The file service over the sandbox: real paths, made-up page values.
class FakeFileService : public app::FileService {
public:
    std::string FullPath(const std::string& relativePath, int32_t storageKind) override {
        return app::StorageRoots::FullPath(relativePath, storageKind);
    }
    std::string RelativePath(const std::string& path, int32_t storageKind) override {
        return app::StorageRoots::RelativePath(path, storageKind);
    }
    bool FileExists(const std::string& path) override { return texts.count(path) > 0 || plat::fs::isRegularFile(path); }
    void DeleteFile(const std::string& path) override { plat::fs::remove(path); }
    std::string SaveImage(std::shared_ptr<plat::Image>) override { return "cover-1"; }
    std::string ResolvePath(const std::string& storedLocation) override { return "/covers/" + storedLocation; }
    std::string ConvertForPage(const std::string& path) override { return "list:" + path; }
    std::string ConvertLocationForPage(const std::string& location) override { return "book:" + location; }
    void PrepareFolder(const std::string& folder) override {
        prepared.push_back(folder);
        plat::fs::createDirectories(folder, 0755);
    }
    plat::Task<void> QueryValueAsync() override { co_return; }
    plat::Task<double> QueryNumberAsync() override { co_return 0.0; }
    int64_t FileSize(const std::string& path) override {
        auto size = plat::fs::fileSize(path);
        return size ? static_cast<int64_t>(*size) : 0;
    }
    std::string ReadAllText(const std::string& path) override {
        auto it = texts.find(path);
        return it != texts.end() ? it->second : plat::fs::readFile(path).value_or(std::string());
    }

    // Files that exist only here, by path.
    std::map<std::string, std::string> texts;
    std::vector<std::string> prepared;
};

// RootA is the sandbox's Documents, RootB its Library/Caches, DataRoot its
// Library.
class FakeFolderService : public app::FolderService {
public:
    std::string RootA() override { return plat::Sandbox::current().documents(); }
    std::string RootB() override { return plat::Sandbox::current().caches(); }
    std::string DataRoot() override { return plat::Sandbox::current().library(); }
};

// Registers both fakes; answers the file service.
inline std::shared_ptr<FakeFileService> RegisterFakeServices() {
    auto files = std::make_shared<FakeFileService>();
    plat::tk::ServiceLocator::registerService<app::FileService>(files);
    plat::tk::ServiceLocator::registerService<app::FolderService>(std::make_shared<FakeFolderService>());
    return files;
}

// The reading SDK's document, recording each call in `log` ("open <path>",
// "text1", "text2", "text3", "number", "cover", "close"). A document opens
// when its file exists and `opens` is set.
class FakeDocumentService : public app::DocumentService {
public:
    bool Open(const std::string& fullPath, const std::string& text) override {
        log.push_back("open " + fullPath + (text.empty() ? "" : " " + text));
        return opens && plat::fs::isRegularFile(fullPath);
    }
    std::string ReadInfoText1() override { return record("text1", "The Title"); }
    std::string ReadInfoText2() override { return record("text2", "An Author"); }
    std::string ReadInfoText3() override { return record("text3", "A Publisher"); }
    int32_t ReadInfoNumber() override {
        log.push_back("number");
        return 321;
    }
    std::shared_ptr<plat::Image> ReadCover() override {
        log.push_back("cover");
        return nullptr;
    }
    void Close() override { log.push_back("close"); }

    bool opens = true;
    std::vector<std::string> log;

private:
    std::string record(const char* what, const char* value) {
        log.push_back(what);
        return value;
    }
};

// The page that presents books: records each open as "<path>|<option>".
class FakePresentingPage : public app::PresentingPage {
public:
    plat::Task<void> OpenAsync(std::string fullPath, std::string option) override {
        opened.push_back(fullPath + "|" + option);
        co_return;
    }
    std::vector<std::string> opened;
};

// Collects the answers raised on the reply channel (any thread).
class ReplyRecorder {
public:
    ReplyRecorder() {
        app::ScriptReplyChannel::Instance()->SetCallback([this](const app::ScriptCall& call) {
            std::lock_guard<std::mutex> hold(m_mutex);
            m_calls.push_back(call);
        });
    }
    ~ReplyRecorder() { app::ScriptReplyChannel::Instance()->ClearCallback(); }
    std::vector<app::ScriptCall> calls() const {
        std::lock_guard<std::mutex> hold(m_mutex);
        return m_calls;
    }
    // The calls so far, and none kept.
    std::vector<app::ScriptCall> take() {
        std::lock_guard<std::mutex> hold(m_mutex);
        return std::exchange(m_calls, {});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<app::ScriptCall> m_calls;
};

// Runs the main loop until `task` is ready; its result, or its failure
// thrown.
template <class T>
decltype(auto) AwaitTask(plat::test::Harness& h, const plat::Task<T>& task) {
    if (!h.runUntil([&] { return task.isReady(); }, plat::Seconds(30))) throw std::runtime_error("the task did not end");
    return task.result();
}

// Waits for `task` and answers the message of its failure ("" when it
// succeeded).
template <class T>
std::string FailureOf(plat::test::Harness& h, const plat::Task<T>& task) {
    try {
        AwaitTask(h, task);
    } catch (const std::exception& e) {
        return e.what();
    }
    return std::string();
}

// The regular files and links under `root`, relative to it, sorted.
inline std::vector<std::string> FilesUnder(const std::string& root) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() || entry.is_symlink())
            found.push_back(std::filesystem::relative(entry.path(), root).string());
    }
    std::sort(found.begin(), found.end());
    return found;
}

}  // namespace apptest
