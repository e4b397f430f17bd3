// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumMenuState.h"

#include "ForumTexts.h"
#include "core/Detached.h"
#include "models/ForumRecords.h"
#include "services/api/ForumsApi.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QPointer>

namespace pm {

namespace {

// Decides what a forum's overflow menu offers and runs its destructive actions as coroutines. One
// rule, forumMenuActions, feeds both the item list and the check made when an item is pressed, so
// the two agree. Leave and delete first pass through confirmedCall, which shows the alert and then
// gathers signer and forum id; the request follows with the busy flag raised. The object may be
// destroyed while a flow is suspended, so the flows hold a QPointer and their own copy of the
// ports. The public constructor without ports plugs in the live services built here.
ForumMenuPorts livePorts()
{
    ForumMenuPorts p;
    p.confirm = [](QString title, QString message, QString confirm, QString icon) -> QCoro::Task<bool> {
        AlertOptions o;
        o.tone = PellmarAlertTone::Error;
        o.title = std::move(title);
        o.message = std::move(message);
        o.icon = std::move(icon);
        o.actions = {AlertAction{lookupText(forum::viewTexts(), QStringLiteral("cancel")), false},
                     AlertAction{std::move(confirm), true, true, true}};
        const QVariant answer = co_await AlertService::instance().showPellmarAlert(std::move(o));
        // An invalid answer, one that carries no button value, counts as a refusal.
        co_return answer.isValid() && answer.toBool();
    };
    p.signer = &currentForumSigner;
    p.leave = [](qint64 uid, QString password, qint64 fid) { return api::leaveForum(uid, std::move(password), fid); };
    p.remove = [](qint64 uid, QString password, qint64 fid) { return api::removeForum(uid, std::move(password), fid); };
    p.snackbar = [](QString text) { SnackbarService::instance().show(text, SnackbarService::Info); };
    return p;
}

QString text(const char *key) { return lookupText(forum::viewTexts(), QString::fromLatin1(key)); }

} // namespace

// Role 100 gives edit, pin, delete; role 50 with membership gives edit, pin, leave; role 0 without
// membership gives an empty list. The order of insertion is the order on screen.
QStringList forumMenuActions(qint64 role, bool joined)
{
    QStringList actions;
    if (role >= kForumAdminRole)
        actions << QStringLiteral("edit") << QStringLiteral("pin");
    if (role >= kForumOwnerRole)
        actions << QStringLiteral("delete");
    else if (joined)
        actions << QStringLiteral("leave");
    return actions;
}

ForumMenuState::ForumMenuState(QObject *parent) : ForumMenuState(livePorts(), parent) {}

ForumMenuState::ForumMenuState(ForumMenuPorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    // The items hold localized text but notify through inputsChanged, so a language switch must
    // emit both signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit inputsChanged();
    });
}

// The id is kept as text here and parsed in confirmedCall, so a malformed one is accepted now and
// stops the flow later.
void ForumMenuState::setForumId(const QString &id)
{
    if (id == m_forumId)
        return;
    m_forumId = id;
    emit inputsChanged();
}

void ForumMenuState::setRole(int role)
{
    if (role == m_role)
        return;
    m_role = role;
    emit inputsChanged();
}

void ForumMenuState::setJoined(bool joined)
{
    if (joined == m_joined)
        return;
    m_joined = joined;
    emit inputsChanged();
}

QVariantList ForumMenuState::items() const
{
    QVariantList out;
    for (const QString &action : forumMenuActions(m_role, m_joined)) {
        QVariantMap item{{QStringLiteral("action"), action}};
        if (action == QLatin1String("edit")) {
            // This overload of insert merges a whole map, so the action entry set above stays.
            item.insert(
                {{QStringLiteral("text"), text("editForum")}, {QStringLiteral("icon"), icons::glyph(icons::edit)}});
        } else if (action == QLatin1String("pin")) {
            item.insert({{QStringLiteral("text"), text("pinPost")},
                         {QStringLiteral("icon"), icons::glyph(icons::pushPin)},
                         {QStringLiteral("tone"), QStringLiteral("primary")}});
        } else if (action == QLatin1String("delete")) {
            item.insert({{QStringLiteral("text"), text("deleteForum")},
                         {QStringLiteral("icon"), icons::glyph(icons::trash)},
                         {QStringLiteral("tone"), QStringLiteral("error")}});
        } else {
            // The last branch stands for "leave". An action added to forumMenuActions needs its
            // own branch above, or it would appear with the leave text and icon.
            item.insert({{QStringLiteral("text"), text("leaveForum")},
                         {QStringLiteral("icon"), icons::glyph(icons::exitToApp)},
                         {QStringLiteral("tone"), QStringLiteral("error")}});
        }
        out.append(item);
    }
    return out;
}

