// SPDX-License-Identifier: GPL-3.0-or-later
// Random runs of opening, switching and closing chat screens while the server answers history
// pages late: nothing of one room lands in another, no read report goes out for a room that is
// not shown, and nothing of a closed screen stays scheduled or listening. PM_DETAIL_RUNS sets the
// number of runs (50 unless set; the stress label runs 1,000).
#include "ChatDetailFixture.h"
#include "TimerListing.h"
#include "endpoints/GroupMembersEndpoints.h"
#include "screens/chat/RoomStateRegistry.h"
#include "services/realtime/ChatWsService.h"

#include <random>

namespace pm::test {
namespace {

struct RoomPlan {
    const char *key;
    int messages;
};
// More than a page in two of them, so hasMore tells one room's first page from another's.
constexpr RoomPlan kRooms[] = {{"U42", 60}, {"U43", 3}, {"G5", 55}, {"G6", 2}};

class ChatDetailStressTest : public ChatDetailTest {
protected:
    // The fake clock stands by now: every timer from here on is listed.
    bool registerPlugins() const override
    {
        auto *self = const_cast<ChatDetailStressTest *>(this);
        self->timers = std::make_unique<TimerListingClock>(self->clock());
        Clock::setCurrent(self->timers.get());
        return ChatDetailTest::registerPlugins();
    }
    void SetUp() override
    {
        ChatDetailTest::SetUp();
        for (const RoomPlan &room : kRooms) {
            const QString key = QString::fromLatin1(room.key);
            for (int i = 0; i < room.messages; ++i) {
                const qint64 seq = history().addMessage(key, 42, key + u'#' + QString::number(i));
                mids[key].insert(history().message(key, seq)->at("mid").get<qint64>());
            }
        }
        for (qint64 gid : {5, 6})
            fake::setGroupMembers(*fake.server, gid, {{uid(), QStringLiteral("member")}, {42, {}}});
        // History pages come late, each by its own random delay.
        fake.server->secretRoute(QStringLiteral("/message/history"), [this](const fake::SecretCall &call) {
            fake::SecretReply reply = fake::ChatRooms::of(call.server).answerHistory(call);
            reply.delayMs = int(random() % 12);
            return reply;
        });
    }
    void TearDown() override
    {
        screens.clear();
        ChatDetailTest::TearDown();
        timers.reset();
    }

    static bool expectedMore(const QString &key)
    {
        for (const RoomPlan &room : kRooms)
            if (key == QLatin1String(room.key))
                return room.messages > 50;
        return false;
    }
    QString anyRoom() { return QString::fromLatin1(kRooms[random() % std::size(kRooms)].key); }

