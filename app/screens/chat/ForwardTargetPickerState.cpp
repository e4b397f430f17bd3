// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForwardTargetPickerState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/MessageSendApi.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

namespace pm {

namespace {

// %1 is the target chat's name.
const LocalizedText kTexts[] = {
    {"title", "Forward", "转发", "轉發"},
    {"cancel", "Cancel", "取消", "罷"},
    {"searchHint", "Search users and groups", "请搜索用户和群聊", "請尋用戶與群聊"},
    {"noResults", "No results found", "未搜索到符合项", "未尋得合意之項"},
    {"confirmTitle", "Forward this message?", "确认转发这条消息？", "確認轉發此訊息？"},
    {"confirmText", "Forward this message to %1?", "将这条消息转发给 %1？", "將此訊息轉發予 %1？"},
    {"confirm", "Confirm", "确认", "確認"},
    {"forwarded", "Forwarded", "转发成功", "轉發已成"},
    {"forwardFailed", "Forward failed", "转发失败", "轉發未成"},
    {"afterTitle", "Where to go after forwarding?", "转发后到达哪里？", "轉發後欲往何處？"},
    {"stay", "Stay in current chat", "停留在原位置的聊天框", "留於原位"},
    {"go", "Go to this chat", "到达转发位置的聊天框", "至轉發之位"},
};

QString label(const char *key) { return lookupText(kTexts, QString::fromLatin1(key)); }

// Only a real bool counts: an invalid QVariant or the string "true" is not taken as a yes.
bool isTrue(const QVariant &v) { return v.metaType().id() == QMetaType::Bool && v.toBool(); }

} // namespace

std::optional<ForwardSender> sessionForwardSender()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<QString> password = auth.password();
    // Without a uid or a password there is no sender, and forwardTo then returns before anything
    // is sent. A missing profile does not stop the forward; it only leaves the username empty.
    if (!auth.uid() || !password)
        return std::nullopt;
    return ForwardSender{*auth.uid(), *password, auth.profile() ? auth.profile()->username : QString()};
}

// Taking the request by value keeps its strings in the coroutine frame while the reply is awaited,
// whatever happens to the caller's object.
QCoro::Task<std::optional<ForwardReceipt>> sendForwardRequest(ForwardSendRequest request)
{
    // The server is not told it is a forward: no client id, "forwarded" -1.
    api::SendOptions options;
    options.contentType = request.content.contentType;
    options.fileHash = request.content.fileHash;
    QCoro::Task<api::SendResult> sending = api::sendMessage(request.uid, std::move(request.password),
                                                            request.content.content, request.recipient, options);
    const api::SendResult result = co_await sending;
    // Only a refusal is logged here. Each result that is not sent ends as nullopt, so the caller
    // cannot tell the causes apart.
    if (result.outcome == api::SendResult::Outcome::refused)
        appLogger().warning(QStringLiteral("ForwardTargetPicker.forwardTo refused"), result.error);
    if (!result.isSent())
        co_return std::nullopt;
    co_return ForwardReceipt{result.mid};
}

QCoro::Task<bool> confirmForwardByAlert(QString name)
{
    AlertOptions o;
    o.title = label("confirmTitle");
    o.message = label("confirmText").arg(name);
    o.actions = {AlertAction{label("cancel"), false}, AlertAction{label("confirm"), true, true}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(std::move(o));
    co_return isTrue(value);
}

QCoro::Task<std::optional<bool>> askStayOrGoByAlert()
{
    AlertOptions o;
    o.message = label("afterTitle");
    o.actions = {AlertAction{label("stay"), false}, AlertAction{label("go"), true, true}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(std::move(o));
    // Anything but a bool becomes nullopt rather than false, so onTargetTap can tell a dismissal,
    // which keeps the picker open, from Stay, which leaves it.
    if (value.metaType().id() != QMetaType::Bool)
        co_return std::nullopt;
    co_return value.toBool();
}

ForwardTargetPickerState::ForwardTargetPickerState(QObject *parent)
    : ForwardTargetPickerState(ForwardPickerPorts{}, parent)
{}

ForwardTargetPickerState::ForwardTargetPickerState(ForwardPickerPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_targets(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForwardTargetPickerState::textsChanged);
    // emptyText comes from the same table as texts, so a language change has to announce it too.
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForwardTargetPickerState::emptyTextChanged);
    rebuild();
}

QString ForwardTargetPickerState::text(const QString &key) { return lookupText(kTexts, key); }

QVariantMap ForwardTargetPickerState::texts() const { return L10n::instance().texts(kTexts); }

void ForwardTargetPickerState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

QVariant ForwardTargetPickerState::messageValue() const
{
    return m_message ? QVariant::fromValue(*m_message) : QVariant();
}

void ForwardTargetPickerState::setMessageValue(const QVariant &value)
{
    // A value of another type is not converted; it clears the message held so far.
    setMessage(value.metaType() == QMetaType::fromType<ChatMessage>() ? std::optional(value.value<ChatMessage>())
                                                                      : std::nullopt);
}

void ForwardTargetPickerState::setMessage(std::optional<ChatMessage> message)
{
    // The comparison must come before the move, which leaves message without its content. An equal
    // message is still stored, and only the signal is withheld.
    const bool same = m_message.has_value() == message.has_value() && (!m_message || m_message->equals(*message));
    m_message = std::move(message);
    if (!same)
        emit messageChanged();
}

void ForwardTargetPickerState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    // emptyText depends only on whether the trimmed query is empty. Going from "" to "ann" signals
    // it, while going from "ann" to "anna", or from "" to a single space, does not.
    const bool hadQuery = !m_query.trimmed().isEmpty();
    m_query = query;
    emit queryChanged();
    if (hadQuery != !m_query.trimmed().isEmpty())
        emit emptyTextChanged();
    rebuild();
}

