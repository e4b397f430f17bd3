// SPDX-License-Identifier: GPL-3.0-or-later
// The audio card, the voice bubble and the image error view in real (offscreen) windows, playing
// real files on libmpv without a sound device.
#include "../../services/media/MediaFixtures.h"
#include "../../services/media/PlaybackTest.h"
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "endpoints/FileEndpoints.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaPlayer.h"
#include "services/transfer/MediaAddressRule.h"
#include "views/media/AudioCardState.h"
#include "views/media/BlurhashImage.h"
#include "views/media/VoiceBubbleState.h"

#include <QDir>
#include <QQuickItem>

using namespace pm;
using media::ActivePlayerRegistry;
using media::MediaPlayer;

namespace {

// Loads the views from QML text, takes the state object from each item's state property and drives
// playback by calling that object's methods. Players open and start asynchronously, so the tests
// wait on conditions before they check. Two shared places tie the playback tests together: the
// registry, which names the active player, and the store of players kept playing for a message
// whose view has moved on. keepKey names the message, and a view that gets the key of a kept
// player takes that player back. The error view needs no player and is checked by what it shows.
class MediaViewsTest : public test::PlaybackTest {
protected:
    void SetUp() override
    {
        PlaybackTest::SetUp();
        wav = QDir(homePath()).filePath(QStringLiteral("tone.wav"));
        // Two seconds long: the voice bubble tests pass the matching 2000 ms and wait for the end
        // near that mark.
        wavBytes = test::makeWav(wav, 2.0);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its tone.
        ASSERT_FALSE(wavBytes.isEmpty());
    }
    // Makes a QML string literal. Nothing is escaped, so the text must hold no double quote or
    // backslash.
    static QByteArray quote(const QString &text) { return '"' + text.toUtf8() + '"'; }
    /// A card of the local test tone (made here), and its state.
    AudioCardState *card(test::QmlHarness &harness, const QByteArray &name, const QByteArray &extra = {})
    {
        // extra lands inside the card's braces after the source, so a test can add properties such
        // as keepKey or durationMs.
        const QByteArray qml = "import QtQuick\nimport Pellmar\nItem { width: 400; height: 300\n"
                               "AudioAttachmentPlayer { objectName: \""
            + name + "\"; width: 360; madeHere: true; source: " + quote(wav) + "; " + extra + " } }";
        // Null stands for a failed load as well as for a missing item; callers assert on it, since
        // ASSERT macros need a function that returns void.
        if (!harness.loadText(qml))
            return nullptr;
        QQuickItem *item = harness.find(QString::fromLatin1(name));
        return item ? item->property("state").value<AudioCardState *>() : nullptr;
    }
    QString wav;
    QByteArray wavBytes;
};

TEST_F(MediaViewsTest, TheCardsLabelBeforePlayback)
{
    // A known length wins over the file name, and a missing or empty name gives [Audio]. 65000 ms
    // is 65 s, so 01:05; 3909000 ms is 3600 + 5 * 60 + 9 s, so 1:05:09, with the hour shown once
    // there is one.
    const struct {
        QByteArray extra;
        const char *label;
    } rows[] = {
        {"fileName: \"song.ogg\"", "song.ogg"},
        {"fileName: \"\"", "[Audio]"},
        {"", "[Audio]"},
        {"fileName: \"song.ogg\"; durationMs: 65000", "01:05"},
        {"durationMs: 3909000", "1:05:09"},
    };
    for (const auto &row : rows) {
        // A new harness for each row, so no label or length carries over from the row before.
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        AudioCardState *state = card(harness, "audioAttachmentPlayer", row.extra);
        ASSERT_NE(state, nullptr) << harness.errors().toStdString();
        EXPECT_EQ(state->label(), QString::fromUtf8(row.label)) << row.extra.toStdString();
        if (row.extra.isEmpty()) {
            EXPECT_EQ(state->duration(), 1000); // the bar runs to 1 s until the player knows better
            EXPECT_EQ(harness.find(QStringLiteral("audioSeekBar"))->property("to").toDouble(), 1000.0);
        }
    }
}

TEST_F(MediaViewsTest, OnePlaysAtATimeAcrossCardsAndVoiceBubbles)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    const QByteArray qml = "import QtQuick\nimport Pellmar\nColumn { width: 400\n"
                           "AudioAttachmentPlayer { objectName: \"a\"; width: 360; madeHere: true; source: "
        + quote(wav)
        + " }\n"
          "AudioAttachmentPlayer { objectName: \"b\"; width: 360; madeHere: true; source: "
        + quote(wav)
        + " }\n"
          "VoiceMessageBubble { objectName: \"voice\"; madeHere: true; durationMs: 2000; path: "
        + quote(wav) + " } }";
    ASSERT_TRUE(harness.loadText(qml)) << harness.errors().toStdString();
    auto *a = harness.find(QStringLiteral("a"))->property("state").value<AudioCardState *>();
    auto *b = harness.find(QStringLiteral("b"))->property("state").value<AudioCardState *>();
    auto *voice = harness.find(QStringLiteral("voice"))->property("state").value<VoiceBubbleState *>();
    ASSERT_TRUE(a && b && voice);
    // Cards open their file as soon as they are loaded, without a press. Waiting for both keeps
    // the opening out of the play checks below.
    ASSERT_TRUE(test::waitUntil([&] { return a->player()->openedAddress() == wav; }));
    ASSERT_TRUE(test::waitUntil([&] { return b->player()->openedAddress() == wav; }));

