// SPDX-License-Identifier: GPL-3.0-or-later
// Toasts or system notifications, the toast queue's lifetimes, taps and inline replies.
#include "SystemFixture.h"
#include "core/JsonType.h"
#include "core/Paths.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QSignalSpy>

namespace pm::test {
namespace {

// Drives the app notification service through a recording notification server, a recording router
// and a clock that the tests move by hand. Content goes in through present, enqueueToast or a
// background show, and the checks read the toast queue, the server's list of shown notifications
// or the router's calls. Two fixtures build on this one: one starts with a notification on a
// server that offers inline replies, the other serves avatar images over HTTP. The service is one
// shared instance, so what an earlier step left in its queue or settings counts in the next unless
// it is cleared or set again. Tests that depend on taps, stored settings or background shows call
// initialize first.
class AppNotificationsTest : public SystemTest {
protected:
    // A dismissed toast stays in the queue while it closes, so its id gets a trailing "(x)": an
    // open a and a closing b read as "a", "b(x)".
    static QStringList toastIds()
    {
        QStringList ids;
        for (const InAppToast &t : app().toasts())
            ids << t.content.id + (t.dismissed ? QStringLiteral("(x)") : QString());
        return ids;
    }
};

// Each row sets the four switches, the focus answer and the lifecycle, presents one item and
// compares how many toasts and system notifications came of it. A focus answer wins over the
// lifecycle; without one, resumed gives a toast and hidden a system notification. A switched-off
// chat kind gives neither, whatever the focus.
TEST_F(AppNotificationsTest, FocusDecidesBetweenToastAndSystemNotificationAndSettingsGateEach)
{
    struct Case {
        const char *name;
        // An empty value means that the focus source has no answer, which leaves the choice to the
        // lifecycle.
        std::optional<bool> focused;
        AppLifecycle lifecycle;
        QString kind;
        bool privateChat, groupChat, inApp, system;
        int toasts, shown;
    };
    const QString priv = QStringLiteral("message.private"), group = QStringLiteral("message.group");
    const QString summary = QStringLiteral("message.summary"), friendKind = QStringLiteral("friend.request");
    const Case cases[] = {
        {"focused: toast", true, AppLifecycle::resumed, priv, true, true, true, true, 1, 0},
        {"not focused: system", false, AppLifecycle::resumed, priv, true, true, true, true, 0, 1},
        {"no answer, resumed: toast", std::nullopt, AppLifecycle::resumed, priv, true, true, true, true, 1, 0},
        {"no answer, hidden: system", std::nullopt, AppLifecycle::hidden, priv, true, true, true, true, 0, 1},
        {"private chats off", true, AppLifecycle::resumed, priv, false, true, true, true, 0, 0},
        {"private chats off, background", false, AppLifecycle::resumed, priv, false, true, true, true, 0, 0},
        {"group chats off", false, AppLifecycle::resumed, group, true, false, true, true, 0, 0},
        {"summary ignores the chat switches", true, AppLifecycle::resumed, summary, false, false, true, true, 1, 0},
        {"friend ignores the chat switches", false, AppLifecycle::resumed, friendKind, false, false, true, true, 0, 1},
        {"in-app off", true, AppLifecycle::resumed, friendKind, true, true, false, true, 0, 0},
        {"system off", false, AppLifecycle::resumed, friendKind, true, true, true, false, 0, 0},
    };
    // Numbers the rows so that each presents a new id (c1, c2, ...); a repeated id could be taken
    // for a toast already queued or replace an earlier notification.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A toast left by the row before would be counted in this row's total.
        app().clearAll();
        setSetting(settings::privateChat, c.privateChat);
        setSetting(settings::groupChat, c.groupChat);
        setSetting(settings::inAppNotifications, c.inApp);
        setSetting(settings::systemNotifications, c.system);
        setFocus(c.focused);
        // Settings and lifecycle changes can themselves clear the queue, so they come before
        // present; afterwards they could remove the toast being counted.
        app().didChangeAppLifecycleState(c.lifecycle);
        // Made anew for each row, so its count starts at zero. An alert is expected with a toast
        // and none with a system notification.
        QSignalSpy alerts(&app(), &AppNotificationService::alertPlayed);
        // The server's list grows over the whole table, so a row compares with the size it found:
        // with 1 shown before and 1 expected, it waits for 2.
        const qsizetype shownBefore = server.shown.size();
        app().present(content(QStringLiteral("c%1").arg(++n), c.kind, QStringLiteral("U5")));
        // A system notification arrives some time after present returns. Rows that expect none
        // have nothing to wait for.
        if (c.shown > 0) {
            ASSERT_TRUE(waitUntil([&] { return server.shown.size() == shownBefore + c.shown; }, 20'000));
        }
        // Gives an unwanted second toast or notification the chance to turn up before the counts
        // are compared.
        processEvents();
        EXPECT_EQ(app().toasts().size(), c.toasts);
        EXPECT_EQ(alerts.count(), c.toasts);
        EXPECT_EQ(server.shown.size(), shownBefore + c.shown);
    }
}

// Lifetimes grow by a second with the position in the queue. On the test's clock b is closed at 0
// and gone at 600, a is dismissed at 5000 and gone at 5600, and c is dismissed at 7000 and gone at
// 7600.
TEST_F(AppNotificationsTest, ToastsLiveFiveSixSevenSecondsAndCloseIn600Ms)
{
    setFocus(true);
    app().present(content(QStringLiteral("a")));
    app().present(content(QStringLiteral("b")));
    app().present(content(QStringLiteral("c")));
    app().present(content(QStringLiteral("a"))); // queued already
    ASSERT_EQ(toastIds(), (QStringList{"a", "b", "c"}));
    QList<qint64> lifetimes;
    for (const InAppToast &t : app().toasts())
        lifetimes << t.lifetimeMs;
    EXPECT_EQ(lifetimes, (QList<qint64>{5000, 6000, 7000}));

    // Closed by the user: dismissed at once, gone 600 ms later, its lifetime timer stopped.
    app().dismissToast(QStringLiteral("b"));
    EXPECT_EQ(toastIds(), (QStringList{"a", "b(x)", "c"}));
    EXPECT_FALSE(app().hasToastTimer(QStringLiteral("b")));
    // Stopping one millisecond short and then taking the last one pins the closing time to exactly
    // 600 ms.
    advance(599);
    EXPECT_EQ(toastIds(), (QStringList{"a", "b(x)", "c"}));
    advance(1);
    EXPECT_EQ(toastIds(), (QStringList{"a", "c"}));

    // The others run out on their own.
    advance(5000 - 600);
    EXPECT_EQ(toastIds(), (QStringList{"a(x)", "c"}));
    advance(600);
    EXPECT_EQ(toastIds(), QStringList{"c"});
    // The clock stands at 5600, so 1400 more reach c's 7000. Closing the other toasts has not
    // changed c's own lifetime.
    advance(7000 - 5600);
    EXPECT_EQ(toastIds(), QStringList{"c(x)"});
    advance(600);
    EXPECT_TRUE(app().toasts().isEmpty());
}

// A held toast is dropped, not put off: once the time is over only the newly presented one
// appears. Held toasts play no alert either.
TEST_F(AppNotificationsTest, SuppressionHoldsNewToastsForTenSecondsButNotPunishments)
{
    setFocus(true);
    QSignalSpy alerts(&app(), &AppNotificationService::alertPlayed);
    app().suppressToasts();
    app().present(content(QStringLiteral("held")));
    EXPECT_TRUE(app().toasts().isEmpty());
    EXPECT_EQ(alerts.count(), 0);
    app().presentPunishment(content(QStringLiteral("muted"), QStringLiteral("punishment.mute")));
    EXPECT_EQ(toastIds(), QStringList{"muted"});
    EXPECT_EQ(alerts.count(), 1);
    // Empties the queue without ending the suppression, as the next toast, one millisecond before
    // the end, is still held.
    app().clearAll();
    advance(AppNotificationService::kSuppressMs - 1);
    app().present(content(QStringLiteral("still held")));
    EXPECT_TRUE(app().toasts().isEmpty());
    advance(1);
    app().present(content(QStringLiteral("shown")));
    EXPECT_EQ(toastIds(), QStringList{"shown"});
    // One alert for the punishment and one for the last toast; the two held ones added none.
    EXPECT_EQ(alerts.count(), 2);
}

// Leaving for hidden or paused clears the queue, and so does coming back from hidden. A change
// between resumed and inactive does not.
TEST_F(AppNotificationsTest, GoingAwayAndComingBackClearTheToasts)
{
    setFocus(true);
    const auto fill = [] {
        app().enqueueToast(content(QStringLiteral("x")));
        app().enqueueToast(content(QStringLiteral("y")));
    };
    fill();
    app().didChangeAppLifecycleState(AppLifecycle::inactive);
    app().didChangeAppLifecycleState(AppLifecycle::resumed);
    EXPECT_EQ(app().toasts().size(), 2); // resumed and inactive leave them alone
    app().didChangeAppLifecycleState(AppLifecycle::hidden);
    EXPECT_TRUE(app().toasts().isEmpty());
    // The queue is filled while the app is hidden, so that the return to resumed has something to
    // clear. Unlike the first resumed, this one follows hidden.
    fill();
    app().didChangeAppLifecycleState(AppLifecycle::resumed);
    EXPECT_TRUE(app().toasts().isEmpty());
    // The timer has to go with its toast: the next fill uses the same id, and a timer left running
    // could end that new toast early.
    EXPECT_FALSE(app().hasToastTimer(QStringLiteral("x")));
    fill();
    app().didChangeAppLifecycleState(AppLifecycle::paused);
    EXPECT_TRUE(app().toasts().isEmpty());
}

TEST_F(AppNotificationsTest, AnySettingsChangeClearsTheToastsButOtherPreferencesDoNot)
{
    ASSERT_TRUE(initialize());
    setFocus(true);
    app().enqueueToast(content(QStringLiteral("x")));
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    // Writes straight to the preferences channel under a key that is not one of the app's
    // settings, so the store changes without a settings change.
    ASSERT_TRUE(prefs::rawSet(*prefs, u"forum_sidebar_width", 320.0));
    // Lets a change signal arrive first; otherwise the toast could still be there merely because
    // nothing had been delivered yet.
    processEvents();
    EXPECT_EQ(app().toasts().size(), 1);
    // The font scale has nothing to do with notifications, which shows that the clearing does not
    // depend on which setting changed.
    ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(QStringLiteral("fontScale"), 1.1)));
    EXPECT_TRUE(app().toasts().isEmpty());
    EXPECT_FALSE(app().hasToastTimer(QStringLiteral("x")));
}

// An id is computed from the text alone: the value so far times 31 plus the next UTF-16 unit. "ab"
// gives 97 * 31 + 98 = 3105, and empty text gives 0.
TEST_F(AppNotificationsTest, NotificationIdsAndPayloads)
{
    EXPECT_EQ(AppNotificationService::notificationIdFor(QString()), 0);
    EXPECT_EQ(AppNotificationService::notificationIdFor(QStringLiteral("a")), 97);
    EXPECT_EQ(AppNotificationService::notificationIdFor(QStringLiteral("ab")), 3105);
    // Long ids keep the low 31 bits at every step.
    qint64 h = 0;
    const QString longId = QStringLiteral("17.0|message.group|U42|1234|c99|a long body text");
    // The remainder keeps h below 2^31 after each step, so the product stays far inside 64 bits
    // and the result fits a non-negative int.
    for (QChar c : longId)
        h = (h * 31 + c.unicode()) % (qint64(1) << 31);
    EXPECT_EQ(AppNotificationService::notificationIdFor(longId), h);
    EXPECT_GE(AppNotificationService::notificationIdFor(longId), 0);

    // Compared as exact text, so key order and spacing count too. room_id is written only for
    // content that has a room.
    EXPECT_EQ(AppNotificationService::systemPayload(
                  content(QStringLiteral("m"), QStringLiteral("message.private"), QStringLiteral("U5"))),
              QStringLiteral(R"({"route":"/chat/U5","room_id":"U5"})"));
    EXPECT_EQ(AppNotificationService::systemPayload(content(QStringLiteral("f"))),
              QStringLiteral(R"({"route":"/account"})"));
}

TEST_F(AppNotificationsTest, TheSameContentReplacesItsNotificationAndWithoutTextInputNoReplyIsOffered)
{
    ASSERT_TRUE(initialize());
    const NotificationContent message = content(QStringLiteral("U5:1"), QStringLiteral("message.private"),
                                                QStringLiteral("U5"));
    ASSERT_TRUE(showInBackground(message));
    ASSERT_TRUE(showInBackground(message));
    // The second show carries the server's id of the first, which makes the server update that
    // notification instead of adding another.
    EXPECT_EQ(server.shown.at(1).replaces, server.shown.at(0).id);
    EXPECT_FALSE(server.shown.at(1).actions.contains(QStringLiteral("inline-reply")));
    EXPECT_EQ(server.shown.at(1).actions.first(), QStringLiteral("default"));

    // The tap still opens the chat, on top of what is shown.
    emit server.ActionInvoked(server.shown.at(1).id, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !router->calls.isEmpty(); }));
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("push /chat/U5")});
}

