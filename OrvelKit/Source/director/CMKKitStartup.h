// Starting and stopping the engine's kits, the one place that does it for
// the SDK's start-up (OrvelKit) and for the programs that drive an engine
// without it (the engine and reader tools, tests, fuzz targets and
// benchmarks).
//
// Each kit started learns the reader's two default fonts under the names
// and with the files the shared settings give (by default
// "DefaultAnsiFontName" and "DefaultGBKFontName"). The EPUB and DRUX kits
// start the layout library themselves, so no caller starts it for them.
#pragma once

#include <optional>
#include <string>

#include "core/Files.h"
#include "core/Value.h"

class CMKKitStartup {
public:
    // The kits, as flags of a set.
    enum Kit : unsigned { kDRUXKit = 1, kPDFKit = 2, kEPUBKit = 4 };
    static constexpr unsigned kAllKits = kDRUXKit | kPDFKit | kEPUBKit;

    // Starts each kit of the set over the resource folder (an empty one
    // means the folder of the "OrvelKitResources" bundle, with a trailing
    // "/") and the working folder (empty: none), and registers the default
    // fonts with it. Answers the set of kits that started. Starts are
    // counted per kit: each kit answered needs its stop, and a kit that did
    // not start holds no start.
    static unsigned start(unsigned kits, const plat::Str& resourceFolder, const plat::Str& workingFolder);
    // Stops each kit of the set that has a start of this start-up not yet
    // stopped, and answers the set it stopped; a stop without a start is
    // refused, so it never takes away a start made by someone else. The last
    // stop of a kit frees it, and a later start starts it afresh.
    static unsigned stop(unsigned kits);
    // The starts of the kit, made here, not yet matched by a stop.
    static int startCount(Kit kit);

    // Registers the font file under the name with each kit of the set;
    // refusals are ignored.
    static void registerFont(unsigned kits, const std::wstring& name, const std::wstring& path);
    // Text as the kits take it: UTF-32 with its terminating zero.
    static std::wstring kitText(const plat::Str& text);
};

// The kits of a set started over the "OrvelKitResources" bundle (in the
// platform's resource folder, which must be set first) with a private
// working folder, made for this holder and removed with it; the kits are
// stopped when it goes.
class CMKKitSession {
public:
    explicit CMKKitSession(unsigned kits);
    ~CMKKitSession();
    CMKKitSession(const CMKKitSession&) = delete;
    CMKKitSession& operator=(const CMKKitSession&) = delete;

    // Whether every kit of the set started.
    bool started() const { return error_.empty(); }
    // Why the kits did not start: the bundle is missing, the working folder
    // cannot be made, or a kit does not start.
    const std::string& error() const { return error_; }
    // The private working folder (without a trailing "/"); empty when it
    // could not be made.
    std::string workingFolder() const { return working_ ? working_->path() : std::string(); }

private:
    std::optional<plat::fs::TempFolder> working_;
    unsigned started_ = 0;
    std::string error_;
};
