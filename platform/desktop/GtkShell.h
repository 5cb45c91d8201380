// The GTK shell object behind shell::run, for the desktop web view and the
// desktop tests. Only platform/desktop includes GTK.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/View.h"

namespace plat::shell {

class Shell {
public:
    Shell(std::shared_ptr<Window> window, const std::string& title, double zoom);
    ~Shell();
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;
    static Shell& current();
    static bool exists();
    // Bridges the platform loop into GLib's default context (once).
    static bool attachLoop();

    // One GTK iteration; answers false once the window has closed.
    bool iterate(bool block);
    // Closes the window (iterate then answers false).
    void close();
    void markDirty();
    GtkWidget* gtkWindow() const { return m_gtkWindow; }
    GtkWidget* drawingArea() const { return m_area; }
    GtkWidget* overlay() const { return m_overlay; }
    Window* window() const { return m_window.get(); }
    double zoom() const { return m_zoom; }
    int framesDrawn() const { return m_frames; }
    // Hands `done` the window as the display shows it, read back once a
    // frame drawn after this call has reached the display.
    void capture(std::function<void(std::shared_ptr<const Image>)> done);
    // Gives the keyboard to the composited views (a web view that hides
    // while it has it hands it back).
    void takeKeyboardFocus();
    // Native widgets (the web view) above the composited picture.
    void addOverlay(GtkWidget* widget, Rect frame);
    void placeOverlay(GtkWidget* widget, Rect frame);

private:
    void draw(cairo_t* cr);
    void pointer(RawEvent::Kind kind, double x, double y, unsigned button, unsigned state);
    void scroll(GdkEventScroll* event);
    bool key(GdkEventKey* event);
    void command(const std::string& name);
    // The window's pixels as the display holds them; null without a window.
    std::shared_ptr<const Image> readBack() const;
    void finishCaptures();

    struct PendingCapture {
        int afterFrame;
        std::function<void(std::shared_ptr<const Image>)> done;
    };

    std::shared_ptr<Window> m_window;
    double m_zoom;
    GtkWidget* m_gtkWindow = nullptr;
    GtkWidget* m_overlay = nullptr;
    GtkWidget* m_area = nullptr;
    GtkIMContext* m_im = nullptr;
    guint m_redraw = 0;
    bool m_dirty = true;
    bool m_closed = false;
    int m_frames = 0;
    int m_shots = 0;
    std::vector<PendingCapture> m_captures;
    guint m_captureIdle = 0;
};

}  // namespace plat::shell