    a->togglePlay();
    // A position above 0 shows that playback really moves and that more than a flag has changed.
    ASSERT_TRUE(test::waitUntil([&] { return a->playing() && a->position() > 0; }, 10'000));
    // Once it plays, the label holds position and length with one separator between them.
    EXPECT_EQ(a->label().count(QStringLiteral(" / ")), 1);
    b->togglePlay();
    // Both halves are awaited together, because pausing the first player follows from starting the
    // second and may show a little later.
    ASSERT_TRUE(test::waitUntil([&] { return b->playing() && !a->playing(); }, 10'000));
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), b->player());

    EXPECT_FALSE(voice->hasPlayer()); // made at the first press only
    voice->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return voice->playing() && !b->playing(); }, 10'000));
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), voice->player());

    // The card's button pauses it and resumes it where it stopped.
    a->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return a->playing() && !voice->playing(); }, 10'000));
    a->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return !a->playing(); }, 10'000));
    // Read once the pause has taken effect, so the position no longer moves while it is compared.
    const qint64 stoppedAt = a->position();
    a->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return a->playing(); }, 10'000));
    // Not an equality: playback may already have moved on when the position is read. A restart
    // from 0 would fall below the mark.
    EXPECT_GE(a->position(), stoppedAt);
    EXPECT_EQ(ActivePlayerRegistry::instance().active(), a->player());
}

TEST_F(MediaViewsTest, AnUnplayableSourceShowsTheErrorWithRetry)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    const QByteArray qml = "import QtQuick\nimport Pellmar\nItem { width: 400; height: 300\n"
                           "AudioAttachmentPlayer { objectName: \"card\"; width: 360; source: \"ftp://host/a.ogg\" } }";
    ASSERT_TRUE(harness.loadText(qml)) << harness.errors().toStdString();
    auto *state = harness.find(QStringLiteral("card"))->property("state").value<AudioCardState *>();
    // No press is needed: opening the ftp address is enough to bring up the error.
    ASSERT_TRUE(test::waitUntil([&] { return state->hasError(); }));
    EXPECT_TRUE(harness.find(QStringLiteral("audioErrorRow"))->isVisible());
    EXPECT_TRUE(harness.find(QStringLiteral("audioRetryButton"))->isVisible());

    // A local path is played only for a message made here.
    test::QmlHarness other(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(other.loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 300\n"
                               "AudioAttachmentPlayer { objectName: \"card\"; width: 360; source: "
                               + quote(wav) + " } }"));
    // This card names the same file as the other tests but does not set madeHere, and that alone
    // makes it fail.
    auto *foreign = other.find(QStringLiteral("card"))->property("state").value<AudioCardState *>();
    ASSERT_TRUE(test::waitUntil([&] { return foreign->hasError(); }));
    // Either outcome will do, no player at all or one that never opened an address: the local path
    // must not have reached it.
    EXPECT_TRUE(foreign->player() == nullptr || foreign->player()->openedAddress().isEmpty());
}

