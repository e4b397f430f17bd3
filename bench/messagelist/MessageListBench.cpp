// SPDX-License-Identifier: GPL-3.0-or-later
// The chat screen's message list over a 10,000-message mixed room (text, markdown, images held in
// memory, files and voice messages), scrolled from the newest end to the oldest, against a bare
// ListView of plain Text rows over the same model in the same run; and the time from opening the
// room to its first frame. Goals: no frame over 16 ms, and a mean frame at most twice the bare
// list's. Each scroll reports its mean, p99 and longest frame. Two paces: the list's own fastest
// flick (as fast as a user moves it), and the whole room in 500 frames (about 20 new rows a
// frame, past what even the bare list draws in 16 ms).
#include "AppMain.h"
#include "BenchWait.h"
#include "FrameTiming.h"
#include "models/ChatMessage.h"
#include "screens/chat/ChatDetailState.h"
#include "services/realtime/ChatDataService.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

using namespace pm;

namespace {

constexpr int kMessages = 10'000;
constexpr int kScrollFrames = 500;
QQuickView *g_view = nullptr;

QByteArray smallPng()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

ChatMessageList mixedRoom()
{
    const QByteArray png = smallPng();
    ChatMessageList list;
    list.reserve(kMessages);
    for (int i = 0; i < kMessages; ++i) {
        ChatMessageData d;
        d.id = QStringLiteral("m%1").arg(i);
        d.mid = 1 + i;
        d.senderUid = i % 3 == 0 ? 1 : 42;
        d.senderName = i % 3 == 0 ? QStringLiteral("me") : QStringLiteral("bob");
        d.isMe = i % 3 == 0;
        d.status = MessageStatus::sent;
        d.timestampMs = 1'700'000'000'000 + qint64(i) * 60'000;
        switch (i % 10) {
        case 3: d.text = QStringLiteral("**bold** and `code` with a [link](https://example.org) %1").arg(i); break;
        case 5: {
            d.type = MessageType::image;
            MessageMedia media;
            media.path = QStringLiteral("picture-%1.png").arg(i);
            media.bytes = png;
            media.aspectRatio = 64.0 / 48.0;
            media.mimeType = QStringLiteral("image/png");
            d.media = media;
            break;
        }
        case 7: {
            d.type = MessageType::file;
            MessageMedia media;
            media.path = QStringLiteral("hash%1").arg(i);
            media.fileHash = media.path;
            media.fileName = QStringLiteral("report-%1.pdf").arg(i);
            media.fileSize = 1024 * i;
            d.media = media;
            break;
        }
        case 9: {
            d.type = MessageType::audio;
            MessageMedia media;
            media.path = QStringLiteral("voice%1").arg(i);
            media.fileHash = media.path;
            media.durationMs = 4000;
            media.mimeType = QStringLiteral("audio/ogg");
            d.media = media;
            break;
        }
        default: d.text = QStringLiteral("Message %1: %2").arg(i).arg(QString(20 + i % 80, u'x'));
        }
        list << ChatMessage(std::move(d));
    }
    return list;
}

struct Scroll {
    std::vector<double> frames;
    [[nodiscard]] double mean() const
    {
        double total = 0;
        for (double f : frames)
            total += f;
        return frames.empty() ? 0 : total / double(frames.size());
    }
    [[nodiscard]] double quantile(double q) const
    {
        if (frames.empty())
            return 0;
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        return sorted[std::min(sorted.size() - 1, size_t(q * double(sorted.size())))];
    }
    [[nodiscard]] int over() const
    {
        return int(std::count_if(frames.begin(), frames.end(), [](double f) { return f > bench::kFrameBudgetMs; }));
    }
};

/// From the newest end to the oldest in the same number of frames whatever the list's height;
/// the far end is worked out again each frame, as the estimate of the height changes.
Scroll scrollThrough(QQuickItem *list)
{
    Scroll s;
    for (int left = kScrollFrames; left > 0; --left) {
        const double y = list->property("contentY").toDouble();
        const double end = list->property("originY").toDouble();
        const double next = y + (end - y) / left;
        s.frames.push_back(bench::frameAfter(g_view, [&] { list->setProperty("contentY", next); }));
    }
    return s;
}

/// From the newest end to the oldest at the list's fastest flick (its maximumFlickVelocity at 60
/// frames a second).
Scroll flickThrough(QQuickItem *list)
{
    Scroll s;
    const double step = list->property("maximumFlickVelocity").toDouble() / 60.0;
    for (;;) {
        const double y = list->property("contentY").toDouble();
        const double end = list->property("originY").toDouble();
        if (y <= end + 0.5)
            break;
        const double next = std::max(end, y - step);
        s.frames.push_back(bench::frameAfter(g_view, [&] { list->setProperty("contentY", next); }));
    }
    return s;
}

using Scroller = Scroll (*)(QQuickItem *);

void report(benchmark::State &state, const Scroll &s)
{
    state.counters["mean_ms"] = s.mean();
    state.counters["p99_ms"] = s.quantile(0.99);
    state.counters["longest_ms"] = s.quantile(1.0);
    state.counters["over_16ms"] = s.over();
    state.counters["frames"] = double(s.frames.size());
}

const QByteArray kScreenQml = R"(
import QtQuick
import Pellmar
ThemeScope { ChatDetailScreen { anchors.fill: parent; args: ({ roomId: "42" }) } })";

