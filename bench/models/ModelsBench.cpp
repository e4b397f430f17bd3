// SPDX-License-Identifier: GPL-3.0-or-later
// Parsing a history reply and merging pages into a room's cached list.
#include "core/Json.h"
#include "models/ChatMessage.h"
#include "models/MessageLists.h"

#include <benchmark/benchmark.h>

#include <QString>

using namespace pm;

namespace {

// Times JSON parsing, page merging and marking messages deleted, on messages made purely from an
// index. serverMessage() gives the same id for the same index, so two lists built from overlapping
// index ranges hold duplicates, which is how the merge benchmarks get theirs. parsedMessages()
// sends that JSON through the same reader as a server reply, so the merges work on ordinary
// records. Inputs are built before each timed loop and only read inside it.
constexpr qint64 kMe = 1001;
constexpr qint64 kBaseMid = 5'000'000'000LL; // beyond 32 bits, as on long-lived servers
constexpr qint64 kBaseTime = 1'700'000'000;  // seconds

// A mix like a busy group: mostly text, some replies, mentions, files and images.
Json serverMessage(qint64 i)
{
    Json m = Json::object();
    m["mid"] = kBaseMid + i;
    m["sender_uid"] = 1000 + i % 7;
    // The quarter second makes the time fractional, and a double holds it exactly at this size.
    m["send_time"] = static_cast<double>(kBaseTime + i) + 0.25;
    m["room_seq"] = i + 1;
    m["content_type"] = "plain";
    m["content"] = "今天的构建已经通过了，请大家看一下新的发布说明，有问题在这里回复。 Build #" + std::to_string(i)
        + " passed; release notes are up, reply here with any problems.";
    // Message 5 quotes message 2, three places back. For index 0 the quoted id lies before the
    // first generated one, so that quote points outside the list.
    if (i % 5 == 0) {
        m["quote"] = kBaseMid + i - 3;
        m["quote_preview"] = {{"mid", kBaseMid + i - 3},
                              {"sender_uid", 1002},
                              {"sender_name", "王小明"},
                              {"content", "上一条消息的内容 the previous message"},
                              {"content_type", "plain"}};
    }
    if (i % 4 == 0)
        m["mentioned_uids"] = Json::array({kMe, 1003});
    // Indexes ending in 3 are images and those ending in 7 are documents. Quotes fall on indexes
    // ending in 0 or 5 and mentions on even ones, so a file message carries neither.
    if (i % 10 == 3) {
        m["content_type"] = "file";
        m["content"] = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";
        m["file_hash"] = m["content"];
        m["file_metadata"] = {{"file_name", "screenshot-" + std::to_string(i) + ".png"},
                              {"file_type", "png"},
                              {"size", 482133},
                              {"width", 1920},
                              {"height", 1080},
                              {"blurhash", "LEHV6nWB2yk8pyo0adR*.7kCMdnj"},
                              {"has_thumb", true}};
    }
    // Differs from the image on purpose of shape: it has no file_hash, and its size is a string
    // and not a number, so the reader meets both forms.
    if (i % 10 == 7) {
        m["content_type"] = "file";
        m["content"] = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
        m["file_metadata"] = {{"file_name", "report-" + std::to_string(i) + ".pdf"},
                              {"mime_type", "application/octet-stream"},
                              {"size", "1048576"}};
    }
    return m;
}

// Wraps the list under the "messages" key that the parse benchmark reads back. The list is moved
// in, which avoids copying the whole array.
QByteArray historyReply(qint64 count)
{
    Json list = Json::array();
    for (qint64 i = 0; i < count; ++i)
        list.push_back(serverMessage(i));
    return json::dump(Json{{"messages", std::move(list)}});
}

ChatMessageList parsedMessages(qint64 from, qint64 count)
{
    ChatMessageList out;
    out.reserve(count);
    // Covers from up to but not including from + count, so (50, 50) gives indexes 50 to 99. The
    // result is used without a check, so serverMessage() must keep producing messages the reader
    // accepts.
    for (qint64 i = from; i < from + count; ++i)
        out.append(*ChatMessage::fromServerJson(serverMessage(i), kMe));
    return out;
}

// The reply text of 10,000 messages decoded and read into records.
void BM_ParseServerMessages(benchmark::State &state)
{
    const qint64 count = state.range(0);
    const QByteArray reply = historyReply(count);
    for (auto _ : state) {
        // Decoding the text and turning it into records are both timed; building the reply is not.
        const auto decoded = json::parse(QByteArrayView(reply));
        ChatMessageList messages;
        messages.reserve(count);
        for (const Json &m : decoded->at("messages"))
            messages.append(*ChatMessage::fromServerJson(m, kMe));
        benchmark::DoNotOptimize(messages);
    }
    state.SetItemsProcessed(state.iterations() * count);
    // Bytes of reply text, so the rate refers to the JSON as sent and not to the records made from
    // it.
    state.SetBytesProcessed(state.iterations() * reply.size());
    state.counters["reply_bytes"] = static_cast<double>(reply.size());
}
BENCHMARK(BM_ParseServerMessages)->Arg(10'000)->Unit(benchmark::kMillisecond);

// An older page of 50 (server and store copies overlapping) merged into the cached list.
void BM_MergeOlderPage(benchmark::State &state)
{
    const qint64 cached = state.range(0);
    // The cached list starts at index 100, the server page covers 50 to 99 and the store page 60
    // to 109. Only 50 to 99 are new to the cached list.
    const ChatMessageList existing = parsedMessages(100, cached);
    const ChatMessageList serverPage = parsedMessages(50, 50);
    const ChatMessageList storePage = parsedMessages(60, 50); // 40 duplicates, 10 already cached
    for (auto _ : state) {
        ChatMessageList merged = mergeOlderPage(existing, serverPage, storePage);
        benchmark::DoNotOptimize(merged);
    }
    // The list length is what the linear fit is made against, over the three sizes registered
    // below.
    state.SetComplexityN(cached);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeOlderPage)
    ->Arg(2'000)
    ->Arg(8'000)
    ->Arg(32'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The latest page of 50 merged with the stored page and the cached list (bytes only), then sorted.
void BM_MergeLatestPage(benchmark::State &state)
{
    const qint64 cached = state.range(0);
    const ChatMessageList existing = parsedMessages(0, cached);
    // With 2,000 cached, the server page covers 1960 to 2009, so 10 messages are new and 40 are
    // cached. The store page covers 1950 to 1999, all of them cached.
    const ChatMessageList serverPage = parsedMessages(cached - 40, 50);
    const ChatMessageList storePage = parsedMessages(cached - 50, 50);
    for (auto _ : state) {
        ChatMessageList merged = mergeMessageLists(serverPage, storePage, existing);
        // The sort counts towards the time, since the merged page is wanted in messageLess order.
        std::sort(merged.begin(), merged.end(), messageLess);
        benchmark::DoNotOptimize(merged);
    }
    state.SetComplexityN(cached);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MergeLatestPage)
    ->Arg(2'000)
    ->Arg(8'000)
    ->Arg(32'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// A recall over the whole cached list.
void BM_MarkDeleted(benchmark::State &state)
{
    const qint64 cached = state.range(0);
    const ChatMessageList existing = parsedMessages(0, cached);
    // Picks the message in the middle, index 1000 of 2,000, which is always in the list.
    const QSet<qint64> mids{kBaseMid + cached / 2};
    for (auto _ : state) {
        // The source list is const, so each iteration starts from the same unmarked messages and
        // the result is a separate list.
        ChatMessageList marked = markMessagesDeleted(existing, mids, 1, 2);
        benchmark::DoNotOptimize(marked);
    }
    state.SetComplexityN(cached);
}
BENCHMARK(BM_MarkDeleted)
    ->Arg(2'000)
    ->Arg(8'000)
    ->Arg(32'000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

} // namespace

// Supplies main(), which runs the benchmarks registered above; no Qt application object is
// created.
BENCHMARK_MAIN();
