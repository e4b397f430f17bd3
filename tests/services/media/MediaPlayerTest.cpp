// SPDX-License-Identifier: GPL-3.0-or-later
// The player wrapper on a real libmpv (no sound device: ao=null), fed by the fake server through
// the media proxy; the one-active-player rule; where a message's media may be read from.
#include "services/media/MediaPlayer.h"
#include "MediaFixtures.h"
#include "PlaybackTest.h"
#include "endpoints/FileEndpoints.h"
#include "services/media/ActivePlayerRegistry.h"
#include "services/media/MediaSource.h"
#include "services/media/PlaybackWakeLock.h"
#include "services/transfer/MediaAddressRule.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>

using namespace pm;
using namespace pm::media;

namespace {

// Each test starts with the base class's set-up: audio output "null", and the fake server attached
// as the session's own. That second part is what lets an address on the server come back ready
// without a tap, which serve() relies on.
class MediaPlayerTest : public test::PlaybackTest {
protected:
    void SetUp() override { PlaybackTest::SetUp(); }
    QString file(const QString &name) const { return QDir(homePath()).filePath(name); }
    /// The file stored on the fake server under hash, and the address the player gets for it.
    QString serve(const QString &hash, const QByteArray &data)
    {
        // The hash doubles as the message's path, so resolveMediaUrl() turns it into the server's
        // file address, and playableAddress() then turns that into the one the player opens. The
        // check below is an EXPECT because a gtest ASSERT cannot be used in a function that
        // returns a value.
        fake::putFile(*server, hash, {.data = data, .name = hash + QStringLiteral(".wav"), .mimeType = "audio/wav"});
        const QString resolved = await(resolveMediaUrl(hash, std::nullopt, false));
        const PlayableAddress playable = await(playableAddress(resolved, false));
        EXPECT_EQ(playable.kind, PlayableAddress::Kind::ready);
        return playable.address;
    }
    static bool waitForError(MediaPlayer &player, QString *message = nullptr)
    {
        // The spy starts listening only now, after the caller's open(). Call this straight after
        // open(), with no event loop turn between them, or an error delivered earlier is missed
        // and the wait runs its full 60 seconds.
        QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
        const bool seen = test::waitUntil([&] { return !errors.isEmpty(); }, 60'000);
        // Only the first error's text is handed back. On a timeout the caller's message is left as
        // it was.
        if (seen && message)
            *message = errors.front().front().toString();
        return seen;
    }
};

struct Owner : QObject {
    int paused = 0;
    std::function<void()> pause()
    {
        // The callback holds a bare pointer to this owner, so it must not be called once the owner
        // is destroyed.
        return [this] { ++paused; };
    }
};

TEST_F(MediaPlayerTest, OnePlayerAtATime)
{
    auto &registry = ActivePlayerRegistry::instance();
    Owner a, b, voice;
    registry.activate(&a, a.pause());
    registry.activate(&a, a.pause()); // the same owner again: nothing
    EXPECT_EQ(a.paused, 0);
    registry.activate(&b, b.pause());
    EXPECT_EQ(a.paused, 1);
    registry.activate(&voice, voice.pause());
    EXPECT_EQ(b.paused, 1);
    EXPECT_EQ(registry.active(), &voice);

    registry.release(&a); // not the active one: unchanged
    EXPECT_EQ(registry.active(), &voice);
    registry.release(&voice);
    EXPECT_EQ(registry.active(), nullptr);

    // An owner that went without releasing is not paused when the next one starts.
    auto gone = std::make_unique<Owner>();
    // The count lives outside the owner, so it can still be read, and could still be raised, after
    // the owner is destroyed.
    int goneCalls = 0;
    registry.activate(gone.get(), [&goneCalls] { ++goneCalls; });
    gone.reset();
    registry.activate(&a, a.pause());
    EXPECT_EQ(goneCalls, 0);
    registry.pauseActive();
    // One pause came from b taking over and one from pauseActive(). Becoming active again in
    // between added none.
    EXPECT_EQ(a.paused, 2);
}

TEST_F(MediaPlayerTest, TheWakeLockStaysWhileAnyHolderPlays)
{
    auto &lock = PlaybackWakeLock::instance();
    // Only the addresses matter here: they are two distinct holder keys, and the numbers are never
    // read.
    int first = 0, second = 0;
    lock.hold(&first);
    lock.hold(&second); // the next video starts before the first has told it paused
    lock.letGo(&first);
    // The second holder alone keeps the lock, so a handover between two videos has no gap.
    EXPECT_TRUE(lock.isHeld());
    lock.letGo(&first); // twice: no harm
    lock.letGo(&second);
    EXPECT_FALSE(lock.isHeld());
}

TEST_F(MediaPlayerTest, WhereAMessagesMediaIsRead)
{
    const QString local = file(QStringLiteral("voice.wav"));
    ASSERT_FALSE(test::makeWav(local, 0.2).isEmpty());
    const QString files = server->httpUrl() + QStringLiteral("/file/get_file/");
    // A web address is used as it stands, even with a hash. Otherwise a usable hash wins over the
    // path: "abc123" with "h1" reads .../h1, and without a hash .../abc123. A hash that is itself
    // a walk upwards, "../up", is passed over and the path "x" is used.
    const struct {
        QString path;
        std::optional<QString> hash;
        bool madeHere;
        // An empty string means there is nowhere to read the media from.
        QString expected;
    } rows[] = {
        {QStringLiteral("https://cdn.example/a.ogg"), QStringLiteral("h1"), false,
         QStringLiteral("https://cdn.example/a.ogg")},
        {QStringLiteral("abc123"), QStringLiteral("h1"), false, files + QStringLiteral("h1")},
        {QStringLiteral("abc123"), std::nullopt, false, files + QStringLiteral("abc123")},
        {QStringLiteral("/no/such/file.ogg"), QStringLiteral("h1"), true, files + QStringLiteral("h1")},
        // A local file only for a message made here, and only a regular file.
        {local, QStringLiteral("h1"), true, local},
        {local, QStringLiteral("h1"), false, files + QStringLiteral("h1")},
        {local, std::nullopt, false, QString()},
        {homePath(), std::nullopt, true, QString()},
        // Nothing that walks out of the server's file path, nor another scheme.
        {QStringLiteral("../../admin"), std::nullopt, false, QString()},
        {QStringLiteral("x"), QStringLiteral("../up"), false, files + QStringLiteral("x")},
        {QStringLiteral("ftp://host/a.ogg"), std::nullopt, false, QString()},
        {QString(), std::nullopt, false, QString()},
    };
    for (const auto &row : rows)
        EXPECT_EQ(await(resolveMediaUrl(row.path, row.hash, row.madeHere)), row.expected) << row.path.toStdString();
}

TEST_F(MediaPlayerTest, WhatThePlayerIsHanded)
{
    using Kind = PlayableAddress::Kind;
    const QString local = file(QStringLiteral("a.wav"));
    ASSERT_FALSE(test::makeWav(local, 0.2).isEmpty());

    const PlayableAddress own = await(playableAddress(server->httpUrl() + QStringLiteral("/file/get_file/x"), false));
    EXPECT_EQ(own.kind, Kind::ready);
    EXPECT_TRUE(own.address.startsWith(QStringLiteral("http://127.0.0.1:"))) << own.address.toStdString();
    // The address handed out is on the loopback host and is not the server's own, so the player
    // does not contact the server directly.
    EXPECT_NE(own.address, server->httpUrl() + QStringLiteral("/file/get_file/x"));

    const QString other = QStringLiteral("https://elsewhere.example/a.ogg");
    // The second argument says whether the user tapped. A foreign host needs that tap, and is then
    // handed over unchanged.
    EXPECT_EQ(await(playableAddress(other, false)).kind, Kind::needsTap);
    const PlayableAddress tapped = await(playableAddress(other, true));
    EXPECT_EQ(tapped.kind, Kind::ready);
    EXPECT_EQ(tapped.address, other);

    EXPECT_EQ(await(playableAddress(local, false)).kind, Kind::ready);
    EXPECT_EQ(await(playableAddress(homePath(), true)).kind, Kind::unplayable);
    EXPECT_EQ(await(playableAddress(QStringLiteral("file:///etc/passwd"), true)).kind, Kind::unplayable);
    EXPECT_EQ(await(playableAddress(QString(), true)).kind, Kind::unplayable);
}

TEST_F(MediaPlayerTest, AWavFromTheServerThroughTheProxyPlaysToItsEnd)
{
    const QByteArray wav = test::makeWav(file(QStringLiteral("tone.wav")), 1.0);
    ASSERT_FALSE(wav.isEmpty());
    const QString address = serve(QStringLiteral("tonehash"), wav);

    MediaPlayer player(MediaPlayer::Kind::audio);
    // Connected before open(), so an end signal cannot slip by before anyone listens.
    QSignalSpy ended(&player, &MediaPlayer::endReached);
    QSignalSpy playing(&player, &MediaPlayer::playingChanged);
    player.open(address, true);
    ASSERT_TRUE(test::waitUntil([&] { return player.position() > 0; }, 10'000));
    EXPECT_TRUE(player.playing());
    // Durations and positions are in milliseconds: the 1.0 second tone is 1000, with 50 of
    // tolerance.
    EXPECT_NEAR(double(player.duration()), 1000.0, 50.0);
    ASSERT_TRUE(test::waitUntil([&] { return !ended.isEmpty(); }, 10'000));
    EXPECT_FALSE(player.playing());
    // The position stays near the end after playback stops. That makes the check after play()
    // meaningful: a value under 500 can only come from a restart.
    EXPECT_GE(player.position(), 900);

    // Played again at its end: it starts from 0.
    player.play();
    ASSERT_TRUE(test::waitUntil([&] { return player.playing() && player.position() < 500; }, 10'000));
}

TEST_F(MediaPlayerTest, AnythingButAFileOrTheWebIsRefused)
{
    for (const QString &address : {QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://host/x"),
                                   QStringLiteral("av://lavfi:sine"), QStringLiteral("relative.wav"), homePath()}) {
        MediaPlayer player(MediaPlayer::Kind::audio);
        player.open(address, true);
        EXPECT_TRUE(waitForError(player)) << address.toStdString();
        // A refused address is not remembered as the opened one.
        EXPECT_EQ(player.openedAddress(), QString()) << address.toStdString();
    }
}

TEST_F(MediaPlayerTest, BrokenFilesGiveAnErrorNotACrash)
{
    const QByteArray wav = test::makeWav(file(QStringLiteral("whole.wav")), 1.0);
    ASSERT_FALSE(wav.isEmpty());
    // Left uninitialized because the loop below writes every byte. The fixed seed gives the same
    // bytes on each run, so a failure can be repeated.
    QByteArray random(20'000, Qt::Uninitialized);
    QRandomGenerator rng(29);
    for (char &c : random)
        c = char(rng.bounded(256));
    const struct {
        const char *name;
        QByteArray data;
    } rows[] = {
        {"random.wav", random},
        {"text.webm", QByteArray("this is no video at all\n").repeated(200)},
        {"empty.ogg", QByteArray()},
        {"header-only.wav", wav.left(44)},
    };
    for (const auto &row : rows) {
        const QString path = file(QString::fromLatin1(row.name));
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(row.data);
        // Closing flushes the buffered bytes to disk. The player opens the file by its path and
        // would otherwise find it short or empty.
        out.close();
        MediaPlayer player(MediaPlayer::Kind::audio);
        QSignalSpy ended(&player, &MediaPlayer::endReached);
        player.open(path, true);
        EXPECT_TRUE(waitForError(player)) << row.name;
        // A file that fails must not also report its end, or a listener would take the failure for
        // a finished playback.
        EXPECT_TRUE(ended.isEmpty()) << row.name;
        EXPECT_FALSE(player.playing()) << row.name;
    }

    // Cut after a third: what is there plays, to its end.
    const QString cut = file(QStringLiteral("cut.wav"));
    QFile out(cut);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(wav.left(wav.size() / 3));
    out.close();
    MediaPlayer player(MediaPlayer::Kind::audio);
    QSignalSpy ended(&player, &MediaPlayer::endReached);
    player.open(cut, true);
    ASSERT_TRUE(test::waitUntil([&] { return !ended.isEmpty(); }, 10'000));
    // A third of the 1.0 second tone is about 333 ms: the duration follows the data present, not
    // the full length of the original.
    EXPECT_NEAR(double(player.duration()), 333.0, 50.0);
}

TEST_F(MediaPlayerTest, TheServerDroppingMidStreamIsAnErrorAndAFreshPlayerPlaysAgain)
{
    const QByteArray wav = test::makeWav(file(QStringLiteral("long.wav")), 3.0);
    ASSERT_FALSE(wav.isEmpty());
    fake::setDownloadFault(*server, fake::DownloadFault{.dropAfter = 12'000});
    const QString address = serve(QStringLiteral("drophash"), wav);
    {
        // The inner scope destroys the failed player before the fault is lifted, so the second one
        // starts with no other player alive.
        MediaPlayer player(MediaPlayer::Kind::audio);
        QSignalSpy ended(&player, &MediaPlayer::endReached);
        player.open(address, true);
        QString message;
        EXPECT_TRUE(waitForError(player, &message));
        EXPECT_TRUE(ended.isEmpty());
        EXPECT_FALSE(message.isEmpty());
    }
    fake::setDownloadFault(*server, std::nullopt);
    MediaPlayer again(MediaPlayer::Kind::audio);
    QSignalSpy errors(&again, &MediaPlayer::errorOccurred);
    // The same address is opened again: the broken transfer has not used it up.
    again.open(address, true);
    ASSERT_TRUE(test::waitUntil([&] { return again.position() > 1000; }, 15'000));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(MediaPlayerTest, FiveHundredOpenAndDisposeCyclesLeaveNothingBehind)
{
    const QString path = file(QStringLiteral("short.wav"));
    ASSERT_FALSE(test::makeWav(path, 0.5).isEmpty());
    int lateEvents = 0;
    // bounded(6) gives 0 to 5 turns of the event loop, so some players are torn down straight
    // after open() and others while events are arriving. The fixed seed repeats the same sequence
    // on each run.
    QRandomGenerator rng(500);
    for (int i = 0; i < 500; ++i) {
        auto player = std::make_unique<MediaPlayer>(MediaPlayer::Kind::audio);
        // Shared with the callbacks, so each connection keeps its own player's flag alive for as
        // long as it exists.
        auto disposed = std::make_shared<bool>(false);
        const auto late = [disposed, &lateEvents] {
            if (*disposed)
                ++lateEvents;
        };
        QObject::connect(player.get(), &MediaPlayer::positionChanged, late);
        QObject::connect(player.get(), &MediaPlayer::playingChanged, late);
        QObject::connect(player.get(), &MediaPlayer::durationChanged, late);
        QObject::connect(player.get(), &MediaPlayer::errorOccurred, late);
        // Even rounds start playing at once and odd ones only open. Combined with the disposal in
        // every third round, round 0 plays and is disposed, 1 does neither, 2 only plays and 3 is
        // only disposed.
        player->open(path, i % 2 == 0);
        // Let a few of libmpv's events through, a different number each time.
        for (int turns = int(rng.bounded(6)); turns > 0; --turns)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (i % 3 == 0) {
            // The flag is raised after dispose() returns, so signals sent during the call are not
            // counted as late; anything after it is.
            player->dispose();
            *disposed = true;
            processEvents(); // events queued before the disposal arrive now: all dropped
        }
        *disposed = true;
        // Here the flag is already up, so even a signal sent from within the destructor would
        // count as late.
        player.reset();
    }
    // A last turn for whatever the destroyed players left queued, before the count is read.
    processEvents();
    EXPECT_EQ(lateEvents, 0);
}

} // namespace