struct Mounted {
    QQuickItem *root = nullptr;
    ChatDetailState *chat = nullptr;
};
Mounted mountScreen()
{
    Mounted m;
    m.root = bench::mount(g_view, kScreenQml, QUrl(QStringLiteral("qrc:/pm_bench/MessageList.qml")));
    if (!m.root)
        return m;
    auto *screen = m.root->findChild<QQuickItem *>(QStringLiteral("chatDetailScreen"));
    m.chat = screen->property("chatState").value<ChatDetailState *>();
    return m;
}

double g_bareMean = 0;

void bareList(benchmark::State &state, Scroller scroller)
{
    ChatDataService::instance().putRoomMessages(QStringLiteral("U42"), mixedRoom());
    Scroll s;
    for (auto _ : state) {
        Mounted m = mountScreen();
        if (!m.root) {
            state.SkipWithError("the chat screen did not build");
            return;
        }
        bench::spinUntil([&] { return m.chat->newestFirst()->rowCount() == kMessages; });
        // The same model under plain Text rows, in place of the hidden screen.
        QQuickItem *bare = bench::mount(g_view, R"(
import QtQuick
ListView {
    objectName: "bareList"
    verticalLayoutDirection: ListView.BottomToTop
    delegate: Text { required property string text; width: ListView.view.width; padding: 8; text: text }
})",
                                        QUrl(QStringLiteral("qrc:/pm_bench/BareList.qml")));
        bare->setProperty("model", QVariant::fromValue(m.chat->newestFirst()));
        m.root->setVisible(false);
        bench::spinUntil([] { return false; }, 200);
        s = scroller(bare);
        delete bare;
        m.chat->dispose();
        delete m.root;
    }
    g_bareMean = s.mean();
    report(state, s);
}

void messageList(benchmark::State &state, Scroller scroller)
{
    ChatDataService::instance().putRoomMessages(QStringLiteral("U42"), mixedRoom());
    Scroll s;
    for (auto _ : state) {
        Mounted m = mountScreen();
        if (!m.root) {
            state.SkipWithError("the chat screen did not build");
            return;
        }
        auto *list = m.root->findChild<QQuickItem *>(QStringLiteral("messageList"));
        bench::spinUntil([&] { return list->property("count").toInt() == kMessages; });
        bench::spinUntil([] { return false; }, 200);
        s = scroller(list);
        m.chat->dispose();
        delete m.root;
    }
    report(state, s);
    if (g_bareMean > 0)
        state.counters["x_bare_mean"] = s.mean() / g_bareMean;
}

// Each message list run compares with the bare run just before it.
void BM_BareListFlick(benchmark::State &state) { bareList(state, flickThrough); }
void BM_MessageListFlick(benchmark::State &state) { messageList(state, flickThrough); }
void BM_BareListOverTheRoom(benchmark::State &state) { bareList(state, scrollThrough); }
void BM_MessageListScroll(benchmark::State &state) { messageList(state, scrollThrough); }
BENCHMARK(BM_BareListFlick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageListFlick)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareListOverTheRoom)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MessageListScroll)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_OpenRoomToFirstFrame(benchmark::State &state)
{
    ChatDataService::instance().putRoomMessages(QStringLiteral("U42"), mixedRoom());
    double ms = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        Mounted m;
        bool rowsShown = false;
        ms = bench::frameAfter(g_view, [&] { m = mountScreen(); });
        if (!m.root) {
            state.SkipWithError("the chat screen did not build");
            return;
        }
        auto *list = m.root->findChild<QQuickItem *>(QStringLiteral("messageList"));
        // The first frame that shows rows of the room.
        while (!rowsShown && t.elapsed() < 10'000) {
            rowsShown = list->property("count").toInt() > 0;
            if (!rowsShown)
                bench::frameAfter(g_view, [] {});
        }
        ms = double(t.nsecsElapsed()) / 1e6;
        m.chat->dispose();
        delete m.root;
    }
    state.counters["first_frame_ms"] = ms;
}
BENCHMARK(BM_OpenRoomToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pm::bench::runViewBenchmarks(argc, argv, g_view); }
