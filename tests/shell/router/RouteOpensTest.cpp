// SPDX-License-Identifier: GPL-3.0-or-later
// Every route of the route table opened as a user opens it: through the real router and its view,
// inside the real shell (the root view as the program mounts it, over AuthState and the session
// services), signed in on the fake server as a site root. For each route: its page's own view shows (no placeholder,
// no error page), the page holds the arguments the route gives it, its first request reaches the
// server with them, and nothing of QML or JavaScript warns while it opens.
#include "AppMain.h"
#include "AwaitTask.h"
#include "FakeServer.h"
#include "QmlHarness.h"
#include "QmlWarnings.h"
#include "SessionTestSupport.h"
#include "SocketFixture.h"
#include "endpoints/AnnouncementEndpoints.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/ForumEndpoints.h"
#include "endpoints/GroupEndpoints.h"
#include "endpoints/TicketEndpoints.h"
#include "models/ChatMessage.h"
#include "plugins/GeneratedPluginRegistrant.h"
#include "services/api/PmApiClient.h"
#include "services/api/session/AuthState.h"
#include "services/api/session/PasswordLogin.h"
#include "services/api/session/RsaKeyTrust.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/root/ClientAppState.h"
#include "shell/root/ServiceWiring.h"
#include "shell/router/AppRouter.h"
#include "shell/router/RouteTable.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/StartupHooks.h"

#include <QQuickView>
#include <QTest>

#include <functional>
#include <map>

namespace pm::test {
namespace {

using fake::LoggedRequest;

/// What a request carried: the query of a GET, the opened envelope of a POST (else its JSON body).
Json fieldsOf(const LoggedRequest &r)
{
    if (r.inner)
        return *r.inner;
    Json out = Json::object();
    for (const auto &item : r.request.query.queryItems(QUrl::FullyDecoded))
        out[item.first.toStdString()] = item.second.toStdString();
    if (r.request.body.startsWith('{')) {
        const Json body = Json::parse(r.request.body.toStdString(), nullptr, false);
        if (body.is_object())
            out.update(body);
    }
    return out;
}

/// A field of a request as text, whatever JSON kind the client sent it in.
QString fieldText(const Json &fields, const char *name)
{
    if (!fields.is_object() || !fields.contains(name))
        return {};
    const Json &v = fields.at(name);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    if (v.is_number_integer())
        return QString::number(v.get<qint64>());
    return QString::fromStdString(v.dump());
}

/// One row of the table: where to go, what must show, what it must ask the server.
struct RouteCase {
    QString location;                       // with sample path parameters
    QString page;                           // the objectName of the page's own view
    std::function<QVariant()> extraOf;      // the navigation's extra
    QVariantMap args;                       // what the page must hold in its args (a part of them)
    QString request;                        // its first request's path; empty: it asks the server nothing
    std::map<std::string, QString> carries; // fields that request carries, as text
    QString shownAt;                        // where a redirecting route ends, when not at location

    RouteCase &extra(std::function<QVariant()> e)
    {
        extraOf = std::move(e);
        return *this;
    }
    RouteCase &holds(QVariantMap a)
    {
        args = std::move(a);
        return *this;
    }
    RouteCase &asks(const QString &path, std::map<std::string, QString> fields = {})
    {
        request = path;
        carries = std::move(fields);
        return *this;
    }
    RouteCase &endsAt(const QString &location)
    {
        shownAt = location;
        return *this;
    }
};

RouteCase row(const QString &location, const char *page)
{
    RouteCase c;
    c.location = location;
    c.page = QString::fromLatin1(page);
    return c;
}

class RouteOpensTest : public AppTest {
protected:
    bool registerPlugins() const override { return false; }

    void SetUp() override
    {
        AppTest::SetUp();
        clock().setNowMs(QDateTime::currentMSecsSinceEpoch());
        // The session's own channels first (the runner's would be kept otherwise), then the runner's.
        auto &registry = platform::PlatformRegistry::instance();
        registry.registrarForPlugin(QStringLiteral("PreferencesPlugin"))
            .registerChannel(std::make_unique<runner::JsonFilePreferences>(platform::names::kPreferences));
        registry.registrarForPlugin(QStringLiteral("SecureStoragePlugin"))
            .registerChannel(std::make_unique<FakeSecureStorage>());
        auto network = std::make_unique<TestConnectivity>();
        network->kinds = QList<platform::ConnectionKind>{platform::ConnectionKind::Ethernet};
        registry.registrarForPlugin(QStringLiteral("ConnectivityPlugin")).registerChannel(std::move(network));
        m_pluginWindow = std::make_unique<QQuickView>();
        addQmlImportDirs(*m_pluginWindow->engine());
        runner::registerGeneratedPlugins(registry, *m_pluginWindow);

        // As the start-up wires them before the session is read.
        root::wireConnectionNotices();
        root::wireSession();
        root::wireChatData();
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));

