// A movie player on playbin with the GTK video sink. Its states come from
// the pipeline: playing once the pipeline runs, paused once it has stopped
// where it was asked to, ended at the end of the stream, failed on the
// pipeline's first error (no such file, not a movie, no decoder for it).
// The sink's widget shows over the player's view while the movie plays or
// pauses; stopped, ended or failed, the view's placeholder shows (a play
// mark, crossed out on failure); a tap on the view pauses or plays. Only
// local files play: a URL other than "file://" and an absolute path fails
// at once, so a book cannot make the player fetch anything from the
// network. The pipeline's bus is watched on GLib's default context, which
// the shell runs on main.
#include "desktop/GstMoviePlayer.h"

#include <gst/gst.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <functional>
#include <optional>
#include <string_view>

#include "core/Files.h"
#include "core/Runtime.h"
#include "desktop/NativeOverlay.h"
#include "ui/Controls.h"

namespace plat {

namespace {

// Whether the media framework has started with the two elements the player
// needs; tried once, and a failure said once.
bool MediaReady() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    GError* error = nullptr;
    ready = gst_init_check(nullptr, nullptr, &error) ? 1 : 0;
    if (!ready) {
        Log(std::string("movie player: the media framework does not start (") +
            (error && error->message ? error->message : "no reason given") + "); movies do not play");
        if (error) g_error_free(error);
        return false;
    }
    for (const char* element : {"playbin", "gtksink"}) {
        GstElementFactory* factory = gst_element_factory_find(element);
        if (!factory) {
            Log(std::string("movie player: the media framework has no ") + element + "; movies do not play");
            ready = 0;
            return false;
        }
        gst_object_unref(factory);
    }
    return true;
}

// The path of a local file's URL as the reading scene forms it ("file://"
// and the absolute path as it stands); nothing for any other URL.
std::optional<std::string> LocalPath(const std::string& url) {
    constexpr std::string_view kScheme = "file://";
    if (url.compare(0, kScheme.size(), kScheme) != 0) return std::nullopt;
    std::string path = url.substr(kScheme.size());
    if (path.empty() || path.front() != '/') return std::nullopt;
    return path;
}

// The player's view: the placeholder, with the sink's picture over it in
// the shell's window while the player shows it. A tap on it is the
// player's to answer (onTap).
class GstMovieView final : public MoviePlaceholderView {
public:
    explicit GstMovieView(Rect frame) : MoviePlaceholderView(frame) {
        m_frameObserver = observeFrame([this](View*, Rect, Rect) {
            if (m_picture) m_picture->place();
        });
        addGestureRecognizer(std::make_shared<TapGestureRecognizer>([this](GestureRecognizer*) {
            if (onTap) onTap();
        }));
    }
    std::function<void()> onTap;
    ~GstMovieView() override { removeFrameObserver(m_frameObserver); }
    void attachPicture(GtkWidget* widget) {
        m_picture = std::make_unique<NativeOverlay>(*this, widget, NativeOverlay::Input::PassedThrough);
        m_picture->setShown(false);
    }
    // The player goes before the view may: its picture goes with it.
    void detachPicture() { m_picture.reset(); }
    void showPicture(bool shown) {
        if (m_picture) m_picture->setShown(shown);
    }

protected:
    void didMoveToWindow() override {
        if (m_picture) m_picture->place();
    }

private:
    std::unique_ptr<NativeOverlay> m_picture;
    uint64_t m_frameObserver = 0;
};

class GstMoviePlayer final : public MoviePlayer {
public:
    explicit GstMoviePlayer(std::string fileUrl)
        : MoviePlayer(std::move(fileUrl)), m_view(std::make_shared<GstMovieView>(Rect(0, 0, 320, 180))) {}
    // Once made: a tap on the view pauses a playing movie and plays one that
    // is paused, stopped or at its end (from the start).
    void answerTaps() {
        std::weak_ptr<Object> weakSelf = weak_from_this();
        m_view->onTap = [weakSelf] {
            auto self = std::static_pointer_cast<GstMoviePlayer>(weakSelf.lock());
            if (!self) return;
            if (self->m_state == MoviePlaybackState::Playing) self->pause();
            else self->play();
        };
    }
    ~GstMoviePlayer() override {
        if (m_watch) g_source_remove(m_watch);
        if (m_pipeline) {
            gst_element_set_state(m_pipeline, GST_STATE_NULL);
            gst_object_unref(m_pipeline);
        }
        m_view->detachPicture();
    }

    void prepareToPlay() override {
        PLAT_ASSERT_MAIN();
        if (!build() || m_asked != Asked::Nothing) return;
        changeState(GST_STATE_PAUSED);
    }

    void play() override {
        PLAT_ASSERT_MAIN();
        if (m_state == MoviePlaybackState::Playing || !build()) return;
        if (m_state == MoviePlaybackState::Ended) {
            // Played again from the start; the next state reported is
            // playing.
            gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                    GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
            m_state = MoviePlaybackState::Stopped;
        }
        m_asked = Asked::Play;
        changeState(GST_STATE_PLAYING);
    }

    void pause() override {
        PLAT_ASSERT_MAIN();
        if (m_state != MoviePlaybackState::Playing && m_asked != Asked::Play) return;
        m_asked = Asked::Pause;
        changeState(GST_STATE_PAUSED);
    }

