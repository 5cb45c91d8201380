// Native widgets over the shell's composited picture, following their
// platform views.
#include "desktop/NativeOverlay.h"

#include <algorithm>
#include <vector>

#include "desktop/GtkShell.h"
#include "ui/View.h"

namespace plat {

namespace {

// The overlays alive now (main thread only).
std::vector<NativeOverlay*>& LiveOverlays() {
    static std::vector<NativeOverlay*> overlays;
    return overlays;
}

// The overlay's pass-through leaves input to the windows of the widgets in
// it (a drawing area has one): a widget that passes its input on passes it
// through its own window too, each time that window is made.
void PassInputThrough(GtkWidget* widget, gpointer) {
    if (gtk_widget_get_has_window(widget) && gtk_widget_get_window(widget))
        gdk_window_set_pass_through(gtk_widget_get_window(widget), TRUE);
}

}  // namespace

NativeOverlay::NativeOverlay(View& view, GtkWidget* widget, Input input)
    : m_view(view), m_widget(widget), m_input(input) {
    g_object_ref_sink(m_widget);
    if (m_input == Input::PassedThrough)
        g_signal_connect_after(m_widget, "realize", G_CALLBACK(PassInputThrough), nullptr);
    m_host = gtk_offscreen_window_new();
    const Size size = view.bounds().size;
    gtk_widget_set_size_request(m_widget, static_cast<int>(size.width), static_cast<int>(size.height));
    gtk_container_add(GTK_CONTAINER(m_host), m_widget);
    gtk_widget_show_all(m_host);
    LiveOverlays().push_back(this);
}

NativeOverlay::~NativeOverlay() {
    std::erase(LiveOverlays(), this);
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    if (parent && parent != m_host) gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    gtk_widget_destroy(m_host);
    g_object_unref(m_widget);
}

void NativeOverlay::setShown(bool shown) {
    if (shown == m_shown) return;
    m_shown = shown;
    place();
}

bool NativeOverlay::shownInShell() const {
    if (!m_shown || !shell::Shell::exists()) return false;
    const Window* window = m_view.window();
    if (!window || window != shell::Shell::current().window()) return false;
    for (const View* v = &m_view; v; v = v->superview())
        if (v->isHidden()) return false;
    return true;
}

void NativeOverlay::place() {
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    if (!shownInShell()) {
        if (parent && parent != m_host && m_inShell) {
            // A hidden widget keeps no keys: without this the window would
            // have no focus, and its first arrow key would only move the
            // focus back to the composited views.
            GtkWidget* top = gtk_widget_get_toplevel(m_widget);
            GtkWidget* focus = GTK_IS_WINDOW(top) ? gtk_window_get_focus(GTK_WINDOW(top)) : nullptr;
            const bool focused = focus && (focus == m_widget || gtk_widget_is_ancestor(focus, m_widget));
            gtk_widget_hide(m_widget);
            if (focused && shell::Shell::exists()) shell::Shell::current().takeKeyboardFocus();
        }
        m_inShell = false;
        return;
    }
    shell::Shell& shell = shell::Shell::current();
    const Rect inWindow = m_view.convertRectToView(m_view.bounds(), nullptr);
    if (parent != shell.overlay()) {
        if (parent) gtk_container_remove(GTK_CONTAINER(parent), m_widget);  // our own reference keeps it
        shell.addOverlay(m_widget, inWindow);
        if (m_input == Input::PassedThrough)
            gtk_overlay_set_overlay_pass_through(GTK_OVERLAY(shell.overlay()), m_widget, TRUE);
    } else if (!m_inShell || inWindow != m_placed) {
        shell.placeOverlay(m_widget, inWindow);
        gtk_widget_show(m_widget);
    }
    m_placed = inWindow;
    m_inShell = true;
}

void NativeOverlay::leaveShell() {
    GtkWidget* parent = gtk_widget_get_parent(m_widget);
    m_inShell = false;
    if (!parent || parent == m_host) return;
    gtk_container_remove(GTK_CONTAINER(parent), m_widget);
    gtk_container_add(GTK_CONTAINER(m_host), m_widget);
    gtk_widget_show(m_widget);
}

void NativeOverlay::placeAll() {
    for (NativeOverlay* overlay : LiveOverlays()) overlay->place();
}

void NativeOverlay::leaveShellAll() {
    for (NativeOverlay* overlay : LiveOverlays()) overlay->leaveShell();
}

}  // namespace plat
