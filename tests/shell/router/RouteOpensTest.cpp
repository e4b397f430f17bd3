// SPDX-License-Identifier: GPL-3.0-or-later
// Every route of the route table opened as a user opens it: through the real router and its view,
// inside the real shell (the root view as the program mounts it, over AuthState and the session
// services), signed in on the fake server as a site root. For each route: its page's own view shows (no placeholder,
// no error page), the page holds the arguments the route gives it, its first request reaches the
// server with them, nothing of QML or JavaScript warns while it opens, and every control on it has a
// name to be found by. The same for every sheet and dialog, opened from its page's own controls.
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

#include <QPointer>
#include <QQuickView>
#include <QTest>

#include <algorithm>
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

/// What names a control for the journeys and a screen reader: its objectName, its accessible name,
/// or (a button) its own label. A glyph of the icon font is no name.
bool isNamed(QQuickItem *item)
{
    if (!item->objectName().isEmpty())
        return true;
    QString name;
    if (item->inherits("QQuickAbstractButton"))
        name = item->property("text").toString();
    for (const QObject *child : item->children())
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0
            && !child->property("name").toString().isEmpty())
            name = child->property("name").toString();
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c.isLetterOrNumber() && !(c.unicode() >= 0xE000 && c.unicode() <= 0xF8FF);
    });
}

bool isClickable(const QQuickItem *item)
{
    if (item->inherits("QQuickAbstractButton") || item->inherits("QQuickComboBox"))
        return true;
    // Fields, not the text inside other controls.
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return !item->property("readOnly").toBool() && item->parentItem()
            && !item->parentItem()->inherits("QQuickComboBox") && !item->parentItem()->inherits("QQuickSpinBox");
    return false;
}

/// The shown controls below root a user can click or type into that have no name, each with the
/// named items around it so it can be found in its file.
QStringList unnamedControls(QQuickItem *root)
{
    QStringList out;
    std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
        // A web page's own items are the web engine's, not controls of ours.
        if (!item->isVisible() || item->opacity() <= 0.01 || item->inherits("QQuickWebEngineView"))
            return;
        if (isClickable(item) && item->width() > 0 && item->height() > 0 && !isNamed(item)) {
            QString path;
            for (QQuickItem *p = item->parentItem(); p && path.count(u'/') < 3; p = p->parentItem())
                if (!p->objectName().isEmpty())
                    path = p->objectName() + u'/' + path;
            out << QStringLiteral("%1 in %2").arg(QLatin1String(item->metaObject()->className()), path);
        }
        for (QQuickItem *child : item->childItems())
            walk(child);
    };
    if (root)
        walk(root);
    return out;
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
        // Nothing keeps the focus while the views go (Qt 6.4 crashes on a focused drop-down torn down).
        if (h)
            h->view().contentItem()->forceActiveFocus();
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
        const QStringList unnamed = unnamedControls(h->view().contentItem());
        EXPECT_TRUE(unnamed.isEmpty()) << "controls without a name on " << rc.location.toStdString() << ":\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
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