QVariantMap ForumMenuState::texts() const { return L10n::instance().texts(forum::viewTexts()); }

// Checks the action against the current role and membership, since a press may come from a list
// built before they changed: "delete" at role 50 is dropped silently. The flows are started
// without waiting, so this returns before they finish.
void ForumMenuState::activate(const QString &action)
{
    if (!forumMenuActions(m_role, m_joined).contains(action))
        return;
    if (action == QLatin1String("edit"))
        emit editRequested();
    else if (action == QLatin1String("pin"))
        emit pinRequested();
    else if (action == QLatin1String("leave"))
        runDetached(leaveFlow(), QStringLiteral("ForumMenuButton.leave"));
    else if (action == QLatin1String("delete"))
        runDetached(deleteFlow(), QStringLiteral("ForumMenuButton.delete"));
}

void ForumMenuState::setBusy(bool on)
{
    if (on == m_busy)
        return;
    m_busy = on;
    emit busyChanged();
}

// The action text serves as both the alert's title and its confirm button. Parameters are taken by
// value so that the coroutine frame owns them across the wait.
QCoro::Task<std::optional<std::tuple<qint64, QString, qint64>>>
ForumMenuState::confirmedCall(QString action, QString message, QString icon)
{
    QPointer self(this);
    // The copy keeps the callable alive for the whole wait even if the menu is destroyed
    // meanwhile.
    ForumMenuPorts ports = m_ports;
    const bool confirmed = co_await ports.confirm(action, std::move(message), action, std::move(icon));
    // The pointer is tested before any member is read again, because the menu can vanish while the
    // alert is open.
    if (!self || !confirmed)
        co_return std::nullopt;
    bool ok = false;
    // Id and signer are read after the alert, so they reflect the state at confirmation. "12"
    // parses to 12; an empty or non-numeric id clears ok and ends the flow without a request.
    const qint64 fid = m_forumId.toLongLong(&ok);
    const std::optional<ForumSigner> signer = ports.signer();
    if (!ok || !signer)
        co_return std::nullopt;
    // The order is uid, password, forum id; both flows unpack it by position.
    co_return std::tuple(signer->first, signer->second, fid);
}

QCoro::Task<void> ForumMenuState::leaveFlow()
{
    QPointer self(this);
    const auto args = co_await confirmedCall(text("leaveForum"), text("leaveMessage"), icons::glyph(icons::warning));
    if (!self || !args)
        co_return;
    ForumMenuPorts ports = m_ports;
    // Raised after the confirmation, so an open or cancelled alert never counts as busy.
    setBusy(true);
    const bool left = co_await ports.leave(std::get<0>(*args), std::get<1>(*args), std::get<2>(*args));
    (void)left; // the reloaded page shows the membership either way
    if (!self)
        co_return;
    // Busy drops before changed() goes out, so a listener that reads the state finds the menu
    // idle.
    setBusy(false);
    emit changed();
}

// Unlike leaveFlow, this one acts on the result: a refused removal shows a message and sends
// neither closeRequested() nor changed().
QCoro::Task<void> ForumMenuState::deleteFlow()
{
    QPointer self(this);
    const auto args = co_await confirmedCall(text("deleteForum"), text("deleteMessage"),
                                             icons::glyph(icons::deleteForever));
    if (!self || !args)
        co_return;
    ForumMenuPorts ports = m_ports;
    setBusy(true);
    const bool removed = co_await ports.remove(std::get<0>(*args), std::get<1>(*args), std::get<2>(*args));
    if (!self)
        co_return;
    setBusy(false);
    if (!removed) {
        ports.snackbar(text("deleteFailed"));
        co_return;
    }
    // The page is asked to close first, then the message appears, and changed() comes last.
    emit closeRequested();
    ports.snackbar(text("forumDeleted"));
    emit changed();
}

} // namespace pm
