// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// What the reconnect banner says of the realtime socket: nothing while it is connected (or no
/// one is signed in), else that it reconnects, with the attempt out of the socket's 5 a minute.
class ReconnectBannerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(QString text READ text NOTIFY changed)
public:
    /// The socket's reconnect attempts per 60 s window.
    static constexpr int kAttemptLimit = 5;
    explicit ReconnectBannerState(QObject *parent = nullptr);
    /// The attempt shown: the count held to 0..5 (it runs past 5 during the pause after the limit).
    [[nodiscard]] static int shownAttempts(int attempts);
    [[nodiscard]] static QString textFor(int attempts, const QString &language);
    [[nodiscard]] bool shown() const;
    [[nodiscard]] QString text() const;

signals:
    void changed();
};

} // namespace pm
