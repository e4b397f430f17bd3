// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserProfileState.h"

#include "SocialSupport.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/DateTimeFormat.h"
#include "screens/chat/home/ChatListFormat.h"
#include "services/api/FriendsApi.h"
#include "services/api/PmApiClient.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"
#include "views/common/SmallViewSupport.h"

namespace pm {

namespace {

// Runs one user's profile page: it loads the profile and the friendship, works out which action
// and menu entry to offer, and carries out friend requests, blocking, copying and navigation.
// load() checks the id and starts runLoad(), which collects its answers in locals and publishes
// them to the members with one changed signal for the getters to be read again. Coroutines that
// touch the page take the account before they suspend, then check through a QPointer that the page
// still exists before using members. m_loadNumber orders the loads, so a newer one makes the
// answers of older ones stale.
QCoro::Task<bool> confirmBlockByAlert()
{
    AlertOptions o;
    o.title = social::text(QStringLiteral("block"));
    o.message = social::text(QStringLiteral("blockQuestion"));
    o.icon = icons::glyph(icons::block);
    o.actions = {{social::text(QStringLiteral("cancel")), false},
                 {social::text(QStringLiteral("block")), true, true, false}};
    const QVariant value = co_await AlertService::instance().showPellmarAlert(o);
    // Only a bool that is true confirms. The type is checked first because toBool() would also
    // turn other values, such as a nonzero number, into a yes.
    co_return value.typeId() == QMetaType::Bool &&value.toBool();
}

void snackbar(const char *key) { SnackbarService::instance().show(social::text(QString::fromLatin1(key))); }

} // namespace

namespace user_profile {

QString joinedText(const QString &createTime)
{
    bool ok = false;
    const double seconds = createTime.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(seconds)) {
        appLogger().error(QStringLiteral("Failed to parse timestamp: ") + createTime, QStringLiteral("not a number"));
        // The caller's text is returned untrimmed; an empty create_time also ends here and shows
        // as empty.
        return createTime;
    }
    return formatEpochSeconds(seconds, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace user_profile

// The alert is the default confirmation; setConfirmBlock() can replace it, which lets runBlock()
// run without a window.
UserProfileState::UserProfileState(QObject *parent) : QObject(parent), m_confirmBlock(&confirmBlockByAlert)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &UserProfileState::textsChanged);
    // actionRow() depends on the friend request and private chat flags, so a flag change has to
    // refresh the bindings even when no load runs.
    connect(&FeatureFlags::instance(), &FeatureFlags::changed, this, &UserProfileState::changed);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        // Other settings do not affect this page; this key feeds markdownIntroduction().
        if (key == settings::enableMarkdownRendering.key)
            emit changed();
    });
}

void UserProfileState::setRouter(router::AppRouter *router)
{
    if (m_router == router)
        return;
    m_router = router;
    emit routerChanged();
}

void UserProfileState::setUserId(const QString &userId)
{
    // The load number is part of the test so that the first assignment loads even when it equals
    // the initial empty id. Both paths of load() raise the number, so setting the same id again
    // afterwards does nothing; a retry goes through load().
    if (userId == m_userId && m_loadNumber > 0)
        return;
    m_userId = userId;
    load();
}

QVariantMap UserProfileState::texts() const { return social::texts(); }

bool UserProfileState::isSelf() const
{
    const std::optional<qint64> own = AuthState::instance().uid();
    // The profile carries its uid as text, so the own uid is compared in decimal form: 42 matches
    // "42". Signed out, or before a profile is there, the answer is false.
    return m_profile && own && QString::number(*own) == m_profile->uid;
}

QString UserProfileState::actionRow() const
{
    // An empty m_isFriend means the friendship could not be determined or nobody is signed in. No
    // button is offered then, since either choice could be wrong.
    if (!m_profile || isSelf() || !m_isFriend)
        return {};
    const FeatureFlags &features = FeatureFlags::instance();
    if (!*m_isFriend) {
        if (!features.friendRequest())
            return {};
        // An unknown block state counts as not blocked, so the button is offered and the server's
        // answer to the request decides.
        return m_blockedByPeer.value_or(false) ? QStringLiteral("blockedByPeer") : QStringLiteral("addFriend");
    }
    return features.privateChat() ? QStringLiteral("sendMessage") : QString();
}

bool UserProfileState::showMenu() const { return m_profile && !isSelf(); }

bool UserProfileState::markdownIntroduction() const
{
    return SettingsStore::instance().get(settings::enableMarkdownRendering);
}

std::optional<qint64> UserProfileState::numericProfileUid() const
{
    return m_profile ? wholeDecimal(m_profile->uid) : std::nullopt;
}

