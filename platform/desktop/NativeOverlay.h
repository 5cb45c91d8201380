// A native GTK widget (a web view, a movie's picture) shown in the shell's
// window where a platform view stands, above the composited picture.
#pragma once

#include <gtk/gtk.h>

#include "core/Geometry.h"

namespace plat {

class View;

class NativeOverlay {
public:
    // Whether the widget takes the pointer where it stands, or lets it
    // through to the window's views beneath.
    enum class Input { Taken, PassedThrough };
    // `widget` (a reference of its own is taken) starts in an offscreen
    // window and moves into the shell's window while `view` is shown
    // there: in the shell's window, neither it nor an ancestor hidden, and
    // `shown` (setShown) true.
    NativeOverlay(View& view, GtkWidget* widget, Input input);
    ~NativeOverlay();
    NativeOverlay(const NativeOverlay&) = delete;
    NativeOverlay& operator=(const NativeOverlay&) = delete;

    // Whether the widget may show at all (the view's owner says when there
    // is something to show).
    void setShown(bool shown);
    // Puts the widget where the view stands now, or out of sight.
    void place();

    // The shell calls these: on each redraw (the views may have moved,
    // been hidden or taken out) and when it opens, every live overlay takes
    // its place; when its window goes, every widget leaves it before the
    // window's widgets are destroyed.
    static void placeAll();
    static void leaveShellAll();

private:
    bool shownInShell() const;
    void leaveShell();

    View& m_view;
    GtkWidget* m_widget;
    GtkWidget* m_host;
    Input m_input;
    bool m_shown = true;
    // Where the widget was last put in the shell's window (points), and
    // whether it shows there.
    Rect m_placed;
    bool m_inShell = false;
};

}  // namespace plat
