// SPDX-License-Identifier: GPL-3.0-or-later
// The contacts tab with 2,000 contacts offscreen while presence changes 100 times a second, against
// a bare ListView of 2,000 plain delegates whose rows change as often in the same run. Each
// reports its longest frame, the frames over 16 ms and the time per change; the contacts list also
// counts its model's resets and changed rows. Goals: no frame over 16 ms, no reset, and a presence
// change touches no row of the model (only the one avatar's dot repaints).
#include "AppMain.h"
#include "BenchWait.h"
#include "FrameTiming.h"
#include "core/Json.h"
#include "core/Paths.h"
#include "models/RoomRecords.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/PresenceService.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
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

constexpr int kContacts = 2'000;
constexpr int kChanges = 300; // 3 s at 100 a second

QQuickView *g_view = nullptr;

double frameAfter(const std::function<void()> &change) { return bench::frameAfter(g_view, change); }

QQuickItem *mount(const QByteArray &qml)
{
    return bench::mount(g_view, qml, QUrl(QStringLiteral("qrc:/pm_bench/Contacts.qml")));
}

/// 100 changes a second: one per 10 ms.
Frames run(const std::function<void(int)> &change)
{
    Frames f;
    for (int i = 0; i < kChanges; ++i) {
        QElapsedTimer t;
        t.start();
        f.add(frameAfter([&] { change(i); }));
        spinUntil([] { return false; }, std::max<qint64>(0, 10 - t.elapsed()));
    }
    return f;
}

void report(benchmark::State &state, const Frames &f)
{
    state.counters["longest_ms"] = f.longest;
    state.counters["over_16ms"] = f.over;
    state.counters["per_change_ms"] = f.count ? f.total / f.count : 0;
}

double g_barePerChange = 0;

void BM_BareList(benchmark::State &state)
{
    Frames f;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import QtQuick.Controls
ListView {
    property alias rows: rows
    model: ListModel { id: rows; Component.onCompleted: { for (let i = 0; i < 2000; ++i) append({ name: "Peer " + i, on: false }) } }
    delegate: Label { required property string name; required property bool on; width: ListView.view.width; padding: 8; text: name + (on ? " ●" : "") }
})");
        if (!root) {
            state.SkipWithError("the bare list did not build");
            return;
        }
        spinUntil([] { return false; }, 200);
        auto *rows = root->property("rows").value<QObject *>();
        f = run([&](int i) {
            QMetaObject::invokeMethod(rows, "setProperty", Q_ARG(int, (i * 7) % 20),
                                      Q_ARG(QString, QStringLiteral("on")), Q_ARG(QVariant, i % 2 == 0));
        });
        delete root;
    }
    report(state, f);
    g_barePerChange = f.count ? f.total / f.count : 0;
}
BENCHMARK(BM_BareList)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_ContactsListPresence(benchmark::State &state)
{
    QList<ContactEntry> contacts;
    for (int i = 0; i < kContacts; ++i)
        contacts.append({QStringLiteral("U%1").arg(1000 + i), QStringLiteral("Peer %1").arg(i), std::nullopt});
    ChatDataService::instance().replaceRoomList({}, contacts);
    Frames f;
    int resets = 0;
    int changedRows = 0;
    for (auto _ : state) {
        QQuickItem *root = mount(R"(
import QtQuick
import Pellmar
import Pellmar.screens.social
ThemeScope { ContactsList { anchors.fill: parent } })");
        if (!root) {
            state.SkipWithError("the contacts list did not build");
            return;
        }
        spinUntil([] { return false; }, 300);
        auto *list = root->findChild<QQuickItem *>(QStringLiteral("contactsListView"));
        auto *model = list ? list->property("model").value<QAbstractItemModel *>() : nullptr;
        if (!model || model->rowCount() != kContacts) {
            state.SkipWithError("the contacts did not show");
            return;
        }
        QObject::connect(model, &QAbstractItemModel::modelReset, [&] { ++resets; });
        QObject::connect(model, &QAbstractItemModel::dataChanged,
                         [&](const QModelIndex &a, const QModelIndex &b) { changedRows += b.row() - a.row() + 1; });
        // The visible rows' peers go online and offline in turn.
        f = run([&](int i) {
            const qint64 uid = 1000 + (i * 7) % 20;
            PresenceService::instance().onPacket(
                {QStringLiteral("presence.update"), Json{{"uid", uid}, {"status", i % 2 == 0 ? "online" : "offline"}}});
        });
        delete root;
    }
    report(state, f);
    state.counters["model_resets"] = resets;
    state.counters["model_rows_changed"] = changedRows;
    if (g_barePerChange > 0)
        state.counters["x_bare"] = (f.count ? f.total / f.count : 0) / g_barePerChange;
}
BENCHMARK(BM_ContactsListPresence)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) { return pm::bench::runViewBenchmarks(argc, argv, g_view); }
