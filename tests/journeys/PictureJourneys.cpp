// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures in a chat as a user meets them: an avatar the server has no picture for, opened again
// and again.
#include "JourneyWorld.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/MessageCenter.h"

namespace pm::test::journey {
namespace {

using Steps = std::vector<Step>;

QString room(qint64 uid) { return QStringLiteral("U") + QString::number(uid); }

/// bob asked, alice accepted, and bob wrote first: the chat is in alice's list.
void chatting(World &world, const QString &firstText)
{
    fake::fileFriendRequest(world.server, world.bob, world.alice, QStringLiteral("hi"), 1'700'000'000);
    fake::acceptFriendRequest(world.server, world.bob, world.alice);
    fake::MessageCenter::of(world.server).sendAs(world.bob, room(world.alice), firstText);
}

/// Closes the open chat the way the layout offers: beside the list its close button, alone its back arrow.
Step closeChat()
{
    return {QStringLiteral("closeChat"), [](AppUnderTest &app) {
                QQuickItem *button = app.findShown(QStringLiteral("chatDetailClose"));
                if (!button)
                    button = app.findShown(QStringLiteral("chatDetailBack"));
                if (!button)
                    return QStringLiteral("the chat shows no close or back button");
                app.click(button);
                return QString();
            }};
}

Steps avatarWithoutPicture(World &world)
{
    chatting(world, QStringLiteral("hello alice"));
    Steps steps = throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
    // Each opening builds the title avatar anew; the server has no picture of bob.
    for (int i = 0; i < 3; ++i) {
        steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
        steps.push_back(waitShown(QStringLiteral("composerTextArea")));
        steps.push_back(outside(QStringLiteral("the title shows bob's person icon"), [](AppUnderTest &app) {
            QQuickItem *title = app.findShown(QStringLiteral("chatDetailAvatar"));
            if (!title)
                return QStringLiteral("no title avatar");
            const QList<QQuickItem *> icons = findBelow(title, QStringLiteral("userAvatarIcon"));
            if (icons.isEmpty() || !icons.first()->isVisible())
                return QStringLiteral("the title avatar shows no icon");
            for (QQuickItem *image : findBelow(title, QStringLiteral("userAvatarImage")))
                if (image->isVisible())
                    return QStringLiteral("the title avatar shows an empty picture");
            return QString();
        }));
        steps.push_back(closeChat());
        steps.push_back(waitGone(QStringLiteral("composerTextArea")));
    }
    steps.push_back(outside(QStringLiteral("bob's picture was asked for once"), [&world](AppUnderTest &) {
        const QString path = QStringLiteral("/avatar/get_avatar/user/") + QString::number(world.bob);
        const int asked = world.server.count(path);
        return asked == 1 ? QString() : QStringLiteral("asked %1 times").arg(asked);
    }));
    return steps;
}

} // namespace

const JourneyCase kPictureJourneys[] = {
    // clang-format off
    {"AvatarWithoutPicture", avatarWithoutPicture},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Pictures, JourneyTest, ::testing::ValuesIn(kPictureJourneys), journeyName);

} // namespace pm::test::journey
