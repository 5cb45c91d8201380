// What the SDK's engines need started around them, for the programs that
// drive an engine without the SDK's start-up (lectra-engine, the engine
// tests, fuzz targets and the benchmark): the platform's resource folder
// and the EPUB kit (which starts the layout library itself) started through
// the SDK's start-up over the OrvelKitResources bundle, with a private
// working folder and the reader's two default fonts; and the arguments the
// engine and reader tools take.
#pragma once

#include <string>

#include "director/CMKKitStartup.h"
#include "cli/CommandLine.h"
#include "core/Geometry.h"

namespace lectraengine {

// The reader's command-line inputs, shared with the application.
using app::cli::GivenPassword;
using app::cli::ReadPassword;
using app::cli::ResourcesFolder;
using app::cli::UnreadableBook;

// "WxH@S": a screen of W x H points at scale S (each positive, the sides at
// most 100000 points, the scale at most 8).
bool ParseView(const std::string& text, plat::Size* view, double* scale);
// Makes the platform's device a headless one whose screen is the view
// (named "view"; a tablet when its shorter side is at least 768 points).
void UseViewProfile(plat::Size view, double scale);

// Starts the EPUB kit on construction and stops it (removing the working
// folder) on destruction. The platform's resource folder must be set first
// (ResourcesFolder), so that the shared settings find the default fonts.
class EngineKits : public CMKKitSession {
public:
    EngineKits() : CMKKitSession(CMKKitStartup::kEPUBKit) {}
};

}  // namespace lectraengine
