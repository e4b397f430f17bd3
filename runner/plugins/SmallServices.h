// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/DeviceServiceChannels.h"
#include "platform/EngineContextChannel.h"
#include "platform/LauncherChannels.h"
#include "platform/SqliteChannel.h"

#include <QDBusConnection>
#include <QPointer>
#include <QQuickView>

namespace pm::runner {

/// The databases folder and the linked SQLite library.
class SqliteInfo final : public platform::SqliteChannel {
    Q_OBJECT
public:
    using SqliteChannel::SqliteChannel;
    QString databasesPath() const override;
    QString libraryVersion() const override;
};

/// The main window's engine, for native extensions.
class QuickEngineContext final : public platform::EngineContextChannel {
    Q_OBJECT
public:
    QuickEngineContext(QString name, QQuickView &view);
    QQmlEngine *engine() const override;
    QQuickWindow *window() const override;

private:
    QPointer<QQuickView> m_view;
};

/// Screen-saver inhibition over org.freedesktop.ScreenSaver; unavailable when no desktop serves it.
class ScreenSaverWakeLock final : public platform::WakeLockChannel {
    Q_OBJECT
public:
    static constexpr auto kService = "org.freedesktop.ScreenSaver";
    static constexpr auto kPath = "/org/freedesktop/ScreenSaver";

    explicit ScreenSaverWakeLock(QString name, QDBusConnection bus = QDBusConnection::sessionBus());
    ~ScreenSaverWakeLock() override;

    bool isAvailable() const override { return m_reason.isEmpty(); }
    QString unavailableReason() const override { return m_reason; }
    QCoro::Task<bool> enable(QString reason) override;
    QCoro::Task<bool> disable() override;
    bool isEnabled() const override { return m_cookie.has_value(); }

private:
    void release(uint cookie);
    QDBusConnection m_bus;
    QString m_reason;
    std::optional<uint> m_cookie;
    quint64 m_generation = 0; // bumped by disable(): an enable still waiting then lets go
};

/// No system mixer interface in this build: reads and writes say so instead of pretending.
class NoSystemVolume final : public platform::VolumeChannel {
    Q_OBJECT
public:
    using VolumeChannel::VolumeChannel;
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override;
    std::optional<double> volume() const override { return std::nullopt; }
    bool setVolume(double) override { return false; }
};

/// Linux desktops have no common emoji picker an application can open.
class NoEmojiPicker final : public platform::EmojiPickerChannel {
    Q_OBJECT
public:
    using EmojiPickerChannel::EmojiPickerChannel;
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override;
    bool showPicker() override { return false; }
};

/// No biometric service is wired into this Linux build.
class NoLocalAuth final : public platform::LocalAuthChannel {
    Q_OBJECT
public:
    using LocalAuthChannel::LocalAuthChannel;
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override;
    QCoro::Task<bool> canCheckBiometrics() override;
    QCoro::Task<platform::LocalAuthResult> authenticate(QString reason) override;
};

/// Linux desktops have no share sheet; callers fall back to their own failure path.
class NoShareSheet final : public platform::ShareChannel {
    Q_OBJECT
public:
    using ShareChannel::ShareChannel;
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override;
    QCoro::Task<platform::ShareResult> share(platform::ShareRequest request) override;
};

} // namespace pm::runner
