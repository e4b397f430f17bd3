// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's real message list with 10,000 messages, scrolled from the newest to the
// oldest offscreen, against a bare ListView of 10,000 plain text delegates in the same run; and
// the chat list of 2,000 rooms while 100 rooms a second change. Each reports its longest frame
// and the frames over 16 ms; goals: none over 16 ms, and the message list's total within 1.5x
// of the bare list's.
#include "AppMain.h"
#include "BenchWait.h"
#include "FrameTiming.h"
#include "core/Paths.h"
#include "models/ChatMessage.h"
#include "models/RoomRecords.h"
#include "screens/chat/ChatDetailState.h"
#include "services/realtime/ChatDataService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <functional>

using namespace pm;

using bench::Frames;
using bench::spinUntil;

namespace {

constexpr int kMessages = 10'000;
constexpr int kRooms = 2'000;
QQuickView *g_view = nullptr;

double frameAfter(const std::function<void()> &change) { return bench::frameAfter(g_view, change); }

QQuickItem *mount(const QByteArray &qml)
{
    return bench::mount(g_view, qml, QUrl(QStringLiteral("qrc:/pm_bench/ChatView.qml")));
}

ChatMessageList roomOf(int count)
{
    ChatMessageList list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChatMessageData d;
        d.id = QStringLiteral("m%1").arg(i);
        d.mid = 1 + i;
        d.senderUid = i % 3 == 0 ? 1 : 42;
        d.isMe = i % 3 == 0;
        d.timestampMs = 1'700'000'000'000 + qint64(i) * 60'000;
        d.text = QStringLiteral("Message %1: %2").arg(i).arg(QString(20 + i % 80, u'x'));
        list << ChatMessage(std::move(d));
    }
    return list;
}

constexpr int kScrollFrames = 500;

/// Scrolls a list from its newest end to its oldest in the same number of frames whatever its
/// height, so that two lists' totals compare frame for frame; the far end is worked out again at
/// each frame, as the list's estimate of its height changes while rows are built.
Frames scrollThrough(QQuickItem *list, bool bottomToTop)
{
    Frames frames;
    for (int left = kScrollFrames; left > 0; --left) {
        const double y = list->property("contentY").toDouble();
        const double origin = list->property("originY").toDouble();
        const double end = bottomToTop ? origin : origin + list->property("contentHeight").toDouble() - list->height();
        const double next = y + (end - y) / left;
        frames.add(frameAfter([&] { list->setProperty("contentY", next); }));
    }
    return frames;
}

void report(benchmark::State &state, const Frames &f)
{
    state.counters["longest_ms"] = f.longest;
    state.counters["over_16ms"] = f.over;
    state.counters["total_ms"] = f.total;
    state.counters["frames"] = f.count;
}

double g_bareTotal = 0;

void BM_BareListScroll(benchmark::State &state)
{
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import QtQuick.Controls
ListView {
    objectName: "bareList"
    model: 10000
    verticalLayoutDirection: ListView.BottomToTop
    delegate: Label { required property int index; width: ListView.view.width; padding: 8; text: "Message " + index }
})");
        if (!root) {
            state.SkipWithError("the bare list did not build");
            return;
        }
        spinUntil([] { return false; }, 200);
        f = scrollThrough(root, true);
        delete root;
    }
    g_bareTotal = f.total;
    report(state, f);
}
BENCHMARK(BM_BareListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChatMessageListScroll(benchmark::State &state)
{
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import Pellmar
ThemeScope { ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) } })");
        if (!root) {
            state.SkipWithError("the chat screen did not build");
            return;
        }
        auto *screen = root->findChild<QQuickItem *>(QStringLiteral("chatDetailScreen"));
        auto *chat = screen->property("chatState").value<ChatDetailState *>();
        spinUntil([&] { return !chat->loadingMessages(); });
        ChatDataService::instance().putRoomMessages(QStringLiteral("U42"), roomOf(kMessages));
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("messageList"));
        spinUntil([&] { return list->property("count").toInt() == kMessages; });
        spinUntil([] { return false; }, 200);
        f = scrollThrough(list, true);
        chat->dispose();
        delete root;
    }
    report(state, f);
    if (g_bareTotal > 0)
        state.counters["x_bare"] = f.total / g_bareTotal;
}
BENCHMARK(BM_ChatMessageListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ChatListUpdates(benchmark::State &state)
{
    QList<ChatRoomSummary> rooms;
    QList<ContactEntry> contacts;
    for (int i = 0; i < kRooms; ++i) {
        ChatRoomSummary r;
        r.key = QStringLiteral("U%1").arg(1000 + i);
        r.name = QStringLiteral("Peer %1").arg(i);
        r.lastText = QStringLiteral("last message %1").arg(i);
        r.lastTimeMs = 1'700'000'000'000 + i;
        rooms << r;
    }
    auto &data = ChatDataService::instance();
    data.replaceRoomList(rooms, contacts);
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import Pellmar
ThemeScope { ChatHomePage { anchors.fill: parent } })");
        if (!root) {
            state.SkipWithError("the chat home did not build");
            return;
        }
        spinUntil([] { return false; }, 300);
        // 100 room updates a second: one room's summary per 10 ms, for 3 s.
        for (int i = 0; i < 300; ++i) {
            QElapsedTimer t;
            t.start();
            f.add(frameAfter([&] {
                QList<ChatRoomSummary> next = data.rooms();
                ChatRoomSummary &r = next[(i * 37) % next.size()];
                r.unreadCount += 1;
                r.lastText = QStringLiteral("update %1").arg(i);
                data.replaceRoomList(next, contacts);
            }));
            spinUntil([] { return false; }, std::max<qint64>(0, 10 - t.elapsed()));
        }
        delete root;
    }
    report(state, f);
}
BENCHMARK(BM_ChatListUpdates)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pm::bench::runViewBenchmarks(argc, argv, g_view); }