// openRoute drops a path without a leading slash and the path that the router already shows. With
// the second argument true it calls go instead of push.
TEST_F(AppNotificationsTest, RoutesOpenOnlyAsPathsThatAreNotShownAlready)
{
    ASSERT_TRUE(initialize());
    app().openRoute(QStringLiteral("chat/U5"));
    router->current = QStringLiteral("/forum/3");
    app().openRoute(QStringLiteral("/forum/3"));
    EXPECT_TRUE(router->calls.isEmpty());
    app().openRoute(QStringLiteral("/chat/U5"), true);
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("go /chat/U5")});

    // The host's call opens without replace; other methods and arguments do nothing.
    auto &bridge = BackgroundNotificationBridge::instance();
    // Registering twice must leave one handler's effect: the list below holds a single push
    // although the host asks for the announcement route twice.
    bridge.registerHandler();
    bridge.registerHandler();
    auto *host = platform::channel<platform::BackgroundNotificationChannel>(platform::names::kBackgroundNotification);
    host->invokeMethod(QStringLiteral("openNotificationRoute"), QStringLiteral("/announcement"));
    // The right method with a number instead of a path, followed by an unknown method with a valid
    // path; neither may reach the router.
    host->invokeMethod(QStringLiteral("openNotificationRoute"), 5);
    host->invokeMethod(QStringLiteral("somethingElse"), QStringLiteral("/account"));
    host->invokeMethod(QStringLiteral("openNotificationRoute"), QStringLiteral("/announcement"));
    EXPECT_EQ(router->calls, (QStringList{QStringLiteral("go /chat/U5"), QStringLiteral("push /announcement")}));
    // The route was opened directly, so none may be left stored to be opened again as a launch
    // route.
    EXPECT_FALSE(bridge.takeLaunchRoute().has_value());
}

