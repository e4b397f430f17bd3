// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/UserProfile.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

class Timer;

/// The call page's state: which view the call service's state asks for, the peer's name, the
/// status and duration lines, and the camera picker. Removing the page (its state going) hangs up
/// the call it was opened for.
class CallPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // A double for QML: every uid the server hands out is exact in it.
    Q_PROPERTY(double peerUid READ peerUidNumber WRITE setPeerUidNumber NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
    Q_PROPERTY(QString view READ view NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString initial READ initial NOTIFY changed)
    Q_PROPERTY(QString peerName READ peerName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString endText READ endText NOTIFY changed)
    Q_PROPERTY(bool waiting READ waiting NOTIFY changed)

public:
    explicit CallPageState(QObject *parent = nullptr);
    ~CallPageState() override;

    [[nodiscard]] qint64 peerUid() const { return m_peerUid; }
    void setPeerUid(qint64 uid);
    [[nodiscard]] double peerUidNumber() const { return double(m_peerUid); }
    void setPeerUidNumber(double uid) { setPeerUid(qint64(uid)); }
    [[nodiscard]] QVariantMap texts() const;
    /// "none", "incoming", "active" or "ended".
    [[nodiscard]] QString view() const;
    /// The room alias, else "UID <uid>" (ringing and ended views).
    [[nodiscard]] QString displayName() const;
    [[nodiscard]] QString initial() const;
    /// "UID <uid>" until the profile is known, then the alias or the username.
    [[nodiscard]] QString peerName() const;
    [[nodiscard]] QString avatarUrl() const;
    /// "Calling…", "Connecting…" or the time since the call connected.
    [[nodiscard]] QString statusText() const;
    [[nodiscard]] QString endText() const;
    /// "Waiting for the peer…" shows: not connected and no remote video yet.
    [[nodiscard]] bool waiting() const;
    [[nodiscard]] std::optional<QString> pageCallId() const { return m_pageCallId; }

    /// The Close button of the ended view: forget the call, then leave.
    Q_INVOKABLE void closeEnded();
    /// The camera picker: the cameras come back through camerasListed, failures as a snackbar.
    Q_INVOKABLE void pickCamera();
    Q_INVOKABLE void chooseCamera(const QString &deviceId);
    /// The page goes: hang up the call it was opened for while it still runs.
    Q_INVOKABLE void dispose();

    [[nodiscard]] static QString endReasonText(int reason, const QString &language);
    [[nodiscard]] static QString text(const QString &key);

signals:
    void changed();
    /// [{deviceId, label}] with the labels already filled in ("Camera 2").
    void camerasListed(const QVariantList &cameras);

private:
    void onServiceChanged();
    QCoro::Task<void> listCameras();
    QCoro::Task<void> switchTo(QString deviceId);
    QCoro::Task<void> loadProfile();

    qint64 m_peerUid = 0;
    bool m_uidSet = false;
    bool m_disposed = false;
    std::optional<QString> m_pageCallId;
    std::optional<UserProfile> m_profile;
    Timer *m_tick = nullptr;
};

} // namespace pm
