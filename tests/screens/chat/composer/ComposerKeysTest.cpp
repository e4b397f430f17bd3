// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's key rules, panel, voice mode, reply strip and line limit, and the mention list
// of its text field, each through real key and mouse events in an offscreen window.
#include "ComposerFixture.h"

#include "services/api/info/FeatureFlags.h"
#include "services/api/info/ServerInfo.h"

#include <QClipboard>
#include <QInputMethodEvent>

namespace pm::test {
namespace {

// Drives the composer and its mention list through key, mouse and input method events and checks
// both the QML items and the state objects behind them. Most tests call load() or loadWith()
// first, act on the window, then compare the field's text and caret with what the fixture's
// callbacks recorded. State changes can be read at once, while changes to QML items are awaited
// with waitFrames() or waitUntil(). Two table tests and the trigger test call static functions and
// need no window.
struct KeyCase {
    const char *sendMode;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool sends;
};

TEST_F(ComposerTest, EnterSendsOrBreaksTheLineByTheSendMode)
{
    // In "enter" mode a bare Return or keypad Enter sends, and Shift, Alt, Ctrl or Meta turns it
    // into a line break. In "ctrlEnter" mode Ctrl or Meta sends, but Alt added to Ctrl breaks the
    // line again. KeypadModifier comes with the keypad's own Enter and must not count as a held
    // modifier in either mode.
    const KeyCase cases[] = {
        {"enter", Qt::Key_Return, Qt::NoModifier, true},
        {"enter", Qt::Key_Enter, Qt::KeypadModifier, true},
        {"enter", Qt::Key_Return, Qt::ShiftModifier, false},
        {"enter", Qt::Key_Return, Qt::AltModifier, false},
        {"enter", Qt::Key_Return, Qt::ControlModifier, false},
        {"enter", Qt::Key_Return, Qt::MetaModifier, false},
        {"enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ShiftModifier, false},
        {"ctrlEnter", Qt::Key_Return, Qt::ControlModifier, true},
        {"ctrlEnter", Qt::Key_Return, Qt::MetaModifier, true},
        {"ctrlEnter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier, true},
        {"ctrlEnter", Qt::Key_Return, Qt::NoModifier, false},
        {"ctrlEnter", Qt::Key_Return, Qt::ShiftModifier, false},
        {"ctrlEnter", Qt::Key_Return, Qt::AltModifier | Qt::ControlModifier, false},
    };
    for (const KeyCase &c : cases) {
        setSetting(QStringLiteral("sendMode"), QString::fromLatin1(c.sendMode));
        // A new composer for each row starts with an empty field, but sent belongs to the fixture
        // and outlives it, so it is cleared by hand.
        MessageComposerState &state = load();
        sent.clear();
        type(QStringLiteral("hi"));
        key(c.key, c.modifiers);
        const std::string what = std::string(c.sendMode) + " key " + std::to_string(c.key) + " modifiers "
            + std::to_string(int(c.modifiers));
        if (c.sends) {
            EXPECT_EQ(sent, QStringList{QStringLiteral("hi")}) << what;
            EXPECT_EQ(fieldText(), QString()) << what;
        } else {
            EXPECT_TRUE(sent.isEmpty()) << what;
            EXPECT_EQ(fieldText(), QStringLiteral("hi\n")) << what;
            EXPECT_EQ(state.text(), QStringLiteral("hi\n")) << what;
            // "hi" fills positions 0 and 1 and the break position 2, so the caret must stand at 3,
            // after the break.
            EXPECT_EQ(area()->property("cursorPosition").toInt(), 3) << what;
        }
    }
}

TEST_F(ComposerTest, ALineBreakReplacesTheSelection)
{
    load();
    type(QStringLiteral("hello world"));
    // Positions 6 to 11 cover "world". The break takes its place, which leaves the six characters
    // of "hello " and the newline, with the caret at 7.
    QMetaObject::invokeMethod(area(), "select", Q_ARG(int, 6), Q_ARG(int, 11));
    key(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(fieldText(), QStringLiteral("hello \n"));
    EXPECT_EQ(area()->property("cursorPosition").toInt(), 7);
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(ComposerTest, BlankTextSendsNothingAndBreaksNoLine)
{
    load();
    type(QStringLiteral("   "));
    // Return on blank text is swallowed: it neither sends nor falls through to the field as a line
    // break.
    key(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(fieldText(), QStringLiteral("   "));
    EXPECT_FALSE(harness->find(QStringLiteral("sendButton"))->isEnabled());
    type(QStringLiteral("x"));
    EXPECT_TRUE(harness->find(QStringLiteral("sendButton"))->isEnabled());
    harness->click(QStringLiteral("sendButton"));
    // Blank text is what blocks a send, not leading spaces: they are kept, and the text goes out
    // untrimmed.
    EXPECT_EQ(sent, QStringList{QStringLiteral("   x")});
}

TEST_F(ComposerTest, AHeldEnterSendsOnce)
{
    load();
    type(QStringLiteral("once"));
    // The first press is not a repeat, so it sends and empties the field. The five repeats that
    // follow would each send or break a line if the composer took them for new presses.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QGuiApplication::sendEvent(&harness->view(), &press);
    repeat(Qt::Key_Return, 5);
    EXPECT_EQ(sent, QStringList{QStringLiteral("once")});
    EXPECT_EQ(fieldText(), QString()) << "the repeats put no line breaks into the emptied field";
}

TEST_F(ComposerTest, EnterWhileTheInputMethodComposesGoesToTheInputMethod)
{
    load();
    type(QStringLiteral("a"));
    // The preedit text "ni" is not committed yet, so a Return now would send a half-written word
    // if the composer acted on it.
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QGuiApplication::sendEvent(area(), &composing);
    ASSERT_TRUE(area()->property("inputMethodComposing").toBool());
    key(Qt::Key_Return);
    EXPECT_TRUE(sent.isEmpty());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    // The commit ends the composition, and the next Return is the composer's again.
    QGuiApplication::sendEvent(area(), &commit);
    key(Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1);
    // Just the two ends are compared, so the test does not depend on what the field holds between
    // them.
    EXPECT_TRUE(sent.first().startsWith(QStringLiteral("a"))) << sent.first().toStdString();
    EXPECT_TRUE(sent.first().endsWith(QStringLiteral("你"))) << sent.first().toStdString();
}

TEST_F(ComposerTest, CommandVPastesThroughTheScreenAndTheFieldDoesNot)
{
    load();
    QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
    type(QStringLiteral("ab"));
    // Both Ctrl+V and Meta+V go to the paste callback with the selection's range. Nothing is
    // selected after "ab", so start and end are both the caret's 2. The recording callback inserts
    // nothing, so "clip" in the field would mean that the field had pasted by itself too.
    key(Qt::Key_V, Qt::ControlModifier);
    key(Qt::Key_V, Qt::MetaModifier);
    ASSERT_EQ(pastes.size(), 2);
    EXPECT_EQ(pastes.first(), qMakePair(2, 2));
    EXPECT_EQ(fieldText(), QStringLiteral("ab"));
    key(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    key(Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(pastes.size(), 2) << "Ctrl+Shift+V and Ctrl+Alt+V stay the field's own";
}

TEST_F(ComposerTest, PanelTabsFollowTheServersStickerSwitch)
{
    MessageComposerState &state = load();
    QQuickItem *panel = harness->find(QStringLiteral("composerPanel"));
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(state.toggleTooltip(), QStringLiteral("More"));
    harness->click(QStringLiteral("panelToggle"));
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    EXPECT_EQ(state.toggleTooltip(), QStringLiteral("Collapse"));
    EXPECT_EQ(state.panelTabs(), (QStringList{"files", "emoji", "special"}));
    // The tab's content is looked up after the frames have run, since the panel being visible does
    // not yet mean that its content is.
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_NE(harness->findVisible(QStringLiteral("filesTab")), nullptr) << "the first tab opens";
    harness->click(harness->find(QStringLiteral("panelTab-emoji")));
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_NE(harness->findVisible(QStringLiteral("stickerTab")), nullptr) << "the sticker panel";

    ServerFeatures noStickers;
    noStickers.sticker = false;
    // The flags change while the emoji tab is open. The state's tab list follows at once, but the
    // tab's item goes only after the QML side has caught up, hence the frames before the lookup.
    FeatureFlags::instance().update(noStickers);
    EXPECT_EQ(state.panelTabs(), (QStringList{"files", "special"}));
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_EQ(harness->find(QStringLiteral("panelTab-emoji")), nullptr);

    harness->click(QStringLiteral("panelToggle"));
    EXPECT_FALSE(state.panelExpanded());
}

TEST_F(ComposerTest, VoiceModeReplacesTheFieldAndItsButtons)
{
    MessageComposerState &state = load();
    // The panel is opened first so that entering voice mode has something to close.
    state.setPanelExpanded(true);
    harness->click(QStringLiteral("voiceButton"));
    EXPECT_TRUE(state.voiceMode());
    EXPECT_FALSE(state.panelExpanded()) << "voice mode closes the panel in the same change";
    ASSERT_TRUE(harness->waitFrames());
    // These items are hidden, not removed: find() must still return each of them, or the
    // isVisible() call would have no item to ask.
    for (const char *hidden : {"attachButton", "voiceButton", "sendButton", "composerTextField", "composerPanel"})
        EXPECT_FALSE(harness->find(QString::fromLatin1(hidden))->isVisible()) << hidden;
    EXPECT_NE(harness->findVisible(QStringLiteral("voiceRecordButton")), nullptr);
    EXPECT_NE(harness->findVisible(QStringLiteral("voice-leave")), nullptr);
    EXPECT_EQ(state.toggleTooltip(), QStringLiteral("Leave voice mode"));
    EXPECT_EQ(harness->find(QStringLiteral("voiceRest"))->property("text").toString(), QStringLiteral("00:00 / 05:00"));
    // The same toggle that opens the panel leaves voice mode here, and that click must not open
    // the panel as well.
    harness->click(QStringLiteral("panelToggle"));
    EXPECT_FALSE(state.voiceMode());
    EXPECT_FALSE(state.panelExpanded());

    // The setting takes effect in the composer that is already loaded, without another load().
    setSetting(QStringLiteral("chatVoiceButtonInInputBar"), false);
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_FALSE(harness->find(QStringLiteral("voiceButton"))->isVisible());
}

TEST_F(ComposerTest, TheReplyStripNamesWhomAndWhat)
{
    MessageComposerState &state = load();
    EXPECT_NE(harness->find(QStringLiteral("no-message-action")), nullptr);

    // isMe wins over the sender's name, so the header says "Me" and not "alice". A file message
    // shows its kind, "[File]", in place of its text "report.pdf".
    ChatMessage::Data own;
    own.id = QStringLiteral("local-7");
    own.isMe = true;
    own.senderName = QStringLiteral("alice");
    own.type = MessageType::file;
    own.text = QStringLiteral("report.pdf");
    state.setReplyTarget(ChatMessage(own));
    ASSERT_TRUE(harness->waitFrames());
    EXPECT_NE(harness->find(QStringLiteral("reply-local-7")), nullptr);
    EXPECT_EQ(harness->find(QStringLiteral("replyHeader"))->property("text").toString(),
              QStringLiteral("Replying to Me"));
    EXPECT_EQ(harness->find(QStringLiteral("replyBody"))->property("text").toString(), QStringLiteral("[File]"));

    // This message has no sender name at first, which gives "Unknown". The name is added
    // afterwards, and the target has to be set again because the state got a message built from
    // the earlier data.
    ChatMessage::Data theirs;
    theirs.id = QStringLiteral("local-8");
    theirs.text = QStringLiteral("see you");
    state.setReplyTarget(ChatMessage(theirs));
    EXPECT_EQ(state.reply().value("header").toString(), QStringLiteral("Replying to Unknown"));
    theirs.senderName = QStringLiteral("bob");
    state.setReplyTarget(ChatMessage(theirs));
    EXPECT_EQ(state.reply().value("header").toString(), QStringLiteral("Replying to bob"));
    EXPECT_EQ(state.reply().value("body").toString(), QStringLiteral("see you"));
    ASSERT_TRUE(harness->waitFrames());
    harness->click(QStringLiteral("cancelReplyButton"));
    // The click is passed on through the callback, which counts it here and does not clear the
    // reply target.
    EXPECT_EQ(cancelledReplies, 1);
}

TEST_F(ComposerTest, LineLimitAndServerFileTypes)
{
    struct Lines {
        double height;
        double scale;
        int lines;
    };
    // In these rows the limit stays between 2 and 5 lines. A larger text scale leaves room for
    // fewer: 400 at scale 2 gives 2, the same as 200 at scale 1. A height of 0 still gives 2
    // lines, and a scale of 0 gives the 5 that scale 1 gives, so it must not end in a division by
    // zero.
    for (const Lines &c : {Lines{800, 1, 5}, Lines{200, 1, 2}, Lines{150, 1, 2}, Lines{300, 1, 4}, Lines{400, 2, 2},
                           Lines{0, 1, 2}, Lines{800, 0, 5}})
        EXPECT_EQ(MessageComposerState::composerMaxLines(c.height, c.scale), c.lines) << c.height << " " << c.scale;

    struct Type {
        QVariantMap record;
        MessageType type;
    };
    // The MIME type decides first, in any letter case: "IMAGE/PNG" wins over the name "a.bin". A
    // general type such as application/octet-stream, or none, leaves it to the file extension,
    // also in any case, so "b.JPG" is an image. Whatever matches neither is a plain file.
    const Type types[] = {
        {{{"mime_type", "IMAGE/PNG"}, {"file_name", "a.bin"}}, MessageType::image},
        {{{"mime_type", "video/mp4"}}, MessageType::video},
        {{{"mime_type", "audio/ogg"}}, MessageType::audio},
        {{{"mime_type", "application/octet-stream"}, {"file_name", "b.JPG"}}, MessageType::image},
        {{{"file_name", "c.mkv"}}, MessageType::video},
        {{{"file_name", "notes.txt"}}, MessageType::file},
        {{}, MessageType::file},
    };
    for (const Type &t : types)
        EXPECT_EQ(MessageComposerState::messageTypeForAttachment(t.record), t.type);
}

// --- Mentions ---------------------------------------------------------------------------------

TEST(MentionTrigger, AnAtThatStartsAWordTriggers)
{
    struct Case {
        const char *text;
        int index;
    };
    // The index is that of the @, and -1 means no trigger. In "mail@x @" the first @ is inside a
    // word and the last, at 7, starts one. A space or line break after the @ ends the query, and
    // in "@a@b" the later @ spoils the earlier one.
    for (const Case &c :
         {Case{"@", 0}, Case{"@al", 0}, Case{"hi @al", 3}, Case{"hi\n@al", 3}, Case{"a@b", -1}, Case{"hi @al ", -1},
          Case{"", -1}, Case{"mail@x @", 7}, Case{"@a@b", -1}, Case{"x @al\nb", -1}})
        EXPECT_EQ(MentionAutocomplete::mentionTriggerIndex(QString::fromUtf8(c.text)), c.index) << c.text;
}

// Adds a list of people to mention to the composer and reads back the suggestions it shows.
class MentionTest : public ComposerTest {
protected:
    void loadWith(int count)
    {
        load();
        QVariantList candidates;
        // The names are "Alice", "Al 1", "Al 2" and so on, so the query "al" matches every
        // candidate whatever the count.
        for (int i = 0; i < count; ++i)
            candidates << QVariantMap{{"uid", QString::number(i + 10)},
                                      {"name", i == 0 ? QStringLiteral("Alice") : QStringLiteral("Al %1").arg(i)},
                                      {"avatarUrl", QString()}};
        harness->find(QStringLiteral("composerTextField"))->setProperty("mentionCandidates", candidates);
    }
    MentionAutocomplete &mentions() const
    {
        return *harness->find(QStringLiteral("composerTextField"))->property("mentions").value<MentionAutocomplete *>();
    }
    QList<QQuickItem *> rows() const
    {
        QList<QQuickItem *> out;
        // findAll() may also return rows that are not shown, so just the visible ones count as
        // suggestions.
        for (QQuickItem *row : harness->findAll(QStringLiteral("mentionSuggestion")))
            if (row->isVisible())
                out << row;
        return out;
    }
};

TEST_F(MentionTest, AtOpensTheFirstEightAndAWordAtDoesNot)
{
    loadWith(12);
    type(QStringLiteral("a@"));
    EXPECT_FALSE(mentions().isOpen()) << "an @ inside a word";
    // Two backspaces take away "a@", and the next @ then starts a word in an empty field.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("@"));
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 8; })) << rows().size();
    EXPECT_EQ(mentions().suggestions().first().name, QStringLiteral("Alice"));
    // "Al 1" is a candidate's name, so the list would stay open here if the query could contain a
    // space.
    type(QStringLiteral("al 1"));
    EXPECT_FALSE(mentions().isOpen()) << "a space ends the query";
    // This removes "1" and the space, back to "@al". Adding "zz" makes the query "alzz", which
    // fits no name.
    key(Qt::Key_Backspace);
    key(Qt::Key_Backspace);
    type(QStringLiteral("zz"));
    EXPECT_FALSE(mentions().isOpen()) << "a query no name matches";
}

TEST_F(MentionTest, ChoosingPutsTheNameInWithTheCaretAfterTheSpace)
{
    loadWith(3);
    type(QStringLiteral("hi @al there"));
    // The text has 12 characters, so six steps left put the caret at 6, right behind "@al".
    for (int i = 0; i < 6; ++i)
        key(Qt::Key_Left);
    ASSERT_TRUE(waitUntil([&] { return rows().size() == 3; }));
    harness->click(rows().first());
    // "@al" at 3 to 6 becomes "@Alice " with its own space, seven characters, so the caret lands
    // at 10. The space that was already there stays, which is why two stand before "there".
    EXPECT_EQ(fieldText(), QStringLiteral("hi @Alice  there"));
    EXPECT_EQ(area()->property("cursorPosition").toInt(), 10);
    EXPECT_FALSE(mentions().isOpen());
}

TEST_F(MentionTest, MovingTheCaretAwayOrLeavingTheFieldCloses)
{
    loadWith(2);
    type(QStringLiteral("x @a"));
    ASSERT_TRUE(mentions().isOpen());
    // At position 0 no @ stands before the caret. End brings it back behind "@a", and the list
    // opens again without any typing.
    key(Qt::Key_Home);
    EXPECT_FALSE(mentions().isOpen());
    key(Qt::Key_End);
    ASSERT_TRUE(mentions().isOpen());
    harness->root()->forceActiveFocus();
    // Leaving the field closes the list after a delay, checked on both sides of the limit: one
    // millisecond before it the list is open, at the limit it is closed.
    advance(MentionAutocomplete::kHideAfterBlurMs - 1);
    EXPECT_TRUE(mentions().isOpen()) << "a tap on the list still lands";
    advance(1);
    EXPECT_FALSE(mentions().isOpen());
}

TEST_F(MentionTest, NoCandidatesNeverOpen)
{
    loadWith(0);
    // The @ is a valid trigger, but with nobody to suggest the list must not open empty.
    type(QStringLiteral("@"));
    EXPECT_FALSE(mentions().isOpen());
    EXPECT_TRUE(rows().isEmpty());
}

} // namespace
} // namespace pm::test
