// What the SDK's engines need started around them, for the programs that
// drive an engine without the SDK's start-up (lectra-engine, the engine
// tests, fuzz targets and the benchmark): the platform's resource folder,
// and the layout library and the EPUB kit started as the SDK starts them,
// over the OrvelKitResources bundle with a private working folder and the
// reader's two default fonts registered with the EPUB kit under the names
// and paths of the shared settings.
#pragma once

#include <optional>
#include <string>

#include "core/Geometry.h"
#include "core/Secret.h"

namespace lectraengine {

// The folder that holds the resource bundles: LECTRA_RESOURCES when set,
// else the build tree's.
std::string ResourcesFolder();

// "WxH@S": a screen of W x H points at scale S (each positive, the sides at
// most 100000 points, the scale at most 8).
bool ParseView(const std::string& text, plat::Size* view, double* scale);
// Makes the platform's device a headless one whose screen is the view
// (named "view"; a tablet when its shorter side is at least 768 points).
void UseViewProfile(plat::Size view, double scale);

// The first line of standard input (a book's password), without echo when
// it is a terminal, which is asked with "password: " on standard error. The
// line read is wiped. Nothing when standard input ends before a line begins
// (closed, empty, or a terminal given the end of input): no password is at
// hand, which is not the empty password of an empty line.
std::optional<plat::Secret> ReadPassword();
// A book's password as a reader gives it: the environment variable
// LECTRA_PASSWORD when it is set, else ReadPassword.
std::optional<plat::Secret> GivenPassword();

// Why the book file at the path cannot be read, "" when it can: "is not a
// file" (missing, a folder, a device) or "is unreadable (" and the system's
// reason, such as a permission refused, ")".
std::string UnreadableBook(const std::string& path);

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