        fake.start();
        auto &server = *fake.server;
        server.state().setRole(fake.uid, QStringLiteral("root"));
        bob = server.state().addAccount(QStringLiteral("bob"), QStringLiteral("pw-bob"));
        fake::ChatRooms::of(server).setChatList(
            fake.uid, Json::array({fake::ChatRooms::directEntry(bob, QStringLiteral("bob"))}));
        gid = fake::addGroup(server, bob, QStringLiteral("Chess club"));
        fid = fake::addForum(server, fake.uid, QStringLiteral("Garden"), QStringLiteral("Plants"));
        pid = fake::addForumPost(server, fid, fake.uid, QStringLiteral("Roses"), QStringLiteral("In June"));
        ticket = fake::TicketDesk::file(server, fake.uid, Json{{"title", "Cannot upload"}});
        fake::Announcements::post(server, fake.uid, QStringLiteral("Welcome"), 1'767'225'600);

        // The sign-in a user makes, through the same calls.
        ASSERT_TRUE(awaitVoid(AuthState::instance().init(), 20'000));
        const QString base = awaitTask(PmApiClient::instance().baseUrl(), 20'000).value_or(QString());
        const auto error = awaitTask(passwordLogin(base, QStringLiteral("alice"), QStringLiteral("pw-alice"),
                                                   [](RsaKeyCheckResult) -> QCoro::Task<bool> { co_return true; }),
                                     30'000);
        ASSERT_TRUE(error.has_value() && !*error) << "the sign-in failed";
        ASSERT_TRUE(AuthState::instance().signedIn());

        // The root view as the program mounts it, past the update opt-in it would push first.
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().set(settings::appUpdateSetupHandled.key.toString(), true)));
        h = std::make_unique<QmlHarness>(QmlHarness::Animations::Off);
        h->view().resize(900, 800);
        ClientApp facts(false, true, false, false);
        DefaultStartupHooks().mountRootView(h->view(), &facts);
        ASSERT_EQ(h->view().status(), QQuickView::Ready);
        m_state = h->root()->property("appState").value<root::ClientAppState *>();
        ASSERT_NE(m_state, nullptr);
        h->view().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&h->view(), 20'000));
        ASSERT_TRUE(waitUntil([&] { return h->findVisible(QStringLiteral("mainShell")) != nullptr; }, 20'000));
        ASSERT_TRUE(waitUntil([] { return ChatWsService::instance().isAuthenticated(); }, 20'000));
    }

    void TearDown() override
    {
        h.reset(); // the root view's state and session port go with its window
        AppTest::TearDown();
        fake.server.reset();
        m_pluginWindow.reset();
    }

    router::AppRouter &router() { return *m_state->router(); }

    /// The sample locations and extras of every route, by pattern.
    std::map<QString, RouteCase> cases()
    {
        const QString peer = QString::number(bob);
        const QString room = QStringLiteral("U") + peer;
        const QString f = QString::number(fid);
        const QString p = QString::number(pid);
        const QString t = QString::number(ticket);
        const QString g = QString::number(gid);
        const qint64 bobUid = bob;
        std::map<QString, RouteCase> c;
        auto add = [&](const char *pattern, RouteCase rc) { c.emplace(QString::fromLatin1(pattern), std::move(rc)); };
        const auto L = [](const char *text) { return QString::fromUtf8(text); };
        add("/welcome", row(L("/welcome"), "welcomeScreen"));
        add("/login", row(L("/login"), "loginScreen").asks(L("/info")));
        add("/permissions/onboarding", row(L("/permissions/onboarding"), "permissionOnboardingPage"));
        add("/permissions/battery", row(L("/permissions/battery"), "batteryOptimizationPrompt"));
        add("/updates/setup", row(L("/updates/setup"), "updateOptInScreen"));
        add("/settings", row(L("/settings"), "appSettingsScreen"));
        add("/tickets",
            row(L("/tickets"), "ticketListScreen").holds({{L("adminView"), false}}).asks(L("/ticket/list")));
        add("/tickets/:ticketId",
            row(L("/tickets/") + t, "ticketDetailScreen")
                .extra([] {
                    return QVariantMap{{QStringLiteral("admin"), false}};
                })
                .holds({{L("ticketId"), t}})
                .asks(L("/ticket/detail"), {{"ticket_id", t}}));
        add("/register",
            row(L("/register"), "registerScreen")
                .extra([] {
                    return QVariantMap{{QStringLiteral("username"), QStringLiteral("carol")}};
                })
                .holds({{L("username"), L("carol")}})
                .asks(L("/info")));
        add("/register/step2",
            row(L("/register/step2"), "registerStep2")
                .extra([] {
                    return QVariantMap{{QStringLiteral("username"), QStringLiteral("carol")},
                                       {QStringLiteral("password"), QStringLiteral("pw-carol-1")},
                                       {QStringLiteral("requiresEmail"), false}};
                })
                .holds({{L("username"), L("carol")}}));
        add("/register/step3",
            row(L("/register/step3"), "registerStep3")
                .extra([] {
                    return QVariantMap{{QStringLiteral("username"), QStringLiteral("carol")},
                                       {QStringLiteral("uid"), qint64(77)}};
                })
                .holds({{L("uid"), L("77")}}));
        add("/register/success", row(L("/register/success"), "registerSuccess"));
        add("/forgot-password", row(L("/forgot-password"), "forgotPasswordScreen"));
        add("/change-password", row(L("/change-password"), "changePasswordScreen"));
        add("/user/:userId",
            row(L("/user/") + peer, "userProfileScreen").holds({{L("userId"), peer}}).asks(L("/auth/uid/") + peer));
        add("/about", row(L("/about"), "aboutPage"));
        add("/browser", row(L("/browser"), "browserScreen"));
        add("/browser/history", row(L("/browser/history"), "browserLibraryPage").holds({{L("mode"), L("history")}}));
        add("/browser/bookmarks",
            row(L("/browser/bookmarks"), "browserLibraryPage").holds({{L("mode"), L("bookmarks")}}));
        add("/licenses", row(L("/licenses"), "licensesPage"));
        add("/call/:peerUid", row(L("/call/") + peer, "callPage").holds({{L("peerUid"), peer}}));
        add("/profile/edit", row(L("/profile/edit"), "editProfileScreen"));
        add("/friends/requests", row(L("/friends/requests"), "friendRequestsScreen").asks(L("/friend/requests")));
        add("/session-devices", row(L("/session-devices"), "sessionDevicesScreen").asks(L("/auth/sessions/list")));
        add("/group/search", row(L("/group/search"), "groupSearchScreen"));
        add("/search", row(L("/search"), "universalSearchScreen"));
        add("/storage/cloud", row(L("/storage/cloud"), "storageManagementScreen").asks(L("/file/get_user_files")));
        add("/forward", row(L("/forward"), "forwardTargetPicker").extra([bobUid] {
            ChatMessageData d;
            d.id = QStringLiteral("900");
            d.mid = 900;
            d.senderUid = bobUid;
            d.senderName = QStringLiteral("bob");
            d.text = QStringLiteral("see you at 8");
            d.timestampMs = 1'700'000'000'000;
            return QVariant::fromValue(ChatMessage(std::move(d)));
        }));
        add("/forward/history", row(L("/forward/history"), "mergedForwardHistoryPage").extra([] {
            return QVariantMap{{QStringLiteral("source_room_name"), QStringLiteral("bob")},
                               {QStringLiteral("messages"), QVariantList{}}};
        }));
        add("/forum-editor/:forumId", row(L("/forum-editor/") + f, "forumPostEditor").holds({{L("forumId"), f}}));
        add("/forum-drafts", row(L("/forum-drafts"), "forumDraftsPage"));
        add("/group/:gid",
            row(L("/group/") + g, "groupProfileScreen").holds({{L("gid"), g}}).asks(L("/group/preview"), {{"gid", g}}));
        add("/", row(L("/"), "chatHomePage").endsAt(L("/chat")));
        add("/chat", row(L("/chat"), "chatHomePage"));
        add("/chat/:roomId",
            row(L("/chat/") + room, "chatDetailScreen")
                .holds({{L("roomId"), room}})
                .asks(L("/message/history"), {{"target_uid", peer}}));
        add("/announcement", row(L("/announcement"), "announcementScreen").asks(L("/announcement/query_all")));
        add("/forum", row(L("/forum"), "forumScreen").asks(L("/forum/get_forum_list")));
        add("/forum/search", row(L("/forum/search"), "forumSearchPage"));
        add("/forum/:forumId",
            row(L("/forum/") + f, "forumDetailScreen").holds({{L("forumId"), f}}).asks(L("/forum/get_post_list/") + f));
        add("/forum/:forumId/post/:postId",
            row(L("/forum/") + f + L("/post/") + p, "forumPostDetail")
                .holds({{L("forumId"), f}, {L("postId"), p}})
                .asks(L("/forum/get_post/") + f + L("/") + p));
        add("/account", row(L("/account"), "accountTab").asks(L("/auth/query_self")));
        add("/notifications", row(L("/notifications"), "notificationsPage").asks(L("/notification/query_all")));
        add("/stickers", row(L("/stickers"), "stickerMarketScreen").asks(L("/sticker/market")));
        add("/stickers/mine", row(L("/stickers/mine"), "myStickerPacksScreen").asks(L("/sticker/created")));
        add("/admin", row(L("/admin"), "adminConsoleHome").asks(L("/ticket/pending_count")));
        add("/admin/tickets",
            row(L("/admin/tickets"), "ticketListScreen").holds({{L("adminView"), true}}).asks(L("/ticket/queue")));
        add("/admin/pending-forums",
            row(L("/admin/pending-forums"), "pendingForumsScreen").asks(L("/forum/get_approving_forum_list")));
        add("/admin/default-assets", row(L("/admin/default-assets"), "defaultAssetsScreen"));
        add("/admin/server-settings",
            row(L("/admin/server-settings"), "serverSettingsScreen").asks(L("/auth/server_settings/query")));
        add("/admin/account-management",
            row(L("/admin/account-management"), "accountManagementScreen")
                .asks(L("/auth/manage/list"), {{"page", L("1")}}));
        return c;
    }

    /// The page the router view shows now, if it is a built screen's.
    QQuickItem *shownPage() const
    {
        QQuickItem *host = h->findVisible(QStringLiteral("routedPageHost"));
        return host ? host->property("page").value<QQuickItem *>() : nullptr;
    }

    /// The paths asked since the log had that many entries.
    QString askedSince(qsizetype before) const
    {
        QStringList paths;
        const auto &log = fake.server->requests();
        for (qsizetype i = before; i < log.size(); ++i)
            paths << log.at(i).request.path;
        return paths.join(QStringLiteral(", "));
    }

    /// Opens one route and checks it; the failures name the route.
    void open(const QString &pattern, const RouteCase &rc)
    {
        SCOPED_TRACE(pattern.toStdString());
        const qsizetype before = fake.server->requests().size();
        router().go(rc.location, rc.extraOf ? rc.extraOf() : QVariant());
        const QString shownAt = rc.shownAt.isEmpty() ? rc.location : rc.shownAt;
        EXPECT_EQ(router().location(), shownAt);
        QQuickItem *page = nullptr;
        const bool shown = waitUntil(
            [&] {
                page = shownPage();
                return page && page->objectName() == rc.page && page->isVisible();
            },
            20'000);
        EXPECT_TRUE(shown) << "the page " << rc.page.toStdString() << " did not show; shown: "
                           << (page ? page->objectName().toStdString() : std::string("none"));
        EXPECT_EQ(h->findVisible(QStringLiteral("placeholderScreenTitle")), nullptr) << "a placeholder shows";
        EXPECT_EQ(h->findVisible(QStringLiteral("routeErrorText")), nullptr) << "an error page shows";
        EXPECT_EQ(h->findVisible(QStringLiteral("renderFailedView")), nullptr) << "the page failed to build";
        if (shown) {
            const QVariantMap held = page->property("args").toMap();
            for (auto it = rc.args.cbegin(); it != rc.args.cend(); ++it)
                EXPECT_EQ(held.value(it.key()).toString(), it.value().toString())
                    << "args." << it.key().toStdString() << " of " << rc.page.toStdString();
        }
        if (!rc.request.isEmpty()) {
            const auto arrived = [&] {
                const auto &log = fake.server->requests();
                for (qsizetype i = before; i < log.size(); ++i)
                    if (log.at(i).request.path == rc.request)
                        return i;
                return qsizetype(-1);
            };
            ASSERT_TRUE(waitUntil([&] { return arrived() >= 0; }, 20'000))
                << "no request to " << rc.request.toStdString() << "; asked: " << askedSince(before).toStdString();
            const Json fields = fieldsOf(fake.server->requests().at(arrived()));
            for (const auto &[name, value] : rc.carries)
                EXPECT_EQ(fieldText(fields, name.c_str()), value) << rc.request.toStdString() << " " << name;
        }
        // What the page does with the answers is part of its opening.
        ASSERT_TRUE(h->waitSettled(20'000));
        processEvents();
        const QStringList warnings = warningsSeen.take();
        EXPECT_TRUE(warnings.isEmpty()) << "QML warned while " << rc.location.toStdString() << " opened:\n"
                                        << warnings.join(u'\n').toStdString();
    }

    FakeServerSelection fake;
    qint64 bob = 0;
    qint64 gid = 0;
    qint64 fid = 0;
    qint64 pid = 0;
    qint64 ticket = 0;
    QmlWarningWatch warningsSeen;
    std::unique_ptr<QmlHarness> h;

private:
    std::unique_ptr<QQuickView> m_pluginWindow;
    root::ClientAppState *m_state = nullptr;
};

// Every route has a row; no route shows a placeholder on purpose (every screen the table names is
// built), and "/" is the one redirect, to the chat list.
TEST_F(RouteOpensTest, EveryRouteOpensItsOwnPageWithItsArguments)
{
    const std::map<QString, RouteCase> table = cases();
    (void)warningsSeen.take(); // the shell's own start is not a route's
    int opened = 0;
    for (const router::RouteDef &route : router::RouteTable::app().routes()) {
        const auto it = table.find(route.pattern);
        if (it == table.end()) {
            ADD_FAILURE() << "the route " << route.pattern.toStdString() << " has no row in this table";
            continue;
        }
        open(route.pattern, it->second);
        ++opened;
    }
    EXPECT_EQ(opened, static_cast<int>(table.size())) << "rows for routes the table does not have";
}

// A route whose arguments name nothing says so in the user's words with a way back, and nothing
// asks the server about an id it does not have (no "Group 0", no request for id 0).
TEST_F(RouteOpensTest, ARouteWhoseArgumentsNameNothingSaysSoWithAWayBack)
{
    struct Refused {
        const char *location;
        const char *text; // the visible text that says so
        const char *says;
        const char *back; // the way back
    };
    const Refused refused[] = {
        {"/group/abc", "groupProfileInvalidText", "This link does not name a group.", "groupProfileInvalidBack"},
        {"/group/0", "groupProfileInvalidText", "This link does not name a group.", "groupProfileInvalidBack"},
        {"/user/abc", "profileInvalidText", "This link does not name a user.", "profileInvalidBack"},
        {"/user/0", "profileInvalidText", "This link does not name a user.", "profileInvalidBack"},
        {"/call/abc", "routeErrorText", "Invalid call request", "pageBackButton"},
        {"/tickets/abc", "routeErrorText", "Invalid ticket", "pageBackButton"},
    };
    (void)warningsSeen.take();
    for (const Refused &r : refused) {
        SCOPED_TRACE(r.location);
        router().go(QStringLiteral("/account"));
        ASSERT_TRUE(waitUntil([&] { return h->findVisible(QStringLiteral("accountTab")) != nullptr; }, 20'000));
        ASSERT_TRUE(h->waitSettled(20'000));
        const qsizetype before = fake.server->requests().size();
        router().push(QString::fromLatin1(r.location));
        QQuickItem *text = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (text = h->findVisible(QString::fromLatin1(r.text))) != nullptr; }, 20'000));
        EXPECT_EQ(text->property("text").toString(), QString::fromUtf8(r.says));
        ASSERT_TRUE(h->waitSettled(20'000));
        for (qsizetype i = before; i < fake.server->requests().size(); ++i) {
            const LoggedRequest &req = fake.server->requests().at(i);
            const Json fields = fieldsOf(req);
            EXPECT_FALSE(req.request.path.startsWith(QLatin1String("/group/"))
                         || req.request.path.endsWith(QLatin1String("/0")))
                << "asked " << req.request.path.toStdString();
            for (const char *id : {"gid", "target", "target_uid", "ticket_id", "peer_uid"})
                EXPECT_NE(fieldText(fields, id), QStringLiteral("0")) << req.request.path.toStdString() << " " << id;
        }
        QQuickItem *back = h->findVisible(QString::fromLatin1(r.back));
        ASSERT_NE(back, nullptr) << "no way back";
        h->click(back);
        EXPECT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/account"); }, 20'000));
        const QStringList warnings = warningsSeen.take();
        EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
    }
}

// The sheets and dialogs a page opens from its own controls: each opens from a click as a user opens
// it, shows, closes again with Escape, and nothing of QML warns meanwhile.
TEST_F(RouteOpensTest, SheetsAndDialogsOpenFromTheirPagesWithoutAWarning)
{
    struct Sheet {
        const char *location; // the page that offers it
        const char *page;     // that page's own view
        const char *trigger;  // the control a user clicks
        const char *popup;    // the sheet's or dialog's objectName
    };
    const Sheet sheets[] = {
        {"/login", "loginScreen", "networkStatusButton", "networkStatusSheet"},
        {"/about", "aboutPage", "aboutFontLicense", "fontListDialog"},
        {"/about", "aboutPage", "aboutDebugOptions", "debugOptionsPage"},
        {"/chat", "chatHomePage", "chatHomeInvites", "invitesSheet"},
        {"/chat", "chatHomePage", "chatFab", "newChatSheet"},
        {"/announcement", "announcementScreen", "announcementNoticesButton", "announcementNoticesSheet"},
        {"/announcement", "announcementScreen", "announcementAdd", "announcementCreateDialog"},
    };
    // A popup is no item of the scene: it is found as the object its page declares.
    const auto popupNamed = [&](const QString &name) -> QObject * {
        for (QObject *top : {static_cast<QObject *>(h->root()), static_cast<QObject *>(h->view().contentItem())}) {
            for (QObject *o : top->findChildren<QObject *>(name)) {
                if (o->property("opened").isValid())
                    return o;
            }
        }
        return nullptr;
    };
    // Tall enough that every control these pages offer is on screen without scrolling.
    h->view().resize(900, 2000);
    ASSERT_TRUE(h->waitSettled(20'000));
    (void)warningsSeen.take();
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE(std::string(sheet.location) + " " + sheet.popup);
        router().go(QString::fromLatin1(sheet.location));
        ASSERT_TRUE(waitUntil(
            [&] {
                QQuickItem *page = shownPage();
                return page && page->objectName() == QLatin1String(sheet.page) && page->isVisible();
            },
            20'000));
        ASSERT_TRUE(h->waitSettled(20'000));
        QQuickItem *trigger = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (trigger = h->findVisible(QString::fromLatin1(sheet.trigger))) != nullptr; },
                              20'000))
            << "no control " << sheet.trigger;
        h->click(trigger);
        QObject *popup = nullptr;
        ASSERT_TRUE(waitUntil(
            [&] {
                popup = popupNamed(QString::fromLatin1(sheet.popup));
                return popup && popup->property("opened").toBool();
            },
            20'000))
            << "the sheet did not open";
        ASSERT_TRUE(h->waitSettled(20'000));
        QTest::keyClick(&h->view(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return !popup->property("visible").toBool(); }, 20'000)) << "Escape left it open";
        ASSERT_TRUE(h->waitSettled(20'000));
        processEvents();
        const QStringList warnings = warningsSeen.take();
        EXPECT_TRUE(warnings.isEmpty()) << "QML warned while " << sheet.popup << " opened:\n"
                                        << warnings.join(u'\n').toStdString();
    }
}

// In a wide window the chat and forum pages sit in their frames beside the lists: the frames are
// made with the router and the page, and the pages in them with their arguments.
TEST_F(RouteOpensTest, InAWideWindowThePagesOpenInsideTheirFrames)
{
    h->view().resize(1280, 800);
    ASSERT_TRUE(h->waitSettled(20'000));
    (void)warningsSeen.take();
    const QString room = QStringLiteral("U") + QString::number(bob);
    const QString f = QString::number(fid);
    const QString p = QString::number(pid);
    RouteCase chat = row(QStringLiteral("/chat/") + room, "chatDetailScreen");
    open(QStringLiteral("/chat/:roomId"),
         chat.holds({{QStringLiteral("roomId"), room}})
             .asks(QStringLiteral("/message/history"), {{"target_uid", QString::number(bob)}}));
    EXPECT_NE(h->findVisible(QStringLiteral("chatHomeColumn")), nullptr) << "the chat list stays beside the room";
    RouteCase post = row(QStringLiteral("/forum/") + f + QStringLiteral("/post/") + p, "forumPostDetail");
    open(QStringLiteral("/forum/:forumId/post/:postId"),
         post.holds({{QStringLiteral("forumId"), f}, {QStringLiteral("postId"), p}})
             .asks(QStringLiteral("/forum/get_post/") + f + QStringLiteral("/") + p));
    EXPECT_NE(h->findVisible(QStringLiteral("forumSplitView")), nullptr);
}

} // namespace
} // namespace pm::test
