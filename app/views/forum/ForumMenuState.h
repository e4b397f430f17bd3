// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/forums/ForumSigner.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace pm {

/// The actions a forum role allows, in menu order: "edit" and "pin" from role 50, "delete" from
/// role 100, and otherwise "leave" for a member. The owner never leaves.
[[nodiscard]] QStringList forumMenuActions(qint64 role, bool joined);

/// What the menu's flows ask of the app; the defaults are the live services.
struct ForumMenuPorts {
    /// The alert: true when the user chose the destructive action.
    std::function<QCoro::Task<bool>(QString title, QString message, QString confirm, QString icon)> confirm;
    std::function<std::optional<ForumSigner>()> signer;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid)> leave;
    std::function<QCoro::Task<bool>(qint64 uid, QString password, qint64 fid)> remove;
    std::function<void(QString text)> snackbar;
};

/// The overflow menu of a forum page: the items its role allows, and the leave and delete flows
/// behind them. The page reloads on changed() and closes itself on closeRequested().
class ForumMenuState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString forumId READ forumId WRITE setForumId NOTIFY inputsChanged)
    Q_PROPERTY(int role READ role WRITE setRole NOTIFY inputsChanged)
    Q_PROPERTY(bool joined READ joined WRITE setJoined NOTIFY inputsChanged)
    Q_PROPERTY(QVariantList items READ items NOTIFY inputsChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)

public:
    explicit ForumMenuState(QObject *parent = nullptr);
    ForumMenuState(ForumMenuPorts ports, QObject *parent = nullptr);

    [[nodiscard]] QString forumId() const { return m_forumId; }
    void setForumId(const QString &id);
    [[nodiscard]] int role() const { return m_role; }
    void setRole(int role);
    [[nodiscard]] bool joined() const { return m_joined; }
    void setJoined(bool joined);
    /// {action, text, icon, tone ("primary", "error" or "")} per item, built from the inputs.
    [[nodiscard]] QVariantList items() const;
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap texts() const;

    /// "edit" and "pin" ask the page; "leave" and "delete" run their flows.
    Q_INVOKABLE void activate(const QString &action);
    QCoro::Task<void> leaveFlow();
    QCoro::Task<void> deleteFlow();

signals:
    void inputsChanged();
    void busyChanged();
    void textsChanged();
    void editRequested();
    void pinRequested();
    /// The page reloads its data.
    void changed();
    /// The forum is gone: the page closes.
    void closeRequested();

private:
    void setBusy(bool on);
    /// After the alert: the signer and the forum id as an integer, when the user chose the
    /// action, the menu is still there and both are known.
    QCoro::Task<std::optional<std::tuple<qint64, QString, qint64>>> confirmedCall(QString action, QString message,
                                                                                  QString icon);

    ForumMenuPorts m_ports;
    QString m_forumId;
    int m_role = 0;
    bool m_joined = false;
    bool m_busy = false;
};

} // namespace pm
