// The desktop shell on GTK 3: the main loop bridged into GLib's, a window
// showing the composited view tree, pointer, wheel, key and text input turned
// into raw events, the clipboard and the file chooser.
#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/Files.h"
#include "core/Text.h"
#include "core/Env.h"
#include "desktop/GtkShell.h"
#include "desktop/GtkWebView.h"
#if LECTRA_HAS_GSTREAMER
#include "desktop/GstMoviePlayer.h"
#endif
#include "desktop/IdleInhibitor.h"
#include "desktop/NativeOverlay.h"
#include "tk/Alert.h"
#include "ui/Controls.h"
#include "ui/Draw.h"
#include "ui/Shell.h"
#include "ui/ShellModule.h"

namespace plat::shell {

namespace {

// A GLib source that runs the platform loop: it wakes for posted work (the
// loop's eventfd), for the next timer, and polls fd watches.
struct LoopSource {
    GSource source;
    gpointer fdTag;
};

gboolean Prepare(GSource*, gint* timeout) {
    MainLoop& loop = MainLoop::main();
    if (loop.hasPendingWork()) {
        *timeout = 0;
        return TRUE;
    }
    double wait = 1.0;
    if (auto next = loop.nextDeadline()) wait = std::max(0.0, next->count() - loop.now().count());
    if (loop.hasFdWatches()) wait = std::min(wait, 0.01);
    *timeout = static_cast<gint>(std::ceil(wait * 1000));
    return *timeout == 0;
}

// The loop's fd watches are polled by its own run, at most every
// kFdPollInterval: a source that answered ready at every check would keep
// GTK's lower-priority sources (the frame clock, so every drawing) from ever
// running while a watch exists.
constexpr gint64 kFdPollInterval = 10000;  // microseconds
gint64 g_lastRun = 0;

gboolean Check(GSource* source) {
    auto* s = reinterpret_cast<LoopSource*>(source);
    MainLoop& loop = MainLoop::main();
    if (g_source_query_unix_fd(source, s->fdTag) & G_IO_IN) return TRUE;
    if (loop.hasPendingWork()) return TRUE;
    if (loop.hasFdWatches() && g_get_monotonic_time() - g_lastRun >= kFdPollInterval) return TRUE;
    auto next = loop.nextDeadline();
    return next && next->count() <= loop.now().count();
}

gboolean Dispatch(GSource*, GSourceFunc, gpointer) {
    g_lastRun = g_get_monotonic_time();
    MainLoop::main().runOnce(Seconds(0));
    // Web views attach the loop before any window is shown.
    if (Shell::exists()) Shell::current().markDirty();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs g_loopFuncs = {Prepare, Check, Dispatch, nullptr, nullptr, nullptr};

Shell* g_current = nullptr;

#ifdef GDK_WINDOWING_X11
// The X window behind a GDK window. Declared here rather than through
// gdk/gdkx.h, which brings Xlib's macros (None, Bool, Status) into the
// sources compiled after this one.
extern "C" GType gdk_x11_window_get_type(void);
extern "C" unsigned long gdk_x11_window_get_xid(GdkWindow* window);
#endif

uint32_t XWindowOf(GtkWidget* widget) {
#ifdef GDK_WINDOWING_X11
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    if (window && G_TYPE_CHECK_INSTANCE_TYPE(window, gdk_x11_window_get_type()))
        return static_cast<uint32_t>(gdk_x11_window_get_xid(window));
#endif
    return 0;
}

}  // namespace

// With a display, the web views WebView::create makes are real ones, and so
// are the movie players (unless Env names factories of its own).
void UseDesktopServices() {
    Env& env = Env::current();
    if (!env.makeWebView) env.makeWebView = MakeGtkWebView;
#if LECTRA_HAS_GSTREAMER
    if (!env.makeMoviePlayer) env.makeMoviePlayer = MakeGstMoviePlayer;
#endif
}

bool Shell::attachLoop() {
    static bool attached = false;
    if (attached) return true;
    GSource* source = g_source_new(&g_loopFuncs, sizeof(LoopSource));
    auto* s = reinterpret_cast<LoopSource*>(source);
    s->fdTag = g_source_add_unix_fd(source, MainLoop::main().wakeDescriptor(), G_IO_IN);
    g_source_attach(source, nullptr);
    g_source_unref(source);
    attached = true;
    return true;
}

Shell& Shell::current() { return *g_current; }
bool Shell::exists() { return g_current != nullptr; }

Shell::Shell(std::shared_ptr<Window> window, const std::string& title, double zoom)
    : m_window(std::move(window)), m_zoom(zoom > 0 ? zoom : 1) {
    g_current = this;
    attachLoop();
    UseDesktopServices();
    Size size = m_window->bounds().size;
    m_gtkWindow = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(m_gtkWindow), title.c_str());
    m_overlay = gtk_overlay_new();
    m_area = gtk_drawing_area_new();
    gtk_widget_set_size_request(m_area, static_cast<int>(size.width * m_zoom), static_cast<int>(size.height * m_zoom));
    gtk_widget_set_can_focus(m_area, TRUE);
    gtk_widget_add_events(m_area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK |
                                      GDK_SCROLL_MASK | GDK_SMOOTH_SCROLL_MASK | GDK_KEY_PRESS_MASK);
    gtk_container_add(GTK_CONTAINER(m_overlay), m_area);
    gtk_container_add(GTK_CONTAINER(m_gtkWindow), m_overlay);
    gtk_window_set_resizable(GTK_WINDOW(m_gtkWindow), FALSE);
    g_signal_connect(m_area, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t* cr, gpointer self) -> gboolean {
                         static_cast<Shell*>(self)->draw(cr);
                         return TRUE;
                     }), this);
    g_signal_connect(m_area, "button-press-event", G_CALLBACK(+[](GtkWidget* w, GdkEventButton* e, gpointer self) -> gboolean {
                         gtk_widget_grab_focus(w);
                         if (e->type != GDK_BUTTON_PRESS) return TRUE;  // double-click events: the taps already came
                         static_cast<Shell*>(self)->pointer(RawEvent::Kind::PointerDown, e->x, e->y, e->button, e->state);
                         return TRUE;
                     }), this);
    g_signal_connect(m_area, "button-release-event", G_CALLBACK(+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                         static_cast<Shell*>(self)->pointer(RawEvent::Kind::PointerUp, e->x, e->y, e->button, e->state);
                         return TRUE;
                     }), this);
    g_signal_connect(m_area, "motion-notify-event", G_CALLBACK(+[](GtkWidget*, GdkEventMotion* e, gpointer self) -> gboolean {
                         static_cast<Shell*>(self)->pointer(RawEvent::Kind::PointerMove, e->x, e->y, 0, e->state);
                         return TRUE;
                     }), this);
    g_signal_connect(m_area, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEventScroll* e, gpointer self) -> gboolean {
                         static_cast<Shell*>(self)->scroll(e);
                         return TRUE;
                     }), this);
    g_signal_connect(m_area, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer self) -> gboolean {
                         return static_cast<Shell*>(self)->key(e);
                     }), this);
    g_signal_connect(m_gtkWindow, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer self) {
                         // Before the window's widgets go: the web views and
                         // movies live on.
                         NativeOverlay::leaveShellAll();
                         auto* shell = static_cast<Shell*>(self);
                         // Its widgets go with it: the redraw timer and
                         // the keys touch them no more.
                         shell->m_gtkWindow = nullptr;
                         shell->m_overlay = nullptr;
                         shell->m_area = nullptr;
                         shell->m_closed = true;
                         // A closed window keeps nothing awake.
                         shell->followIdleTimer();
                     }), this);
    m_im = gtk_im_context_simple_new();
    g_signal_connect(m_im, "commit", G_CALLBACK(+[](GtkIMContext*, gchar* text, gpointer self) {
                         RawEvent e;
                         e.kind = RawEvent::Kind::Text;
                         e.text = text;
                         static_cast<Shell*>(self)->m_window->sendRawEvent(e);
                         static_cast<Shell*>(self)->markDirty();
                     }), this);
    // The pasteboard mirrors into the desktop's clipboard.
    Pasteboard::generalPasteboard().onChange = [](const Str& text) {
        std::string utf8 = str::toUtf8(text);
        gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), static_cast<gint>(utf8.size()));
    };
    m_window->onKey = [this](const std::string& name) { command(name); };
    m_redraw = g_timeout_add(16, +[](gpointer self) -> gboolean {
        auto* shell = static_cast<Shell*>(self);
        if (shell->m_dirty && shell->m_area) {
            shell->m_dirty = false;
            // The native widgets follow their views, which may have moved,
            // been hidden or taken out since.
            NativeOverlay::placeAll();
            gtk_widget_queue_draw(shell->m_area);
        }
        return G_SOURCE_CONTINUE;
    }, this);
    gtk_widget_show_all(m_gtkWindow);
    // Keys go to the composited views from the start; a web view takes
    // them once it is clicked, and gives them back when it hides.
    takeKeyboardFocus();
    m_idle = std::make_unique<IdleInhibitor>(title);
    m_idleObserver = ObserverToken(NotificationCenter::defaultCenter().addObserver(
        Application::kIdleTimerDidChange, nullptr, [this](const Notification&) { followIdleTimer(); }));
    followIdleTimer();
    // Web views and movies made before the window take their places in it.
    NativeOverlay::placeAll();
}