    /// What every open screen shows belongs to its own room.
    void checkScreens(int run)
    {
        for (const auto &screen : screens) {
            const QString key = screen->roomKey();
            ASSERT_TRUE(screen->roomSummary()) << run;
            EXPECT_EQ(screen->roomSummary()->key, key) << run;
            for (const ChatMessage &m : screen->roomMessages())
                ASSERT_TRUE(m.text().startsWith(key + u'#'))
                    << run << " " << key.toStdString() << " shows " << m.text().toStdString();
        }
    }
    /// Once quiet, each screen has its own room's first page and its own flags.
    void checkSettled(int run)
    {
        for (const auto &screen : screens) {
            ASSERT_TRUE(waitIdle(*screen));
            const QString key = screen->roomKey();
            EXPECT_EQ(screen->hasMoreOlder(), expectedMore(key)) << run << " " << key.toStdString();
            EXPECT_FALSE(screen->loadError()) << run;
        }
    }
    /// Rooms some screen shows now, that screen active.
    QSet<QString> shownRooms() const
    {
        QSet<QString> out;
        for (const auto &screen : screens)
            if (screen->isActive())
                out << screen->roomKey();
        return out;
    }
    /// Marks the end of a step on the socket and checks the read reports that came before it.
    void endStep(const QSet<QString> &shownDuringStep, int run)
    {
        const std::string mark = "M" + std::to_string(++marks);
        ChatWsService::instance().sendTyping(QString::fromStdString(mark), false);
        QList<Json> got;
        ASSERT_TRUE(waitUntil(
            [&] {
                got = rt().received();
                return std::any_of(got.cbegin(), got.cend(),
                                   [&](const Json &p) { return p.value("room_id", std::string()) == mark; });
            },
            20'000))
            << run;
        // Reports sent while waiting come from the same screens: the step's rooms hold for them too.
        for (const Json &p : got) {
            if (p.value("type", std::string()) != "message.read")
                continue;
            const QString room = QString::fromStdString(p.value("room_id", std::string()));
            EXPECT_TRUE(shownDuringStep.contains(room)) << run << " read for " << room.toStdString() << " after "
                                                        << trace.join(QStringLiteral(", ")).toStdString();
            EXPECT_TRUE(mids.value(room).contains(p.value("last_mid", qint64(-1))))
                << run << " a mid of another room reported for " << room.toStdString();
        }
        // Each step starts from an empty log, so a long run stays as quick as a short one.
        rt().clearLog();
    }

    void step(int run)
    {
        QSet<QString> shown = shownRooms();
        const int what = int(random() % 10);
        if (screens.empty() || (what < 3 && screens.size() < 3)) {
            const QString room = anyRoom();
            trace << QStringLiteral("open ") + room;
            open(room);
        } else if (what < 6) {
            const size_t at = random() % screens.size();
            const QString room = anyRoom();
            trace << QStringLiteral("switch %1 to %2").arg(at).arg(room);
            screens.at(at)->setRoomId(room);
        } else if (what < 8) {
            const size_t at = random() % screens.size();
            trace << QStringLiteral("close %1").arg(at);
            ChatDetailState *s = screens.at(at).get();
            const QStringList before = timers->orphaned();
            close(*s);
            processEvents();
            EXPECT_EQ(timers->orphaned(), before) << run;
        } else if (what == 8) {
            const size_t at = random() % screens.size();
            trace << QStringLiteral("toggle %1").arg(at);
            ChatDetailState &s = *screens.at(at);
            if (s.isActive())
                s.deactivate();
            else
                s.reactivate();
        } else {
            trace << QStringLiteral("advance");
            advance(int(random() % 3'000));
        }
        shown += shownRooms();
        // Let some of the late pages land, some not.
        const int turns = int(random() % 4);
        for (int i = 0; i < turns; ++i)
            processEvents();
        checkScreens(run);
        endStep(shown, run);
    }

    std::unique_ptr<TimerListingClock> timers;
    std::mt19937 random{20261227};
    QHash<QString, QSet<qint64>> mids;
    int marks = 0;
    QStringList trace; // the run's steps, for the failure messages
};

TEST_F(ChatDetailStressTest, NothingOfOneRoomLandsInAnotherAndNothingOutlivesItsScreen)
{
    const int runs = qEnvironmentVariableIntValue("PM_DETAIL_RUNS") > 0 ? qEnvironmentVariableIntValue("PM_DETAIL_RUNS")
                                                                        : 50;
    for (int run = 0; run < runs; ++run) {
        trace.clear();
        const int steps = 2 + int(random() % 6);
        for (int i = 0; i < steps && !HasFailure(); ++i)
            step(run);
        const QSet<QString> shown = shownRooms();
        checkSettled(run);
        checkScreens(run);
        endStep(shown, run);
        // Closing everything leaves no room holder, no timer and no current room behind.
        std::vector<const QObject *> closing;
        for (const auto &s : screens)
            closing.push_back(s.get());
        const QStringList before = timers->orphaned();
        screens.clear();
        processEvents();
        EXPECT_EQ(timers->orphaned(), before) << run;
        EXPECT_FALSE(sync().currentRoom()) << run;
        EXPECT_EQ(RoomStateRegistry::instance().roomMessagesProvider().size(), 0) << run;
        EXPECT_EQ(RoomStateRegistry::instance().chatRoomStateProvider().size(), 0) << run;
        endStep({}, run);
        if (HasFailure())
            break;
    }
}

} // namespace
} // namespace pm::test
