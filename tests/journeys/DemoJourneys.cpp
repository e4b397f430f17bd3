// SPDX-License-Identifier: GPL-3.0-or-later
// A second window on the demo world (the same seeding as `pellmar_fake_server --demo`) signed in by
// its launcher, and a forum from its request until it opens, approved by an administrator in the
// admin console, with its first post and a comment on it by another user.
#include "JourneyWorld.h"
#include "core/Paths.h"
#include "demo/DemoWorld.h"
#include "endpoints/MessageCenter.h"

#include <QElapsedTimer>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace pm::test::journey {

namespace {

QString passwordOf(World &world, const QString &user)
{
    const fake::Account *account = world.server.state().accountByName(user);
    return account ? account->password : QString();
}

QString tileOf(const QString &roomKey) { return QStringLiteral("chatListTile_") + roomKey; }

/// Clicks `name` until `shown` appears: a click a closing popup's fading overlay still took is
/// given again, as a user clicks again when nothing happened.
Step clickUntilShown(const QString &name, const QString &shown)
{
    auto lastClick = std::make_shared<QElapsedTimer>();
    return outside(QStringLiteral("clickUntilShown(%1, %2)").arg(name, shown),
                   [name, shown, lastClick](AppUnderTest &app) -> QString {
                       if (app.findShown(shown))
                           return {};
                       QQuickItem *item = app.findShown(name);
                       if (item && (!lastClick->isValid() || lastClick->elapsed() > 1000)) {
                           app.click(item);
                           lastClick->start();
                       }
                       return QStringLiteral("no \"%1\" after clicking \"%2\"").arg(shown, name);
                   });
}

// --- A forum from its request on --------------------------------------------------------------------

std::vector<Step> signOut()
{
    return {clickUntilShown(QStringLiteral("railItem_account"), QStringLiteral("accountTab")),
            click(QStringLiteral("accountLogout")), waitText(QStringLiteral("alertTitle"), QStringLiteral("Logout")),
            click(QStringLiteral("alertButton_1")), waitShown(QStringLiteral("loginScreen"))};
}

std::vector<Step> forumJourney(World &world)
{
    // bob administers the server; alice is a user like any other.
    fake::MessageCenter::of(world.server).setSiteRole(world.bob, QStringLiteral("admin"));
    const QString forum = QStringLiteral("Birdwatching");
    const QString post = QStringLiteral("First heron of the year");
    const QString comment = QStringLiteral("Lucky you, none here yet.");
    return throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"))
        + std::vector<Step>{
            click(QStringLiteral("railItem_forum")),
            click(QStringLiteral("forumCreateButton")),
            type(QStringLiteral("forumFormName"), forum),
            type(QStringLiteral("forumFormDescription"), QStringLiteral("Sightings and field notes.")),
            click(QStringLiteral("forumFormConfirm")),
            waitText(QStringLiteral("snackbarText"), QStringLiteral("Forum submitted for review")),
            // The dialog is a popup, found by what it holds: the page goes only once it has closed.
            waitGone(QStringLiteral("forumFormName")),
        }
        + signOut() + signIn(QStringLiteral("bob"), QStringLiteral("pw-bob-1"), false)
        + std::vector<Step>{
            click(QStringLiteral("railItem_admin")),
            click(QStringLiteral("adminTile_pendingForums")),
            waitText(QStringLiteral("pendingForumName"), forum),
            click(QStringLiteral("pendingForumApprove")),
            waitText(QStringLiteral("alertTitle"), QStringLiteral("Approve forum")),
            click(QStringLiteral("alertButton_1")),
            waitGone(QStringLiteral("pendingForumName")),
        }
        + signOut() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"), false)
        + std::vector<Step>{
            // Approved, the forum is listed and opens on its description; its owner writes the first post.
            click(QStringLiteral("railItem_forum")),
            clickText(QStringLiteral("forumTileName"), forum),
            waitText(QStringLiteral("forumDetailTitle"), forum),
            click(QStringLiteral("forumNewPostButton")),
            waitText(QStringLiteral("editorHeading"), QStringLiteral("New Post")),
            type(QStringLiteral("editorTitleField"), post),
            // The text areas by their hints.
            type(QStringLiteral("Content"), QStringLiteral("A grey heron at the pond at dawn.")),
            click(QStringLiteral("publishButton")),
            waitGone(QStringLiteral("forumPostEditor")),
            waitText(QStringLiteral("postTitle"), post),
        }
        + signOut() + signIn(QStringLiteral("bob"), QStringLiteral("pw-bob-1"), false)
        + std::vector<Step>{
            // Another user's Forum tab starts on the list, not on the forum alice left open; he
            // opens the post and comments on it.
            click(QStringLiteral("railItem_forum")),
            waitShown(QStringLiteral("forumTabJoined")),
            expectNoText(QStringLiteral("forumDetailTitle"), forum),
            click(QStringLiteral("forumTabExplore")),
            clickText(QStringLiteral("forumTileName"), forum),
            waitText(QStringLiteral("forumDetailTitle"), forum),
            clickText(QStringLiteral("postTitle"), post),
            waitShown(QStringLiteral("forumPostDetail")),
            waitText(QStringLiteral("postContent"), QStringLiteral("A grey heron")),
            type(QStringLiteral("Write a comment..."), comment),
            click(QStringLiteral("sendCommentButton")),
            waitText(QStringLiteral("commentContent"), comment),
        };
}

const JourneyCase kForumJourneys[] = {
    {"ForumFromRequestToApproval", forumJourney},
};

INSTANTIATE_TEST_SUITE_P(Forums, JourneyTest, ::testing::ValuesIn(kForumJourneys), journeyName);

// --- The demo world --------------------------------------------------------------------------------

/// A second window as `./run.sh --as alice` opens it: the launcher hands the account over on a
/// pipe; the window skips the welcome, signs in after the key question and lets go of the pipe.
std::vector<Step> handedOverSignInJourney(World &world)
{
    int fds[2] = {-1, -1};
    if (::pipe(fds) != 0)
        return {outside(QStringLiteral("pipe()"), [](AppUnderTest &) { return QStringLiteral("no pipe"); })};
    const QByteArray handOver = "alice\n" + passwordOf(world, QStringLiteral("alice")).toUtf8() + "\n";
    const bool written = ::write(fds[1], handOver.constData(), size_t(handOver.size())) == handOver.size();
    ::close(fds[1]);
    struct stat pipeStat {};
    ::fstat(fds[0], &pipeStat);
    const ino_t pipeInode = pipeStat.st_ino;
    const int fd = fds[0];
    qputenv("PELLMAR_SIGN_IN_FD", QByteArray::number(fd));
    const qint64 demo = world.server.state().accountByName(QString::fromLatin1(fake::demo::kDemoUser))->uid;
    return {
        outside(QStringLiteral("the pipe is let go"),
                [written, fd, pipeInode](AppUnderTest &) -> QString {
                    if (!written)
                        return QStringLiteral("the hand-over was not written");
                    if (qEnvironmentVariableIsSet("PELLMAR_SIGN_IN_FD"))
                        return QStringLiteral("PELLMAR_SIGN_IN_FD is still set");
                    struct stat now {};
                    if (::fstat(fd, &now) == 0 && now.st_ino == pipeInode)
                        return QStringLiteral("the hand-over's pipe is still open");
                    return {};
                }),
        click(QStringLiteral("Save Key")),
        waitShown(QStringLiteral("mainShell")),
        waitShown(tileOf(QStringLiteral("U%1").arg(demo))),
    };
}

/// The demo world, seeded in-process as `pellmar_fake_server --demo` seeds it; world.alice and
/// world.bob are the demo's alice and bruno.
class DemoJourneyTest : public ::testing::TestWithParam<JourneyCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_home.isValid());
        paths::setHome(m_home.path());
        ASSERT_TRUE(world.server.start());
        fake::demo::install(world.server);
        const QList<fake::demo::DemoAccount> accounts = fake::demo::seed(world.server);
        for (const fake::demo::DemoAccount &a : accounts) {
            if (a.user == QLatin1String("alice"))
                world.alice = a.uid;
            else if (a.user == QLatin1String("bruno"))
                world.bob = a.uid;
        }
        ASSERT_GT(world.alice, 0);
        ASSERT_GT(world.bob, 0);
    }

    QTemporaryDir m_home;
    World world;
};

TEST_P(DemoJourneyTest, Holds)
{
    const std::vector<Step> steps = GetParam().steps(world);
    AppUnderTest app(world.server.httpUrl());
    app.start();
    const QString failure = run(app, QString::fromLatin1(GetParam().name), steps);
    EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
}

const JourneyCase kDemoJourneys[] = {
    {"SecondWindowSignedIn", handedOverSignInJourney},
};

INSTANTIATE_TEST_SUITE_P(Demo, DemoJourneyTest, ::testing::ValuesIn(kDemoJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