Shell::~Shell() {
    m_idleObserver = ObserverToken();
    m_idle.reset();
    if (m_redraw) g_source_remove(m_redraw);
    if (m_captureIdle) g_source_remove(m_captureIdle);
    // The window goes: captures still waiting get nothing.
    for (auto& c : m_captures) c.done(nullptr);
    Pasteboard::generalPasteboard().onChange = nullptr;
    if (m_window) m_window->onKey = nullptr;
    if (m_im) g_object_unref(m_im);
    if (m_gtkWindow) gtk_widget_destroy(m_gtkWindow);
    if (g_current == this) g_current = nullptr;
}

void Shell::draw(cairo_t* cr) {
    // Straight into the window's surface, scaled by the zoom; GTK's own
    // surface carries the monitor's scale.
    cairo_save(cr);
    cairo_scale(cr, m_zoom, m_zoom);
    Compositor::renderIntoNative(*m_window, cr, m_zoom * gtk_widget_get_scale_factor(m_area));
    cairo_restore(cr);
    ++m_frames;
    // A capture waits for this frame to reach the display: after the paint
    // has ended, at idle.
    if (!m_captures.empty() && !m_captureIdle && m_captures.front().afterFrame < m_frames)
        m_captureIdle = g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer self) -> gboolean {
            auto* shell = static_cast<Shell*>(self);
            shell->m_captureIdle = 0;
            shell->finishCaptures();
            return G_SOURCE_REMOVE;
        }, this, nullptr);
}

