// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ForwardTargets.h"
#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// One forward as the send request carries it.
struct ForwardSendRequest {
    qint64 uid = 0;
    QString password;
    QString recipient; // the target's room key
    ForwardContent content;
};

/// The server took the forward; the new message's mid when it named one.
struct ForwardReceipt {
    std::optional<qint64> mid;
};

/// The signed-in account, when there is one with a password credential (empty in token mode).
[[nodiscard]] std::optional<ForwardSender> sessionForwardSender();
/// The live request; none when the server did not take the message.
QCoro::Task<std::optional<ForwardReceipt>> sendForwardRequest(ForwardSendRequest request);
/// "Forward this message to <name>?": true only for Confirm.
QCoro::Task<bool> confirmForwardByAlert(QString name);
/// After a forward: true to open the target chat, false to stay, none when dismissed.
QCoro::Task<std::optional<bool>> askStayOrGoByAlert();

/// Where the picker's account, request and dialogs come from; the defaults are the live ones.
struct ForwardPickerPorts {
    std::function<std::optional<ForwardSender>()> sender = &sessionForwardSender;
    std::function<QCoro::Task<std::optional<ForwardReceipt>>(ForwardSendRequest)> send = &sendForwardRequest;
    std::function<QCoro::Task<bool>(QString)> confirm = &confirmForwardByAlert;
    std::function<QCoro::Task<std::optional<bool>>()> stayOrGo = &askStayOrGoByAlert;
};

/// State of the forward target picker: the message to forward, the candidate chats filtered by
/// the search text, one forward at a time with its local copy, and the choice to stay or to open
/// the target chat afterwards. Lives as long as the page; a reply that comes after it is dropped.
class ForwardTargetPickerState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY routerChanged)
    /// The route's extra: a ChatMessage, or anything else (then nothing can be forwarded).
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY messageChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// A forward request runs: the page shows its loading view and ignores taps.
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(pm::ListModelBase *targets READ targets CONSTANT)
    /// What the empty list says: no results for a query, else the search hint.
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY emptyTextChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ForwardTargetPickerState(QObject *parent = nullptr);
    explicit ForwardTargetPickerState(ForwardPickerPorts ports, QObject *parent = nullptr);

    void setPorts(ForwardPickerPorts ports) { m_ports = std::move(ports); }

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QVariant messageValue() const;
    void setMessageValue(const QVariant &value);
    [[nodiscard]] const std::optional<ChatMessage> &message() const { return m_message; }
    void setMessage(std::optional<ChatMessage> message);
    [[nodiscard]] const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] bool sending() const { return m_sending; }
    [[nodiscard]] ForwardTargetListModel *targets() { return &m_targets; }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QVariantMap texts() const;

    /// A tap on the row of this room key; ignored while a forward runs.
    Q_INVOKABLE void tapTarget(const QString &roomKey);
    /// The close button.
    Q_INVOKABLE void close();

    /// Confirmation, forward, then the stay-or-go choice.
    QCoro::Task<void> onTargetTap(ForwardTarget target);
    /// Sends the copy and adds it to the target room; true when the server took it.
    QCoro::Task<bool> forwardTo(ForwardTarget target);
    /// The candidates worked out again from the chat store.
    void rebuild();

    [[nodiscard]] static QString text(const QString &key);

signals:
    void routerChanged();
    void messageChanged();
    void queryChanged();
    void sendingChanged();
    void emptyTextChanged();
    void textsChanged();

private:
    void setSending(bool on);
    void showFailure();

    ForwardPickerPorts m_ports;
    ForwardTargetListModel m_targets;
    QPointer<router::AppRouter> m_router;
    std::optional<ChatMessage> m_message;
    QString m_query;
    bool m_sending = false;
};

} // namespace pm
