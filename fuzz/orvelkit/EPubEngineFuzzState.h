// Shared by the fuzz targets that drive the SDK's EPUB engine: the
// platform's profile (a phone page, 375 by 667 points at scale 2) and
// resource folder, the kits started once as the SDK starts them, and a
// private folder for the book files, removed at exit.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "EngineKits.h"
#include "engines/epub/CMKEPubEngine.h"
#include "engines/epub/CMKEPubPage.h"
#include "engines/base/CMKDocPageData.h"
#include "core/Device.h"
#include "core/Env.h"
#include "core/Runtime.h"
#include "core/Text.h"

class EPubEngineFuzzState {
public:
    static constexpr plat::Size kPage{375, 667};

    static EPubEngineFuzzState& Get() {
        static EPubEngineFuzzState state;
        return state;
    }

    bool Ready() const { return kits_ && kits_->started() && !folder_.empty(); }

    // Writes the bytes as the book file and opens an engine on it; null
    // when the engine does not open it.
    std::shared_ptr<CMKEPubEngine> Open(const std::string& bytes) {
        {
            std::ofstream out(book_, std::ios::binary | std::ios::trunc);
            out << bytes;
        }
        return OpenPath(book_);
    }

    static std::shared_ptr<CMKEPubEngine> OpenPath(const std::string& path) {
        auto engine = std::make_shared<CMKEPubEngine>();
        if (engine->openBookfromPath(plat::str::fromUtf8(path)) != CMKDocEngine::kOpenDone) return nullptr;
        return engine;
    }

    // Page data of the first chapter's first page.
    static std::shared_ptr<CMKEPubDocPageData> FirstPage() {
        auto data = std::static_pointer_cast<CMKEPubDocPageData>(
            CMKDocPageData::sharedWithDocFormatWithPageSize(CMKDocPageData::kDocFormatEPUB, kPage));
        data->setNPageNumber(1);
        data->setNPageNumberOfChapter(1);
        return data;
    }

    EPubEngineFuzzState(const EPubEngineFuzzState&) = delete;
    EPubEngineFuzzState& operator=(const EPubEngineFuzzState&) = delete;

private:
    EPubEngineFuzzState() {
        plat::Env::current().profile = plat::DeviceProfile::phone667();
        plat::Env::current().resources = lectraengine::ResourcesFolder();
        plat::MainLoop::main().reset(std::make_shared<plat::RealClock>());
        kits_ = std::make_unique<lectraengine::EngineKits>();
        std::string pattern = (std::filesystem::temp_directory_path() / "lectra-enginefuzz-XXXXXX").string();
        if (mkdtemp(pattern.data())) {
            folder_ = pattern;
            book_ = folder_ + "/book.epub";
        }
    }
    ~EPubEngineFuzzState() {
        std::error_code error;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
    }

    std::unique_ptr<lectraengine::EngineKits> kits_;
    std::string folder_;
    std::string book_;
};