void Shell::capture(std::function<void(std::shared_ptr<const Image>)> done) {
    m_captures.push_back(PendingCapture{m_frames, std::move(done)});
    markDirty();
}

void Shell::finishCaptures() {
    std::vector<PendingCapture> due;
    for (auto it = m_captures.begin(); it != m_captures.end();) {
        if (it->afterFrame < m_frames) {
            due.push_back(std::move(*it));
            it = m_captures.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    std::shared_ptr<const Image> picture = readBack();
    for (auto& c : due) c.done(picture);
}

std::shared_ptr<const Image> Shell::readBack() const {
    GdkWindow* window = m_gtkWindow ? gtk_widget_get_window(m_gtkWindow) : nullptr;
    if (!window) return nullptr;
    // Everything drawn so far has reached the server.
    gdk_display_sync(gdk_window_get_display(window));
    const int width = gdk_window_get_width(window), height = gdk_window_get_height(window);
    GdkPixbuf* read = gdk_pixbuf_get_from_window(window, 0, 0, width, height);
    if (!read) return nullptr;
    const int w = gdk_pixbuf_get_width(read), h = gdk_pixbuf_get_height(read);
    const int channels = gdk_pixbuf_get_n_channels(read), rowstride = gdk_pixbuf_get_rowstride(read);
    const guchar* bytes = gdk_pixbuf_read_pixels(read);
    std::vector<uint32_t> words(static_cast<size_t>(w) * static_cast<size_t>(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const guchar* p = bytes + static_cast<size_t>(y) * rowstride + static_cast<size_t>(x) * channels;
            words[static_cast<size_t>(y) * w + x] = 0xFF000000u | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
        }
    g_object_unref(read);
    return Image::copy(reinterpret_cast<const uint8_t*>(words.data()), w, h, w * 4, true,
                       static_cast<double>(w) / std::max(1.0, m_window->bounds().size.width));
}

void Shell::pointer(RawEvent::Kind kind, double x, double y, unsigned button, unsigned state) {
    RawEvent e;
    e.kind = kind;
    e.location = Point{x / m_zoom, y / m_zoom};
    e.button = static_cast<int>(button);
    if (state & GDK_CONTROL_MASK) e.modifiers |= RawEvent::kControl;
    if (state & GDK_SHIFT_MASK) e.modifiers |= RawEvent::kShift;
    m_window->sendRawEvent(e);
    markDirty();
}

void Shell::scroll(GdkEventScroll* event) {
    RawEvent e;
    e.kind = RawEvent::Kind::Scroll;
    e.location = Point{event->x / m_zoom, event->y / m_zoom};
    double dx = 0, dy = 0;
    if (event->direction == GDK_SCROLL_SMOOTH) gdk_event_get_scroll_deltas(reinterpret_cast<GdkEvent*>(event), &dx, &dy);
    else if (event->direction == GDK_SCROLL_UP) dy = -1;
    else if (event->direction == GDK_SCROLL_DOWN) dy = 1;
    else if (event->direction == GDK_SCROLL_LEFT) dx = -1;
    else if (event->direction == GDK_SCROLL_RIGHT) dx = 1;
    e.delta = Point{dx, dy};
    if (event->state & GDK_CONTROL_MASK) e.modifiers |= RawEvent::kControl;
    m_window->sendRawEvent(e);
    markDirty();
}

bool Shell::key(GdkEventKey* event) {
    // The question in front answers Return and Escape and takes every key.
    if (auto alert = tk::Alert::front()) {
        if (event->keyval == GDK_KEY_Escape) alert->answer(false);
        else if (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) alert->answer(true);
        markDirty();
        return true;
    }
    const bool control = event->state & GDK_CONTROL_MASK;
    if (TextInput* field = m_window->typingTarget()) {
        if (event->keyval == GDK_KEY_BackSpace) {
            field->deleteBackward();
            markDirty();
            return true;
        }
        // Control's shortcuts are not typed.
        if (!control && gtk_im_context_filter_keypress(m_im, event)) return true;
    }
    const char* name = gdk_keyval_name(event->keyval);
    if (!name) return false;
    RawEvent e;
    e.kind = RawEvent::Kind::Key;
    e.key = name;
    if (control) e.modifiers |= RawEvent::kControl;
    if (event->state & GDK_SHIFT_MASK) e.modifiers |= RawEvent::kShift;
    if (event->state & GDK_MOD1_MASK) e.modifiers |= RawEvent::kAlt;
    // A letter is named in lower case with Control (Control+Shift+D is
    // "d" with both), and "r" turns the device whether Shift is held or not.
    if (e.key.size() == 1 && e.key[0] >= 'A' && e.key[0] <= 'Z' && (control || e.key == "R"))
        e.key[0] = static_cast<char>(e.key[0] - 'A' + 'a');
    m_window->sendRawEvent(e);
    markDirty();
    return true;
}

void Shell::takeKeyboardFocus() {
    if (m_area) gtk_widget_grab_focus(m_area);
}

void Shell::command(const std::string& name) {
    if (name == "F12") {
        auto image = Compositor::snapshot(*m_window);
        std::string path = "lectra-" + std::to_string(++m_shots) + ".png";
        if (image) image->writePng(path);
    } else if (name == "r") {
        // Turns the device: the window's sides swap.
        Size s = m_window->bounds().size;
        if (ViewController* root = m_window->rootViewController())
            root->rotateToInterfaceOrientation(s.width < s.height ? InterfaceOrientation::LandscapeLeft
                                                                  : InterfaceOrientation::Portrait);
        else
            m_window->setFrame(Rect(0, 0, s.height, s.width));
        Size n = m_window->bounds().size;
        const int width = static_cast<int>(n.width * m_zoom), height = static_cast<int>(n.height * m_zoom);
        if (m_area) gtk_widget_set_size_request(m_area, width, height);
        // A window that was larger keeps its size unless it is told.
        if (m_gtkWindow) gtk_window_resize(GTK_WINDOW(m_gtkWindow), width, height);
        markDirty();
    }
}

void Shell::followIdleTimer() {
    if (!m_idle) return;
    m_idle->setHeld(!m_closed && Application::sharedApplication().isIdleTimerDisabled(), XWindowOf(m_gtkWindow));
}

void Shell::markDirty() { m_dirty = true; }

bool Shell::iterate(bool block) {
    if (m_closed) return false;
    gtk_main_iteration_do(block ? TRUE : FALSE);
    return !m_closed;
}

void Shell::close() {
    if (m_gtkWindow) gtk_widget_destroy(m_gtkWindow);  // its destroy signal marks the shell closed
}

void Shell::addOverlay(GtkWidget* widget, Rect frame) {
    if (!m_overlay) return;
    gtk_overlay_add_overlay(GTK_OVERLAY(m_overlay), widget);
    placeOverlay(widget, frame);
    gtk_widget_show(widget);
}

void Shell::placeOverlay(GtkWidget* widget, Rect frame) {
    gtk_widget_set_halign(widget, GTK_ALIGN_START);
    gtk_widget_set_valign(widget, GTK_ALIGN_START);
    gtk_widget_set_margin_start(widget, static_cast<int>(frame.origin.x * m_zoom));
    gtk_widget_set_margin_top(widget, static_cast<int>(frame.origin.y * m_zoom));
    gtk_widget_set_size_request(widget, static_cast<int>(frame.size.width * m_zoom),
                                static_cast<int>(frame.size.height * m_zoom));
}

namespace {

// The shell's operations as the module gives them to ui/Shell.h's functions.
bool GtkAvailable() {
    static int ok = -1;
    if (ok < 0) ok = gtk_init_check(nullptr, nullptr) ? 1 : 0;
    if (ok == 1) UseDesktopServices();
    return ok == 1;
}

int GtkRun(std::shared_ptr<Window> window, const std::string& title, int argc, char** argv) {
    if (!GtkAvailable() || !window) return 2;
    double zoom = 1;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--zoom=", 7) == 0) {
            double z = std::atof(argv[i] + 7);
            if (z > 0.1 && z < 8) zoom = z;
        }
    Application::sharedApplication().setKeyWindow(window);
    Shell shell(window, title, zoom);
    while (shell.iterate(true)) {
    }
    return 0;
}

void GtkQuit() {
    if (Shell::exists()) Shell::current().close();
}

void GtkSetWindowTitle(const std::string& title) {
    if (Shell::exists() && Shell::current().gtkWindow())
        gtk_window_set_title(GTK_WINDOW(Shell::current().gtkWindow()), title.c_str());
}

void GtkCaptureWindow(std::function<void(std::shared_ptr<const Image>)> done) {
    if (!Shell::exists()) {
        MainLoop::main().post([done] { done(nullptr); });
        return;
    }
    Shell::current().capture(std::move(done));
}

void GtkChooseFile(const std::string& title, const std::vector<std::string>& patterns,
                   std::function<void(std::optional<std::string>)> done) {
    if (!GtkAvailable()) {
        MainLoop::main().post([done] { done(std::nullopt); });
        return;
    }
    GtkWindow* parent = Shell::exists() ? GTK_WINDOW(Shell::current().gtkWindow()) : nullptr;
    GtkFileChooserNative* chooser = gtk_file_chooser_native_new(title.c_str(), parent, GTK_FILE_CHOOSER_ACTION_OPEN,
                                                                "_Open", "_Cancel");
    if (!patterns.empty()) {
        GtkFileFilter* filter = gtk_file_filter_new();
        for (const auto& p : patterns) gtk_file_filter_add_pattern(filter, p.c_str());
        gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), filter);
    }
    auto* callback = new std::function<void(std::optional<std::string>)>(std::move(done));
    g_signal_connect(chooser, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, gint response, gpointer data) {
                         auto* cb = static_cast<std::function<void(std::optional<std::string>)>*>(data);
                         std::optional<std::string> path;
                         if (response == GTK_RESPONSE_ACCEPT) {
                             char* file = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog));
                             if (file) path = file;
                             g_free(file);
                         }
                         (*cb)(path);
                         delete cb;
                         g_object_unref(dialog);
                     }), callback);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser));
}

}  // namespace

}  // namespace plat::shell

extern "C" __attribute__((visibility("default"))) const plat::shell::ModuleEntry* lectra_platform_desktop_entry() {
    static const plat::shell::ModuleEntry entry{plat::shell::GtkAvailable,     plat::shell::GtkRun,
                                                plat::shell::GtkQuit,          plat::shell::GtkCaptureWindow,
                                                plat::shell::GtkChooseFile,    plat::shell::GtkSetWindowTitle};
    return &entry;
}
