// SPDX-License-Identifier: GPL-3.0-or-later
// Realtime packets through the chat store's live handler (ChatDataService::handlePacket), as the
// socket hands them over: each input line is one whole packet, mapped to the stream's form by
// the socket's own rule, then handled. Every input starts from the same signed-in store with two
// cached rooms (a pending own message, a file message, a group) over a real database, so acks,
// recalls, read marks and media-ready notices meet something to change. After the packets the
// store must still hold only our room keys, sorted lists without duplicates, and its bounds.
// Settings and room preferences have no store here: their defaults apply.
#include "FuzzSupport.h"
#include "StoreFuzz.h"

#include "core/Json.h"
#include "models/MessageLists.h"
#include "services/realtime/ChatDataService.h"
#include "services/realtime/RealtimeFrames.h"

#include <QEventLoop>
#include <QSet>

#include <algorithm>
#include <string_view>
#include <vector>

using namespace pm;

namespace {

// Nothing listens there: a profile or group-info fetch a packet starts fails at once.
const QString kBaseUrl = QStringLiteral("http://127.0.0.1:1");
constexpr qint64 kUid = 7;

ChatMessage cached(qint64 mid, qint64 seq, qint64 sender, const QString &text, const QString &fileHash = {})
{
    ChatMessageData d;
    d.id = QString::number(mid);
    d.mid = mid;
    d.roomSeq = seq;
    d.senderUid = sender;
    d.isMe = sender == kUid;
    d.text = text;
    d.timestampMs = 1'700'000'000'000 + mid * 1000;
    if (!fileHash.isEmpty()) {
        MessageMedia media;
        media.path = fileHash;
        media.fileHash = fileHash;
        d.type = MessageType::file;
        d.media = media;
    }
    return ChatMessage(std::move(d));
}

ChatMessage pendingOwn(const QString &clientMid, qint64 timestampMs)
{
    ChatMessageData d;
    d.id = clientMid;
    d.clientMid = clientMid;
    d.senderUid = kUid;
    d.isMe = true;
    d.status = MessageStatus::pending;
    d.text = QStringLiteral("on its way");
    d.timestampMs = timestampMs;
    return ChatMessage(std::move(d));
}

ChatRoomSummary listedRoom(const QString &key, qint64 lastMid, qint64 unread)
{
    ChatRoomSummary r;
    r.key = key;
    r.name = key;
    r.type = isGroupRoomKey(key) ? ChatType::group : ChatType::direct;
    r.lastMid = lastMid;
    r.lastTimeMs = 1'700'000'000'000 + lastMid * 1000;
    r.unreadCount = unread;
    return r;
}

/// The same starting store for every input.
void prepareStore()
{
    auto &data = ChatDataService::instance();
    data.reset();
    SessionContext session;
    session.baseUrl = kBaseUrl;
    session.uid = kUid;
    data.attach(session);
    data.replaceRoomList({listedRoom(QStringLiteral("U42"), 101, 1), listedRoom(QStringLiteral("G5"), 200, 2)},
                         {ContactEntry{QStringLiteral("U42"), QStringLiteral("bob"), std::nullopt}});
    data.putRoomMessages(
        QStringLiteral("U42"),
        {cached(100, 1, 42, QStringLiteral("a file"), QStringLiteral("h1")), cached(101, 2, 42, QStringLiteral("hi"))});
    data.addOutgoingMessage(QStringLiteral("U42"), pendingOwn(QStringLiteral("c1"), 1'700'000'200'000));
    data.putRoomMessages(QStringLiteral("G5"), {cached(200, 7, 43, QStringLiteral("group text"))});
}

void checkStore()
{
    auto &data = ChatDataService::instance();
    for (const ChatRoomSummary &room : data.rooms()) {
        if (!isValidRoomKey(room.key))
            fuzz::fail("a listed room has a key that is not ours", room.key.toUtf8());
        if (room.unreadCount < 0)
            fuzz::fail("a room's unread count went below zero", room.key.toUtf8());
    }
    for (const QString &key : QStringList(data.roomLru())) {
        if (!isValidRoomKey(key))
            fuzz::fail("a cached room has a key that is not ours", key.toUtf8());
        const ChatMessageList list = data.messagesFor(key);
        if (list.size() > ChatDataService::kTrimAbove)
            fuzz::fail("a room's cache grew past its trim bound", key.toUtf8());
        if (!std::is_sorted(list.cbegin(), list.cend(), messageLess))
            fuzz::fail("a room's cached messages are out of order", key.toUtf8());
        QSet<QString> keys;
        QSet<qint64> mids;
        for (const ChatMessage &m : list) {
            if (keys.contains(m.cacheKey()))
                fuzz::fail("a message is cached twice", m.cacheKey().toUtf8());
            keys.insert(m.cacheKey());
            if (m.mid()) {
                if (mids.contains(*m.mid()))
                    fuzz::fail("a mid is cached twice in one room", QByteArray::number(*m.mid()));
                mids.insert(*m.mid());
            }
        }
    }
    if (data.groupReadCounts().size() > ChatDataService::kMaxGroupReadCounts
        || data.groupReadCounts().size() != data.groupReadCountOrder().size())
        fuzz::fail("the group read counts lost their bound or their order");
}

/// Runs the event loop until the task ends; one that never ends is libFuzzer's time-out. No
/// deadline timer: one left pending after every input would make every input look like a leak
/// to libFuzzer, which then runs the leak check each time.
void drain(QCoro::Task<void> task)
{
    QEventLoop loop;
    bool done = false;
    auto finishing = [&]() -> QCoro::Task<void> {
        try {
            co_await task;
        } catch (const std::exception &) {
            // the store's failure is an answer
        }
        done = true;
        loop.quit();
    };
    QCoro::Task<void> running = finishing();
    if (!done)
        loop.exec();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // SQLite's page cache and the store thread free what one input took during a later one, so
    // nearly every input ends with more allocations than frees, and libFuzzer would run its
    // leak check after each (six times slower). Unless asked for, it is left to the check at
    // exit, which still reports any leak of the run.
    static std::vector<char *> args(*argv, *argv + *argc);
    static char noLeakCheck[] = "-detect_leaks=0";
    if (std::none_of(args.cbegin(), args.cend(),
                     [](const char *a) { return std::string_view(a).starts_with("-detect_leaks="); })) {
        args.push_back(noLeakCheck);
        args.push_back(nullptr);
        *argc = int(args.size()) - 1;
        *argv = args.data();
    }
    fuzz::initApp();
    auto &store = LocalMessageStore::instance();
    store.setScope(fuzz::kStoreBaseUrl, kUid);
    if (!fuzz::run(store.openDatabase(store.scope().serverKey, kUid)).value_or(nullptr))
        fuzz::fail("the message database did not open");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    prepareStore();
    for (const QByteArray &line : fuzz::bytes(data, size).toByteArray().split('\n')) {
        const std::optional<Json> parsed = json::parse(QByteArrayView(line));
        if (!parsed || !parsed->is_object() || realtime::roleOf(*parsed) != realtime::PacketRole::forStream)
            continue;
        if (const std::optional<ChatWsPacket> packet = realtime::streamPacketOf(*parsed))
            ChatDataService::instance().handlePacket(*packet);
    }
    checkStore();
    // The writes the packets started end before the next input, and take what they wrote with
    // them; the store is emptied too, so an input frees what it took (libFuzzer's leak check
    // runs again on every input that does not).
    ChatDataService::instance().reset();
    drain(LocalMessageStore::instance().deleteAllMessages());
    return 0;
}