    void stop() override {
        PLAT_ASSERT_MAIN();
        if (m_state == MoviePlaybackState::Failed || !m_pipeline) return;
        m_asked = Asked::Nothing;
        gst_element_set_state(m_pipeline, GST_STATE_READY);
        m_view->showPicture(false);
        setPlaybackState(MoviePlaybackState::Stopped);
    }

    MoviePlaybackState playbackState() const override { return m_state; }
    std::shared_ptr<View> view() override { return m_view; }
    bool isPreparedToPlay() const override { return m_prepared; }

private:
    enum class Asked { Nothing, Play, Pause };

    // The pipeline, made once; false (and failed) when there is none.
    bool build() {
        if (m_state == MoviePlaybackState::Failed) return false;
        if (m_pipeline) return true;
        const auto path = LocalPath(contentURL());
        if (!path) {
            fail("not a local file's address");
            return false;
        }
        struct stat info {};
        if (::stat(path->c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            fail("no such file");
            return false;
        }
        GError* error = nullptr;
        gchar* uri = g_filename_to_uri(path->c_str(), nullptr, &error);
        if (!uri) {
            if (error) g_error_free(error);
            fail("the path makes no address");
            return false;
        }
        m_pipeline = gst_element_factory_make("playbin", nullptr);
        GstElement* sink = gst_element_factory_make("gtksink", nullptr);
        if (!m_pipeline || !sink) {
            g_free(uri);
            if (sink) gst_object_unref(sink);
            fail("the media framework makes no player");
            return false;
        }
        gst_object_ref_sink(m_pipeline);
        g_object_set(m_pipeline, "uri", uri, "video-sink", sink, nullptr);  // the pipeline takes the sink
        g_free(uri);
        GtkWidget* widget = nullptr;
        g_object_get(sink, "widget", &widget, nullptr);
        if (widget) {
            m_view->attachPicture(widget);
            g_object_unref(widget);
        }
        GstBus* bus = gst_element_get_bus(m_pipeline);
        m_watch = gst_bus_add_watch(
            bus,
            +[](GstBus*, GstMessage* message, gpointer self) -> gboolean {
                static_cast<GstMoviePlayer*>(self)->onMessage(message);
                return G_SOURCE_CONTINUE;
            },
            this);
        gst_object_unref(bus);
        return true;
    }

    // Asks the pipeline for `target`; a change that fails at once fails the
    // player with the error it posted.
    void changeState(GstState target) {
        if (gst_element_set_state(m_pipeline, target) == GST_STATE_CHANGE_FAILURE) {
            GstBus* bus = gst_element_get_bus(m_pipeline);
            GstMessage* error = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
            gst_object_unref(bus);
            if (error) {
                onMessage(error);
                gst_message_unref(error);
            }
            if (m_state != MoviePlaybackState::Failed) fail("the pipeline refused to start");
            return;
        }
        follow();
    }

    void onMessage(GstMessage* message) {
        if (m_state == MoviePlaybackState::Failed) return;
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ERROR: {
            GError* error = nullptr;
            gchar* debug = nullptr;
            gst_message_parse_error(message, &error, &debug);
            fail(error && error->message ? error->message : "an error without a message");
            if (error) g_error_free(error);
            g_free(debug);
            break;
        }
        case GST_MESSAGE_EOS:
            // The last picture stays in the sink; the placeholder shows
            // instead until the movie is played again.
            m_asked = Asked::Nothing;
            gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
            m_view->showPicture(false);
            setPlaybackState(MoviePlaybackState::Ended);
            break;
        case GST_MESSAGE_STATE_CHANGED:
        case GST_MESSAGE_ASYNC_DONE:
            if (GST_MESSAGE_SRC(message) == GST_OBJECT(m_pipeline)) follow();
            break;
        default:
            break;
        }
    }

    // Reports the state the pipeline has come to, as far as it is the one
    // asked for.
    void follow() {
        if (m_state == MoviePlaybackState::Failed || m_state == MoviePlaybackState::Ended) return;
        GstState current = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
        gst_element_get_state(m_pipeline, &current, &pending, 0);
        if (current >= GST_STATE_PAUSED) m_prepared = true;
        if (current == GST_STATE_PLAYING && m_asked == Asked::Play) {
            m_view->showPicture(true);
            setPlaybackState(MoviePlaybackState::Playing);
        } else if (current == GST_STATE_PAUSED && pending == GST_STATE_VOID_PENDING && m_asked == Asked::Pause) {
            setPlaybackState(MoviePlaybackState::Paused);
        }
    }

    void fail(const std::string& why) {
        Log("movie player: " + fs::fileName(contentURL()) + " cannot be played: " + why);
        if (m_pipeline) gst_element_set_state(m_pipeline, GST_STATE_NULL);
        m_asked = Asked::Nothing;
        m_view->showPicture(false);
        m_view->setFailed(true);
        setPlaybackState(MoviePlaybackState::Failed);
    }

    std::shared_ptr<GstMovieView> m_view;
    GstElement* m_pipeline = nullptr;
    guint m_watch = 0;
    Asked m_asked = Asked::Nothing;
    bool m_prepared = false;
};

}  // namespace

std::shared_ptr<MoviePlayer> MakeGstMoviePlayer(const std::string& fileUrl) {
    if (!MediaReady()) return nullptr;
    auto player = std::make_shared<GstMoviePlayer>(fileUrl);
    player->answerTaps();
    return player;
}

}  // namespace plat
