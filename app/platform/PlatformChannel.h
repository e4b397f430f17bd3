// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

namespace pm::platform {

/// A platform service that the runner registers under a channel name, e.g. "pellmar/preferences".
/// The app only ever looks channels up by that name (PlatformRegistry::get). A kind that this
/// platform cannot serve is still registered and answers isAvailable() false with its reason.
class PlatformChannel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool available READ isAvailable CONSTANT)
public:
    explicit PlatformChannel(QString name, QObject *parent = nullptr) : QObject(parent), m_name(std::move(name)) {}

    [[nodiscard]] const QString &name() const { return m_name; }
    [[nodiscard]] virtual bool isAvailable() const { return true; }
    [[nodiscard]] virtual QString unavailableReason() const { return {}; }

private:
    QString m_name;
};

/// Stand-in for a kind this platform (or this build) does not provide yet: says so, never fakes success.
class UnavailableChannel : public PlatformChannel {
    Q_OBJECT
public:
    UnavailableChannel(QString name, QString reason, QObject *parent = nullptr)
        : PlatformChannel(std::move(name), parent), m_reason(std::move(reason))
    {}
    bool isAvailable() const override { return false; }
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};

} // namespace pm::platform
