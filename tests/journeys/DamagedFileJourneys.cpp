// SPDX-License-Identifier: GPL-3.0-or-later
// Files of the profile found damaged at a start, with and without "--server" on the command line:
// what starts, what is kept aside (whole, under a new name, never deleted) and what the user is
// told. alice has a history with bob in her message database and a saved session; the program is
// stopped, one file is damaged, and it starts again on the same profile.
#include "JourneyWorld.h"
#include "core/Paths.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/MessageCenter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

namespace pm::test::journey {
namespace {

QString room(qint64 uid) { return QStringLiteral("U") + QString::number(uid); }

const QString kNewest = QStringLiteral("hello alice");

/// Friends, and bob wrote enough for the history to fill many pages of the database.
void chatting(World &world)
{
    fake::fileFriendRequest(world.server, world.bob, world.alice, QStringLiteral("hi"), 1'700'000'000);
    fake::acceptFriendRequest(world.server, world.bob, world.alice);
    auto &center = fake::MessageCenter::of(world.server);
    for (int i = 1; i <= 40; ++i)
        center.sendAs(world.bob, room(world.alice), QStringLiteral("note %1 ").arg(i) + QString(300, u'x'));
    center.sendAs(world.bob, room(world.alice), kNewest);
}

/// A message row shows this text (as plain text or rendered).
Step waitMessage(const QString &text)
{
    return {QStringLiteral("waitMessage(\"%1\")").arg(text), [text](AppUnderTest &app) {
                for (QQuickItem *row : app.findAll(QStringLiteral("messageBubble")))
                    for (const QString &body : {QStringLiteral("messageBubbleText"), QStringLiteral("messageMarkdown")})
                        for (QQuickItem *item : findBelow(row, body))
                            if (row->isVisible() && shownText(item) == text)
                                return QString();
                return QStringLiteral("no row shows \"%1\"").arg(text);
            }};
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

QString prefsFile() { return paths::supportFile(QStringLiteral("shared_preferences.json")); }

/// alice's message database (the program has closed it: its journal is in the file).
QString historyFile(World &world)
{
    const QDir folder(QDir(paths::appSupportDir()).filePath(QStringLiteral("pellmar")));
    const QStringList found = folder.entryList({QStringLiteral("messages_*_%1.sqlite3").arg(world.alice)}, QDir::Files);
    return found.size() == 1 ? folder.filePath(found.first()) : QString();
}

/// The copies kept beside the file under "<name><tag>-<time>".
QStringList keptAside(const QString &path, const QString &tag)
{
    const QFileInfo info(path);
    QStringList out;
    for (const QString &name : info.dir().entryList({info.fileName() + tag + QStringLiteral("-*")}, QDir::Files))
        out << info.dir().filePath(name);
    return out;
}

enum class File { Preferences, History };

struct Damage {
    const char *name;
    File file;
    std::function<QByteArray(const QByteArray &)> apply;
};

const Damage kDamages[] = {
    {"PrefsCut", File::Preferences, [](const QByteArray &b) { return b.left(b.size() / 2); }},
    {"HistoryCut", File::History, [](const QByteArray &b) { return b.left(b.size() / 2); }},
    {"HistoryHeader", File::History, [](const QByteArray &b) { return QByteArray(100, '\x5a') + b.mid(100); }},
    {"HistoryPages", File::History,
     [](const QByteArray &b) {
         // Every page after the first (4 KiB each): the schema's page stands, the tables do not.
         QByteArray out = b;
         for (qsizetype at = 4096; at < out.size(); ++at)
             out[at] = char((at * 131) & 0xff);
         return out;
     }},
};

/// The damage done while the program is stopped, and the copy that must come back kept aside.
struct Done {
    QString path;
    QByteArray damaged;
};

std::vector<Step> damagedJourney(World &world, const Damage &damage, bool withServer)
{
    chatting(world);
    std::vector<Step> steps = throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
    steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
    steps.push_back(waitMessage(kNewest));
    const auto done = std::make_shared<Done>();
    steps.push_back(restartApp(
        QString::fromLatin1(damage.name),
        [&world, &damage, done]() -> QString {
            done->path = damage.file == File::Preferences ? prefsFile() : historyFile(world);
            const QByteArray healthy = readAll(done->path);
            if (damage.file == File::History && healthy.size() < 8 * 4096)
                return QStringLiteral("the history holds %1 bytes, too few pages to damage").arg(healthy.size());
            if (healthy.isEmpty())
                return QStringLiteral("no file to damage at \"%1\"").arg(done->path);
            done->damaged = damage.apply(healthy);
            return writeAll(done->path, done->damaged) ? QString() : QStringLiteral("the file could not be written");
        },
        withServer));
    const QString tag = damage.file == File::Preferences ? QStringLiteral(".corrupt") : QStringLiteral(".damaged");
    const Step kept = outside(QStringLiteral("the damaged file is kept aside whole"), [done, tag](AppUnderTest &) {
        const QStringList copies = keptAside(done->path, tag);
        if (copies.size() != 1)
            return QStringLiteral("%1 copies kept aside").arg(copies.size());
        return readAll(copies.first()) == done->damaged ? QString()
                                                        : QStringLiteral("the copy is not the damaged file");
    });
    if (damage.file == File::Preferences) {
        // The settings start again, the saved session with them: the program starts as on a first
        // start and says once why.
        steps.push_back(waitText(QStringLiteral("alertPlainMessage"),
                                 QStringLiteral("Local settings seem corrupted and have been reset.")));
        steps.push_back(kept);
        steps.push_back(click(QStringLiteral("alertButton_0")));
        steps.push_back(waitGone(QStringLiteral("alertPanel"))); // its scrim takes clicks while it fades
        steps.push_back(waitShown(QStringLiteral("welcomeGetStarted")));
        if (withServer) {
            // The server named on the command line was saved after the repair: signing in again works
            // (the server's key, kept in the settings, is asked for again).
            steps = steps + throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
            steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
            steps.push_back(waitMessage(kNewest));
        }
        return steps;
    }
    // The session is kept; the history is set aside, a fresh file made and filled from the server.
    steps.push_back(waitText(QStringLiteral("snackbarText"),
                             QStringLiteral("The message history on this computer was damaged. It has been kept "
                                            "aside, and your messages are loaded again from the server.")));
    steps.push_back(waitShown(QStringLiteral("mainShell")));
    steps.push_back(kept);
    steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
    steps.push_back(waitMessage(kNewest));
    steps.push_back(
        outside(QStringLiteral("a fresh file stands where the damaged one was"), [&world, done](AppUnderTest &) {
            const QString now = historyFile(world);
            if (now != done->path)
                return QStringLiteral("no fresh file at \"%1\"").arg(done->path);
            return readAll(now) == done->damaged ? QStringLiteral("the damaged file is still used") : QString();
        }));
    return steps;
}

template <size_t Index, bool WithServer>
std::vector<Step> damaged(World &world)
{
    return damagedJourney(world, kDamages[Index], WithServer);
}

const JourneyCase kDamagedFileJourneys[] = {
    {"PrefsCutWithServer", damaged<0, true>},      {"PrefsCutNoServer", damaged<0, false>},
    {"HistoryCutWithServer", damaged<1, true>},    {"HistoryCutNoServer", damaged<1, false>},
    {"HistoryHeaderWithServer", damaged<2, true>}, {"HistoryHeaderNoServer", damaged<2, false>},
    {"HistoryPagesWithServer", damaged<3, true>},  {"HistoryPagesNoServer", damaged<3, false>},
};

INSTANTIATE_TEST_SUITE_P(DamagedFiles, JourneyTest, ::testing::ValuesIn(kDamagedFileJourneys), journeyName);

} // namespace
} // namespace pm::test::journey
