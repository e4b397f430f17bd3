// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QCoro/QCoroTask>

#include <optional>

namespace pm::platform {

/// Keeps the display awake (video playback, calls).
class WakeLockChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// True when the system now holds the display awake for us.
    virtual QCoro::Task<bool> enable(QString reason) = 0;
    /// True when nothing is held any more.
    virtual QCoro::Task<bool> disable() = 0;
    [[nodiscard]] virtual bool isEnabled() const = 0;
};

/// The system's output volume, 0.0 .. 1.0.
class VolumeChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    [[nodiscard]] virtual std::optional<double> volume() const = 0;
    virtual bool setVolume(double volume) = 0;
};

/// The system's own emoji and symbol picker.
class EmojiPickerChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// False when there is no picker to show.
    virtual bool showPicker() = 0;
};

enum class LocalAuthResult { Success, Cancelled, Unavailable, Failed };

/// Biometric check of the person at the device.
class LocalAuthChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;
    /// The device is supported and can check biometrics now.
    virtual QCoro::Task<bool> canCheckBiometrics() = 0;
    /// Biometrics only, no fallback to the device password.
    virtual QCoro::Task<LocalAuthResult> authenticate(QString reason) = 0;
};

} // namespace pm::platform
