// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// libav's moving test picture encoded as VP8 WebM by libmpv's encoder (for the playback tests'
// helper process and the playback benchmark).
#include "services/media/MpvLibrary.h"

#include <string>

namespace pm::test {

/// True when out was written whole. withSound: a 440 Hz tone as an Opus track beside the picture.
inline bool encodeTestPicture(const char *out, int width, int height, double seconds, bool withSound = false)
{
    const media::MpvFunctions &f = media::mpv();
    mpv_handle *h = f.create();
    if (!h)
        return false;
    f.setOptionString(h, "config", "no");
    f.setOptionString(h, "terminal", "no");
    f.setOptionString(h, "o", out);
    f.setOptionString(h, "of", "webm");
    f.setOptionString(h, "ovc", "libvpx");
    f.setOptionString(h, "ovcopts", "b=800k,deadline=realtime,cpu-used=8");
    if (withSound)
        f.setOptionString(h, "oac", "libopus");
    else
        f.setOptionString(h, "audio", "no");
    bool whole = false;
    if (f.initialize(h) >= 0) {
        std::string source = "av://lavfi:testsrc=size=" + std::to_string(width) + "x" + std::to_string(height)
            + ":rate=25:duration=" + std::to_string(seconds);
        if (withSound)
            source += "[out0];sine=frequency=440:duration=" + std::to_string(seconds) + "[out1]";
        const char *load[] = {"loadfile", source.c_str(), nullptr};
        if (f.command(h, load) >= 0) {
            for (;;) {
                const mpv_event *event = f.waitEvent(h, 60);
                if (event->event_id == MPV_EVENT_END_FILE) {
                    whole = static_cast<const mpv_event_end_file *>(event->data)->reason == MPV_END_FILE_REASON_EOF;
                    break;
                }
                if (event->event_id == MPV_EVENT_SHUTDOWN || event->event_id == MPV_EVENT_NONE)
                    break;
            }
        }
    }
    f.terminateDestroy(h);
    return whole;
}

} // namespace pm::test
