// A movie for the movie tests, made when a test runs with the media
// framework's own test source: `frames` pictures of colour bars that move
// 8 pixels to the left from each picture to the next, 160 × 120 at 15 a
// second, encoded as Theora in Ogg.
#pragma once

#include <gst/gst.h>

#include <string>

namespace plat::test {

// Answers whether the movie was written to `path`.
inline bool WriteTestMovie(const std::string& path, int frames) {
    if (!gst_init_check(nullptr, nullptr, nullptr)) return false;
    const std::string description = "videotestsrc pattern=smpte horizontal-speed=8 num-buffers=" + std::to_string(frames) +
                                    " ! video/x-raw,width=160,height=120,framerate=15/1 ! theoraenc ! oggmux"
                                    " ! filesink name=out";
    GstElement* pipeline = gst_parse_launch(description.c_str(), nullptr);
    if (!pipeline) return false;
    GstElement* out = gst_bin_get_by_name(GST_BIN(pipeline), "out");
    g_object_set(out, "location", path.c_str(), nullptr);
    gst_object_unref(out);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus* bus = gst_element_get_bus(pipeline);
    GstMessage* end =
        gst_bus_timed_pop_filtered(bus, 60 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool written = end && GST_MESSAGE_TYPE(end) == GST_MESSAGE_EOS;
    if (end) gst_message_unref(end);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return written;
}

}  // namespace plat::test