TEST_F(AppNotificationsTest, ABareRoutePayloadOpensItsRouteAndTakesNoReply)
{
    ASSERT_TRUE(initialize());
    ASSERT_TRUE(showInBackground(content(QStringLiteral("n1"))));
    const int id = AppNotificationService::notificationIdFor(QStringLiteral("n1"));
    // An empty action and empty text make this a plain tap. The payload is a path instead of JSON
    // and is used as the route unchanged.
    app().onResponse({QString(), QString(), QStringLiteral("/announcement"), id});
    EXPECT_EQ(router->calls, QStringList{QStringLiteral("push /announcement")});
    // The payload names no room, so the reply has nowhere to go. value_or(true) turns a task that
    // gave no result into a failure instead of letting it pass as a refusal.
    EXPECT_FALSE(awaitTask(InlineReplyService::instance().handleResponse(
                               {QStringLiteral("reply"), QStringLiteral("hi"), QStringLiteral("/announcement"), id}))
                     .value_or(true));
    EXPECT_EQ(fake.server->requestsTo(QStringLiteral("/message/send")).size(), 0);
}

// A JSON object with a text route yields that route, plus the room if it is non-empty text.
// Anything else becomes the route as a whole, so {"route":5} comes back unchanged with no room.
TEST_F(AppNotificationsTest, PayloadsReadAsJsonObjectsOrBareRoutes)
{
    struct Case {
        QString payload;
        std::optional<QString> room;
        QString route;
    };
    const Case cases[] = {
        {R"({"route":"/chat/U5","room_id":"U5"})", QStringLiteral("U5"), "/chat/U5"},
        {R"({"route":"/chat/U5","room_id":""})", std::nullopt, "/chat/U5"},
        {R"({"route":"/chat/U5","room_id":7})", std::nullopt, "/chat/U5"},
        {R"({"route":5})", std::nullopt, R"({"route":5})"},
        {"/announcement", std::nullopt, "/announcement"},
        {"[1,2]", std::nullopt, "[1,2]"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        const InlineReplyService::Payload p = InlineReplyService::parsePayload(c.payload);
        EXPECT_EQ(p.roomId, c.room);
        EXPECT_EQ(p.route, c.route);
    }
    // A reply room is an upper-case U or G followed by digits only, over the whole text. "U0"
    // passes, while "U5x", " U5" and "U5/../G1" fail although each contains a valid room.
    for (const char *room : {"U5", "G12", "U0"})
        EXPECT_TRUE(InlineReplyService::isReplyRoom(QString::fromLatin1(room))) << room;
    for (const char *room : {"", "U", "X5", "U5x", "u5", "G-1", "U5/../G1", " U5"})
        EXPECT_FALSE(InlineReplyService::isReplyRoom(QString::fromLatin1(room))) << room;
}

// Starts each test with one message from a real account on show, at a server that supports inline
// replies.
class InlineReplyTest : public AppNotificationsTest {
protected:
    void SetUp() override
    {
        AppNotificationsTest::SetUp();
        // Listed before initialize and before the show, because a notification shown without this
        // capability offers no reply action.
        server.capabilities << QStringLiteral("inline-reply");
        ASSERT_TRUE(initialize());
        // The peer is an account that exists at the fake server, so a reply sent to it has a real
        // recipient.
        peer = QStringLiteral("U%1").arg(fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("pw")));
        message = content(peer + QStringLiteral(":1"), QStringLiteral("message.private"), peer);
        ASSERT_TRUE(showInBackground(message));
        serverId = server.shown.last().id;
    }
    [[nodiscard]] qsizetype sends() const { return fake.server->requestsTo(QStringLiteral("/message/send")).size(); }

    QString peer;
    NotificationContent message;
    // The id the notification server gave, as used in its signals and close requests. Responses
    // handed to the app directly carry notificationIdFor's value instead.
    uint serverId = 0;
};