TEST_F(MediaViewsTest, TheVoiceBubble)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 100\n"
                                 "VoiceMessageBubble { objectName: \"voice\"; madeHere: true; path: "
                                 + quote(wav) + " } }"))
        << harness.errors().toStdString();
    auto *voice = harness.find(QStringLiteral("voice"))->property("state").value<VoiceBubbleState *>();
    ASSERT_NE(voice, nullptr);
    // The waveform comes from the file's bytes; no length known yet.
    ASSERT_TRUE(test::waitUntil([&] { return voice->bars().size() == 64; }));
    EXPECT_EQ(voice->label(), QStringLiteral("00:00 / 00:00"));
    // The bar items are counted after frames have passed, so that QML has had time to create them
    // from the new list.
    ASSERT_TRUE(harness.waitFrames());
    EXPECT_EQ(harness.findAll(QStringLiteral("voiceBar")).size(), 64);
    EXPECT_FALSE(harness.find(QStringLiteral("voiceProgressLine"))->isVisible());

    // Without a player a drag only moves the shown position, and ending it shows the real one again.
    voice->setDurationMs(2000);
    // seekTo takes a share of the length: 0.5 of 2000 ms is 1000 ms, shown as 00:01.
    voice->seekTo(0.5);
    EXPECT_EQ(voice->label(), QStringLiteral("00:01 / 00:02"));
    voice->seekEnd();
    EXPECT_EQ(voice->label(), QStringLiteral("00:00 / 00:02"));
    EXPECT_FALSE(voice->hasPlayer());

    voice->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return voice->playing() && voice->position() > 0; }, 10'000));
    EXPECT_EQ(voice->effectiveDuration(), 2000);
    // Played through to the end, a press starts from the beginning.
    ASSERT_TRUE(test::waitUntil([&] { return !voice->playing() && voice->position() >= 1900; }, 10'000));
    voice->togglePlay();
    // Below 1000 while playing can only come from a new start, as the position stood at 1900 or
    // more before the press.
    ASSERT_TRUE(test::waitUntil([&] { return voice->playing() && voice->position() < 1000; }, 10'000));
}

// A list recycles its bubbles: a playing one moved to another message or gone keeps playing for
// its own message, and the next bubble of that message shows it and can pause it.
TEST_F(MediaViewsTest, APlayingBubbleRecycledKeepsPlayingForItsMessage)
{
    // Thirty seconds, so that the tone does not end by itself while the test moves the player
    // between bubbles; the 2 s tone could.
    const QString longWav = QDir(homePath()).filePath(QStringLiteral("long.wav"));
    ASSERT_FALSE(test::makeWav(longWav, 30.0).isEmpty());
    // Reports failure as null, because a lambda that returns a value cannot use ASSERT macros. The
    // caller's harness holds the error text.
    auto load = [&](test::QmlHarness &harness, const QByteArray &key) -> VoiceBubbleState * {
        if (!harness.loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 100\n"
                              "VoiceMessageBubble { objectName: \"voice\"; madeHere: true; keepKey: \""
                              + key + "\"; path: " + quote(longWav) + " } }"))
            return nullptr;
        return harness.find(QStringLiteral("voice"))->property("state").value<VoiceBubbleState *>();
    };
    // Held by pointer so that the test can destroy the window, and the bubble with it, halfway
    // through.
    auto harness = std::make_unique<test::QmlHarness>(test::QmlHarness::Animations::Off);
    VoiceBubbleState *voice = load(*harness, "m1");
    ASSERT_NE(voice, nullptr) << harness->errors().toStdString();
    voice->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return voice->playing() && voice->position() > 0; }, 10'000));

    // Reused for another message: it shows that one, unplayed, while m1 plays on.
    voice->setKeepKey(QStringLiteral("m2"));
    // Checked without running events in between: the hand-over must be complete when setKeepKey
    // returns.
    EXPECT_FALSE(voice->playing());
    EXPECT_FALSE(voice->hasPlayer());
    EXPECT_EQ(voice->position(), 0);
    EXPECT_EQ(media::keptPlayerCount(), 1);
    // The bubble no longer leads to the player, so the registry is asked for it; it still names
    // the kept player as the active one.
    auto *kept = qobject_cast<MediaPlayer *>(ActivePlayerRegistry::instance().active());
    ASSERT_NE(kept, nullptr);
    const qint64 at = kept->position();
    // The position has to grow, which shows real playback with no bubble attached.
    ASSERT_TRUE(test::waitUntil([&] { return kept->position() > at; }, 10'000));

    // Back on m1 it shows the playing player where it stands.
    voice->setKeepKey(QStringLiteral("m1"));
    EXPECT_TRUE(voice->playing());
    EXPECT_EQ(voice->player(), kept);
    EXPECT_GE(voice->position(), at);
    // A player is either kept or held by a bubble, so taking it back empties the store.
    EXPECT_EQ(media::keptPlayerCount(), 0);

    // A bubble that goes while playing: a new bubble of the message takes the player back.
    harness.reset();
    processEvents();
    EXPECT_EQ(media::keptPlayerCount(), 1);
    test::QmlHarness again(test::QmlHarness::Animations::Off);
    VoiceBubbleState *next = load(again, "m1");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->player(), kept);
    EXPECT_TRUE(next->playing());
    next->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return !next->playing(); }, 10'000));

    // A paused one is not kept, and a kept one that stops is let go.
    next->setKeepKey(QStringLiteral("m3"));
    EXPECT_EQ(media::keptPlayerCount(), 0);
    next->setKeepKey(QStringLiteral("m1"));
    // The paused player was let go on the move to m3, so coming back to m1 finds nothing to take.
    EXPECT_FALSE(next->hasPlayer());
    next->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return next->playing(); }, 10'000));
    next->setKeepKey(QStringLiteral("m4"));
    ASSERT_EQ(media::keptPlayerCount(), 1);
    // Paused through the registry, as no bubble holds this player. The store then drops it, so the
    // pointer must not be used afterwards.
    qobject_cast<MediaPlayer *>(ActivePlayerRegistry::instance().active())->pause();
    ASSERT_TRUE(test::waitUntil([] { return media::keptPlayerCount() == 0; }, 10'000));
}

// The audio card in a recycling list: a reused card opens its new file, and a playing one plays
// on for its message until a card of that message takes it back.
TEST_F(MediaViewsTest, AReusedAudioCardOpensItsNewFileAndAPlayingOneIsKept)
{
    const QString other = QDir(homePath()).filePath(QStringLiteral("other.wav"));
    ASSERT_FALSE(test::makeWav(other, 30.0).isEmpty());
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    AudioCardState *a = card(harness, "a", "keepKey: \"m1\"");
    ASSERT_NE(a, nullptr) << harness.errors().toStdString();
    // player() is tested first in these waits, because the card may be without a player while it
    // changes files.
    ASSERT_TRUE(test::waitUntil([&] { return a->player() && a->player()->openedAddress() == wav; }));

    // Paused and reused for another file: that file opens, nothing is kept.
    a->setSource(other);
    a->setKeepKey(QStringLiteral("m2"));
    ASSERT_TRUE(test::waitUntil([&] { return a->player() && a->player()->openedAddress() == other; }));
    EXPECT_EQ(media::keptPlayerCount(), 0);

    // Playing and reused: the card opens the first file again, the playing one plays on.
    a->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return a->playing() && a->position() > 0; }, 10'000));
    // Remembered here because the card gives this player up at the next key change, and the test
    // has to follow it.
    MediaPlayer *playing = a->player();
    a->setSource(wav);
    a->setKeepKey(QStringLiteral("m1"));
    EXPECT_FALSE(a->playing());
    EXPECT_EQ(media::keptPlayerCount(), 1);
    // The card now has a second player, for the first file. It opens without starting, so the kept
    // one stays the one that plays.
    ASSERT_TRUE(test::waitUntil([&] { return a->player() && a->player()->openedAddress() == wav; }));
    EXPECT_TRUE(playing->playing());

    // Back on m2 it shows the kept player, playing where it stands.
    a->setSource(other);
    // The kept player must be back as soon as this call returns, although setSource has just asked
    // for the file to be opened anew.
    a->setKeepKey(QStringLiteral("m2"));
    EXPECT_EQ(a->player(), playing);
    EXPECT_TRUE(a->playing());
    EXPECT_EQ(media::keptPlayerCount(), 0);
    // Gives an opening still queued by setSource the chance to run; the check before this point
    // could not notice one that replaces the player later.
    processEvents();
    EXPECT_EQ(a->player(), playing) << "the pending reopen of the new file gave way to the kept player";
    a->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return !a->playing(); }, 10'000));
}

