// SPDX-License-Identifier: GPL-3.0-or-later
// Hold to record in the composer's voice mode, with audiotestsrc as the microphone of the real
// recorder channel and the stopwatch on the fake clock.
#include "ComposerFixture.h"
#include "GstReadBack.h"
#include "TestLog.h"

#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GstAudioRecorder.h"

#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

#include <sys/stat.h>

namespace pm::test {
namespace {

/// A system without a microphone that may be used.
class NoMicrophone : public platform::AudioRecorderChannel {
public:
    NoMicrophone() : AudioRecorderChannel(QStringLiteral("test/no_microphone")) {}
    // The refusal is what the recorder state has to respect before it calls start().
    QCoro::Task<bool> hasPermission() override { co_return false; }
    QCoro::Task<void> start(platform::RecordingSettings, QString) override
    {
        // Counted so that a test can prove that recording was never begun.
        ++starts;
        co_return;
    }
    QCoro::Task<std::optional<QString>> stop() override { co_return std::nullopt; }
    void release() override {}
    bool isRecording() const override { return false; }
    int starts = 0;
};

// Runs voice mode with two clocks: the fake one drives the stopwatch and the limits, while the
// recorder takes in generated sound in real time. Tests press with pressAndRecord(), let time pass
// with record() and let go with releaseAt(); onVoice receives what is sent.
class VoiceRecorderTest : public ComposerTest {
protected:
    void SetUp() override
    {
        ComposerTest::SetUp();
        auto *gst = qobject_cast<runner::GstAudioRecorder *>(
            platform::PlatformRegistry::instance().channel(platform::names::kAudioRecorder));
        ASSERT_NE(gst, nullptr);
        ASSERT_TRUE(gst->isAvailable()) << gst->unavailableReason().toStdString();
        // A live source hands out its sound at real-time pace, as a microphone does, so a
        // recording needs real time to fill. It must be set before the first press.
        gst->setSource(QStringLiteral("audiotestsrc is-live=true wave=sine"));
        channel = gst;
    }

