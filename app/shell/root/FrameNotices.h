// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm::root {

/// What the root frame shows above the page: the server connection banner (for a signed-in user)
/// and the two security notices, with their texts in the window's language.
class FrameNotices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn WRITE setSignedIn NOTIFY changed)
    Q_PROPERTY(bool bannerVisible READ bannerVisible NOTIFY changed)
    Q_PROPERTY(QString bannerPhase READ bannerPhase NOTIFY changed) // "connecting", "disconnected", "connected"
    Q_PROPERTY(QString bannerText READ bannerText NOTIFY changed)
    Q_PROPERTY(bool fallbackNoticeVisible READ fallbackNoticeVisible NOTIFY changed)
    Q_PROPERTY(bool credentialsNoticeVisible READ credentialsNoticeVisible NOTIFY changed)
    Q_PROPERTY(QString fallbackTitle READ fallbackTitle NOTIFY changed)
    Q_PROPERTY(QString fallbackMessage READ fallbackMessage NOTIFY changed)
    Q_PROPERTY(QString credentialsTitle READ credentialsTitle NOTIFY changed)
    Q_PROPERTY(QString credentialsMessage READ credentialsMessage NOTIFY changed)
    Q_PROPERTY(QString dismissText READ dismissText NOTIFY changed)
public:
    explicit FrameNotices(QObject *parent = nullptr);

    [[nodiscard]] bool signedIn() const { return m_signedIn; }
    void setSignedIn(bool on);

    [[nodiscard]] bool bannerVisible() const;
    [[nodiscard]] QString bannerPhase() const;
    [[nodiscard]] QString bannerText() const;
    [[nodiscard]] bool fallbackNoticeVisible() const;
    [[nodiscard]] bool credentialsNoticeVisible() const;
    [[nodiscard]] QString fallbackTitle() const;
    [[nodiscard]] QString fallbackMessage() const;
    [[nodiscard]] QString credentialsTitle() const;
    [[nodiscard]] QString credentialsMessage() const;
    [[nodiscard]] QString dismissText() const;

    /// A tap on the banner while it shows "disconnected".
    Q_INVOKABLE void retry();
    Q_INVOKABLE void dismissFallback();
    Q_INVOKABLE void dismissCredentials();

signals:
    void changed();

private:
    bool m_signedIn = false;
};

} // namespace pm::root
