// SPDX-License-Identifier: GPL-3.0-or-later
// Selection mode under a busy room: random inserts, acknowledgements, deletions and recalls
// (with the user's own toggles between them) on a room of 3,000 messages. The selection follows
// the messages by their key, counts only messages still in the room, and the actions it offers
// stay those the selected set allows. PM_SELECTION_OPS sets the number of changes (200 unless set;
// the stress label runs 1,000).
#include "ActionsFixture.h"

#include <random>

namespace pm::test {
namespace {

class SelectionStressTest : public ActionsTest {};

TEST_F(SelectionStressTest, TheSelectionFollowsItsMessagesByKeyThroughRandomChanges)
{
    ChatDetailState &state = openGroup();
    ChatRoomStateNotifier *room = state.roomStateNotifier();
    std::mt19937 random(20261227);
    qint64 nextMid = 9'000'000;
    qint64 clock = 1'700'000'000'000;
    ChatMessageList list;
    const auto make = [&](bool pending) {
        ChatMessageData d;
        d.id = QStringLiteral("local-") + QString::number(++clock);
        d.timestampMs = clock;
        d.text = QStringLiteral("m") + QString::number(clock);
        if (pending) {
            d.clientMid = QStringLiteral("c") + QString::number(clock * 1000);
            d.status = MessageStatus::pending;
            d.isMe = true;
        } else {
            d.mid = ++nextMid;
        }
        return ChatMessage(std::move(d));
    };
    for (int i = 0; i < 3000; ++i)
        list << make(i % 10 == 0);
    data().putRoomMessages(kGroup, list);
    ASSERT_TRUE(waitUntil([&] { return state.roomMessages().size() == 3000; }));
    LocalMessageStore::instance().settleForTests();
    room->enterSelection(messageSelectionKey(list[0]));

    // What the test expects to be selected: a key per message, kept as messages change.
    QSet<QString> expected{messageSelectionKey(list[0])};
    const int ops = qEnvironmentVariableIntValue("PM_SELECTION_OPS") > 0
        ? qEnvironmentVariableIntValue("PM_SELECTION_OPS")
        : 200;
    const auto check = [&](int op) {
        SCOPED_TRACE(op);
        const QStringList selected = room->selectedKeyList();
        ASSERT_EQ(QSet<QString>(selected.cbegin(), selected.cend()), expected);
        ASSERT_TRUE(room->selectionMode());
        const ChatMessageList chosen = state.selectedMessages();
        ASSERT_EQ(chosen.size(), expected.size()) << "the count is that of messages in the room";
        ASSERT_EQ(ChatDetailState::selectionTitle(int(selected.size())),
                  selected.isEmpty() ? QStringLiteral("Select messages")
                                     : (selected.size() == 1 ? QStringLiteral("1 selected")
                                                             : QString::number(selected.size()) + " selected"));
        // Selecting, no message offers a hover bar, a menu or a sheet of its own.
        const QString probe = list[qsizetype(random() % list.size())].cacheKey();
        for (const char *where : {"hover", "menu", "sheet"})
            ASSERT_TRUE(state.messageActions(probe, QLatin1String(where)).isEmpty()) << where;
    };
    // The changes arrive in rounds of a few, as a sync page brings them; each round is one save of
    // the whole room, and the store catches up before the next so the test measures the
    // selection, not the disk. The user's taps fall between rounds, on rows the room shows.
    for (int op = 0; op < ops;) {
        const int changes = 1 + int(random() % 8);
        for (int c = 0; c < changes && op < ops; ++c, ++op) {
            const qsizetype at = qsizetype(random() % list.size());
            switch (random() % 4) {
            case 0: // a new message, sometimes our own still pending
                list.insert(at, make(random() % 2 == 0));
                break;
            case 1: { // an acknowledgement: our pending message gets its mid
                const auto pending = std::find_if(list.begin(), list.end(), [](const ChatMessage &m) {
                    return m.status() == MessageStatus::pending;
                });
                if (pending != list.end())
                    *pending = pending->copyWith({.mid = ++nextMid, .status = MessageStatus::sent});
                break;
            }
            case 2: // a deletion
                expected.remove(messageSelectionKey(list[at]));
                list.removeAt(at);
                break;
            case 3: // a recall
                list[at] = list[at].copyWith({.isDeleted = true});
                break;
            }
        }
        data().putRoomMessages(kGroup, list);
        processEvents();
        LocalMessageStore::instance().settleForTests();
        ASSERT_NO_FATAL_FAILURE(check(op));
        for (int taps = int(random() % 3); taps > 0 && op < ops; --taps, ++op) { // the user taps rows
            const QString key = messageSelectionKey(list[qsizetype(random() % list.size())]);
            room->toggleSelection(key);
            if (!expected.remove(key))
                expected.insert(key);
            processEvents();
            ASSERT_NO_FATAL_FAILURE(check(op));
        }
    }
    // The copy takes the selected messages that are not recalled, one line each.
    qsizetype live = 0;
    for (const ChatMessage &m : state.selectedMessages())
        live += m.isDeleted() ? 0 : 1;
    state.copySelected();
    if (live > 0) {
        EXPECT_EQ(clipboardText().split(u'\n').size(), live);
    }
}

} // namespace
} // namespace pm::test
