// SPDX-License-Identifier: GPL-3.0-or-later
// The demo world as a new user tries it after `./run.sh`: signed in as demo, the chat list holds the
// demo chats with their unread badges; every chat opens on its history (texts, a reply, a sticker,
// a recall, markdown with code and a formula, a file, a voice message), and a friend answers. Every
// destination of the rail has something to show.
#include "JourneyWorld.h"
#include "core/Paths.h"
#include "demo/DemoWorld.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWheelEvent>

namespace pm::test::journey {

namespace {

struct Demo {
    QString password;
    qint64 alice = 0;
    qint64 bruno = 0;
    qint64 chen = 0;
};

qint64 uidOf(World &world, const char *user)
{
    const fake::Account *a = world.server.state().accountByName(QString::fromLatin1(user));
    return a ? a->uid : 0;
}

Demo demoOf(World &world)
{
    const fake::Account *me = world.server.state().accountByName(QString::fromLatin1(fake::demo::kDemoUser));
    return {me ? me->password : QString(), uidOf(world, "alice"), uidOf(world, "bruno"), uidOf(world, "chen")};
}

QString groupKey(World &world, const QString &name)
{
    const fake::Json &groups = world.server.state().table(QStringLiteral("groups"));
    if (groups.is_object())
        for (auto it = groups.begin(); it != groups.end(); ++it)
            if (QString::fromStdString(it->value("name", std::string())) == name)
                return QStringLiteral("G") + QString::fromStdString(it.key());
    return QStringLiteral("G?") + name;
}

QString tileOf(const QString &key) { return QStringLiteral("chatListTile_") + key; }
QString direct(qint64 uid) { return QStringLiteral("U%1").arg(uid); }

bool shown(AppUnderTest &app, QQuickItem *item)
{
    if (!item || !item->isVisible() || item->width() <= 0 || item->height() <= 0)
        return false;
    const QRectF onScene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return onScene.intersects(QRectF(QPointF(0, 0), QSizeF(app.window()->size())));
}

/// The first shown item of `name` below `root`.
QQuickItem *shownBelow(AppUnderTest &app, QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : findBelow(root, name))
        if (shown(app, item))
            return item;
    return nullptr;
}

/// The open chat's message list turned back by the wheel, as the user looks for an older message:
/// a few notches at a time, each given a moment to be laid out (and the older history loaded)
/// before the next. Forward, the user takes the list's button down to the newest.
void scrollChat(AppUnderTest &app, bool back)
{
    static QElapsedTimer lastTurn;
    if (lastTurn.isValid() && lastTurn.elapsed() < 150)
        return;
    lastTurn.start();
    if (!back) {
        if (QQuickItem *down = app.findShown(QStringLiteral("backToBottomButton")))
            app.click(down);
        return;
    }
    QQuickItem *list = app.findShown(QStringLiteral("messageList"));
    if (!list)
        return;
    // At the list's left edge, beside the bubbles: a scrollable preview inside one takes the wheel.
    const QPointF at = list->mapToScene(QPointF(4, list->height() / 2));
    QWheelEvent event(at, app.window()->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QGuiApplication::sendEvent(app.window(), &event);
}

// A message's text, plain or rendered.
const QString kText = QStringLiteral("text");

/// The shown message row holding an item of `name` (whose text contains `text`, when given).
QQuickItem *rowWith(AppUnderTest &app, const QString &name, const QString &text = {})
{
    for (QQuickItem *row : app.findAll(QStringLiteral("messageBubble"))) {
        if (!shown(app, row))
            continue;
        const QStringList names = name == kText
            ? QStringList{QStringLiteral("messageBubbleText"), QStringLiteral("messageMarkdown")}
            : QStringList{name};
        for (const QString &n : names)
            for (QQuickItem *item : findBelow(row, n))
                if (shown(app, item) && (text.isEmpty() || shownText(item).contains(text)))
                    return row;
    }
    return nullptr;
}

/// Scrolls back (or forward) through the open chat until a message shows an item of `name` (with
/// `text`).
Step seeInChat(const QString &name, const QString &text = {}, bool back = true)
{
    return {QStringLiteral("seeInChat(%1, \"%2\")").arg(name, text.left(24)), [name, text, back](AppUnderTest &app) {
                if (rowWith(app, name, text))
                    return QString();
                scrollChat(app, back);
                return QStringLiteral("no message shows %1 \"%2\"").arg(name, text.left(24));
            }};
}

/// Something of `control` shows inside the message that shows `name` (with `text`), saying `says`.
Step waitInMessage(const QString &name, const QString &text, const QString &control, const QString &says = {})
{
    return {QStringLiteral("waitInMessage(%1, \"%2\", %3, \"%4\")").arg(name, text.left(24), control, says),
            [name, text, control, says](AppUnderTest &app) -> QString {
                QQuickItem *row = rowWith(app, name, text);
                if (!row)
                    return QStringLiteral("no message shows %1 \"%2\"").arg(name, text.left(24));
                QStringList seen;
                for (QQuickItem *item : findBelow(row, control)) {
                    if (!shown(app, item))
                        continue;
                    if (shownText(item).contains(says))
                        return {};
                    seen << shownText(item);
                }
                return seen.isEmpty()
                    ? QStringLiteral("that message shows no %1").arg(control)
                    : QStringLiteral("its %1 says \"%2\"").arg(control, seen.join(QStringLiteral("\", \"")));
            }};
}

/// The tile of `key` in the chat list shows an unread badge (or, unread false, none).
Step expectBadge(const QString &key, bool unread)
{
    return {QStringLiteral("expectBadge(%1, %2)").arg(key).arg(unread), [key, unread](AppUnderTest &app) -> QString {
                QQuickItem *tile = app.findShown(tileOf(key));
                if (!tile)
                    return QStringLiteral("the chat list shows no %1").arg(tileOf(key));
                QQuickItem *badge = shownBelow(app, tile, QStringLiteral("chatListBadgeText"));
                const int count = badge ? shownText(badge).toInt() : 0;
                if (unread && count <= 0)
                    return QStringLiteral("its badge reads \"%1\"").arg(badge ? shownText(badge) : QString());
                if (!unread && badge)
                    return QStringLiteral("it shows a badge of \"%1\"").arg(shownText(badge));
                return {};
            }};
}

/// Opens the chat of `key` from the list; its newest message is drawn.
std::vector<Step> openChat(const QString &key, const QString &newest)
{
    return {click(tileOf(key)), waitShown(QStringLiteral("composerTextArea")), seeInChat(kText, newest, false)};
}

// --- The chats ------------------------------------------------------------------------------------

std::vector<Step> demoChatsJourney(World &world)
{
    const Demo demo = demoOf(world);
    const QString hikers = groupKey(world, QStringLiteral("Weekend hikers"));
    const QString book = groupKey(world, QStringLiteral("Book circle"));
    const QString said = QStringLiteral("Shall I bring sandwiches?");
    return throughFirstStart() + signIn(QString::fromLatin1(fake::demo::kDemoUser), demo.password)
        + std::vector<Step>{
            // The list: the three friends and the two groups, the unread ones badged.
            expectBadge(direct(demo.alice), true),
            expectBadge(direct(demo.bruno), true),
            expectBadge(hikers, true),
            expectBadge(book, true),
            expectBadge(direct(demo.chen), false),
        }
        // alice: a reply, a sticker, a recalled message, a voice message and a file.
        + openChat(direct(demo.alice), QStringLiteral("Don't forget your ticket."))
        + std::vector<Step>{
            expectBadge(direct(demo.alice), false),
            seeInChat(QStringLiteral("fileCardName"), QStringLiteral("lake-loop.gpx")),
            seeInChat(QStringLiteral("voicePlayButton")),
            waitInMessage(QStringLiteral("voicePlayButton"), {}, QStringLiteral("voiceLabel"), QStringLiteral("0:02")),
            seeInChat(QStringLiteral("recalledLabel")),
            seeInChat(QStringLiteral("messageStickerText")),
            seeInChat(QStringLiteral("quoteBody"), QStringLiteral("Then count me in")),
            // Said to alice, answered by alice.
            type(QStringLiteral("composerTextArea"), said),
            click(QStringLiteral("sendButton")),
            seeInChat(kText, said, false),
            seeInChat(kText, fake::demo::friendReplies().first(), false),
        }
        // bruno: markdown with code and a formula.
        + openChat(direct(demo.bruno), QStringLiteral("No rush, tomorrow is fine too."))
        + std::vector<Step>{
            seeInChat(QStringLiteral("markdownCodeBlock")),
            seeInChat(QStringLiteral("markdownFormula")),
        }
        + openChat(direct(demo.chen), QStringLiteral("Great, talk then."))
        // The group: its pinned message and its history.
        + openChat(hikers, QStringLiteral("@demo can you?"))
        + std::vector<Step>{
            waitShown(QStringLiteral("pinnedBar")),
        }
        + openChat(book, QStringLiteral("This month: a short novel"));
}

// --- The rail --------------------------------------------------------------------------------------

std::vector<Step> demoRailJourney(World &world)
{
    const Demo demo = demoOf(world);
    return throughFirstStart() + signIn(QString::fromLatin1(fake::demo::kDemoUser), demo.password)
        + std::vector<Step>{
            waitShown(tileOf(direct(demo.alice))),
            click(QStringLiteral("railItem_announcement")),
            waitText(QStringLiteral("announcementMarkdown"), QStringLiteral("Welcome to the demo server")),
            click(QStringLiteral("railItem_forum")),
            waitText(QStringLiteral("forumTileName"), QStringLiteral("Outdoors")),
            click(QStringLiteral("forumTabExplore")),
            waitText(QStringLiteral("forumTileName"), QStringLiteral("Kitchen")),
            click(QStringLiteral("railItem_account")),
            waitShown(QStringLiteral("accountProfileCard")),
            waitShown(QStringLiteral("accountRoleText")),
            click(QStringLiteral("railItem_admin")),
            waitShown(QStringLiteral("adminTile_pendingForums")),
        };
}

/// The demo world, seeded in-process as `pellmar_fake_server --demo` seeds it.
class DemoChatJourneyTest : public ::testing::TestWithParam<JourneyCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        paths::setHome(m_home.path());
        ASSERT_TRUE(world.server.start());
        fake::demo::install(world.server);
        ASSERT_FALSE(fake::demo::seed(world.server).isEmpty());
    }

    QTemporaryDir m_home;
    World world;
};

TEST_P(DemoChatJourneyTest, Holds)
{
    const std::vector<Step> steps = GetParam().steps(world);
    AppUnderTest app(world.server.httpUrl());
    app.start();
    const QString failure = run(app, QString::fromLatin1(GetParam().name), steps);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

const JourneyCase kDemoChatJourneys[] = {
    {"DemoChats", demoChatsJourney},
    {"DemoRailHasContent", demoRailJourney},
};

INSTANTIATE_TEST_SUITE_P(DemoChats, DemoChatJourneyTest, ::testing::ValuesIn(kDemoChatJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
