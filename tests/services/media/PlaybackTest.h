// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/api/ApiTestSupport.h"
#include "services/media/MediaPlayer.h"
#include "services/transfer/MediaAddressRule.h"

namespace pm::test {

/// The fake server signed in as the session's server (its media load untapped, through the
/// proxy) and players without a sound device.
class PlaybackTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        media::MediaPlayer::setAudioOutput("null");
        selectFakeServer();
        MediaAddressRule::instance().attach(SessionContext{server->httpUrl(), 1, {}});
    }
};

} // namespace pm::test