QString ForwardTargetPickerState::emptyText() const
{
    return text(m_query.trimmed().isEmpty() ? QStringLiteral("searchHint") : QStringLiteral("noResults"));
}

void ForwardTargetPickerState::rebuild()
{
    const ChatDataService &data = ChatDataService::instance();
    // The rows are a snapshot of the store, taken at construction, on each changed query and once
    // a send has ended. The query goes in untrimmed, since the filter trims it itself.
    m_targets.setRows(filterForwardTargets(forwardCandidates(data.contacts(), data.rooms()), m_query));
}

void ForwardTargetPickerState::setSending(bool on)
{
    if (on == m_sending)
        return;
    m_sending = on;
    emit sendingChanged();
}

void ForwardTargetPickerState::showFailure()
{
    SnackbarService::instance().show(text(QStringLiteral("forwardFailed")), SnackbarService::Error);
}

void ForwardTargetPickerState::tapTarget(const QString &roomKey)
{
    if (m_sending)
        return;
    // The key is looked up among the rows shown now, so a key that the filter has taken out does
    // nothing.
    for (const ForwardTarget &t : m_targets.rows())
        if (t.roomKey == roomKey) {
            // The coroutine gets its own copy of the target, because forwardTo rebuilds the rows
            // while the target is still needed.
            runDetached(onTargetTap(t), QStringLiteral("ForwardTargetPicker.onTargetTap"));
            return;
        }
}

void ForwardTargetPickerState::close()
{
    if (m_router)
        m_router->pop();
}

QCoro::Task<void> ForwardTargetPickerState::onTargetTap(ForwardTarget target)
{
    if (m_sending)
        co_return;
    // The picker can be destroyed during each wait below. self then turns null, so it is tested
    // after every co_await before a member is used.
    QPointer self(this);
    QCoro::Task<bool> asking = m_ports.confirm(target.name);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    const bool sent = co_await forwardTo(target);
    if (!self || !sent)
        co_return;
    QCoro::Task<std::optional<bool>> choosing = m_ports.stayOrGo();
    const std::optional<bool> go = co_await choosing;
    // Dismissed: the picker stays for another target.
    if (!self || !go)
        co_return;
    // Popping the page can destroy the picker, after which m_router must not be read. The local
    // pointer and the target in the coroutine frame outlast it.
    QPointer<router::AppRouter> navigator = m_router;
    if (!navigator)
        co_return;
    // Popping before the push makes the chat take the picker's place, so going back does not
    // return to the picker. For Stay the pop is all that happens.
    if (navigator->canPop())
        navigator->pop(); // this page goes here
    // A target with room key "U7" opens "/chat/U7".
    if (*go)
        navigator->push(QStringLiteral("/chat/") + target.roomKey);
}

QCoro::Task<bool> ForwardTargetPickerState::forwardTo(ForwardTarget target)
{
    const std::optional<ForwardSender> sender = m_ports.sender();
    // A message without a mid is turned away, since the mid is what the local copy uses to point
    // back at its original.
    if (!sender || !m_message || !m_message->mid())
        co_return false;
    // m_message can be replaced while the request runs, so a copy is kept: the message added later
    // must describe what was sent.
    const ChatMessage original = *m_message;
    const std::optional<ForwardContent> content = forwardContentOf(original);
    if (!content) {
        appLogger().warning(QStringLiteral("ForwardTargetPicker.forwardTo: this message cannot be forwarded"),
                            textForm(original.type()));
        showFailure();
        co_return false;
    }
    QPointer self(this);
    // Each way out that still has the picker must set this back to false, or tapTarget would go on
    // ignoring taps.
    setSending(true);
    try {
        QCoro::Task<std::optional<ForwardReceipt>> sending = m_ports.send(
            ForwardSendRequest{sender->uid, sender->password, target.roomKey, *content});
        const std::optional<ForwardReceipt> receipt = co_await sending;
        // This also ends a successful send whose picker is gone, so no local copy is added in that
        // case.
        if (!self)
            co_return false;
        if (!receipt) {
            showFailure();
            setSending(false);
            rebuild();
            co_return false;
        }
        // The request carried no client id, so this one is made only after the receipt and serves
        // the local copy alone.
        const QString clientMid = api::newClientMid();
        ChatDataService::instance().addOutgoingMessage(
            target.roomKey, forwardedCopy(original, *sender, receipt->mid, clientMid, nowMs()));
        SnackbarService::instance().show(text(QStringLiteral("forwarded")), SnackbarService::Success);
        setSending(false);
        // Rebuilding after addOutgoingMessage works the rows out from a store that has already
        // been given the copy.
        rebuild();
        co_return true;
    } catch (...) {
        appLogger().error(QStringLiteral("ForwardTargetPicker.forwardTo failed"), currentFailureText());
    }
    // An exception can arrive after the picker was destroyed. Logging it needs no member, but the
    // cleanup does, hence the test.
    if (self) {
        showFailure();
        setSending(false);
        rebuild();
    }
    co_return false;
}

} // namespace pm