void UserProfileState::load()
{
    // An id that is no whole number names nobody: the page says so and asks the server nothing.
    const std::optional<qint64> viewed = wholeDecimal(m_userId);
    // "0" and "-5" are whole numbers but are turned away as well, as is an empty id.
    if (!viewed || *viewed <= 0) {
        // Raising the number makes a load still under way stale; otherwise its late answer would
        // put the previous user's profile over the invalid page.
        ++m_loadNumber;
        appLogger().info(QStringLiteral("UserProfile: no user to show for the id \"%1\"").arg(m_userId));
        m_invalid = true;
        m_loading = false;
        m_failed = false;
        m_profile.reset();
        emit changed();
        return;
    }
    m_invalid = false;
    runDetached(runLoad(), QStringLiteral("UserProfileScreen.load"));
}

// Without an account the public profile still loads, but the friendship is not asked for. A
// missing profile is no failure: loading ends with m_failed false and hasProfile() false.
QCoro::Task<void> UserProfileState::runLoad()
{
    // The number is taken before the first suspension, so two overlapping loads hold, say, 3 and
    // 4, and only 4 still matches m_loadNumber.
    const quint64 number = ++m_loadNumber;
    m_loading = true;
    m_failed = false;
    emit changed();
    // The coroutine can outlive the page. The pointer turns null when the page is destroyed, and
    // stale() tests it before reading m_loadNumber.
    QPointer self(this);
    // A later load, the page's end or another account makes this one's answer stale.
    auto stale = [&] { return !self || m_loadNumber != number; };
    const std::optional<social::Account> account = social::signedInAccount();
    try {
        const std::optional<qint64> viewed = wholeDecimal(m_userId);
        if (!viewed)
            throw std::runtime_error("Invalid userId"); // load() lets none through
        QString base;
        if (account) {
            base = account->baseUrl;
        } else {
            const QString resolved = co_await PmApiClient::instance().baseUrl();
            base = resolved;
        }
        if (stale())
            co_return;
        std::optional<UserProfile> profile = co_await api::getUserByUid(base, *viewed);
        if (stale())
            co_return;
        std::optional<bool> isFriend;
        std::optional<bool> byMe;
        std::optional<bool> byPeer;
        // The own profile has no friendship with itself, so the three optionals stay empty for it.
        if (profile && account && account->uid != *viewed) {
            const std::optional<FriendRelationship> relation = co_await api::queryRelationship(
                account->uid, account->password, *viewed);
            if (stale())
                co_return;
            if (relation) {
                isFriend = relation->isFriend;
                byMe = relation->blockedByMe;
                byPeer = relation->blockedByPeer;
            } else {
                // When the relationship query has no answer, the friend list can still settle the
                // friendship. It says nothing about blocking, so byMe and byPeer stay empty; if
                // this call has no answer either, isFriend does too and no action is offered.
                const std::optional<QList<qint64>> friends = co_await api::getFriendList(account->uid,
                                                                                         account->password);
                if (stale())
                    co_return;
                if (friends)
                    isFriend = friends->contains(*viewed);
            }
        }
        if (account && !social::stillSignedIn(*account))
            co_return;
        // Nothing suspends from here to the signal, so the bindings never see one user's profile
        // with another's friendship.
        m_profile = std::move(profile);
        // The local profile has been moved from by now, so the time has to be read from m_profile.
        m_joined = m_profile ? user_profile::joinedText(m_profile->createTime) : QString();
        m_isFriend = isFriend;
        m_blockedByMe = byMe;
        m_blockedByPeer = byPeer;
        m_loading = false;
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("UserProfileScreen: _loadProfile failed"), currentFailureText());
        // The log line above uses no member, so it may run for a page that is gone; the state
        // below may not.
        if (stale())
            co_return;
        m_loading = false;
        m_failed = true;
        emit changed();
    }
}

void UserProfileState::addFriend()
{
    if (!social::signedInAccount()) {
        snackbar("notLoggedIn");
        return;
    }
    // This is checked before the dialog opens, so nobody writes a greeting that cannot be sent.
    // runSendFriendRequest() repeats the checks because things may change while the dialog is
    // open.
    if (!numericProfileUid() || m_sending)
        return;
    emit greetingRequested();
}

void UserProfileState::sendFriendRequest(const QString &greeting)
{
    runDetached(runSendFriendRequest(greeting), QStringLiteral("UserProfileScreen.addFriend"));
}

