// The Wi-Fi transfer openers. FileWifiTransmitter shows the transfer
// service's books screen over the application's first window (a form sheet
// on a tablet) with itself as the screen's done delegate, keeps the library
// in step with the files the browser adds to and deletes from Documents,
// and has the library refreshed once the screen closes after a change. It
// is the page's "runServiceA" command (ServiceA), registered by
// AppDelegate::RegisterPlatformServices, which keeps it alive for the
// screen: Ferrylink holds it weakly. FontWifiTransmitter shows the fonts
// screen the same way, which stores fonts in Documents/Resources/Fonts and
// touches no book; it is the page's "runServiceB" command (ServiceB), which
// the library page's main menu sends.
//
// File names come from the browser: only a plain name (fs::isPlainName)
// is joined onto Documents; any other is ignored.
//
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "FerrylinkViewController.h"
#include "shared/PlatformServices.h"
#include "ui/Draw.h"

namespace app::shell {

class FileWifiTransmitter : public ::ferrylink::FerrylinkDoneDelegate,
                            public ServiceA,
                            public std::enable_shared_from_this<FileWifiTransmitter> {
public:
    // The nib name the books screen is made with, and its resource bundle.
    static constexpr std::string_view kNibName = "FerrylinkBooksViewController";
    static constexpr std::string_view kResourceBundleName = "FerrylinkResources";
    // The screen's background: RGBA (245, 241, 235, 255).
    static plat::Color ScreenBackground();

    FileWifiTransmitter() = default;

    // Presents a new books screen from the key window's root view
    // controller, animated; nothing when there is no key window or root, or
    // the root presents a screen already. A missing resource bundle is
    // logged and nothing is presented.
    void ShowTransferScreen();
    void Run() override { ShowTransferScreen(); }

    // Whether a file was added or deleted through a screen; never cleared.
    bool changed() const { return m_changed; }

    // A file stored in Documents under `fileName` is imported into the
    // library (and the changed flag set); a name that is not plain, or no
    // file there, does nothing.
    void handleAddFile(const std::string& fileName) override;
    // The book file Documents/`fileName` leaves the library (not awaited);
    // the changed flag is set. A name that is not plain does nothing.
    void handleDeleteFile(const std::string& fileName) override;
    // After a change, the library's refresh message; nothing before one.
    void refreshFile() override;

private:
    bool m_changed = false;
};

class FontWifiTransmitter : public ServiceB {
public:
    // The nib name the fonts screen is made with.
    static constexpr std::string_view kNibName = "FerrylinkFontsViewController";

    // Presents a new fonts screen as ShowTransferScreen presents the books
    // screen (its own background kept); nothing in the same cases.
    void ShowFontsTransferScreen();
    void Run() override { ShowFontsTransferScreen(); }
};

}  // namespace app::shell
