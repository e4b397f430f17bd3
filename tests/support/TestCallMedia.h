// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Calls in tests and benches: media stays on loopback, sound goes to a clocked fake sink, and the
// devices are a tone and a bouncing ball, so two sides can tell each other apart by pitch.

#include "plugins/RtcPeerSession.h"

namespace pm::test {

inline void useTestCallMedia(int toneHz = 660)
{
    runner::RtcPeerSession::setLoopbackOnly(true);
    runner::RtcPeerSession::setAudioOutput(QStringLiteral("fakesink sync=true"));
    runner::RtcDevices::setForTests(
        QList<runner::RtcDevice>{{QStringLiteral("audioinput"), QStringLiteral("mic"), QStringLiteral("Tone"),
                                  QStringLiteral("audiotestsrc is-live=true wave=sine freq=%1 volume=0.5").arg(toneHz)},
                                 {QStringLiteral("videoinput"), QStringLiteral("cam"), QStringLiteral("Ball"),
                                  QStringLiteral("videotestsrc is-live=true pattern=ball")}});
}

} // namespace pm::test