TEST_F(MediaViewsTest, ABubbleGoneWhileOpeningLetsGoOfItsPlayerUnplayed)
{
    // Served by the fake server and addressed by its hash, so opening takes a round trip and the
    // bubble can go in the middle of it.
    fake::putFile(*server, QStringLiteral("vhash"), {.data = wavBytes, .name = QStringLiteral("v.wav")});
    // Repeated because the moment at which the teardown meets the opening varies. Ten rounds
    // destroy the bubble straight after the press, and the ten with odd i run events once before
    // that.
    for (int i = 0; i < 20; ++i) {
        auto harness = std::make_unique<test::QmlHarness>(test::QmlHarness::Animations::Off);
        ASSERT_TRUE(harness->loadText("import QtQuick\nimport Pellmar\nItem { width: 400; height: 100\n"
                                      "VoiceMessageBubble { objectName: \"voice\"; path: \"vhash\"; "
                                      "fileHash: \"vhash\"; durationMs: 2000 } }"));
        auto *voice = harness->find(QStringLiteral("voice"))->property("state").value<VoiceBubbleState *>();
        // Gone at once, or once the player's first events are on their way.
        voice->togglePlay();
        if (i % 2)
            QCoreApplication::processEvents();
        harness.reset();
        processEvents();
        // The player never got to play, so it must be neither active nor left running for its
        // message.
        EXPECT_EQ(ActivePlayerRegistry::instance().active(), nullptr);
    }
}