QCoro::Task<void> UserProfileState::runSendFriendRequest(QString greeting)
{
    const std::optional<social::Account> account = social::signedInAccount();
    const std::optional<qint64> target = numericProfileUid();
    if (!account) {
        snackbar("notLoggedIn");
        co_return;
    }
    if (!target || m_sending)
        co_return;
    // Set before the suspension, so a second call made while the request is in flight stops at the
    // check above.
    m_sending = true;
    emit changed();
    QPointer self(this);
    const AddFriendResult result = co_await api::addFriend(account->uid, account->password, *target,
                                                           greeting.trimmed());
    if (!self)
        co_return;
    // Cleared before the account check: after a user switch the result is dropped, but the page
    // must not stay in the sending state.
    m_sending = false;
    emit changed();
    if (!social::stillSignedIn(*account))
        co_return;
    // FRIEND_BLOCKED does not tell which side blocked. m_blockedByMe decides the message, and an
    // unknown value is taken as a block by the peer.
    if (result.ok)
        SnackbarService::instance().show(
            social::textWith(QStringLiteral("requestSent"), QStringLiteral("<name>"), username()));
    else if (result.errorCode != QStringLiteral("FRIEND_BLOCKED"))
        snackbar("requestFailed");
    else if (m_blockedByMe.value_or(false))
        snackbar("youBlocked");
    else
        snackbar("blockedByPeer");
}

void UserProfileState::block() { runDetached(runBlock(), QStringLiteral("UserProfileScreen.block")); }

QCoro::Task<void> UserProfileState::runBlock()
{
    const std::optional<social::Account> account = social::signedInAccount();
    // The target is fixed before the question is asked, so the uid sent to the server is the one
    // shown when blocking began.
    const std::optional<qint64> target = numericProfileUid();
    if (!account || !target)
        co_return;
    QPointer self(this);
    const bool yes = co_await m_confirmBlock();
    // The dialog may stay open for long, so the page and the account are checked again before
    // anything is sent; the credentials in account date from before it.
    if (!self || !yes || !social::stillSignedIn(*account))
        co_return;
    const bool ok = co_await api::blockUser(account->uid, account->password, *target);
    if (!self || !social::stillSignedIn(*account))
        co_return;
    if (!ok) {
        snackbar("operationFailed");
        co_return;
    }
    snackbar("block");
    // The page is not reloaded, so the effect of a block is entered by hand: actionRow() leaves
    // "sendMessage" and menuAction() becomes "unblock".
    m_isFriend = false;
    m_blockedByMe = true;
    emit changed();
}

void UserProfileState::unblock() { runDetached(runUnblock(), QStringLiteral("UserProfileScreen.unblock")); }

QCoro::Task<void> UserProfileState::runUnblock()
{
    const std::optional<social::Account> account = social::signedInAccount();
    const std::optional<qint64> target = numericProfileUid();
    if (!account || !target)
        co_return;
    QPointer self(this);
    const bool ok = co_await api::unblockUser(account->uid, account->password, *target);
    if (!self || !social::stillSignedIn(*account))
        co_return;
    if (!ok) {
        snackbar("operationFailed");
        co_return;
    }
    snackbar("unblocked");
    // m_isFriend is left alone, because lifting a block does not bring the friendship back.
    m_blockedByMe = false;
    emit changed();
}

// No member is used after the suspension, so no QPointer is needed here. The texts are taken by
// value because the caller's strings may be gone when the coroutine resumes.
QCoro::Task<void> UserProfileState::copy(QString text, QString confirmKey)
{
    const bool ok = co_await copyTextToClipboard(text);
    if (ok)
        SnackbarService::instance().show(social::text(confirmKey));
    else
        SnackbarService::instance().show(social::text(QStringLiteral("copyFailed")), SnackbarService::Error);
}

void UserProfileState::copyUid()
{
    if (m_profile)
        runDetached(copy(m_profile->uid, QStringLiteral("userIdCopied")), QStringLiteral("UserProfileScreen.copyText"));
}

void UserProfileState::copyEmail()
{
    if (m_profile && !m_profile->email.isEmpty())
        runDetached(copy(m_profile->email, QStringLiteral("emailCopied")),
                    QStringLiteral("UserProfileScreen.copyText"));
}

void UserProfileState::share()
{
    SnackbarService::instance().show(
        social::textWith(QStringLiteral("share"), QStringLiteral("<username>"), username()));
}

void UserProfileState::sendMessage()
{
    const std::optional<qint64> uid = numericProfileUid();
    // The link is built from the parsed number with the "U" that room keys carry: uid 42 opens
    // "/chat/U42". m_router is a QPointer, so a destroyed router reads as null.
    if (m_router && uid)
        m_router->go(QStringLiteral("/chat/U") + QString::number(*uid));
}

void UserProfileState::close()
{
    if (!m_router)
        return;
    // A page opened directly by its route has nothing beneath it to return to, so closing goes to
    // the chat list instead.
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QStringLiteral("/chat"));
}

} // namespace pm