// The sheets and dialogs a page opens from its own controls: each opens from the clicks a user makes,
// shows, closes again with Escape, and nothing of QML warns meanwhile.
TEST_F(RouteOpensTest, SheetsAndDialogsOpenFromTheirPagesWithoutAWarning)
{
    struct Sheet {
        QString location;             // the page that offers it
        const char *page;             // that page's own view
        QStringList clicks;           // the controls a user clicks, in order (the last one opens it); "key:" a shortcut
        const char *popup;            // the sheet's or dialog's objectName
        QVariant extra = {};          // the navigation's extra
        const char *closer = nullptr; // what closes it where Escape must not (a modal alert): its button
    };
    const QString f = QString::number(fid);
    const QString post = QStringLiteral("/forum/%1/post/%2").arg(fid).arg(pid);
    const QString room = QStringLiteral("/chat/U%1").arg(bob);
    const auto L = [](const char *text) { return QString::fromUtf8(text); };
    const auto C = [](std::initializer_list<const char *> names) {
        QStringList out;
        for (const char *n : names)
            out << QString::fromLatin1(n);
        return out;
    };
    // Settings categories by their place on the rail.
    const QString connection = L("settingsRail_2"), storage = L("settingsRail_3"), security = L("settingsRail_4");
    const std::vector<Sheet> sheets = {
        {L("/login"), "loginScreen", C({"networkStatusButton"}), "networkStatusSheet"},
        {L("/login"), "loginScreen", C({"serverCard"}), "serverPickerSheet"},
        {L("/login"), "loginScreen", C({"serverCard", "addServerButton"}), "addServerDialog"},
        {L("/about"), "aboutPage", C({"aboutFontLicense"}), "fontListDialog"},
        {L("/about"), "aboutPage", C({"aboutLicense"}), "licenseTextDialog"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions"}), "debugOptionsPage"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions", "debugEntry_infoDialog"}), "alertCard"},
        {L("/about"),
         "aboutPage",
         C({"aboutDebugOptions", "debugEntry_errorDialog"}),
         "alertCard",
         {},
         "alertButton_0"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions", "debugEntry_logs"}), "debugLogsPage"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions", "debugEntry_notify"}), "notificationTestPage"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions", "debugEntry_markdown"}), "markdownTestPage"},
        {L("/about"), "aboutPage", C({"aboutDebugOptions", "debugEntry_api"}), "apiTestPage"},
        {L("/chat"), "chatHomePage", C({"chatHomeInvites"}), "invitesSheet"},
        {L("/chat"), "chatHomePage", C({"chatFab"}), "newChatSheet"},
        {L("/chat"), "chatHomePage", C({"chatFab", "newChatAddFriend"}), "addFriendDialog"},
        {L("/chat"), "chatHomePage", C({"key:Ctrl+K"}), "commandPalette"},
        {room, "chatDetailScreen", C({"attachButton"}), "attachmentKindSheet"},
        {room, "chatDetailScreen", C({"chatDetailInfo"}), "chatInfoSidePage"},
        {room, "chatDetailScreen", C({"chatDetailInfo", "levelRow"}), "levelSheet"},
        {L("/announcement"), "announcementScreen", C({"announcementNoticesButton"}), "announcementNoticesSheet"},
        {L("/announcement"), "announcementScreen", C({"announcementAdd"}), "announcementCreateDialog"},
        {L("/tickets"), "ticketListScreen", C({"ticketHelpFeedback"}), "ticketDialog"},
        {L("/admin/tickets"), "ticketListScreen", C({"ticketFilterButton"}), "ticketFilterSheetHolder"},
        {L("/tickets/") + QString::number(ticket), "ticketDetailScreen", C({"ticketStatusMenuButton"}),
         "ticketStatusMenu", QVariantMap{{QStringLiteral("admin"), true}}},
        {L("/forum"), "forumScreen", C({"forumCreateButton"}), "forumCreateDialog"},
        {L("/forum/") + f, "forumDetailScreen", C({"forumMembersButton"}), "forumMembersSheet"},
        {L("/forum/") + f, "forumDetailScreen", C({"forumMembersButton", "forumMembersInvite"}), "forumInviteDialog"},
        {L("/forum/") + f, "forumDetailScreen", C({"forumMenuButton", "forumMenu_edit"}), "forumEditDialog"},
        {L("/forum/") + f, "forumDetailScreen", C({"forumMenuButton", "forumMenu_pin"}), "forumPinSheet"},
        {post, "forumPostDetail", C({"reportButton"}), "ticketDialog"},
        {post, "forumPostDetail", C({"sharePostButton"}), "shareMenu"},
        {L("/forum-editor/") + f, "forumPostEditor", C({"tool_stickers"}), "stickerPickerSheet"},
        {L("/user/") + QString::number(bob), "userProfileScreen", C({"profileAddFriend"}), "greetingDialog"},
        {L("/session-devices"), "sessionDevicesScreen", C({"renameButton"}), "renameDeviceDialog"},
        {L("/profile/edit"), "editProfileScreen", C({"editProfileAvatar"}), "editProfileAvatarMenu"},
        {L("/settings"),
         "appSettingsScreen",
         {connection, L("connectivityRow_connectivitySelfCheck")},
         "connectivityCheckPage"},
        {L("/settings"), "appSettingsScreen", {connection, L("rsaKeysRow_savedRsaKeys")}, "rsaKeyManagementPage"},
        {L("/settings"),
         "appSettingsScreen",
         {connection, L("connectionListRow_ipOverrideDomains")},
         "textInputDialog"},
        {L("/settings"), "appSettingsScreen", {storage, L("storageFileCache")}, "storageFileCacheSheet"},
        {L("/settings"),
         "appSettingsScreen",
         {storage, L("storageFileCache"), L("storageCacheLimitRow")},
         "cacheLimitDialog"},
        {L("/settings"), "appSettingsScreen", {security, L("masterPasswordSetOrChange")}, "masterPasswordDialog"},
        {L("/settings"),
         "appSettingsScreen",
         {security, L("browserSettingRow_browserSearchEngine")},
         "searchEngineDialog"},
        {L("/settings"), "appSettingsScreen", {security, L("browserSettingRow_browserUserAgent")}, "userAgentDialog"},
        {L("/account"), "accountTab", C({"accountDebugOptions"}), "debugOptionsPage"},
        {L("/account"), "accountTab", C({"friendsCard"}), "friendsSheet"},
        {L("/account"), "accountTab", C({"blockedCard"}), "blockedSheet"},
        {L("/stickers/mine"), "myStickerPacksScreen", C({"createPackButton"}), "createStickerPackDialog"},
        {L("/admin"), "adminConsoleHome", C({"adminTile_files"}), "adminFilesPage"},
        {L("/admin/account-management"), "accountManagementScreen", C({"accountCreate"}), "accountCreateDialog"},
        {L("/admin/account-management"), "accountManagementScreen", C({"accountCardMenu", "accountMenu_edit"}),
         "accountEditDialog"},
    };
    // A popup is no item of the scene: it is found as an object its page declares, below an item of
    // the scene (a list's rows hang there only visually, so the visual tree is walked).
    const auto allPopups = [&] {
        QList<QObject *> out;
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            for (QObject *o : item->findChildren<QObject *>())
                if (o->inherits("QQuickPopup") && !o->inherits("QQuickToolTip") && !out.contains(o))
                    out << o;
            for (QQuickItem *child : item->childItems())
                walk(child);
        };
        walk(h->view().contentItem());
        return out;
    };
    // An open one first, when a page and its frame both declare one of that name.
    const auto popupNamed = [&](const QString &name) -> QObject * {
        QObject *closed = nullptr;
        for (QObject *o : allPopups()) {
            if (o->objectName() != name)
                continue;
            if (o->property("opened").toBool())
                return o;
            closed = closed ? closed : o;
        }
        return closed;
    };
    const auto openPopups = [&] {
        QList<QObject *> out;
        for (QObject *o : allPopups())
            if (o->property("visible").toBool())
                out << o;
        return out;
    };
    // Tall enough that every control these pages offer is on screen without scrolling.
    h->view().resize(900, 2000);
    ASSERT_TRUE(h->waitSettled(20'000));
    (void)warningsSeen.take();
    for (const Sheet &sheet : sheets) {
        SCOPED_TRACE((sheet.location + QStringLiteral(" ") + QString::fromLatin1(sheet.popup)).toStdString());
        router().go(sheet.location, sheet.extra);
        ASSERT_TRUE(waitUntil(
            [&] {
                QQuickItem *page = shownPage();
                return page && page->objectName() == QLatin1String(sheet.page) && page->isVisible();
            },
            20'000));
        ASSERT_TRUE(h->waitSettled(20'000));
        for (const QString &name : sheet.clicks) {
            if (name.startsWith(QLatin1String("key:"))) { // a shortcut, pressed as a user presses it
                const QKeySequence keys(name.mid(4));
                QTest::keySequence(&h->view(), keys);
                ASSERT_TRUE(h->waitSettled(20'000));
                continue;
            }
            QQuickItem *trigger = nullptr;
            ASSERT_TRUE(waitUntil(
                [&] {
                    trigger = h->findVisible(name);
                    return trigger && trigger->isEnabled() && trigger->width() > 0;
                },
                20'000))
                << "no control " << name.toStdString();
            ASSERT_TRUE(h->waitSettled(20'000));
            h->click(trigger);
            ASSERT_TRUE(h->waitSettled(20'000));
        }
        // A popup by its objectName, else an item of that name (an alert, a page inside a side page).
        const QString name = QString::fromLatin1(sheet.popup);
        QPointer<QObject> popup;
        const auto shows = [&] {
            if (QObject *p = popupNamed(name); p && p->property("opened").toBool()) {
                popup = p;
                return true;
            }
            if (QQuickItem *item = h->findVisible(name)) {
                popup = item;
                return true;
            }
            return false;
        };
        ASSERT_TRUE(waitUntil(shows, 20'000)) << "the sheet did not open";
        ASSERT_TRUE(h->waitSettled(20'000));
        const QStringList unnamed = unnamedControls(h->view().contentItem());
        EXPECT_TRUE(unnamed.isEmpty()) << "controls without a name:\n  "
                                       << unnamed.join(QStringLiteral("\n  ")).toStdString();
        if (sheet.closer) {
            // Escape leaves it, and what it was opened over, as they are.
            QTest::keyClick(&h->view(), Qt::Key_Escape);
            ASSERT_TRUE(h->waitSettled(20'000));
            EXPECT_TRUE(popup && popup->property("visible").toBool()) << "Escape closed a modal alert";
            QQuickItem *closer = h->findVisible(QString::fromLatin1(sheet.closer));
            ASSERT_NE(closer, nullptr) << "no " << sheet.closer;
            h->click(closer);
        } else {
            QTest::keyClick(&h->view(), Qt::Key_Escape);
        }
        EXPECT_TRUE(waitUntil([&] { return !popup || !popup->property("visible").toBool(); }, 20'000))
            << "it did not close";
        // What it was opened over closes too, as a user backs out of it.
        for (int i = 0; i < 4 && !openPopups().isEmpty(); ++i) {
            QTest::keyClick(&h->view(), Qt::Key_Escape);
            waitUntil([&] { return openPopups().isEmpty(); }, 2'000);
        }
        EXPECT_TRUE(openPopups().isEmpty()) << "a popup stays open";
        ASSERT_TRUE(h->waitSettled(20'000));
        processEvents();
        const QStringList warnings = warningsSeen.take();
        EXPECT_TRUE(warnings.isEmpty()) << "QML warned while " << sheet.popup << " opened:\n"
                                        << warnings.join(u'\n').toStdString();
    }
    // Leaving the last page tears its popups down without a warning either.
    router().go(QStringLiteral("/chat"));
    ASSERT_TRUE(h->waitSettled(20'000));
    processEvents();
    const QStringList warnings = warningsSeen.take();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(u'\n').toStdString();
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
