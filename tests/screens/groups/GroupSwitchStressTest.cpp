// SPDX-License-Identifier: GPL-3.0-or-later
// 500 random switch toggles on the fake clock while the server refuses 30 % of the changes and
// answers them late, out of order: every switch ends at the server's value, no key is sent again
// while its change is on its way, and no toggle reaches the other group's page or settings.
#include "GroupsFixture.h"

#include <random>

namespace pm::test {
namespace {

class GroupSwitchStressTest : public GroupsTest {};

TEST_F(GroupSwitchStressTest, RandomTogglesEndAtTheServersValues)
{
    const QStringList keys{QStringLiteral("allow_direct_join"), QStringLiteral("require_review"),
                           QStringLiteral("essence_enabled"), QStringLiteral("public_messages")};
    const qint64 gid = group(uid(), QStringLiteral("Toggled"));
    const qint64 other = group(uid(), QStringLiteral("Untouched"));
    auto state = manage(gid);
    auto otherState = manage(other);
    ASSERT_TRUE(state->isOwner());
    const Json otherBefore = fake::groupSettings(server(), other);
    const QVariantMap otherShown = otherState->switches();

    fake::setGroupSettingsFaults(server(), 30, 25, 20240611);
    server().clearLog();
    std::mt19937 rng(7);
    QHash<QString, int> accepted;
    for (int i = 0; i < 500; ++i) {
        const QString key = keys.at(int(rng() % keys.size()));
        const bool value = (rng() % 2) == 0;
        if (!state->isPending(key))
            ++accepted[key];
        state->toggleSetting(key, value);
        advance(qint64(rng() % 200));
        processEvents();
        // Now and then wait for an answer, so that answers and new toggles interleave.
        if (rng() % 3 == 0 && !state->pendingKeys().isEmpty()) {
            const int pending = int(state->pendingKeys().size());
            ASSERT_TRUE(waitUntil([&] { return int(state->pendingKeys().size()) < pending; }, 20'000));
        }
    }
    ASSERT_TRUE(settle(*state));

    const Json server_ = fake::groupSettings(server(), gid);
    for (const QString &key : keys) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(state->switchOn(key), server_.value(key.toStdString(), false));
    }
    // One request per toggle that found its key free, and only for this group.
    QHash<QString, int> sent;
    for (const fake::LoggedRequest &r : server().requestsTo(QStringLiteral("/group/update_settings"))) {
        ASSERT_TRUE(r.inner);
        EXPECT_EQ(r.inner->value("gid", qint64(0)), gid);
        for (const QString &key : keys) {
            if (r.inner->contains(key.toStdString()))
                ++sent[key];
        }
    }
    EXPECT_EQ(sent, accepted);
    EXPECT_EQ(fake::groupSettings(server(), other), otherBefore);
    EXPECT_EQ(otherState->switches(), otherShown);
    EXPECT_TRUE(otherState->pendingKeys().isEmpty());
}

} // namespace
} // namespace pm::test