TEST_F(MediaViewsTest, TheImageErrorViewByStatusCode)
{
    // The code is read out of the error text, even with more text after it, as in the 404 row.
    // Both 401 and 403 show the lock, and a text without a code shows the broken image and no
    // badge.
    const struct {
        QByteArray error;
        QByteArray blurhash;
        const char *icon; // the glyph's MaterialIcons name
        const char *badge;
    } rows[] = {
        {"HttpException: Invalid statusCode: 404, uri = x", "", "brokenImage", "404"},
        {"Invalid statusCode: 503", "LEHV6nWB2yk8pyo0adR*.7kCMdnj", "cloudOff", "503"},
        {"Invalid statusCode: 401", "LEHV6", "lock", "401"},
        {"Invalid statusCode: 403", "", "lock", "403"},
        {"SocketException: refused", "", "brokenImage", ""},
    };
    for (const auto &row : rows) {
        test::QmlHarness harness(test::QmlHarness::Animations::Off);
        // The root's want property looks the icon name up inside QML, so the glyph can be compared
        // without writing its code point in the test.
        ASSERT_TRUE(harness.loadText("import QtQuick\nimport Pellmar\nimport Pellmar.shell.theme\n"
                                     "Item { width: 200; height: 150\n property string want: MaterialIcons."
                                     + QByteArray(row.icon) + "\nMediaErrorView { anchors.fill: parent; error: \""
                                     + row.error + "\"; blurhash: \"" + row.blurhash + "\" } }"))
            << harness.errors().toStdString();
        ASSERT_TRUE(harness.waitFrames());
        EXPECT_EQ(harness.find(QStringLiteral("mediaErrorIcon"))->property("text"), harness.root()->property("want"))
            << row.error.toStdString();
        // An empty badge text starts with its terminating zero, which marks a row without a badge.
        const bool hasBadge = *row.badge != 0;
        EXPECT_EQ(harness.find(QStringLiteral("mediaErrorBadge"))->isVisible(), hasBadge) << row.error.toStdString();
        if (hasBadge) {
            EXPECT_EQ(harness.find(QStringLiteral("mediaErrorCode"))->property("text").toString(),
                      QString::fromLatin1(row.badge));
        }
        // A blurhash shorter than six characters is no blurhash: the plain surface.
        const bool blurred = row.blurhash.size() >= 6;
        // Exactly one of the two backgrounds is visible. LEHV6 has five characters, so the 401 row
        // gets the plain surface although its blurhash is not empty.
        EXPECT_EQ(harness.find(QStringLiteral("mediaErrorBlurhash"))->isVisible(), blurred);
        EXPECT_EQ(harness.find(QStringLiteral("mediaErrorSurface"))->isVisible(), !blurred);
        if (blurred) {
            auto *image = qobject_cast<BlurhashImage *>(harness.find(QStringLiteral("mediaErrorBlurhash")));
            // Decoding finishes some time after the item is shown, so it is awaited.
            ASSERT_TRUE(test::waitUntil([&] { return image->decoded(); }));
        }
    }
}

TEST_F(MediaViewsTest, AHiddenWindowPausesPlaybackAFocusLossDoesNot)
{
    test::QmlHarness harness(test::QmlHarness::Animations::Off);
    AudioCardState *state = card(harness, "card");
    ASSERT_NE(state, nullptr);
    // Shown explicitly, so that the hide further down is a real change of visibility.
    harness.view().show();
    ASSERT_TRUE(test::waitUntil([&] { return state->player() && state->player()->openedAddress() == wav; }));
    state->togglePlay();
    ASSERT_TRUE(test::waitUntil([&] { return state->playing(); }, 10'000));
    // A second window asks for the focus while the first stays visible; playback must go on
    // through that.
    QWindow other;
    other.show();
    other.requestActivate();
    processEvents();
    EXPECT_TRUE(state->playing());
    harness.view().hide();
    ASSERT_TRUE(test::waitUntil([&] { return !state->playing(); }, 10'000));
}

} // namespace
