// SPDX-License-Identifier: GPL-3.0-or-later
// The notifications page with 300 inbox entries, scrolled from the newest to the oldest
// offscreen, against a bare ListView of 300 plain text delegates in the same run. Each reports
// its longest frame and the frames over 16 ms; goals: none over 16 ms, and the page's total
// within 1.5x of the bare list's.
#include "BenchWait.h"
#include "FrameTiming.h"
#include "models/ServerNotification.h"
#include "services/notifications/NotificationService.h"

#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

using namespace pm;

using bench::Frames;
using bench::spinUntil;

namespace {

// The bare list's QML spells this number out as its model, so change both together.
constexpr int kEntries = 300;
// 300 entries over 300 frames pass at about one entry a frame.
constexpr int kScrollFrames = 300;
QQuickView *g_view = nullptr;

QQuickItem *mount(const QByteArray &qml)
{
    return bench::mount(g_view, qml, QUrl(QStringLiteral("qrc:/pm_bench/InboxView.qml")));
}

/// A busy inbox: friend, forum, group, punishment, announcement and other entries, a third read.
QList<ServerNotification> entries()
{
    // The position counts: i % 6 picks the event, and the locked test below relies on index 3
    // being the punishment.
    static const char *const kEvents[] = {"friend.request",  "forum.comment.new",    "group.invited",
                                          "punishment.mute", "announcement.created", "system.notice"};
    QList<ServerNotification> out;
    for (int i = 0; i < kEntries; ++i) {
        ServerNotification n;
        n.id = 1 + i;
        // Entries are 977 seconds apart and a higher index is newer, so the last one made is the
        // newest.
        n.timeStamp = 1'700'000'000.0 + i * 977;
        n.event = QString::fromLatin1(kEvents[i % 6]);
        n.title = QStringLiteral("Notice %1").arg(i);
        // The tail runs from 10 to 99 letters, so the texts differ in length from row to row.
        n.content =
            QStringLiteral("Something happened that you may want to look at: %1").arg(QString(10 + i % 90, u'x'));
        n.sender = QStringLiteral("U%1").arg(100 + i % 13);
        n.locked = i % 6 == 3;
        // Multiples of three fall on event indexes 0 and 3, so the read entries are friend
        // requests and punishments, 100 of the 300.
        if (i % 3 == 0)
            n.readAt = n.timeStamp + 10;
        out << n;
    }
    return out;
}

// Position and end are read anew each frame because a ListView corrects its estimated height as
// rows of different heights are built. Dividing the rest by the frames left absorbs the change:
// with 900 to go and 3 frames left the step is 300, and the last frame goes all the way to the
// end.
Frames scrollThrough(QQuickItem *list)
{
    Frames frames;
    for (int left = kScrollFrames; left > 0; --left) {
        const double y = list->property("contentY").toDouble();
        const double end = list->property("originY").toDouble() + list->property("contentHeight").toDouble()
            - list->height();
        const double next = y + (end - y) / left;
        frames.add(bench::frameAfter(g_view, [&] { list->setProperty("contentY", next); }));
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

// Stays 0 when a filter skips the bare benchmark, and the page then reports no ratio.
double g_bareTotal = 0;

void BM_BareListScroll(benchmark::State &state)
{
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import QtQuick.Controls
ListView {
    model: 300
    delegate: Label { required property int index; width: ListView.view.width; padding: 8; text: "Notice " + index }
})");
        if (!root) {
            state.SkipWithError("the bare list did not build");
            return;
        }
        // Never true, so the full limit passes and the first layout is over before the timed
        // frames begin.
        spinUntil([] { return false; }, 200);
        f = scrollThrough(root);
        delete root;
    }
    g_bareTotal = f.total;
    report(state, f);
}
BENCHMARK(BM_BareListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_NotificationsPageScroll(benchmark::State &state)
{
    // Merged before the page is built, and outside the loop, so the entries are already in the
    // service when the page reads it.
    NotificationService::instance().mergeIncremental(entries());
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import Pellmar
import Pellmar.screens.notifications
ThemeScope { NotificationsPage { anchors.fill: parent } })");
        if (!root) {
            state.SkipWithError("the notifications page did not build");
            return;
        }
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("notificationsList"));
        spinUntil([&] { return list && list->property("count").toInt() == kEntries; });
        // The wait can also end at its time limit, so the count is checked again. Scrolling a
        // part-filled list would give a total that cannot be compared with the bare one.
        if (!list || list->property("count").toInt() != kEntries) {
            state.SkipWithError("the page did not list the entries");
            return;
        }
        spinUntil([] { return false; }, 200);
        f = scrollThrough(list);
        delete root;
    }
    report(state, f);
    if (g_bareTotal > 0)
        state.counters["x_bare"] = f.total / g_bareTotal;
}
// The ratio needs the bare total, so this stays registered after the bare list.
BENCHMARK(BM_NotificationsPageScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pm::bench::runViewBenchmarks(argc, argv, g_view); }
