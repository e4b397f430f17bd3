// SPDX-License-Identifier: GPL-3.0-or-later
#include "RouteTable.h"

#include "services/l10n/LocalizedText.h"

#include <QUrl>

namespace pm::router {

namespace {

// Decides which page a location leads to and with which arguments. The table is built once, as an
// ordered list of patterns with a page builder and an optional guard each. resolve alternates
// between appRedirect, which looks at features and the session, and the matched route's guard
// until neither sends it on; pageFor then turns the match into a PageSpec. Extras arrive as
// untyped variants, so the small kind checks at the top stand between them and the pages. The
// first matching pattern wins, which makes the order of registration part of the behaviour.
std::function<bool(const QVariant &)> &chatMessagePredicate()
{
    static std::function<bool(const QVariant &)> predicate = [](const QVariant &v) {
        // Until another predicate is set, the type's name decides. Matching the end of it accepts
        // a namespace-qualified "x::ChatMessage" too, but not the pointer type "ChatMessage*".
        return v.isValid() && QByteArray(v.metaType().name()).endsWith("ChatMessage");
    };
    return predicate;
}

// Cuts the query and fragment, then trailing slashes: "/forum/7/?a=1#top" gives "/forum/7", and
// "?a=1" gives "/". The loop stops at one character, so the root keeps its slash.
QString pathOf(const QString &location)
{
    QString path = location.section(u'?', 0, 0).section(u'#', 0, 0);
    if (path.isEmpty())
        path = QStringLiteral("/");
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

bool isTextMap(const QVariant &v) { return v.metaType().id() == QMetaType::QVariantMap; }
bool isText(const QVariant &v) { return v.metaType().id() == QMetaType::QString; }
// A double does not count, not even a whole one, although numbers from QML can arrive as such. The
// forum editor route handles that case itself.
bool isInteger(const QVariant &v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort: return true;
    default: return false;
    }
}
bool isBool(const QVariant &v) { return v.metaType().id() == QMetaType::Bool; }

// Takes key from the extra map only when it holds the given kind.
QVariant take(const QVariant &extra, const QString &key, bool (*kind)(const QVariant &))
{
    // An extra that is no map, a missing key and a value of another kind end the same way, in an
    // invalid variant. Callers can therefore apply toBool() directly and get false.
    if (!isTextMap(extra))
        return {};
    const QVariant v = extra.toMap().value(key);
    return kind(v) ? v : QVariant();
}

// A key that holds none reads as absent: the registration writes its captcha keys also when
// they are none.
bool absentOr(const QVariantMap &map, const QString &key, bool (*kind)(const QVariant &))
{
    return !map.value(key).isValid() || kind(map.value(key));
}

// Accepts an optional sign and ASCII digits within the range of a 64-bit integer: "-5" passes,
// while "", "+" and "12a" do not.
bool isDecimalInteger(const QString &s)
{
    if (s.isEmpty())
        return false;
    qsizetype i = (s.front() == u'-' || s.front() == u'+') ? 1 : 0;
    if (i == s.size())
        return false;
    // isDigit() is also true for the digits of other scripts, hence the extra limit to ASCII.
    for (; i < s.size(); ++i)
        if (!s.at(i).isDigit() || s.at(i).unicode() > 127)
            return false;
    bool ok = false;
    // The digits alone do not settle it: "9223372036854775808" is one past the maximum and fails
    // here.
    s.toLongLong(&ok);
    return ok;
}

// The starting point of the page builders: screen, transition and branch come from the route, and
// both text keys stay empty for the builder to fill in. It reads m.route unchecked; pageFor has
// ruled out null by then.
PageSpec simple(const RouteMatch &m, const QVariantMap &args = {})
{
    return PageSpec{m.route->screen, args, {}, {}, m.route->transition, m.route->branch};
}

// These two fit the role guards to the signature the table stores; the match itself plays no part
// in the decision.
std::optional<QString> admin(const RouteMatch &, const RouteEnvironment &env) { return adminRouteGuard(env); }
std::optional<QString> root(const RouteMatch &, const RouteEnvironment &env) { return rootRouteGuard(env); }

// Compares segment by segment, and empty segments are dropped, so "/chat//5" matches like
// "/chat/5". params is written only on a full match and stays untouched otherwise.
bool segmentsMatch(const QString &pattern, const QString &path, QVariantMap *params)
{
    const QStringList p = pattern.split(u'/', Qt::SkipEmptyParts);
    const QStringList s = path.split(u'/', Qt::SkipEmptyParts);
    if (p.size() != s.size())
        return false;
    QVariantMap found;
    for (qsizetype i = 0; i < p.size(); ++i) {
        // Decoding comes after the split, so an encoded slash stays inside its parameter: "7%2F8"
        // is one segment with the value "7/8".
        if (p.at(i).startsWith(u':'))
            found.insert(p.at(i).mid(1), QUrl::fromPercentEncoding(s.at(i).toUtf8()));
        else if (p.at(i) != s.at(i))
            return false;
    }
    if (params)
        *params = found;
    return true;
}

} // namespace

// Replaces the test for the whole process. The function must not be empty, because the "/forward"
// page calls it without checking.
void setChatMessagePredicate(std::function<bool(const QVariant &)> predicate)
{
    chatMessagePredicate() = std::move(predicate);
}

// The paths open without a session, compared as a whole: "/tickets" is listed, which does not open
// "/tickets/5". appRedirect goes by this list and not by a route's isPublic, so a new public page
// has to be entered in both places.
const QStringList &publicPaths()
{
    static const QStringList paths{
        QStringLiteral("/welcome"),
        QStringLiteral("/login"),
        QStringLiteral("/settings"),
        QStringLiteral("/tickets"),
        QStringLiteral("/register"),
        QStringLiteral("/register/step2"),
        QStringLiteral("/register/step3"),
        QStringLiteral("/register/success"),
        QStringLiteral("/forgot-password"),
        QStringLiteral("/about"),
        QStringLiteral("/licenses"),
        QStringLiteral("/permissions/onboarding"),
        QStringLiteral("/permissions/battery"),
        QStringLiteral("/updates/setup"),
    };
    return paths;
}

// Roles are compared in this form: " Admin " becomes "admin", and a blank role counts as "user".
QString normalizedRole(const QString &role)
{
    const QString r = role.trimmed().toLower();
    return r.isEmpty() ? QStringLiteral("user") : r;
}

// As with the other guards, nullopt lets the navigation through and a string is the place to go
// instead. Without a profile the role is not even looked at.
std::optional<QString> adminRouteGuard(const RouteEnvironment &env)
{
    if (env.session.hasProfile) {
        const QString r = normalizedRole(env.session.role);
        if (r == QLatin1String("admin") || r == QLatin1String("root"))
            return std::nullopt;
    }
    return QStringLiteral("/account");
}

std::optional<QString> rootRouteGuard(const RouteEnvironment &env)
{
    if (env.session.hasProfile && normalizedRole(env.session.role) == QLatin1String("root"))
        return std::nullopt;
    // Goes to "/admin" and not straight to "/account", since that route has its own guard. A plain
    // user asking for "/admin/server-settings" is led to "/admin" and from there on to "/account".
    return QStringLiteral("/admin");
}

std::optional<QString> appRedirect(const QString &location, const RouteEnvironment &env)
{
    const QString path = pathOf(location);
    const auto &f = env.features;
    // A bare prefix test, so it also covers "/forum-editor/3" and "/forum-drafts". The target "/"
    // is checked again by resolve, which is how a signed-out user still ends at "/login".
    if (path.startsWith(QLatin1String("/forum")) && !f.forum)
        return QStringLiteral("/");
    if (path.startsWith(QLatin1String("/announcement")) && !f.announcement)
        return QStringLiteral("/");
    // Here the first letter of the room id tells the kind of chat: "/chat/U12" depends on
    // privateChat, "/chat/G12" on groupChat.
    if (path.startsWith(QLatin1String("/chat/U")) && !f.privateChat)
        return QStringLiteral("/");
    if (path.startsWith(QLatin1String("/chat/G")) && !f.groupChat)
        return QStringLiteral("/");
    const auto &s = env.session;
    const bool signedIn = s.hasProfile && s.hasUid;
    // Saved credentials keep the requested page while there is no full session yet. A saved uid
    // with a token or password is enough; a saved uid alone still leads to "/login".
    const bool restoring = !signedIn && s.hasSavedUid && (s.hasSavedPassword || s.hasToken);
    if (!signedIn && !restoring && !publicPaths().contains(path))
        return QStringLiteral("/login");
    return std::nullopt;
}

QString initialLocation(bool firstLaunch, bool loggedIn)
{
    // The first launch wins, even when loggedIn is set.
    if (firstLaunch)
        return QStringLiteral("/welcome");
    return loggedIn ? QStringLiteral("/") : QStringLiteral("/login");
}

// The position in this list gives the router the direction of a tab transition, so reordering it
// flips animations. Pages below a tab count as the tab: "/admin/tickets" gives 5. "/forum-drafts"
// gives -1, because a slash has to follow the tab's path.
int tabIndexOf(const QString &path)
{
    static const QStringList tabs{QStringLiteral("/"),      QStringLiteral("/chat"),    QStringLiteral("/announcement"),
                                  QStringLiteral("/forum"), QStringLiteral("/account"), QStringLiteral("/admin")};
    for (qsizetype i = 0; i < tabs.size(); ++i) {
        const QString &t = tabs.at(i);
        if (path == t)
            return static_cast<int>(i);
        // "/" is followed by "/" only in "//", so every other path skips it.
        if (t != QLatin1String("/") && path.startsWith(t + u'/'))
            return static_cast<int>(i);
    }
    return -1;
}

// The page builders' errorKey values, such as "invalidTicket", are keys of these rows, so renaming
// one means renaming both. The rows are static, which keeps the returned span valid.
std::span<const LocalizedText> routerTexts()
{
    static const LocalizedText rows[] = {
        {"selectChat", "Select a chat to start talking", "选择一个聊天开始对话", "擇一對話以啟談"},
        {"selectForum", "Select a forum to view it", "选择一个论坛查看", "擇一論壇以觀之"},
        {"forwardFailed", "Forward failed", "转发失败", "轉發未成"},
        {"invalidCall", "Invalid call request", "通话请求不合法", "通話之請不正"},
        {"invalidTicket", "Invalid ticket", "工单不合法", "工單不正"},
        {"back", "Back", "返回", "返"},
    };
    return rows;
}

QString routerText(const QString &key, const QString &language) { return lookupText(routerTexts(), key, language); }

QString RouteTable::branchRoot(int branch)
{
    switch (branch) {
    // The chat root is "/", whose guard leads on to "/chat".
    case ChatBranch: return QStringLiteral("/");
    case AnnouncementBranch: return QStringLiteral("/announcement");
    case ForumBranch: return QStringLiteral("/forum");
    case AccountBranch: return QStringLiteral("/account");
    case AdminBranch: return QStringLiteral("/admin");
    default: return QStringLiteral("/");
    }
}

// Built on first use and constant afterwards. The RouteDef pointers given out by match and
// byPattern rely on that, as they point into the table's own list.
const RouteTable &RouteTable::app()
{
    static const RouteTable table;
    return table;
}

// match takes the first pattern that fits, so a fixed path has to be registered before a parameter
// at the same place: "/group/search" stands before "/group/:gid", or "search" would be opened as a
// group id.
RouteTable::RouteTable()
{
    using T = Transition;
    auto plain = [&](const char *pattern, const char *screen, bool isPublic,
                     std::function<PageSpec(const RouteMatch &)> page = {},
                     std::function<std::optional<QString>(const RouteMatch &, const RouteEnvironment &)> guard = {}) {
        RouteDef d;
        d.pattern = QString::fromLatin1(pattern);
        d.screen = QString::fromLatin1(screen);
        d.isPublic = isPublic;
        // A route without a builder gets the bare page, so pageFor can call page on any route of
        // the table. A guard, in contrast, may stay empty, and resolve tests for that.
        d.page = page ? std::move(page) : [](const RouteMatch &m) { return simple(m); };
        d.guard = std::move(guard);
        m_routes.push_back(std::move(d));
    };
    // parents are patterns, listed from the bottom of the stack upwards. The router fills their
    // parameters from the child's match, so a parent may use only names that the child's pattern
    // has too.
    auto shell = [&](const char *pattern, const char *screen, int branch, T transition, QStringList parents,
                     std::function<PageSpec(const RouteMatch &)> page = {},
                     std::function<std::optional<QString>(const RouteMatch &, const RouteEnvironment &)> guard = {}) {
        RouteDef d;
        d.pattern = QString::fromLatin1(pattern);
        d.screen = QString::fromLatin1(screen);
        d.branch = branch;
        d.transition = transition;
        d.parents = std::move(parents);
        d.page = page ? std::move(page) : [](const RouteMatch &m) { return simple(m); };
        d.guard = std::move(guard);
        m_routes.push_back(std::move(d));
    };

    // Plain routes, in the table's order.
    plain("/welcome", "WelcomeScreen", true);
    plain("/login", "LoginScreen", true);
    plain("/permissions/onboarding", "PermissionOnboardingPage", true);
    plain("/permissions/battery", "BatteryOptimizationPrompt", true);
    plain("/updates/setup", "UpdateOptInScreen", true);
    plain("/settings", "AppSettingsScreen", true);
    plain("/tickets", "TicketListScreen", true, [](const RouteMatch &m) {
        return simple(m, {{QStringLiteral("adminView"), false}});
    });
    // A ticket of the list: the list hands over its copy of the ticket and whether staff opened it.
    plain("/tickets/:ticketId", "TicketDetailScreen", false, [](const RouteMatch &m) {
        const QString raw = m.params.value(QStringLiteral("ticketId")).toString();
        PageSpec p = simple(m);
        // A bad id does not make the route fail: "/tickets/abc" still opens the screen, with an
        // errorKey and without the ticket args.
        if (!isDecimalInteger(raw)) {
            p.errorKey = QStringLiteral("invalidTicket");
            return p;
        }
        p.args.insert(QStringLiteral("ticketId"), raw.toLongLong());
        // The extra is optional: opened by location alone, the page gets an invalid ticket and
        // admin as false.
        p.args.insert(QStringLiteral("ticket"), take(m.extra, QStringLiteral("ticket"), isTextMap));
        p.args.insert(QStringLiteral("admin"), take(m.extra, QStringLiteral("admin"), isBool).toBool());
        return p;
    });
    plain("/register", "RegisterScreen", true, [](const RouteMatch &m) {
        return simple(m,
                      {{QStringLiteral("username"), take(m.extra, QStringLiteral("username"), isText)},
                       {QStringLiteral("password"), take(m.extra, QStringLiteral("password"), isText)}});
    });
    plain(
        "/register/step2", "RegisterStep2", true,
        [](const RouteMatch &m) {
            // Read without checking the kinds, because the guard below has run before the page is
            // built.
            const QVariantMap e = m.extra.toMap();
            return simple(m,
                          {{QStringLiteral("username"), e.value(QStringLiteral("username"))},
                           {QStringLiteral("password"), e.value(QStringLiteral("password"))},
                           {QStringLiteral("requiresEmail"), e.value(QStringLiteral("requiresEmail"), false).toBool()},
                           {QStringLiteral("captchaStamp"), e.value(QStringLiteral("captchaStamp"))},
                           {QStringLiteral("captchaCode"), e.value(QStringLiteral("captchaCode"))},
                           {QStringLiteral("captchaToken"), e.value(QStringLiteral("captchaToken"))}});
        },
        [](const RouteMatch &m, const RouteEnvironment &) -> std::optional<QString> {
            // Opened directly, or reached through a redirect that dropped the extra, this step has
            // nothing to work with and starts over at "/register".
            if (!isTextMap(m.extra))
                return QStringLiteral("/register");
            const QVariantMap e = m.extra.toMap();
            // Username and password must be there as text; the remaining keys may be missing but
            // must not hold another kind.
            const bool ok = isText(e.value(QStringLiteral("username"))) && isText(e.value(QStringLiteral("password")))
                && absentOr(e, QStringLiteral("requiresEmail"), isBool)
                && absentOr(e, QStringLiteral("captchaStamp"), isText)
                && absentOr(e, QStringLiteral("captchaCode"), isText)
                && absentOr(e, QStringLiteral("captchaToken"), isText);
            return ok ? std::nullopt : std::optional<QString>(QStringLiteral("/register"));
        });
    plain(
        "/register/step3", "RegisterStep3", true,
        [](const RouteMatch &m) {
            return simple(m, {{QStringLiteral("uid"), m.extra.toMap().value(QStringLiteral("uid"))}});
        },
        [](const RouteMatch &m, const RouteEnvironment &) -> std::optional<QString> {
            if (!isTextMap(m.extra))
                return QStringLiteral("/register");
            const QVariantMap e = m.extra.toMap();
            // The username is required as well, though the page itself receives only the uid.
            if (isText(e.value(QStringLiteral("username"))) && isInteger(e.value(QStringLiteral("uid"))))
                return std::nullopt;
            return QStringLiteral("/register");
        });
    plain("/register/success", "RegisterSuccessPage", true);
    plain("/forgot-password", "ForgotPassword", true);
    plain("/change-password", "ChangePassword", false);
    plain("/user/:userId", "UserProfileScreen", false, [](const RouteMatch &m) {
        return simple(m, {{QStringLiteral("userId"), m.params.value(QStringLiteral("userId")).toString()}});
    });
    plain("/about", "AboutPage", true);
    plain("/browser", "BrowserScreen", false, [](const RouteMatch &m) {
        // The extra itself is the address here, not a map holding one; anything but text opens the
        // browser without it.
        return simple(m, {{QStringLiteral("initialUrl"), isText(m.extra) ? m.extra : QVariant()}});
    });
    plain("/browser/history", "BrowserLibraryPage", false, [](const RouteMatch &m) {
        return simple(m, {{QStringLiteral("mode"), QStringLiteral("history")}});
    });
    plain("/browser/bookmarks", "BrowserLibraryPage", false, [](const RouteMatch &m) {
        return simple(m, {{QStringLiteral("mode"), QStringLiteral("bookmarks")}});
    });
    plain("/licenses", "LicensesPage", true);
    plain("/call/:peerUid", "CallPage", false, [](const RouteMatch &m) {
        const QString raw = m.params.value(QStringLiteral("peerUid")).toString();
        PageSpec p = simple(m);
        if (!isDecimalInteger(raw))
            p.errorKey = QStringLiteral("invalidCall");
        else
            p.args.insert(QStringLiteral("peerUid"), raw.toLongLong());
        return p;
    });
    plain("/profile/edit", "EditProfileScreen", false);
    plain("/friends/requests", "FriendRequests", false);
    plain("/session-devices", "SessionDevicesScreen", false, [](const RouteMatch &m) {
        return simple(m,
                      {{QStringLiteral("uid"), take(m.extra, QStringLiteral("uid"), isInteger)},
                       {QStringLiteral("username"), take(m.extra, QStringLiteral("username"), isText)}});
    });
    plain("/group/search", "GroupSearch", false);
    plain("/search", "UniversalSearch", false);
    plain("/storage/cloud", "StorageManagement", false);
    plain("/forward", "ForwardTargetPicker", false, [](const RouteMatch &m) {
        PageSpec p = simple(m);
        // The whole extra is the message. When the test refuses it the page still opens, but shows
        // an error key in place of a message.
        if (chatMessagePredicate()(m.extra))
            p.args.insert(QStringLiteral("message"), m.extra);
        else
            p.errorKey = QStringLiteral("forwardFailed");
        return p;
    });
    // A merged history's messages; the bundle comes as the push's extra.
    plain("/forward/history", "MergedForwardHistoryPage", false, [](const RouteMatch &m) {
        PageSpec p = simple(m);
        // Without a map the key is left out altogether, so the page is not handed an empty bundle.
        if (m.extra.metaType().id() == QMetaType::QVariantMap)
            p.args.insert(QStringLiteral("bundle"), m.extra);
        return p;
    });
    // The forum post editor over the whole window: a new post, or {"isComment": true, "postId": ...}.
    plain("/forum-editor/:forumId", "ForumPostEditor", false, [](const RouteMatch &m) {
        // The post id is always passed on as text, whatever it came as: "42", the integer 42 and
        // the double 42.0 all give "42". A double such as 42.5, or any other kind, leaves it
        // empty, as for a new post.
        const QVariant post = isTextMap(m.extra) ? m.extra.toMap().value(QStringLiteral("postId")) : QVariant();
        QString postId = isText(post) ? post.toString() : QString();
        if (isInteger(post))
            postId = QString::number(post.toLongLong());
        else if (post.metaType().id() == QMetaType::Double && post.toDouble() == qint64(post.toDouble()))
            postId = QString::number(qint64(post.toDouble())); // a whole number from QML
        return simple(m,
                      {{QStringLiteral("forumId"), m.params.value(QStringLiteral("forumId")).toString()},
                       {QStringLiteral("isComment"), take(m.extra, QStringLiteral("isComment"), isBool).toBool()},
                       {QStringLiteral("postId"), postId},
                       {QStringLiteral("initialText"), take(m.extra, QStringLiteral("initialText"), isText)}});
    });
    plain("/forum-drafts", "ForumDraftsPage", false);
    plain("/group/:gid", "GroupProfileScreen", false, [](const RouteMatch &m) {
        return simple(m,
                      {{QStringLiteral("gid"), m.params.value(QStringLiteral("gid")).toString()},
                       {QStringLiteral("initialData"), take(m.extra, QStringLiteral("initialData"), isTextMap)},
                       {QStringLiteral("groupName"), take(m.extra, QStringLiteral("groupName"), isText)}});
    });

    // Tabbed shell. Order matters inside a branch: "/forum/search" must win over "/forum/:forumId".
    shell("/", "", ChatBranch, T::None, {}, {},
          [](const RouteMatch &, const RouteEnvironment &) { return std::optional<QString>(QStringLiteral("/chat")); });
    // Where the guard of "/" leads, and the bottom page of the chat branch.
    shell("/chat", "ChatHomePage", ChatBranch, T::None, {});
    shell("/chat/:roomId", "ChatDetailScreen", ChatBranch, T::ChatRoom, {QStringLiteral("/chat")},
          [](const RouteMatch &m) {
              PageSpec p = simple(m, {{QStringLiteral("roomId"), m.params.value(QStringLiteral("roomId"))}});
              // All rooms share one screen, so the page key carries the room id to tell them
              // apart.
              p.pageKey = m.params.value(QStringLiteral("roomId")).toString();
              return p;
          });
    shell("/announcement", "AnnouncementScreen", AnnouncementBranch, T::Tab, {});
    shell("/forum", "ForumScreen", ForumBranch, T::None, {}, [](const RouteMatch &m) {
        // The drafts page opens the Create Forum dialog with its kept draft.
        const QVariant open = take(m.extra, QStringLiteral("openCreateDialog"), isBool);
        return simple(m, {{QStringLiteral("embedded"), false}, {QStringLiteral("openCreateDialog"), open.toBool()}});
    });
    shell("/forum/search", "ForumSearchPage", ForumBranch, T::Default, {QStringLiteral("/forum")});
    shell("/forum/:forumId", "ForumDetailScreen", ForumBranch, T::Default, {QStringLiteral("/forum")},
          [](const RouteMatch &m) {
              const QString id = m.params.value(QStringLiteral("forumId")).toString();
              PageSpec p = simple(m, {{QStringLiteral("forumId"), id}, {QStringLiteral("embedded"), false}});
              // The prefix keeps forum and post keys from coinciding; a post's key joins both ids,
              // so post 9 of forum 3 is "post-3-9".
              p.pageKey = QStringLiteral("forum-") + id;
              return p;
          });
    // With both parents listed, opening a post directly builds three pages, and popping leads
    // through the forum to the forum list.
    shell("/forum/:forumId/post/:postId", "ForumPostDetail", ForumBranch, T::Default,
          {QStringLiteral("/forum"), QStringLiteral("/forum/:forumId")}, [](const RouteMatch &m) {
              const QString f = m.params.value(QStringLiteral("forumId")).toString();
              const QString p = m.params.value(QStringLiteral("postId")).toString();
              PageSpec spec = simple(m, {{QStringLiteral("forumId"), f}, {QStringLiteral("postId"), p}});
              spec.pageKey = QStringLiteral("post-") + f + u'-' + p;
              return spec;
          });
    shell("/account", "AccountTab", AccountBranch, T::Tab, {});
    // No parents: reached by go, it is the sole page of the account branch and cannot be popped.
    // Pushed while that branch has pages, it lies on top of them.
    shell("/notifications", "NotificationsPage", AccountBranch, T::Default, {});
    shell("/stickers", "StickerMarketScreen", AccountBranch, T::Default, {});
    shell("/stickers/mine", "MyStickerPacksScreen", AccountBranch, T::Default, {});
    // Guards are not inherited by path, so each admin route names its own. One registered without
    // a guard would open for any signed-in user.
    shell("/admin", "AdminConsoleHome", AdminBranch, T::Tab, {}, {}, admin);
    shell(
        "/admin/tickets", "TicketListScreen", AdminBranch, T::Tab, {},
        [](const RouteMatch &m) {
            return simple(m, {{QStringLiteral("adminView"), true}});
        },
        admin);
    shell("/admin/pending-forums", "PendingForumsScreen", AdminBranch, T::Tab, {}, {}, admin);
    shell("/admin/default-assets", "DefaultAssetsScreen", AdminBranch, T::Tab, {}, {}, admin);
    shell("/admin/server-settings", "ServerSettingsScreen", AdminBranch, T::Tab, {}, {}, root);
    shell("/admin/account-management", "AccountManagementScreen", AdminBranch, T::Tab, {}, {}, admin);
}

// Looks for the pattern text itself, such as "/forum/:forumId"; a real location like "/forum/7"
// finds nothing unless it is registered literally.
const RouteDef *RouteTable::byPattern(const QString &pattern) const
{
    for (const RouteDef &d : m_routes)
        if (d.pattern == pattern)
            return &d;
    return nullptr;
}

// Neither redirects nor guards run here; that is left to resolve. The match keeps the location
// with its query, while path holds the trimmed form that was compared.
std::optional<RouteMatch> RouteTable::match(const QString &location, const QVariant &extra) const
{
    const QString path = pathOf(location);
    for (const RouteDef &d : m_routes) {
        QVariantMap params;
        if (segmentsMatch(d.pattern, path, &params))
            return RouteMatch{&d, location, path, params, extra};
    }
    return std::nullopt;
}

PageSpec RouteTable::pageFor(const RouteMatch &match) const
{
    // A match without a route gives a default page rather than a call through null.
    if (!match.route)
        return {};
    return match.route->page(match);
}

// Example: a signed-in plain user asking for "/admin/server-settings" passes appRedirect, is sent
// to "/admin" by the route's guard and to "/account" by the next one. redirectedFrom then holds
// the first two locations in that order.
Resolution resolve(const QString &location, const QVariant &extra, const RouteEnvironment &env)
{
    Resolution r;
    QString current = location.isEmpty() ? QStringLiteral("/") : location;
    QVariant currentExtra = extra;
    // Redirects are followed again until one stays; a loop in the table ends here rather than hanging.
    constexpr int kMaxRedirects = 16;
    for (int i = 0; i < kMaxRedirects; ++i) {
        // A redirect to the current location counts as staying; following it would use up the
        // rounds without getting anywhere.
        if (auto next = appRedirect(current, env); next && *next != current) {
            r.redirectedFrom.append(current);
            current = *next;
            // The extra was meant for the location being left, and its content could be misread by
            // the new page.
            currentExtra = {};
            continue;
        }
        auto m = RouteTable::app().match(current, currentExtra);
        if (m && m->route->guard) {
            // The guard's target goes back to the top of the loop, so the feature and session
            // checks apply to it as well.
            if (auto next = m->route->guard(*m, env); next && *next != current) {
                r.redirectedFrom.append(current);
                current = *next;
                currentExtra = {};
                continue;
            }
        }
        r.location = current;
        // The match may be empty for an unknown path; the router then shows its not-found page for
        // this location.
        r.match = std::move(m);
        return r;
    }
    // Reached after 16 redirects in a row: match stays empty, so this too ends on the not-found
    // page, at the last location tried.
    r.location = current;
    return r;
}

} // namespace pm::router
