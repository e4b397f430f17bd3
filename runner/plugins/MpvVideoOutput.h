// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/PlatformChannel.h"

#include <optional>

namespace pm::runner {

/// Video output of the media player: the app's video surface draws libmpv's frames through the
/// OpenGL render API, so it needs the OpenGL scene graph. Unavailable (saying why) when the windows
/// render with another backend or the platform gives no OpenGL context.
class MpvVideoOutput final : public platform::PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    bool isAvailable() const override { return unavailableReason().isEmpty(); }
    QString unavailableReason() const override;

private:
    mutable std::optional<bool> m_contextWorks; // tried once: making a context is not free
};

} // namespace pm::runner
