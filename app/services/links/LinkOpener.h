// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

/// The state of one open "Confirm Navigation" dialog, which its view (LinkWarningContent.qml)
/// shows: the message, the offer to trust the host and the way to the protection notes.
class LinkWarningState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by LinkOpener for each warning")
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(bool offerTrust READ offerTrust CONSTANT)
    Q_PROPERTY(bool trustChecked READ trustChecked WRITE setTrustChecked NOTIFY trustCheckedChanged)

public:
    LinkWarningState(QString message, bool offerTrust, QPointer<QObject> context, QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] bool offerTrust() const { return m_offerTrust; }
    [[nodiscard]] bool trustChecked() const { return m_trustChecked; }
    void setTrustChecked(bool checked);
    Q_INVOKABLE void showProtectionInfo();

signals:
    void trustCheckedChanged();

private:
    QString m_message;
    bool m_offerTrust = false;
    bool m_trustChecked = false;
    QPointer<QObject> m_context;
};

/// The one way a tapped link leaves the app. Web links open in the system browser, after the
/// "Confirm Navigation" dialog when their host is not trusted (DomainTrust); hosts marked
/// always-external skip it. mailto: and other schemes go to the system after a confirmation that
/// shows the whole address; file:, javascript:, data: and blob: links are refused. The context is
/// the view the link was tapped in: once it is gone, nothing more is shown for the link.
class LinkOpener : public QObject, public Service<LinkOpener> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    friend class Service<LinkOpener>;

public:
    static LinkOpener *create(QQmlEngine *, QJSEngine *);

    /// Never fails towards the caller: what goes wrong is logged.
    QCoro::Task<void> open(QPointer<QObject> context, QString uri);
    /// QML: LinkOpener.openLink(view, url).
    Q_INVOKABLE void openLink(QObject *context, const QString &uri);

    /// True when the web link may open without asking or the user chose to open it.
    QCoro::Task<bool> confirmIfUntrusted(QPointer<QObject> context, QUrl uri);
    /// True only for "Open Anyway".
    QCoro::Task<bool> showLinkWarningDialog(QPointer<QObject> context, QUrl uri);
    /// The "About Domain Protection" notes; returns when they are closed.
    static QCoro::Task<void> showDomainProtectionInfo(QPointer<QObject> context);

    /// The open warning with this id, for its view.
    Q_INVOKABLE [[nodiscard]] pm::LinkWarningState *warning(int id) const { return m_warnings.value(id); }

private:
    LinkOpener() = default;
    QCoro::Task<void> openChecked(QPointer<QObject> context, QString uri);
    QCoro::Task<bool> confirmOtherScheme(QPointer<QObject> context, QString link);

    QHash<int, QPointer<LinkWarningState>> m_warnings;
    int m_nextWarning = 0;
};

} // namespace pm
