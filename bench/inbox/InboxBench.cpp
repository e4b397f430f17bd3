// SPDX-License-Identifier: GPL-3.0-or-later
// The notification inbox: a reply of 10,000 server-form entries read into records with their
// dedupe keys, and the local cache of 300 written and read back (as text, and through the
// preferences file). Each reports its time as a ratio to a bare pm::Json parse and dump of the
// same text ("x_bare"); the goal is 1.5 or less.
#include "core/Json.h"
#include "models/ServerNotification.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "plugins/JsonFilePreferences.h"
#include "services/api/NotificationLocalStore.h"
#include "services/api/NotificationsApi.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

using namespace pm;

namespace {

constexpr qint64 kBaseTime = 1'700'000'000; // seconds
constexpr qint64 kBaseMid = 5'000'000'000LL;

// A mix like a busy account's inbox: group and private messages, friend and group events,
// forum mentions with links, announcements; a tenth nest the event twice.
Json serverEntry(qint64 i)
{
    Json event = Json::object();
    Json meta = Json::object();
    switch (i % 6) {
    case 0:
    case 1:
        event["event"] = i % 6 ? "message.private" : "message.group";
        event["title"] = "王小明";
        event["content"] = "今天的构建已经通过了，请大家看一下新的发布说明。 Build #" + std::to_string(i)
            + " passed; release notes are up.";
        event["sender"] = "U" + std::to_string(1000 + i % 17);
        event["mid"] = kBaseMid + i;
        event["client_mid"] = "c" + std::to_string(1'700'000'000'000'000LL + i);
        if (i % 6 == 0) {
            event["room_id"] = "G" + std::to_string(40 + i % 5);
            event["group_id"] = 40 + i % 5;
            event["mentioned_uids"] = Json::array({1001, 1003});
            event["mentions_me"] = i % 12 == 0;
        }
        if (i % 4 == 0)
            event["quote_preview"] = {{"mid", kBaseMid + i - 1}, {"sender_uid", 1002}, {"content", "上一条消息"}};
        event["should_alert"] = true;
        break;
    case 2:
        event["event"] = "friend.request";
        event["title"] = "new friend " + std::to_string(i);
        event["content"] = "你好，我们在论坛上聊过 / we talked on the forum";
        event["sender"] = "U" + std::to_string(2000 + i);
        meta["uid"] = 2000 + i;
        meta["avatar_url"] = "https://chat.example/avatar/get_avatar/user/" + std::to_string(2000 + i);
        break;
    case 3:
        event["event"] = "group.join.request";
        event["title"] = "Release crew";
        event["content"] = "applicant-" + std::to_string(i);
        event["sender"] = "U" + std::to_string(3000 + i);
        meta["gid"] = 40 + i % 5;
        meta["rid"] = 9000 + i;
        break;
    case 4:
        event["event"] = "forum.post.mentioned";
        event["title"] = "Design notes";
        event["content"] = "@you what do you think about the new layout?";
        event["sender"] = "U" + std::to_string(1000 + i % 23);
        meta["fid"] = 3 + i % 4;
        meta["pid"] = 800 + i;
        meta["action_uri"] = "pellmar://forum/" + std::to_string(3 + i % 4) + "/post/" + std::to_string(800 + i);
        meta["subtitle"] = "Forum · Design";
        break;
    default:
        event["event"] = "announcement.new";
        event["title"] = "Maintenance on Sunday";
        event["content"] = "服务器将在周日凌晨维护两小时。 The server is down for two hours on Sunday night.";
        break;
    }
    event["meta"] = std::move(meta);
    Json entry = Json::object();
    entry["id"] = 100'000 + i;
    entry["time_stamp"] = static_cast<double>(kBaseTime + i) + 0.125;
    entry["read_at"] = i % 3 == 0 ? Json(static_cast<double>(kBaseTime + i + 60)) : Json(nullptr);
    entry["locked"] = false;
    entry["info"] = i % 10 == 9 ? Json{{"info", std::move(event)}} : std::move(event);
    return entry;
}

QString serverReply(qint64 count)
{
    Json list = Json::array();
    for (qint64 i = 0; i < count; ++i)
        list.push_back(serverEntry(i));
    return json::dumpString(list);
}

QList<ServerNotification> entries(qint64 count)
{
    QList<ServerNotification> out;
    for (qint64 i = 0; i < count; ++i)
        out.append(*ServerNotification::fromServerJson(serverEntry(i)));
    return out;
}

// Runs body once per benchmark iteration, and beside it (not timed by the benchmark) a bare
// parse and dump of the text, so that both meet the same load; reports their ratio.
template <typename Body>
void againstBare(benchmark::State &state, const QString &text, Body body)
{
    using Clock = std::chrono::steady_clock;
    const QByteArray bytes = text.toUtf8();
    std::chrono::duration<double> bare{};
    std::chrono::duration<double> timed{};
    for (auto _ : state) {
        const auto start = Clock::now();
        body();
        timed += Clock::now() - start;
        state.PauseTiming();
        const auto bareStart = Clock::now();
        {
            const std::optional<Json> value = json::parse(QByteArrayView(bytes));
            benchmark::DoNotOptimize(json::dump(*value));
        } // the tree goes inside the time, as the body's does
        bare += Clock::now() - bareStart;
        state.ResumeTiming();
    }
    state.counters["x_bare"] = timed.count() / bare.count();
    state.counters["bytes"] = static_cast<double>(bytes.size());
}

// The reply of 10,000 entries decoded, read into records, each with its dedupe key.
void BM_ReadServerEntries(benchmark::State &state)
{
    const QString reply = serverReply(state.range(0));
    againstBare(state, reply, [&] {
        const auto list = api::readNotificationList(reply, QStringLiteral("queryAllNotifications"));
        QStringList keys;
        keys.reserve(list->size());
        for (const ServerNotification &n : *list)
            keys.append(n.dedupeKey());
        benchmark::DoNotOptimize(keys);
    });
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadServerEntries)->Arg(10'000)->Unit(benchmark::kMillisecond);

// The cache of 300 written as its text and read back.
void BM_CacheText(benchmark::State &state)
{
    const QList<ServerNotification> inbox = entries(state.range(0));
    const QString text = NotificationLocalStore::cacheText(inbox);
    againstBare(state, text, [&] {
        const QList<ServerNotification> back = NotificationLocalStore::readCacheText(
            NotificationLocalStore::cacheText(inbox));
        benchmark::DoNotOptimize(back);
    });
}
BENCHMARK(BM_CacheText)->Arg(300)->Unit(benchmark::kMicrosecond);

// The same through the preferences file, as the inbox saves and loads it.
void BM_CacheSaveLoad(benchmark::State &state)
{
    static QTemporaryDir home;
    static const bool registered = [] {
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("bench"))
            .registerChannel(std::make_unique<runner::JsonFilePreferences>(
                platform::names::kPreferences, home.filePath(QStringLiteral("shared_preferences.json"))));
        return true;
    }();
    (void)registered;
    const QList<ServerNotification> inbox = entries(state.range(0));
    auto &store = NotificationLocalStore::instance();
    const QString base = QStringLiteral("https://chat.example");
    againstBare(state, NotificationLocalStore::cacheText(inbox), [&] {
        store.save(base, 1001, inbox);
        benchmark::DoNotOptimize(store.load(base, 1001));
    });
}
BENCHMARK(BM_CacheSaveLoad)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
