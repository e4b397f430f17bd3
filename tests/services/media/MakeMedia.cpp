// SPDX-License-Identifier: GPL-3.0-or-later
// make_media OUT.webm WIDTH HEIGHT SECONDS: encodes libav's moving test picture as VP8 WebM
// through libmpv's encoder, for the playback tests and benchmarks.
#include "services/media/MpvLibrary.h"

#include <cstdio>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: make_media OUT.webm WIDTH HEIGHT SECONDS\n");
        return 2;
    }
    const pm::media::MpvFunctions &f = pm::media::mpv();
    mpv_handle *h = f.create();
    if (!h)
        return 1;
    f.setOptionString(h, "config", "no");
    f.setOptionString(h, "terminal", "no");
    f.setOptionString(h, "o", argv[1]);
    f.setOptionString(h, "of", "webm");
    f.setOptionString(h, "ovc", "libvpx");
    f.setOptionString(h, "ovcopts", "b=800k,deadline=realtime,cpu-used=8");
    f.setOptionString(h, "audio", "no");
    int rc = 1;
    if (f.initialize(h) >= 0) {
        const std::string source = std::string("av://lavfi:testsrc=size=") + argv[2] + "x" + argv[3]
            + ":rate=25:duration=" + argv[4];
        const char *load[] = {"loadfile", source.c_str(), nullptr};
        if (f.command(h, load) >= 0) {
            for (;;) {
                const mpv_event *event = f.waitEvent(h, 60);
                if (event->event_id == MPV_EVENT_END_FILE) {
                    rc = static_cast<const mpv_event_end_file *>(event->data)->reason == MPV_END_FILE_REASON_EOF ? 0
                                                                                                                 : 1;
                    break;
                }
                if (event->event_id == MPV_EVENT_SHUTDOWN || event->event_id == MPV_EVENT_NONE)
                    break;
            }
        }
    }
    f.terminateDestroy(h);
    return rc;
}
