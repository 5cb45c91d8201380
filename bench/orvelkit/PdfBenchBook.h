// A PDF book for the orvelkit benchmarks: written once into a private folder,
// with the PDF kit started over the build's resource bundle and a phone's
// profile, and opened afresh for each run that needs an unread book.
#pragma once

#include <benchmark/benchmark.h>

#include <fstream>
#include <memory>
#include <string>

#include "engines/base/CMKDocEngine.h"
#include "engines/pdf/CMKPDFEngine.h"
#include "director/CMKKitStartup.h"
#include "core/Env.h"
#include "core/Files.h"
#include "core/Text.h"

class PdfBenchBook {
public:
    PdfBenchBook(const std::string& folderPrefix, const std::string& fileName, const std::string& bytes)
        : m_folder(folderPrefix) {
        plat::Env& env = plat::Env::current();
        env.profile = plat::DeviceProfile::phone667();
        env.resources = LECTRA_BUILD_RESOURCES;
        const std::string file = m_folder.path() + "/" + fileName;
        std::ofstream(file, std::ios::binary) << bytes;
        m_path = plat::str::fromUtf8(file);
        m_ready = CMKKitStartup::start(CMKKitStartup::kPDFKit, plat::Str(), plat::Str()) == CMKKitStartup::kPDFKit;
    }

    // The book opened in a new engine; null, with the run marked as failed,
    // when it does not open.
    std::shared_ptr<CMKPDFEngine> Open(benchmark::State& state) const {
        auto engine = std::dynamic_pointer_cast<CMKPDFEngine>(CMKDocEngine::createEngineWithType(1));
        if (!m_ready || !engine || engine->openBookfromPath(m_path) != CMKDocEngine::kOpenDone) {
            state.SkipWithError("the book did not open");
            return nullptr;
        }
        return engine;
    }

private:
    plat::fs::TempFolder m_folder;
    plat::Str m_path;
    bool m_ready = false;
};
