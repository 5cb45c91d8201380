// What the SDK's engines need started around them, for the programs that
// drive an engine without the SDK's start-up (lectra-engine, the engine
// tests, fuzz targets and the benchmark): the platform's resource folder,
// and the layout library and the EPUB kit started as the SDK starts them,
// over the OrvelKitResources bundle with a private working folder and the
// reader's two default fonts registered with the EPUB kit under the names
// and paths of the shared settings.
#pragma once

#include <string>

namespace lectraengine {

// The folder that holds the resource bundles: LECTRA_RESOURCES when set,
// else the build tree's.
std::string ResourcesFolder();

// Starts the kits on construction and stops them (removing the working
// folder) on destruction. The platform's resource folder must be set first
// (ResourcesFolder), so that the shared settings find the default fonts.
class EngineKits {
public:
    EngineKits();
    ~EngineKits();
    EngineKits(const EngineKits&) = delete;
    EngineKits& operator=(const EngineKits&) = delete;

    bool started() const { return started_; }
    // Why the kits did not start.
    const std::string& error() const { return error_; }

private:
    std::string working_;
    bool layoutStarted_ = false;
    bool epubStarted_ = false;
    bool started_ = false;
    std::string error_;
};

}  // namespace lectraengine