TEST_F(InlineReplyTest, TheTrimmedReplyGoesToTheRoomAndThenTheNotificationCloses)
{
    EXPECT_TRUE(server.shown.last().actions.contains(QStringLiteral("inline-reply")));
    QSignalSpy sent(&InlineReplyService::instance(), &InlineReplyService::replySent);
    emit server.NotificationReplied(serverId, QStringLiteral("  on my way \n"));
    // The close request comes after the send, so once it is seen the sent message can be checked
    // without another wait.
    ASSERT_TRUE(waitUntil([&] { return server.closeRequests.contains(serverId); }, 20'000));
    ASSERT_EQ(sends(), 1);
    const Json inner = *fake.server->requestsTo(QStringLiteral("/message/send")).first().inner;
    EXPECT_EQ(inner["content"], "on my way");
    EXPECT_EQ(inner["recipient"], peer.toStdString());
    EXPECT_EQ(inner["content_type"], "plain");
    EXPECT_TRUE(QString::fromStdString(inner["client_mid"].get<std::string>()).startsWith(u'c'));
    EXPECT_EQ(sent.count(), 1);
}

TEST_F(InlineReplyTest, NothingIsSentForBlankTextOrAnotherAccountsNotification)
{
    // A blank reply leaves nothing to wait for; the count of sends at the end of the test covers
    // it.
    emit server.NotificationReplied(serverId, QStringLiteral("   "));
    processEvents();
    // The account signs out (its notifications are withdrawn) and another one signs in.
    app().detach();
    ASSERT_TRUE(waitUntil([&] { return server.closeRequests.contains(serverId); }, 20'000));
    SessionContext other = session();
    // Same server but another user id, while the payload and notification id stay those of the
    // first account. Neither a reply nor a tap may act for the second account.
    other.uid += 1000;
    app().attach(other);
    const int id = AppNotificationService::notificationIdFor(message.id);
    const bool sentForOther = awaitTask(InlineReplyService::instance().handleResponse(
                                            {QStringLiteral("reply"), QStringLiteral("hi"),
                                             AppNotificationService::systemPayload(message), id}))
                                  .value_or(true);
    EXPECT_FALSE(sentForOther);
    app().onResponse({QString(), QString(), AppNotificationService::systemPayload(message), id});
    EXPECT_TRUE(router->calls.isEmpty());
    EXPECT_EQ(sends(), 0);
}

TEST_F(InlineReplyTest, ARoomThatIsNotAUserOrGroupTakesNoReply)
{
    NotificationContent odd = content(QStringLiteral("odd"), QStringLiteral("message.private"), QStringLiteral("X5"));
    ASSERT_TRUE(showInBackground(odd));
    // Goes the way of a real reply from the server; the direct call below takes a payload whose
    // room only begins like a valid one. The final count covers both.
    emit server.NotificationReplied(server.shown.last().id, QStringLiteral("hello"));
    processEvents();
    const int id = AppNotificationService::notificationIdFor(QStringLiteral("odd"));
    EXPECT_FALSE(awaitTask(InlineReplyService::instance().handleResponse(
                               {QStringLiteral("reply"), QStringLiteral("hello"),
                                QStringLiteral(R"({"route":"/chat/U5/../x","room_id":"U5/../x"})"), id}))
                     .value_or(true));
    EXPECT_EQ(sends(), 0);
}

class AvatarTest : public AppNotificationsTest {
protected:
    // Encodes a real picture in memory, so that the accepted case holds bytes that decode.
    static QByteArray png(int side = 8)
    {
        QImage image(side, side, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }
    // Labels any body as image/png, so a body that is no image has to be refused for its bytes and
    // not for its header. The handler copies status and body because it runs after this call has
    // returned.
    void serve(const QString &path, int status, const QByteArray &body)
    {
        fake.server->route("GET", path, [status, body](fake::FakeServer &, const fake::Request &) {
            fake::Response r = fake::Response::text(body, status);
            r.contentType = "image/png";
            return r;
        });
    }
    // Folds two optionals into one: a task without a result and a download that kept nothing both
    // come back empty.
    std::optional<QString> download(const QString &path)
    {
        return awaitTask(app().downloadAvatar(fake.server->httpUrl() + path), 20'000).value_or(std::nullopt);
    }
};

TEST_F(AvatarTest, OnlyAnImageOfTheServerItselfIsKeptInAPrivateFolder)
{
    serve(QStringLiteral("/avatar/ok"), 200, png());
    // The body is a valid picture, so only the status can be the reason to refuse it.
    serve(QStringLiteral("/avatar/missing"), 404, png());
    serve(QStringLiteral("/avatar/empty"), 200, QByteArray());
    serve(QStringLiteral("/avatar/text"), 200, QByteArray("<html>not an image</html>"));
    QByteArray big = png();
    // Pads a valid picture with zero bytes to exactly one byte over the limit; its start still
    // reads as a PNG, which leaves the size as the reason.
    big.append(QByteArray(AppNotificationService::kAvatarMaxBytes + 1 - big.size(), '\0'));
    serve(QStringLiteral("/avatar/big"), 200, big);

    const std::optional<QString> path = download(QStringLiteral("/avatar/ok"));
    ASSERT_TRUE(path.has_value());
    // The slash matters: without it, a sibling folder whose name merely begins like the cache
    // folder would match.
    EXPECT_TRUE(path->startsWith(paths::cacheDir() + u'/'));
    EXPECT_FALSE(QImage(*path).isNull());
    const QFileInfo folder(AppNotificationService::avatarFolder());
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    // None of the group and other bits may be set, so only the owner can list or enter the folder.
    EXPECT_EQ(folder.permissions() & others, QFileDevice::Permissions());
    EXPECT_EQ(download(QStringLiteral("/avatar/ok")), path); // one file per URL

    for (const char *bad : {"/avatar/missing", "/avatar/empty", "/avatar/text", "/avatar/big"})
        EXPECT_FALSE(download(QString::fromLatin1(bad)).has_value()) << bad;

    // Another origin (the same host under another name or port) is never asked.
    const qsizetype before = fake.server->requests().size();
    const auto elsewhere = awaitTask(
        app().downloadAvatar(QStringLiteral("http://localhost:%1/avatar/ok").arg(fake.server->httpPort())), 20'000);
    EXPECT_FALSE(elsewhere.value_or(std::nullopt).has_value());
    EXPECT_FALSE(awaitTask(app().downloadAvatar(QStringLiteral("ftp://127.0.0.1/x")), 20'000)
                     .value_or(std::nullopt)
                     .has_value());
    // An empty result alone could also follow a request that was made and then rejected; the
    // unchanged count shows that the fake server was not asked.
    EXPECT_EQ(fake.server->requests().size(), before);
}

} // namespace
} // namespace pm::test
