// SPDX-License-Identifier: GPL-3.0-or-later
// The voice recorder's GStreamer pipeline, fed by audiotestsrc through the registered channel:
// the file it hands over is read back as AAC of the recorded length.
#include "AwaitTask.h"
#include "GstReadBack.h"
#include "TestApp.h"
#include "platform/AudioRecorderChannel.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/GstAudioRecorder.h"

#include <QFileInfo>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>

using namespace pm;
using pm::test::discover;
using pm::test::ReadBack;

namespace {

// Drives the recorder through permission, start, stop and release, and checks both the state it
// reports and the file it leaves. The fixture casts the registered channel to the GStreamer class
// so that it can call setSource(), which puts a test tone in place of the default source before a
// recording starts. The last test stands outside the fixture and runs itself again as a child
// process, because GStreamer takes its plug-in paths from the environment when it starts up.
class AudioRecorderTest : public test::AppTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, since the lookup below needs the channels to be registered.
        AppTest::SetUp();
        recorder = qobject_cast<runner::GstAudioRecorder *>(
            platform::PlatformRegistry::instance().channel(platform::names::kAudioRecorder));
        ASSERT_NE(recorder, nullptr);
        ASSERT_TRUE(recorder->isAvailable()) << recorder->unavailableReason().toStdString();
        // is-live=true makes the tone arrive at the pace of a real device, so two seconds of sound
        // take about two seconds to record.
        recorder->setSource(QStringLiteral("audiotestsrc is-live=true wave=sine"));
    }
    QString target(const QString &name) const { return homePath() + u'/' + name; }

    runner::GstAudioRecorder *recorder = nullptr;
};

TEST_F(AudioRecorderTest, TwoSecondsBecomeAPlayableAacFileOfTwoSeconds)
{
    // Attached before start(), so that no level goes uncounted.
    QSignalSpy levels(recorder, &platform::AudioRecorderChannel::levelChanged);
    const QString path = target("two.m4a");
    ASSERT_TRUE(test::awaitTask(recorder->hasPermission()).value_or(false));
    ASSERT_TRUE(test::awaitVoid(recorder->start(platform::RecordingSettings{}, path)));
    EXPECT_TRUE(recorder->isRecording());
    // The level arrives every 90 ms of recorded sound: 22 of them are 1.98 s.
    ASSERT_TRUE(test::waitUntil([&] { return levels.size() >= 22; }, 20'000));
    // The outer optional is empty when the task gave no answer in time, the inner one when there
    // was no recording to hand over.
    const std::optional<std::optional<QString>> stopped = test::awaitTask(recorder->stop(), 20'000);
    ASSERT_TRUE(stopped.has_value());
    ASSERT_EQ(stopped->value_or(QString()), path);
    EXPECT_FALSE(recorder->isRecording());
    for (const QVariant &level : levels.first())
        EXPECT_LE(level.toDouble(), 0.0) << "a level is dBFS";

    const ReadBack file = discover(path);
    // Accepts 1700 to 2300 ms, since sound goes on arriving between the last counted level and the
    // stop. A file that cannot be read keeps a duration of -1 and fails here.
    EXPECT_NEAR(file.durationMs, 2000, 300);
    EXPECT_TRUE(file.caps.startsWith(QLatin1String("audio/mpeg"))) << file.caps.toStdString();
    EXPECT_TRUE(file.caps.contains(QLatin1String("mpegversion=(int)4"))) << file.caps.toStdString();
    // The profile is checked only when the caps name one; its absence is no failure.
    if (file.caps.contains(QLatin1String("profile="))) {
        EXPECT_TRUE(file.caps.contains(QLatin1String("profile=(string)lc"))) << file.caps.toStdString();
    }
    EXPECT_TRUE(file.caps.contains(QLatin1String("rate=(int)44100"))) << file.caps.toStdString();
    EXPECT_TRUE(file.caps.contains(QLatin1String("channels=(int)1"))) << file.caps.toStdString();
}

TEST_F(AudioRecorderTest, StopWithoutARecordingGivesNothingAndReleaseDropsOne)
{
    // Expects a filled outer optional around an empty inner one: the task has to finish and say
    // that there is no file.
    EXPECT_EQ(test::awaitTask(recorder->stop()), std::make_optional(std::optional<QString>()));
    const QString path = target("dropped.m4a");
    ASSERT_TRUE(test::awaitVoid(recorder->start(platform::RecordingSettings{}, path)));
    // There is nothing to await here, so the recording has to be over by the time the call
    // returns.
    recorder->release();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_EQ(test::awaitTask(recorder->stop()), std::make_optional(std::optional<QString>()));
}

TEST_F(AudioRecorderTest, ASourceThatCannotStartIsAnErrorWithItsReason)
{
    recorder->setSource(QStringLiteral("no-such-element-here"));
    // co_await rethrows the failure inside the coroutine, where it is caught and passed on as
    // text. Recorder and path are parameters because those are copied into the coroutine's frame,
    // while captures stay in the lambda object.
    auto attempt = [](runner::GstAudioRecorder *r, QString path) -> QCoro::Task<QString> {
        QString error;
        try {
            co_await r->start(platform::RecordingSettings{}, path);
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        co_return error;
    };
    // Three outcomes stay apart: the error text, an empty string when start() succeeded, and
    // "hung" when no answer came. The last two fail the next check.
    const QString error = test::awaitTask(attempt(recorder, target("never.m4a"))).value_or(QStringLiteral("hung"));
    EXPECT_TRUE(error.contains(QLatin1String("audio source"))) << error.toStdString();
    EXPECT_FALSE(recorder->isRecording());
    EXPECT_FALSE(QFileInfo::exists(target("never.m4a")));
}

// Run as its own process with GStreamer's plug-ins out of reach: the recorder says it cannot
// record and why, and never makes a file.
TEST(AudioRecorderWithoutEncoder, IsUnavailableWithTheReason)
{
    // True only in the child started below; the return then keeps it from starting a child of its
    // own.
    if (qEnvironmentVariableIsSet("PM_NO_GST_PLUGINS")) {
        runner::GstAudioRecorder recorder(platform::names::kAudioRecorder);
        EXPECT_FALSE(recorder.isAvailable());
        EXPECT_TRUE(recorder.unavailableReason().contains(QLatin1String("AAC encoder")))
            << recorder.unavailableReason().toStdString();
        // value_or(true) makes a missing answer fail instead of passing as a refusal.
        EXPECT_FALSE(test::awaitTask(recorder.hasPermission()).value_or(true));
        return;
    }
    QTemporaryDir empty;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PM_NO_GST_PLUGINS"), QStringLiteral("1"));
    // Both search paths lead to an empty folder, and the registry file moves there too, because
    // the user's cached registry could otherwise still list installed plug-ins.
    env.insert(QStringLiteral("GST_PLUGIN_SYSTEM_PATH_1_0"), empty.path());
    env.insert(QStringLiteral("GST_PLUGIN_PATH_1_0"), empty.path());
    env.insert(QStringLiteral("GST_REGISTRY_1_0"), empty.filePath(QStringLiteral("registry.bin")));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=AudioRecorderWithoutEncoder.IsUnavailableWithTheReason")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    // The child's own check results decide its exit code, so its output is attached to explain a
    // failure.
    EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                   << child.readAllStandardError().toStdString();
}

} // namespace
