// SPDX-License-Identifier: GPL-3.0-or-later
// The chat info page against the fake server: each setting saved there and then locally, the old
// value back on a refusal, and the history export through the save dialog.
#include "screens/chat/info/ChatInfoState.h"
#include "ChatDetailFixture.h"
#include "SentMessage.h"
#include "endpoints/PreferenceEndpoints.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "shell/alerts/SnackbarService.h"

#include <QFile>
#include <QSignalSpy>

namespace pm::test {
namespace {

/// The save dialog, answering what the test set.
class ScriptedSaveDialog final : public platform::FileSelectorChannel {
public:
    // The channel name goes to the base here, because registerChannel below is given only the
    // object.
    ScriptedSaveDialog() : FileSelectorChannel(platform::names::kFileSelector) {}
    QCoro::Task<std::optional<QString>> openFile(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QStringList>> openFiles(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> directoryPath(platform::FileDialogOptions) override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> savePath(platform::FileDialogOptions options) override
    {
        // Recorded before the answer is given, so a cancelled dialog also leaves its suggested
        // name in the list.
        asked.append(options.suggestedName);
        co_return std::optional<QString>(answer);
    }
    // Without a value the dialog counts as cancelled. That is how each test starts, so a test that
    // wants a file written has to set a path first.
    std::optional<QString> answer;
    QStringList asked;
};

class ChatInfoTest : public ChatDetailTest {
protected:
    void SetUp() override
    {
        // The registry takes ownership with the move and leaves this local pointer null, so the
        // raw pointer for the test has to be taken before it.
        auto dialog = std::make_unique<ScriptedSaveDialog>();
        saveDialog = dialog.get();
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("TestSaveDialog"))
            .registerChannel(std::move(dialog));
        ChatDetailTest::SetUp();
    }
    // Opens the page as the app would: key, name and pin are set first and initialise() runs last.
    // The pinned argument stands for the room summary's pin; what the server or the stored meta
    // says is set up separately.
    std::unique_ptr<ChatInfoState> page(const QString &key, const QString &name, bool pinned = false)
    {
        auto state = std::make_unique<ChatInfoState>();
        state->setRoomKey(key);
        state->setRoomName(name);
        state->setRoomPinned(pinned);
        state->initialise();
        return state;
    }
    fake::ChatPreferences &prefs() { return fake::ChatPreferences::of(*fake.server); }
    static QString toast() { return SnackbarService::instance().messageText(); }
    // The ASSERT leaves only this helper. When a task fails to finish within 20 s the test is
    // marked failed but goes on with its next line.
    static void run(QCoro::Task<void> task) { ASSERT_TRUE(awaitVoid(std::move(task), 20'000)); }
    // Chosen by the task's result type. A task that yields nothing within 20 s reads as false,
    // just like one that returned false.
    static bool run(QCoro::Task<bool> task) { return awaitTask(std::move(task), 20'000).value_or(false); }
    // Puts the entries at the fake server and loads them from there, so that room() can find them.
    // A test that dereferences room() without a check has to call this first.
    void listRooms(Json entries)
    {
        chats().setChatList(uid(), std::move(entries));
        ASSERT_TRUE(awaitVoid(data().loadContactsAndRooms(), 20'000));
    }
    // Hands out a copy, so an unread count read from it is a snapshot: call it again after each
    // change.
    std::optional<ChatRoomSummary> room(const QString &key)
    {
        for (const ChatRoomSummary &r : data().rooms())
            if (r.key == key)
                return r;
        return std::nullopt;
    }
    // Not owned: the registry holds the dialog.
    ScriptedSaveDialog *saveDialog = nullptr;
};

TEST_F(ChatInfoTest, ThePinSwitchSavesAtTheServerAndARefusalPutsTheOldValueBack)
{
    auto info = page(QStringLiteral("U42"), QStringLiteral("bob"));
    EXPECT_FALSE(info->isPinned());
    // The task is kept instead of awaited at once. A QCoro task runs up to its first suspension
    // when called, so the switch can be checked before the server's answer has been handled.
    QCoro::Task<void> pinning = info->togglePin(true);
    EXPECT_TRUE(info->isPinned()); // at once
    run(std::move(pinning));
    ASSERT_EQ(prefs().updates().size(), 1);
    // Only the changed field travels with the room id, so a pin does not overwrite the level or
    // the alias at the server.
    EXPECT_EQ(prefs().updates().last(), Json({{"room_id", "U42"}, {"is_pinned", true}}));
    EXPECT_EQ(toast(), QStringLiteral("Chat pinned"));
    EXPECT_TRUE(data().roomMeta(QStringLiteral("U42")).isPinned);

    prefs().setRefusing(true);
    // The page may show unpinned for a moment here; once the task is done it has to be back at
    // true, and the stored meta must still hold the value from the accepted save.
    run(info->togglePin(false));
    EXPECT_TRUE(info->isPinned());
    EXPECT_EQ(toast(), QStringLiteral("Operation failed, please retry"));
    EXPECT_TRUE(data().roomMeta(QStringLiteral("U42")).isPinned);

    // A room whose stored meta is unpinned but whose summary is pinned opens switched on.
    auto other = page(QStringLiteral("U43"), QStringLiteral("carol"), true);
    EXPECT_TRUE(other->isPinned());
}

TEST_F(ChatInfoTest, MuteAndMentionsOnlyClearTheUnreadCountAndAllMessagesLeavesIt)
{
    // Different counts, 3 and 4, so that a change to the wrong room would show up.
    listRooms(Json::array({fake::ChatRooms::directEntry(42, QStringLiteral("bob"), 3),
                           fake::ChatRooms::directEntry(43, QStringLiteral("carol"), 4)}));
    ASSERT_EQ(room(QStringLiteral("U42"))->unreadCount, 3);
    auto bob = page(QStringLiteral("U42"), QStringLiteral("bob"));
    // Level 2 is saved and bob's 3 unread messages drop to 0, while level 0 further down leaves
    // carol's 4 as they are.
    run(bob->updateLevel(2));
    EXPECT_EQ(prefs().updates().last(), Json({{"room_id", "U42"}, {"notify_level", 2}}));
    EXPECT_EQ(room(QStringLiteral("U42"))->unreadCount, 0);
    EXPECT_EQ(data().roomMeta(QStringLiteral("U42")).notifyLevel, 2);
    EXPECT_EQ(bob->levelLabel(), QStringLiteral("Mute"));

    auto carol = page(QStringLiteral("U43"), QStringLiteral("carol"));
    run(carol->updateLevel(0));
    EXPECT_EQ(room(QStringLiteral("U43"))->unreadCount, 4);

    prefs().setRefusing(true);
    // Refused: the page and the stored meta both stay at the 2 saved above, not at the default 0.
    run(bob->updateLevel(1));
    EXPECT_EQ(bob->notifyLevel(), 2);
    EXPECT_EQ(toast(), QStringLiteral("Operation failed, please retry"));
    EXPECT_EQ(data().roomMeta(QStringLiteral("U42")).notifyLevel, 2);
}

TEST_F(ChatInfoTest, TheAliasFieldOpensWithTheAliasAndSavingTheDescriptionAloneKeepsTheName)
{
    auto info = page(QStringLiteral("U42"), QStringLiteral("bob"));
    // The alias is empty although the title reads "bob". A field filled from title() would send
    // "bob" back as an alias with the next save, and the room would no longer follow its own name.
    EXPECT_EQ(info->alias(), QString());
    EXPECT_EQ(info->title(), QStringLiteral("bob"));
    QSignalSpy saved(info.get(), &ChatInfoState::editSaved);

    // The sheet saves what its fields hold: the alias field opened empty.
    EXPECT_TRUE(run(info->save(info->alias(), QStringLiteral("  met at work  "))));
    // The description is trimmed at both ends, and the empty alias is sent as "" instead of being
    // left out.
    EXPECT_EQ(prefs().updates().last(), Json({{"room_id", "U42"}, {"alias", ""}, {"description", "met at work"}}));
    EXPECT_EQ(data().roomMeta(QStringLiteral("U42")).alias, QString());
    EXPECT_EQ(info->title(), QStringLiteral("bob"));
    EXPECT_EQ(info->description(), QStringLiteral("met at work"));
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(toast(), QStringLiteral("Chat information updated"));

    // The current description is passed again because save() takes both fields; an empty one would
    // be sent in its place.
    EXPECT_TRUE(run(info->save(QStringLiteral("Bobby"), info->description())));
    EXPECT_EQ(info->title(), QStringLiteral("Bobby"));
    // A second page for the same room starts from the stored meta, which proves that the alias
    // outlives the page that saved it.
    auto again = page(QStringLiteral("U42"), QStringLiteral("bob"));
    EXPECT_EQ(again->alias(), QStringLiteral("Bobby"));
    EXPECT_EQ(again->title(), QStringLiteral("Bobby"));

    // Only spaces remove the alias: the title falls back to the room's name.
    EXPECT_TRUE(run(again->save(QStringLiteral("   "), again->description())));
    EXPECT_EQ(prefs().updates().last().at("alias"), "");
    EXPECT_EQ(again->title(), QStringLiteral("bob"));

    prefs().setRefusing(true);
    // Both fields differ from the saved ones, the description being empty, so the refusal has to
    // bring back the two of them.
    EXPECT_FALSE(run(again->save(QStringLiteral("Nope"), QString())));
    EXPECT_EQ(again->title(), QStringLiteral("bob"));
    EXPECT_EQ(again->description(), QStringLiteral("met at work"));
    EXPECT_EQ(toast(), QStringLiteral("Operation failed, please retry"));
}

TEST_F(ChatInfoTest, AnUnknownStoredLevelReadsAsAllMessagesAndNoUserMeansNoRequest)
{
    // The level is written straight into the stored meta, past the page, since 5 is not a level
    // with a label of its own.
    RoomMeta meta;
    meta.notifyLevel = 5;
    run(data().updateRoomMeta(QStringLiteral("U42"), meta, false));
    auto info = page(QStringLiteral("U42"), QStringLiteral("bob"));
    // The number stays as stored; only the label falls back.
    EXPECT_EQ(info->notifyLevel(), 5);
    EXPECT_EQ(info->levelLabel(), QStringLiteral("All Messages"));

    data().reset();
    // Counted after the reset, so that the comparison covers nothing but the call that follows.
    const qsizetype before = prefs().updates().size();
    EXPECT_FALSE(run(data().updateRoomPreferences(QStringLiteral("U42"), {.isPinned = true})));
    EXPECT_EQ(prefs().updates().size(), before);
}

TEST_F(ChatInfoTest, TheExportWritesTheStoredHistoryNewestFirstThroughTheSaveDialog)
{
    auto info = page(QStringLiteral("U42"), QStringLiteral("bob"));
    QSignalSpy asked(info.get(), &ChatInfoState::exportFormatRequested);
    // With nothing stored for the room the export stops before the format question: a message is
    // shown and the signal is not sent.
    EXPECT_FALSE(run(info->loadExport()));
    EXPECT_EQ(toast(), QStringLiteral("No messages to export"));
    EXPECT_EQ(asked.count(), 0);

    auto make = [](const QString &id, qint64 ts, const QString &text) {
        return SentMessage{.mid = id.toLongLong(), .timestampMs = ts, .text = text, .senderName = QStringLiteral("bob")}
            .make();
    };
    // Built in local time, as the expected text in the file is, so the test does not depend on the
    // machine's time zone. The milliseconds are there to show that they are written too.
    const qint64 ts = QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5, 678)).toMSecsSinceEpoch();
    // Saved oldest first and only in the local store; the export has to turn the order round.
    run(LocalMessageStore::instance().saveMessages(QStringLiteral("U42"),
                                                   {make("1", ts, "=1+1"), make("2", ts + 1, "second")}));
    EXPECT_TRUE(run(info->loadExport()));
    EXPECT_EQ(asked.count(), 1);

    // A marker text: if it is still there afterwards, the cancelled dialog showed no message,
    // neither success nor failure.
    SnackbarService::instance().show(QStringLiteral("untouched"));
    EXPECT_FALSE(run(info->writeExport(QStringLiteral("csv")))); // the dialog was cancelled
    EXPECT_EQ(toast(), QStringLiteral("untouched"));

    saveDialog->answer = QDir(homePath()).filePath(QStringLiteral("chat.csv"));
    EXPECT_TRUE(run(info->writeExport(QStringLiteral("csv"))));
    EXPECT_EQ(saveDialog->asked.last(), QStringLiteral("pellmar_chat_U42.csv"));
    EXPECT_EQ(toast(), QStringLiteral("Chat history exported"));
    QFile csv(*saveDialog->answer);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    // The later message, at .679, comes first. Every field of a row is quoted, and the text "=1+1"
    // gets an apostrophe in front, so that a spreadsheet shows it as text instead of working it
    // out as a formula.
    EXPECT_EQ(csv.readAll().toStdString(),
              "id,timestamp,sender,text,type\n"
              "\"2\",\"2024-01-02T03:04:05.679\",\"bob\",\"second\",\"text\"\n"
              "\"1\",\"2024-01-02T03:04:05.678\",\"bob\",\"'=1+1\",\"text\"\n");

    // The folder does not exist, so the failure comes from writing the file, after the dialog has
    // already given a path.
    saveDialog->answer = QDir(homePath()).filePath(QStringLiteral("missing/folder/chat.json"));
    EXPECT_FALSE(run(info->writeExport(QStringLiteral("json"))));
    EXPECT_EQ(saveDialog->asked.last(), QStringLiteral("pellmar_chat_U42.json"));
    EXPECT_EQ(toast(), QStringLiteral("Operation failed, please retry"));
}

} // namespace
} // namespace pm::test
