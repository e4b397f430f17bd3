// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageSyncApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "services/api/PmApiClient.h"

namespace pm {

// Builds the body of a room sync request, sends it and turns the reply text into a SyncReply. The
// caller's known numbers go out through syncRequestBody, with missing numbers already packed by
// splitIntoRuns, and syncMessages hands the returned text to readSyncReply together with the same
// request, whose lastSeq and uid are needed to read it. Nothing is kept between calls. A rejected
// or absent reply ends as SyncFailure, while a malformed member ends as the read error.
SeqRuns splitIntoRuns(const QList<qint64> &numbers)
{
    // For 3, 4, 5, 9 the inner loop moves j from 3 to 5 and stores the range {3, 5}; 9 has no
    // successor and goes to singles. An empty list gives two empty lists.
    SeqRuns runs;
    qsizetype i = 0;
    while (i < numbers.size()) {
        qsizetype j = i;
        while (j + 1 < numbers.size() && numbers.at(j + 1) == numbers.at(j) + 1)
            ++j;
        if (j == i)
            runs.singles.append(numbers.at(i));
        else
            runs.ranges.append({numbers.at(i), numbers.at(j)});
        // j is the last number already stored, so the next run starts right after it and no number
        // is stored twice.
        i = j + 1;
    }
    return runs;
}

namespace api {

Json syncRequestBody(const SyncRequest &request)
{
    Json body = Json::object();
    body["room_id"] = json::toStd(request.roomId);
    body["last_seq"] = request.lastSeq;
    // The optional members are left out of the body when there is nothing to say, instead of being
    // sent as null or as an empty list.
    if (request.lastMid)
        body["last_mid"] = *request.lastMid;
    body["capabilities"] = Json::array({"event_stream_v1"});
    if (!request.missingSequences.isEmpty()) {
        Json singles = Json::array();
        for (qint64 seq : request.missingSequences)
            singles.push_back(seq);
        body["missing_sequences"] = std::move(singles);
    }
    if (!request.missingSequenceRanges.isEmpty()) {
        Json ranges = Json::array();
        for (const SeqRange &r : request.missingSequenceRanges)
            ranges.push_back({{"start_seq", r.start}, {"end_seq", r.end}});
        body["missing_sequence_ranges"] = std::move(ranges);
    }
    body["limit"] = request.limit;
    return body;
}

SyncReply readSyncReply(const QString &text, const SyncRequest &request)
{
    const QString room = request.roomId;
    const std::optional<Json> value = json::parse(text);
    // A reply without a "success" member is accepted; an explicit false is a rejection, and so is
    // text that does not parse or is not an object.
    const Json *success = value && value->is_object() ? json::member(*value, "success") : nullptr;
    if (!value || !value->is_object() || (success && *success == false)) {
        appLogger().info(QStringLiteral("syncMessages: 未返回消息数据 (") + room + QLatin1Char(')'));
        // Thrown before the try block, so a rejection is not also logged as a parse failure.
        throw SyncFailure(QStringLiteral("Message sync rejected for ") + room);
    }
    try {
        SyncReply reply;
        // The request's own number is the default, so a reply without current_seq, or with null
        // there, reports no progress instead of falling back to 0.
        reply.currentSeq = request.lastSeq;
        if (const Json *current = json::member(*value, "current_seq"); current && !current->is_null()) {
            const auto seq = parseLooseInt(*current);
            if (!seq)
                throw std::runtime_error("current_seq is not a number");
            reply.currentSeq = *seq;
        }
        if (const Json *more = json::member(*value, "has_more"); more && !more->is_null()) {
            if (!more->is_boolean())
                throw std::runtime_error("has_more is not a boolean");
            reply.hasMore = more->get<bool>();
        }
        const Json *items = json::member(*value, "messages");
        // A missing or null list means no messages. Another type is an error for the whole reply,
        // unlike a single bad item further down.
        if (items && !items->is_null() && !items->is_array())
            throw std::runtime_error("messages is not a list");
        if (items && items->is_array()) {
            for (const Json &item : *items) {
                if (auto message = ChatMessage::fromServerJson(item, request.uid)) {
                    reply.messages.append(std::move(*message));
                    continue;
                }
                // One unreadable item must not hold the room back: the rest still counts.
                std::optional<qint64> seq;
                if (const Json *s = item.is_object() ? json::member(item, "room_seq") : nullptr)
                    seq = parseLooseInt(*s);
                appLogger().warning(QStringLiteral("syncMessages: skipped an item that is not a message (") + room
                                    + QLatin1Char(')'));
                // Numbers of 0 or below are not room sequence numbers, so such an item is skipped
                // without being counted as received.
                if (seq && *seq > 0)
                    reply.unreadableSeqs.append(*seq);
            }
        }
        return reply;
    } catch (...) {
        appLogger().error(QStringLiteral("syncMessages parse failed"), currentFailureText());
        throw;
    }
}

QCoro::Task<SyncReply> syncMessages(SyncRequest request)
{
    // The path, uid and password are named locals, so they live in the coroutine frame until the
    // reply has come, as does the request, which is taken by value because it is read again after
    // the wait.
    const QString path = QStringLiteral("/message/sync");
    const std::optional<qint64> uid = request.uid;
    const std::optional<QString> password = request.password;
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(path, syncRequestBody(request),
                                                                                     uid, password);
    const std::optional<QString> text = co_await posting;
    if (!text)
        throw SyncFailure(QStringLiteral("Message sync request failed for ") + request.roomId);
    co_return readSyncReply(*text, request);
}

} // namespace api
} // namespace pm
