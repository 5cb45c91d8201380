// Holds off the desktop session's idle (the screen blanking and locking)
// while the application asks for it, through the session bus: the
// screensaver interface (org.freedesktop.ScreenSaver) where a service
// offers it, else the session manager's (org.gnome.SessionManager, idle
// flag). Without a session bus, or with neither service on it, nothing is
// held and one line says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class IdleInhibitor {
public:
    // `application` names the application to the service.
    explicit IdleInhibitor(std::string application);
    // Releases what it holds, the release sent before it returns.
    ~IdleInhibitor();
    IdleInhibitor(const IdleInhibitor&) = delete;
    IdleInhibitor& operator=(const IdleInhibitor&) = delete;

    // Holds (for the X window `window`, 0 for none) or releases. Main
    // thread; the answers come on GLib's default context.
    void setHeld(bool held, uint32_t window);

    struct State;

private:
    std::shared_ptr<State> m_state;
};

}  // namespace plat
