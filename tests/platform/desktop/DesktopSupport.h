// For the desktop tests: their loop, GTK (and through it the platform loop
// and GLib's default context) pumped until a condition holds or time runs
// out; a click into the shell's window; and the lines the platform logs
// meanwhile.
#pragma once

#include <gtk/gtk.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Runtime.h"
#include "desktop/GtkShell.h"
#include "testkit/Harness.h"

namespace plat::test {

inline bool PumpUntil(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
        MainLoop::main().runPending();
        if (done()) return true;
        g_usleep(5000);
    }
    return done();
}

// A click at a point of the shell's window (points at zoom 1), as the
// window system delivers it; the harness's clock moves on 0.05 s after the
// press and after the release.
inline void ClickInShell(Harness& h, shell::Shell& shell, Point at) {
    GdkWindow* window = gtk_widget_get_window(shell.drawingArea());
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
    for (GdkEventType type : {GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
        GdkEvent* event = gdk_event_new(type);
        event->button.window = GDK_WINDOW(g_object_ref(window));
        event->button.x = at.x * shell.zoom();
        event->button.y = at.y * shell.zoom();
        event->button.button = 1;
        event->button.time = GDK_CURRENT_TIME;
        gdk_event_set_device(event, pointer);
        gtk_main_do_event(event);
        gdk_event_free(event);
        h.advance(Seconds(0.05));
    }
}

// Keeps the lines logged (on main) while it lives, in place of the log's
// hook.
class KeptLog {
public:
    KeptLog() : m_before(SetLogHook(&Keep)) { lines().clear(); }
    ~KeptLog() { SetLogHook(m_before); }
    KeptLog(const KeptLog&) = delete;
    KeptLog& operator=(const KeptLog&) = delete;
    static std::vector<std::string>& lines() {
        static std::vector<std::string> kept;
        return kept;
    }

private:
    static void Keep(std::string_view line) { lines().emplace_back(line); }
    LogHook m_before;
};

}  // namespace plat::test