    /// The composer in voice mode; its recorder.
    VoiceRecorderState &voiceMode()
    {
        MessageComposerState &state = load();
        state.enterVoiceMode();
        EXPECT_TRUE(harness->waitFrames());
        return *state.voice();
    }
    QQuickItem *button() const { return harness->find(QStringLiteral("voiceRecordButton")); }
    // The middle of the record button in scene coordinates, which the mouse helpers use as
    // positions in the window.
    QPoint centre() const
    {
        QQuickItem *b = button();
        return b->mapToScene(QPointF(b->width() / 2, b->height() / 2)).toPoint();
    }
    /// The point dy above (negative: below) the control's top edge.
    QPoint aboveTop(double dy) const { return button()->mapToScene(QPointF(button()->width() / 2, -dy)).toPoint(); }
    bool pressAndRecord(VoiceRecorderState &voice)
    {
        QTest::mousePress(&harness->view(), Qt::LeftButton, {}, centre());
        // Recording starts some time after the press, because the permission and the start are
        // asynchronous. The stopwatch must not be advanced before this returns true.
        return waitUntil([&] { return voice.recording(); }, 20'000);
    }
    void releaseAt(QPoint where) { QTest::mouseRelease(&harness->view(), Qt::LeftButton, {}, where); }
    /// The fake stopwatch runs on by ms while real sound flows for at least soundMs.
    bool record(VoiceRecorderState &voice, qint64 ms, qint64 soundMs = 0)
    {
        // Level signals serve as the measure of real sound: one is expected per interval, so
        // soundMs divided by the interval is the number to wait for.
        const int levelsWanted = static_cast<int>(soundMs / platform::AudioRecorderChannel::kLevelIntervalMs);
        QSignalSpy levels(channel, &platform::AudioRecorderChannel::levelChanged);
        for (qint64 done = 0; done < ms; done += VoiceRecorderState::kTickMs)
            advance(std::min(VoiceRecorderState::kTickMs, ms - done));
        // A recording that has ended by itself sends no more levels, so its end also stops the
        // wait.
        return waitUntil([&] { return levels.size() >= levelsWanted || !voice.recording(); }, 20'000);
    }
    // A folder that does not exist yet lists as empty, so this also works before the first
    // recording.
    static QStringList voiceFiles() { return QDir(paths::tempDir() + QStringLiteral("/voice")).entryList(QDir::Files); }

    platform::AudioRecorderChannel *channel = nullptr;
};

TEST_F(VoiceRecorderTest, TwoSecondsHeldSendAPlayableFileOfTwoSecondsThatGoesAfterTheSend)
{
    VoiceRecorderState &voice = voiceMode();
    struct Handed {
        QString path;
        qint64 durationMs = 0;
        ReadBack file;
        unsigned folderMode = 0;
    };
    std::optional<Handed> handed;
    onVoice = [&](QString path, qint64 durationMs) -> QCoro::Task<void> {
        struct stat folder {};
        ::stat(QFile::encodeName(QFileInfo(path).path()).constData(), &folder);
        // The file is read inside the callback because the recorder state deletes it once the send
        // is done. The mask drops the file type bits and leaves the permissions.
        handed = Handed{path, durationMs, discover(path), folder.st_mode & 07777u};
        co_return;
    };
    ASSERT_TRUE(pressAndRecord(voice));
    EXPECT_EQ(voice.label(), QStringLiteral("Recording • swipe up to cancel"));
    ASSERT_TRUE(record(voice, 2000, 2000));
    EXPECT_EQ(voice.timeText(), QStringLiteral("00:01")) << "the last tick fell before 2 s";
    releaseAt(centre());
    ASSERT_TRUE(waitUntil([&] { return handed.has_value(); }, 20'000));
    // The duration handed over comes from the fake stopwatch and is exact. The file's own length
    // depends on real sound, so it gets a tolerance of 300 ms.
    EXPECT_EQ(handed->durationMs, 2000);
    EXPECT_NEAR(handed->file.durationMs, 2000, 300);
    EXPECT_TRUE(handed->file.caps.startsWith(QLatin1String("audio/mpeg"))) << handed->file.caps.toStdString();
    EXPECT_TRUE(handed->path.startsWith(paths::tempDir() + QStringLiteral("/voice/voice_")));
    EXPECT_TRUE(handed->path.endsWith(QLatin1String(".m4a")));
    EXPECT_EQ(handed->folderMode, 0700u) << "a private folder of ours";
    ASSERT_TRUE(waitUntil([&] { return !voice.sending(); }));
    EXPECT_FALSE(QFileInfo::exists(handed->path)) << "the recording goes once its send is done";
    EXPECT_EQ(voice.restText(), QStringLiteral("00:00 / 05:00"));
}

TEST_F(VoiceRecorderTest, UnderFourHundredMillisecondsNothingIsSentAndNoFileStays)
{
    VoiceRecorderState &voice = voiceMode();
    int sends = 0;
    onVoice = [&](QString, qint64) -> QCoro::Task<void> {
        ++sends;
        co_return;
    };
    // All three times lie below the 400 ms minimum, 399 just under it. Some 200 ms of real sound
    // flow each time, so there is a recording to throw away even when the stopwatch stands at 0.
    for (const qint64 held : {qint64(0), qint64(300), qint64(399)}) {
        ASSERT_TRUE(pressAndRecord(voice)) << held;
        ASSERT_TRUE(record(voice, held, 200));
        releaseAt(centre());
        // The next round may press only when the recorder is idle again and has let go of its
        // path.
        ASSERT_TRUE(waitUntil([&] { return !voice.recording() && voice.recordingPath() == std::nullopt; }));
        ASSERT_TRUE(waitUntil([&] { return voiceFiles().isEmpty(); })) << voiceFiles().join(u' ').toStdString();
    }
    EXPECT_EQ(sends, 0);
    EXPECT_EQ(voice.elapsedMs(), 0);
}

TEST_F(VoiceRecorderTest, ReleasingMoreThanFiftySixPixelsAboveDiscards)
{
    VoiceRecorderState &voice = voiceMode();
    int sends = 0;
    onVoice = [&](QString, qint64) -> QCoro::Task<void> {
        ++sends;
        co_return;
    };
    ASSERT_TRUE(pressAndRecord(voice));
    ASSERT_TRUE(record(voice, 1000, 300));
    // The zone begins beyond 56 px above the button: 56 does not cancel, 60 does, and moving back
    // to 20 takes it back. The pointer then returns to 80, so it is the place of release that
    // decides.
    QTest::mouseMove(&harness->view(), aboveTop(56));
    EXPECT_FALSE(voice.willCancel()) << "56 px is still outside the zone";
    QTest::mouseMove(&harness->view(), aboveTop(60));
    EXPECT_TRUE(voice.willCancel());
    EXPECT_EQ(voice.label(), QStringLiteral("Release to cancel"));
    QTest::mouseMove(&harness->view(), aboveTop(20));
    EXPECT_FALSE(voice.willCancel());
    QTest::mouseMove(&harness->view(), aboveTop(80));
    releaseAt(aboveTop(80));
    ASSERT_TRUE(waitUntil([&] { return !voice.recording() && voiceFiles().isEmpty(); }));
    EXPECT_EQ(sends, 0);
    // The flag is reset after the discard, so the next recording does not start out cancelled.
    EXPECT_FALSE(voice.willCancel());
}

TEST_F(VoiceRecorderTest, FiveMinutesSendOnTheirOwnAndANewPressWaitsForTheSend)
{
    VoiceRecorderState &voice = voiceMode();
    std::optional<qint64> sentMs;
    QString shownTime;
    bool let = false;
    onVoice = [&](QString, qint64 durationMs) -> QCoro::Task<void> {
        sentMs = durationMs;
        // Taken during the send, since the display goes back to rest afterwards.
        shownTime = voice.timeText();
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        // Keeps the send open until the test sets let, which gives it time to look at the sending
        // state and try another press.
        while (!let)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    };
    ASSERT_TRUE(pressAndRecord(voice));
    // The stopwatch reaches the limit with the button still held, so the send comes from the limit
    // and not from a release.
    ASSERT_TRUE(record(voice, VoiceRecorderState::kMaxDurationMs, 300));
    ASSERT_TRUE(waitUntil([&] { return sentMs.has_value(); }, 20'000));
    EXPECT_EQ(*sentMs, VoiceRecorderState::kMaxDurationMs);
    EXPECT_EQ(shownTime, QStringLiteral("05:00"));
    EXPECT_TRUE(voice.sending());
    EXPECT_EQ(voice.label(), QStringLiteral("Uploading voice message..."));
    releaseAt(centre()); // the hand still held is let go meanwhile: nothing more happens
    QTest::mousePress(&harness->view(), Qt::LeftButton, {}, centre());
    processEvents();
    EXPECT_FALSE(voice.recording()) << "while sending, a new press does nothing";
    releaseAt(centre());
    // Without this the callback would go on waiting and sending() would never turn false.
    let = true;
    ASSERT_TRUE(waitUntil([&] { return !voice.sending(); }));
    EXPECT_EQ(voice.restText(), QStringLiteral("00:00 / 05:00"));
    EXPECT_TRUE(voiceFiles().isEmpty());
}

TEST_F(VoiceRecorderTest, AFailedSendIsLoggedAndItsFileStillGoes)
{
    VoiceRecorderState &voice = voiceMode();
    onVoice = [&](QString, qint64) -> QCoro::Task<void> {
        // The wait lets the exception come later, out of a send that is already under way.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        throw std::runtime_error("upload refused");
    };
    ASSERT_TRUE(pressAndRecord(voice));
    // 600 ms is above the 400 ms minimum, so the send is really tried.
    ASSERT_TRUE(record(voice, 600, 600));
    releaseAt(centre());
    ASSERT_TRUE(
        waitUntil([] { return countLogged(LogLevel::Error, QStringLiteral("VoiceRecorder send failed")) == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !voice.sending(); }));
    EXPECT_TRUE(voiceFiles().isEmpty());
}

TEST_F(VoiceRecorderTest, WithoutAMicrophoneItSaysSoAndNothingChanges)
{
    VoiceRecorderState &voice = voiceMode();
    NoMicrophone none;
    voice.setRecorder(&none);
    // Older entries are cleared so that the count of one belongs to this press.
    Logger::instance().clearRecent();
    // pressAndRecord() would not do here: it waits for a recording that never starts.
    QTest::mousePress(&harness->view(), Qt::LeftButton, {}, centre());
    ASSERT_TRUE(waitUntil([] {
        return countLogged(LogLevel::Warning, QStringLiteral("VoiceRecorder: microphone permission denied")) == 1;
    }));
    releaseAt(centre());
    processEvents();
    EXPECT_FALSE(voice.recording());
    EXPECT_EQ(voice.label(), QStringLiteral("Hold to record voice"));
    // No start at all shows that the permission is asked before the recorder is touched.
    EXPECT_EQ(none.starts, 0);
    EXPECT_TRUE(voiceFiles().isEmpty());
}

TEST_F(VoiceRecorderTest, TheTimeTextKeepsWithinItsRange)
{
    struct Case {
        qint64 us;
        const char *text;
    };
    // The input is in microseconds and part seconds are dropped, so 999'999 is still "00:00" and
    // 61'000'000 is "01:01". Negative values count as zero. 6'000'000'000 is 100 minutes, which
    // two digits cannot show, so it stops at "99:59".
    for (const Case &c : {Case{0, "00:00"}, Case{999'999, "00:00"}, Case{61'000'000, "01:01"}, Case{-5, "00:00"},
                          Case{300'000'000, "05:00"}, Case{6'000'000'000, "99:59"}})
        EXPECT_EQ(VoiceRecorderState::formatRecordingTime(c.us), QString::fromLatin1(c.text)) << c.us;
}

} // namespace
} // namespace pm::test
