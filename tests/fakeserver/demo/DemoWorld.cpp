// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoWorld.h"

#include "demo/DemoMedia.h"
#include "endpoints/AnnouncementEndpoints.h"
#include "endpoints/ChatRooms.h"
#include "endpoints/FileEndpoints.h"
#include "endpoints/ForumEndpoints.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/GroupEndpoints.h"
#include "endpoints/MessageCenter.h"
#include "endpoints/NotificationEndpoints.h"
#include "endpoints/ReadReceiptEndpoints.h"
#include "endpoints/StickerEndpoints.h"
#include "endpoints/SyncRooms.h"
#include "endpoints/TicketEndpoints.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>

namespace pm::fake::demo {

namespace {

// The world's own table: who is who, what each user has read, and the parts kept outside the
// state's tables (rooms, pins, tickets, stickers) at the last save.
const QString kTable = QStringLiteral("demo_world");

// When a friend starts typing and when the answer comes (ms): long enough to see the message go
// out first, and the typing before the answer.
constexpr int kTypingDelayMs = 300;
// Counted from the stored message, as the typing delay is, and not from the start of the typing:
// the friend is seen typing for 1500 ms.
constexpr int kReplyDelayMs = 1800;

// Gives the world's table as an object, also on first use, when the table is still null. The state
// keeps its tables in a std::map, so the reference stays valid while other tables are added, and
// callers hold on to it across such calls.
Json &world(FakeServer &server)
{
    Json &t = server.state().table(kTable);
    if (!t.is_object())
        t = Json::object();
    return t;
}

// Seconds since the epoch with a fraction, the unit of send_time and created_at in this world. The
// typing events use milliseconds instead.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

QString randomPassword()
{
    // 12 bytes encode to exactly 16 base64 characters, so there is no padding to begin with.
    return QString::fromLatin1(
        secureRandom(12).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Lower-case hex, 64 characters. This text is the key of a stored file and the content of the
// messages that refer to it, so both sides must build it here.
QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Reads a list of uids from saved JSON without throwing: a missing or non-array value gives an
// empty list, and entries that are not integers are skipped, so [10001, "x", 10002] gives two
// uids.
QList<qint64> uidList(const Json &value)
{
    QList<qint64> out;
    if (value.is_array())
        for (const Json &v : value)
            if (v.is_number_integer())
                out.append(v.get<qint64>());
    return out;
}

// An account can be removed while its messages stay, so a uid without one still gets a name, such
// as "user 10009".
QString nameOf(FakeServer &server, qint64 uid)
{
    const Account *a = server.state().account(uid);
    return a ? a->username : QStringLiteral("user %1").arg(uid);
}

// --- The files of the world -----------------------------------------------------------------------

struct MediaFile {
    // SHA-256 of the bytes in hex, the key put() stored them under. The bytes themselves are not
    // kept here.
    QString hash;
    QString name;
    QByteArray mime;
    qint64 size = 0;
    // Width and height stay 0 for files that are not pictures; fileMetadata() then leaves both
    // out.
    int width = 0;
    int height = 0;
};

// Made the same on every start, so a reloaded world finds its files under the same hashes.
struct Media {
    MediaFile photo, voice, notes, map, schedule, route;
    // Kept in memory only and served by the avatar route of install(); these pictures do not go
    // through putFile().
    QHash<qint64, QByteArray> avatars; // uid -> PNG
};

// Stores the bytes under their own hash and returns the description that messages and forum posts
// are built from. Storing the same bytes again leads to the same key.
MediaFile put(FakeServer &server, const QByteArray &bytes, const QString &name, const QByteArray &mime, int width = 0,
              int height = 0)
{
    MediaFile f{sha256(bytes), name, mime, bytes.size(), width, height};
    putFile(server, f.hash, StoredFile{bytes, name, mime});
    return f;
}

// One Media for each running server, made empty on first use and filled by makeMedia(). The
// shared_ptr keeps the returned reference valid when the hash table grows and moves its entries.
Media &mediaOf(FakeServer &server)
{
    static QHash<const FakeServer *, std::shared_ptr<Media>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<Media>());
        const FakeServer *key = &server;
        // Without this, a later server created at the same address would find the media of the
        // destroyed one. The lambda uses the pointer as a key and does not follow it, since the
        // server is already being torn down when destroyed is emitted.
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

// Builds the files and hands them to the server's stores. It reads the account list from the
// world's table, so seed() must have written that list, or the state must have been restored,
// before this runs.
void makeMedia(FakeServer &server)
{
    Media &m = mediaOf(server);
    m.photo = put(server, landscapePng(), QStringLiteral("lake-at-dusk.png"), "image/png", kLandscapeWidth,
                  kLandscapeHeight);
    m.voice = put(server, voiceWav(), QStringLiteral("voice_1767225600000.wav"), "audio/wav");
    m.notes = put(server, tripNotes(), QStringLiteral("trip-notes.md"), "text/markdown");
    m.map = put(server, trailMapPng(), QStringLiteral("trail-map.png"), "image/png", kTrailMapSize, kTrailMapSize);
    m.schedule = put(server, scheduleText(), QStringLiteral("schedule.txt"), "text/plain");
    m.route = put(server, routeGpx(), QStringLiteral("lake-loop.gpx"), "application/gpx+xml");
    const Json &w = world(server);
    // The picture goes by position in the account list, not by uid: the demo user is 0, alice 1,
    // bruno 2. The saved order must therefore stay as it is, or people swap faces after a restart.
    int i = 0;
    for (const qint64 uid : uidList(w.value("accounts", Json())))
        m.avatars.insert(uid, avatarPng(i++));
    // The sticker files live in the sticker store's own folder.
    StickerStore &stickers = StickerStore::of(server);
    // seedStickers() hashes the same stickerPng(k) again for its records, so both loops must go on
    // using the same drawing for the records to find these files.
    for (int k = 0; k < kStickerKinds; ++k) {
        const QByteArray png = stickerPng(k);
        stickers.putFile(sha256(png), png);
    }
}

// The description sent along with a file message. Width and height appear for pictures alone; the
// voice message and the documents go without them.
Json fileMetadata(const MediaFile &f)
{
    Json meta{{"file_name", f.name.toStdString()}, {"file_size", f.size}, {"mime_type", f.mime.toStdString()}};
    if (f.width > 0) {
        meta["width"] = f.width;
        meta["height"] = f.height;
    }
    return meta;
}

// --- Seeding the rooms ------------------------------------------------------------------------------

// Writes a room's history: messages dated from `start` on, a few minutes apart, in the stored form
// of the server's own messages.
class RoomWriter {
public:
    // The room is the server's own key, as SyncRooms::conversation() returns it or "G" plus the
    // group id. The first message comes at least 97 seconds after start, as base() moves the time
    // before using it.
    RoomWriter(FakeServer &server, QString room, double start) : m_server(server), m_room(std::move(room)), m_at(start)
    {}

    // Members in extra (a quote, a forward, mentions) travel with the message, but the sender,
    // time and content set here replace members of the same name. Returns the new message's mid,
    // for later messages to refer to.
    qint64 text(qint64 sender, const QString &content, Json extra = Json::object())
    {
        Json m = base(sender, extra);
        m["content"] = content.toStdString();
        m["content_type"] = "plain";
        return store(std::move(m));
    }

    qint64 file(qint64 sender, const MediaFile &f, Json extra = Json::object())
    {
        Json m = base(sender, extra);
        // For a file message the content is the hash as well; fillLast() replaces it with "[FILE]"
        // so that the chat list does not show it.
        m["content"] = f.hash.toStdString();
        m["content_type"] = "file";
        m["file_hash"] = f.hash.toStdString();
        m["file_metadata"] = fileMetadata(f);
        return store(std::move(m));
    }

    /// A message recalled by its sender a minute later, and the recall's event.
    void recalled(qint64 sender, const QString &content)
    {
        Json m = base(sender, Json::object());
        m["content"] = content.toStdString();
        m["content_type"] = "plain";
        m["deleted"] = true;
        m["deleted_by"] = sender;
        // The next message is dated at least 97 seconds on, so the recall at 60 seconds falls
        // between the message and its event.
        m["deleted_at"] = m_at + 60;
        const qint64 mid = store(std::move(m));
        Json event = base(sender, Json::object());
        // The event names its target by mid, which exists only once the message is stored: hence
        // two store() calls in this order. Its content is JSON written out as text, not a nested
        // object.
        event["content"] = Json{{"kind", "message.recalled"}, {"target_mid", mid}}.dump();
        event["content_type"] = "event";
        store(std::move(event));
    }

    // The sequence number of the last message stored through this writer; 0 before the first one.
    [[nodiscard]] qint64 lastSeq() const { return m_lastSeq; }
    [[nodiscard]] double at() const { return m_at; }
    // Widens the gap before the next message, on top of the usual step.
    void pause(double seconds) { m_at += seconds; }

private:
    Json base(qint64 sender, Json extra)
    {
        // Steps of 97, 138, 179, 220 and 261 seconds, then from the start again. Starting at 1000,
        // the first messages are dated 1097, 1235 and 1414. Time only moves forward, so the dates
        // rise with the order of storing.
        m_at += 97 + (m_count++ % 5) * 41;
        extra["sender_uid"] = sender;
        extra["send_time"] = m_at;
        return extra;
    }

    qint64 store(Json message)
    {
        // The room numbers the message; at() throws if the stored form lacks room_seq or mid, so a
        // broken seed shows up here at once.
        const Json &stored = SyncRooms::of(m_server).addServerMessage(m_room, std::move(message));
        m_lastSeq = stored.at("room_seq").get<qint64>();
        return stored.at("mid").get<qint64>();
    }

    FakeServer &m_server;
    QString m_room;
    double m_at;
    int m_count = 0;
    qint64 m_lastSeq = 0;
};

// The copy of a quoted or forwarded message that travels inside the new one. Nothing is looked up
// by mid: the caller passes the sender and text, and they must match the original. The type is
// fixed to "plain", so this suits text messages.
Json preview(FakeServer &server, qint64 mid, qint64 sender, const QString &content)
{
    return Json{{"mid", mid},
                {"sender_uid", sender},
                {"sender_name", nameOf(server, sender).toStdString()},
                {"content", content.toStdString()},
                {"content_type", "plain"}};
}

// Bold text, a code block, inline and display formulas in one message, to show the client's
// rendering. The doubled backslashes reach the client as single ones.
const QString kMarkdown = QStringLiteral("Here is the **retry** helper I mentioned:\n\n"
                                         "```cpp\n"
                                         "template <typename F>\n"
                                         "auto retry(int times, F f) {\n"
                                         "    for (int i = 1; i < times; ++i)\n"
                                         "        if (auto r = f()) return r;\n"
                                         "    return f();\n"
                                         "}\n"
                                         "```\n\n"
                                         "With a back-off of $t_n = t_0 \\cdot 2^n$ the waits add up to\n\n"
                                         "$$\\sum_{n=0}^{N-1} t_0 2^n = t_0 (2^N - 1)$$");

// Writes the demo user's three direct chats. The media must exist already, because the file
// messages take their hashes from it, and the sticker code must belong to a seeded pack.
void seedDirectChats(FakeServer &server, qint64 me, qint64 alice, qint64 bruno, qint64 chen, const QString &sticker)
{
    const Media &media = mediaOf(server);
    const double start = now() - 2 * 86400;
    // Alice's message from the first room is forwarded in Bruno's chat below, so its mid outlives
    // the first block and that block has to run first.
    qint64 saturday = 0;
    {
        RoomWriter r(server, SyncRooms::conversation(me, alice), start);
        r.text(alice, QStringLiteral("Hi! Are you coming to the lake on Saturday?"));
        r.text(me, QStringLiteral("Yes, if the weather holds."));
        r.text(alice, QStringLiteral("The forecast says sun all weekend."));
        // The mid is kept because Alice's next message quotes this one; the text is repeated in
        // the preview there and has to stay the same.
        const qint64 plan = r.text(me, QStringLiteral("Then count me in. What time do we leave?"));
        r.text(alice, QStringLiteral("Around 8, from the station."),
               Json{{"quote", plan},
                    {"quote_preview",
                     preview(server, plan, me, QStringLiteral("Then count me in. What time do we leave?"))}});
        r.text(me, QStringLiteral("Early, but fine."));
        r.file(alice, media.photo);
        r.text(alice, QStringLiteral("That was the view last time."));
        r.text(me, QStringLiteral("Wow, beautiful."));
        // A sticker is sent as plain text holding its code.
        r.text(me, sticker);
        r.file(alice, media.notes);
        r.text(alice, QStringLiteral("My notes from the last trip, with the packing list."));
        r.recalled(me, QStringLiteral("Wrong chat, sorry"));
        r.text(me, QStringLiteral("I'll bring the thermos."));
        r.file(alice, media.voice, Json{{"duration", kVoiceDurationMs}});
        r.text(me, QStringLiteral("Ha, got it."));
        // The speaker follows the number of the message before: odd gives Alice the next line,
        // even gives the demo user. Adding or removing a message above can therefore swap who says
        // what.
        for (const char *line : {"Bruno is coming too, by the way.", "And Chen might join us at the lake.",
                                 "Bring a jumper, it gets cold in the evening.", "Should we take the early train?",
                                 "I found a nice place for lunch on the way."})
            r.text(r.lastSeq() % 2 ? alice : me, QString::fromLatin1(line));
        r.text(me, QStringLiteral("Sounds perfect."));
        r.file(alice, media.route);
        r.text(alice, QStringLiteral("The loop we walk, for your phone's map."));
        // An hour's gap sets the closing messages apart. Alice has sent four in a row by the end,
        // of which seed() leaves the last three unread.
        r.pause(3600);
        saturday = r.text(alice, QStringLiteral("See you Saturday then!"));
        r.text(alice, QStringLiteral("Don't forget your ticket."));
    }
    {
        RoomWriter r(server, SyncRooms::conversation(me, bruno), start + 3600);
        r.text(bruno, QStringLiteral("Did you see the build failure this morning?"));
        r.text(me, QStringLiteral("Yes, a flaky test. I'm on it."));
        r.text(bruno, kMarkdown);
        r.text(me, QStringLiteral("Nice, that reads well."));
        r.text(bruno, QStringLiteral("Forwarding Alice's message about Saturday:"));
        // Must be the same words as the message behind saturday, since the preview is built from
        // this text.
        const QString forwarded = QStringLiteral("See you Saturday then!");
        r.text(bruno, forwarded,
               Json{{"forwarded", saturday}, {"forward_preview", preview(server, saturday, alice, forwarded)}});
        // Every third message (i = 0, 3, 6, 9, 12) is the demo user's thanks. Bruno's lines carry
        // i + 1, so his steps run 2, 3, 5, 6 and so on up to 14.
        for (int i = 0; i < 14; ++i)
            r.text(i % 3 ? bruno : me,
                   i % 3 ? QStringLiteral("Step %1 of the release checklist is done.").arg(i + 1)
                         : QStringLiteral("Thanks, noted."));
        r.file(me, media.schedule);
        r.text(bruno, QStringLiteral("Got the schedule, thanks."));
        r.pause(1800);
        r.text(bruno, QStringLiteral("One more thing: can you review my change today?"));
        r.text(bruno, QStringLiteral("It's the one about `retry()`."));
        r.text(bruno, QStringLiteral("No rush, tomorrow is fine too."));
    }
    {
        RoomWriter r(server, SyncRooms::conversation(me, chen), start + 7200);
        // Chen asks on even i and the demo user answers on odd ones, with the times 10:30, 12:30,
        // 14:30 and 16:30 in turn (i = 1 gives 9 + 1). The inner arg() builds the time before the
        // outer one puts it into the sentence.
        for (int i = 0; i < 24; ++i)
            r.text(i % 2 ? me : chen,
                   i % 2 ? QStringLiteral("Sure, %1 works for me.").arg(QStringLiteral("%1:30").arg(9 + i % 8))
                         : QStringLiteral("Could we move the call to later?"));
        r.text(chen, QStringLiteral("Great, talk then."));
    }
}

// Creates the group the demo user owns, with its history, a pinned message and a waiting join
// request, and returns its id. The members are added before the messages they send.
qint64 seedGroup(FakeServer &server, qint64 me, qint64 alice, qint64 bruno, qint64 chen, qint64 dana)
{
    const qint64 gid = addGroup(server, me, QStringLiteral("Weekend hikers"),
                                Json{{"introduction", "Trips, trails and train times."},
                                     {"enter_hint", "Welcome! Say hello and tell us your favourite trail."},
                                     {"essence_enabled", true},
                                     {"require_review", true}});
    addGroupMember(server, gid, alice, QStringLiteral("admin"));
    addGroupMember(server, gid, bruno);
    addGroupMember(server, gid, chen);
    // Writes into the groups table directly, under the id as text, so it has to follow addGroup().
    // The picture is stored as base64; chatListOf() only checks that there is one and sends a URL
    // instead of the data.
    Json &group = server.state().table(QStringLiteral("groups"))[std::to_string(gid)];
    group["avatar"] = groupAvatarPng().toBase64().toStdString();
    group["avatar_version"] = 1;

    const QString room = QStringLiteral("G%1").arg(gid);
    RoomWriter r(server, room, now() - 86400);
    r.text(me, QStringLiteral("Welcome to the group, everyone!"));
    r.text(alice, QStringLiteral("Thanks for setting it up."));
    // Kept for the pin below, which refers to the message by its mid.
    const qint64 rules = r.text(me, QStringLiteral("Rules: be kind, share your photos, and check the pinned route."));
    r.file(alice, mediaOf(server).map);
    r.text(bruno, QStringLiteral("Is the northern trail open again?"));
    r.text(chen, QStringLiteral("Since last week, yes."));
    // Alice, Bruno and Chen take turns, four reports each.
    for (int i = 0; i < 12; ++i) {
        const qint64 who = QList<qint64>{alice, bruno, chen}[i % 3];
        r.text(who, QStringLiteral("Trail report %1: dry and clear.").arg(i + 1));
    }
    r.pause(1200);
    r.text(alice, QStringLiteral("Who's bringing the first-aid kit?"));
    r.text(bruno, QStringLiteral("@demo can you?"), Json{{"mentioned_uids", Json::array({me})}});

    // Pins live in the message center and not in a state table, so one is added by taking the
    // saved form, changing it and restoring it. Pins of other groups in that form are carried
    // through unchanged.
    Json pins = MessageCenter::of(server).savePins();
    pins["pins"][std::to_string(gid)] = Json::array({Json{{"pin_id", 1},
                                                          {"message_id", rules},
                                                          {"group_id", gid},
                                                          {"pinned_by_uid", me},
                                                          {"created_at", now() - 80000}}});
    // Pin id 1 is now taken, so the next one must be at least 2; a higher counter is kept (0
    // becomes 2, 7 stays 7).
    pins["next_pin_id"] = std::max<qint64>(pins.value("next_pin_id", 0), 2);
    MessageCenter::of(server).restorePins(pins);

    // Dana asks to join; the demo user, as owner, may let her in.
    joinGroupAs(server, gid, dana, QStringLiteral("Hi, Alice told me about this group."));
    return gid;
}

void seedOtherGroups(FakeServer &server, qint64 me, qint64 alice, qint64 bruno, qint64 chen)
{
    // A group the demo user may ask to join.
    const qint64 climbers = addGroup(
        server, chen, QStringLiteral("Climbing club"),
        Json{{"introduction", "Indoor and outdoor climbing, all levels."}, {"require_review", true}});
    // The demo user is not added here, so chatListOf() finds no role for them and leaves this
    // group out of their list.
    addGroupMember(server, climbers, bruno);
    RoomWriter c(server, QStringLiteral("G%1").arg(climbers), now() - 5000);
    c.text(chen, QStringLiteral("Bouldering on Thursday at 7."));
    c.text(bruno, QStringLiteral("I'll be there."));

    // An invitation the demo user got: the server adds the member and tells them.
    const qint64 book = addGroup(server, alice, QStringLiteral("Book circle"),
                                 Json{{"introduction", "One book a month, one evening to talk about it."}});
    addGroupMember(server, book, chen);
    // Membership is what puts the group into the demo user's chat list; the notification below
    // only tells them about it.
    addGroupMember(server, book, me);
    RoomWriter b(server, QStringLiteral("G%1").arg(book), now() - 7000);
    b.text(alice, QStringLiteral("This month: a short novel, pick one and tell us."));
    fileNotification(server, me, QStringLiteral("group.invited"), QStringLiteral("Book circle"),
                     QStringLiteral("Join us, we meet on the first Friday."), QStringLiteral("U%1").arg(alice),
                     Json{{"gid", book}});
}

// Registers two packs over the files makeMedia() has stored and returns the code of one sticker
// for the direct chats to use.
QString seedStickers(FakeServer &server, qint64 me, qint64 alice)
{
    StickerStore &store = StickerStore::of(server);
    auto addPack = [&](const char *name, const char *prefix, qint64 creator, int first, int count, int usage) {
        // The pack comes first, because its new id is what addSticker() files the stickers under.
        const QString id = store.addPack(Json{{"name", name},
                                              {"prefix", prefix},
                                              {"description", "Drawn by the demo server."},
                                              {"creator_uid", creator},
                                              {"usage_count", usage}});
        // In the order of the faces stickerPng() draws: 3 is the sleepy one, 4 wow, 5 sad. A
        // change of order there needs the same change here.
        const char *const slugs[] = {"hi", "ok", "party", "sleepy", "wow", "sad"};
        // first and count pick a run of faces: 0 and 3 give hi, ok and party; 3 and 3 give sleepy,
        // wow and sad.
        for (int k = first; k < first + count; ++k) {
            const QByteArray png = stickerPng(k);
            store.addSticker(id,
                             Json{{"slug", slugs[k % kStickerKinds]},
                                  {"name", slugs[k % kStickerKinds]},
                                  {"file_hash", sha256(png).toStdString()},
                                  {"file_type", "png"},
                                  {"size", png.size()}});
        }
        return id;
    };
    const QString blobs = addPack("Blobs", "blob", me, 0, 3, 12);
    // The id is not needed: nobody is given this pack here, so it is there to be found and added.
    addPack("Critters", "critter", alice, 3, 3, 30);
    store.own(me, blobs, 0);
    store.own(alice, blobs, 0);
    // Pack prefix and sticker slug: "blob" from the pack above and "hi" from its first face.
    // Renaming either one breaks the sticker in Alice's chat.
    return QStringLiteral(":blob+hi:");
}

void seedForums(FakeServer &server, qint64 me, qint64 alice, qint64 bruno, qint64 chen)
{
    const Media &media = mediaOf(server);
    const qint64 day = 86400;
    // Forum times are whole seconds, unlike the fractional times of the rooms, and are counted
    // back from this one moment so that posts and comments stay in order.
    const qint64 t = qint64(now());
    const qint64 outdoors = addForum(server, alice, QStringLiteral("Outdoors"),
                                     QStringLiteral("Hiking, camping and everything under the sky."), t - 30 * day);
    setForumRole(server, outdoors, me, kForumMember);
    setForumRole(server, outdoors, bruno, kForumAdmin);
    // A post's attachment carries the hash itself and no picture size, so fileMetadata() does not
    // fit here.
    auto attachment = [](const MediaFile &f) {
        return Json{{"hash", f.hash.toStdString()},
                    {"file_name", f.name.toStdString()},
                    {"file_size", f.size},
                    {"mime_type", f.mime.toStdString()}};
    };
    const qint64 rules = addForumPost(server, outdoors, alice, QStringLiteral("Read first: how this forum works"),
                                      QStringLiteral("Be kind, stay on topic, and **share your routes** with a map."),
                                      t - 20 * day);
    // Pins the rules by writing the post's id straight into the forum's record. The record has to
    // exist by now, or operator[] would create a bare one with nothing but this member.
    server.state().table(QStringLiteral("forums"))["forums"][std::to_string(outdoors)]["pinned"] = rules;
    const qint64 route = addForumPost(
        server, outdoors, bruno, QStringLiteral("The northern trail is open again"),
        QStringLiteral("Walked it on Sunday: 14 km, dry all the way. Map and timetable attached."), t - 2 * day,
        Json::array({attachment(media.map), attachment(media.schedule)}));
    // The replies are dated after the post they answer: 10 and 20 minutes later, then a day later.
    addForumComment(server, outdoors, route, alice, QStringLiteral("Thanks! Is the bridge fixed?"), t - 2 * day + 600);
    addForumComment(server, outdoors, route, bruno, QStringLiteral("Yes, since last month."), t - 2 * day + 1200);
    addForumComment(server, outdoors, route, me, QStringLiteral("Going there on Saturday."), t - day);
    const qint64 photo = addForumPost(server, outdoors, me, QStringLiteral("Lake at dusk"),
                                      QStringLiteral("Taken from the eastern shore."), t - day,
                                      Json::array({attachment(media.photo)}));
    addForumComment(server, outdoors, photo, chen, QStringLiteral("Lovely colours."), t - day + 300);
    addForumPost(server, outdoors, chen, QStringLiteral("Tent recommendations?"),
                 QStringLiteral("Looking for something light for two people."), t - 3600);

    // A forum the demo user has not joined.
    const qint64 kitchen = addForum(server, chen, QStringLiteral("Kitchen"),
                                    QStringLiteral("Recipes and cooking tips."), t - 60 * day);
    // Only Bruno joins besides Chen; the demo user gets no role here.
    setForumRole(server, kitchen, bruno, kForumMember);
    const qint64 soup = addForumPost(server, kitchen, chen, QStringLiteral("A soup for cold evenings"),
                                     QStringLiteral("1. Onions\n2. Carrots\n3. Lentils\n\nSimmer for 40 minutes."),
                                     t - 5 * day);
    addForumComment(server, kitchen, soup, bruno, QStringLiteral("Made it yesterday, very good."), t - 4 * day);

    // Waiting for the demo user's review, as admin.
    queueForumRequest(server, bruno, QStringLiteral("Photography"),
                      QStringLiteral("Cameras, lenses and the pictures we take."));
}

void seedInbox(FakeServer &server, qint64 me, qint64 alice, qint64 eli)
{
    Announcements::post(server, me,
                        QStringLiteral("## Welcome to the demo server\n\nEverything here is made up. Try the chats, "
                                       "groups, forums and stickers; your friends answer your messages."),
                        qint64(now()) - 3 * 86400);
    // The request and the notification about it are two records and are filed separately; the text
    // is repeated so that they match. Eli is not in the world's "friends" list, so his account
    // does not answer by itself, even once accepted.
    fileFriendRequest(server, eli, me, QStringLiteral("Hi, we met at the climbing wall."), now() - 1800);
    fileNotification(server, me, QStringLiteral("friend.request"), QStringLiteral("eli"),
                     QStringLiteral("Hi, we met at the climbing wall."), QStringLiteral("U%1").arg(eli));
    fileNotification(server, me, QStringLiteral("friend.accepted"), QStringLiteral("alice"), QString(),
                     QStringLiteral("U%1").arg(alice));
}

// Files one ticket with a conversation and one waiting for an answer. The times fit together:
// opened five hours ago, messages four, three and one hour ago, and updated_at equal to the time
// of the last message.
void seedTickets(FakeServer &server, qint64 me, qint64 alice, qint64 bruno)
{
    TicketDesk &desk = TicketDesk::of(server);
    const double t = now();
    const qint64 id = TicketDesk::file(server, me,
                                       Json{{"type", "report"},
                                            {"title", "Voice messages are quiet"},
                                            {"content", "Voice messages from my phone play back very quietly here."},
                                            {"status", "processing"},
                                            {"user_unread", 1},
                                            {"created_at", t - 5 * 3600},
                                            {"updated_at", t - 3600}});
    // The messages are added to the filed ticket in place, so the ticket has to be filed first.
    // Their ids count up from 1 within it.
    Json &messages = desk.tickets[id]["messages"];
    messages.push_back(Json{{"id", 1},
                            {"ticket_id", id},
                            {"sender_uid", alice},
                            {"sender_name", "alice"},
                            {"content", "Thanks for the report! Which phone do you record on?"},
                            {"is_staff", true},
                            {"created_at", t - 4 * 3600},
                            {"attachments", Json::array()}});
    messages.push_back(Json{{"id", 2},
                            {"ticket_id", id},
                            {"sender_uid", me},
                            {"sender_name", kDemoUser},
                            {"content", "An older Android phone, with the built-in recorder."},
                            {"is_staff", false},
                            {"created_at", t - 3 * 3600},
                            {"attachments", Json::array()}});
    // This staff reply is the one the ticket's user_unread of 1 stands for, and the notification
    // below repeats its text.
    messages.push_back(Json{{"id", 3},
                            {"ticket_id", id},
                            {"sender_uid", alice},
                            {"sender_name", "alice"},
                            {"content", "We could reproduce it; a fix is on its way."},
                            {"is_staff", true},
                            {"created_at", t - 3600},
                            {"attachments", Json::array()}});
    // One in the staff's queue, for the demo user to answer.
    TicketDesk::file(server, bruno,
                     Json{{"type", "consult"},
                          {"title", "Can groups have more than one owner?"},
                          {"content", "We run a club and would like two owners for our group."},
                          {"created_at", t - 1800},
                          {"updated_at", t - 1800}});
    fileNotification(server, me, QStringLiteral("ticket.reply"), QStringLiteral("Voice messages are quiet"),
                     QStringLiteral("We could reproduce it; a fix is on its way."), QStringLiteral("U%1").arg(alice),
                     Json{{"ticket_id", id}});
}

// --- The chat list ----------------------------------------------------------------------------------

// What uid has read of a room: the sequence number it last saw.
qint64 readSeq(FakeServer &server, qint64 uid, const QString &room)
{
    // Looks without creating: a user or room that was never marked gives 0, and then each message
    // from others counts as unread.
    const Json &read = world(server).value("read", Json::object());
    const std::string u = std::to_string(uid);
    if (!read.contains(u))
        return 0;
    return read[u].value(room.toStdString(), qint64(0));
}

void markRead(FakeServer &server, qint64 uid, const QString &room)
{
    // Reading means reading to the end: the mark jumps to the room's current number, whichever
    // message led to the call.
    const qint64 seq = SyncRooms::of(server).room(room).currentSeq;
    // operator[] creates the user's object on the first mark. Both keys are text, as JSON needs;
    // readSeq() builds them the same way.
    world(server)["read"][std::to_string(uid)][room.toStdString()] = seq;
}

// Adds the unread count and the last message to a chat-list entry, as uid sees the room.
void fillLast(Json &entry, FakeServer &server, qint64 uid, const QString &room)
{
    const SyncRooms::Room &r = SyncRooms::of(server).room(room);
    qint64 unread = 0;
    const qint64 seen = readSeq(server, uid, room);
    const Json *last = nullptr;
    // The whole room is walked in ascending order, so last ends up at the newest message that is
    // not an event.
    for (const auto &[seq, message] : r.messages) {
        // Events, such as the one a recall leaves, are neither counted nor shown as the last
        // message.
        if (message.value("content_type", std::string()) == "event")
            continue;
        last = &message;
        // Own and recalled messages do not count. With 5 read, then 6 from the peer, 7 from uid
        // and 8 recalled by the peer, one is unread.
        if (seq > seen && message.value("sender_uid", qint64(0)) != uid && !message.value("deleted", false))
            ++unread;
    }
    // Set before the early return, so a room without messages still reports 0. Such an entry has
    // no last_time, which chatListOf() sorts as 0.
    entry["unread_count"] = unread;
    if (!last)
        return;
    const bool file = last->value("content_type", std::string()) == "file";
    entry["last_content"] = file ? "[FILE]" : last->value("content", std::string());
    entry["last_content_type"] = last->value("content_type", std::string());
    entry["last_time"] = last->value("send_time", 0.0);
    entry["last_sender_uid"] = last->value("sender_uid", qint64(0));
    entry["last_mid"] = last->value("mid", qint64(0));
    entry["last_seq"] = last->value("room_seq", qint64(0));
    // A recalled message can still be the last one; this flag tells the client so, since
    // last_content keeps its text.
    entry["last_deleted"] = last->value("deleted", false);
}

// The rooms uid takes part in, newest first: direct conversations and friends, and groups.
Json chatListOf(FakeServer &server, qint64 uid)
{
    const SyncRooms &rooms = SyncRooms::of(server);
    const QList<qint64> friends = friendsOf(server, uid);
    // Starting from the friends lists a friend with no messages yet; the loop below adds people
    // uid has written with who are not friends.
    QList<qint64> peers = friends;
    static const QRegularExpression direct(QStringLiteral("^U(\\d+)\\|U(\\d+)$"));
    for (const QString &key : rooms.roomKeys()) {
        const QRegularExpressionMatch m = direct.match(key);
        if (!m.hasMatch())
            continue;
        const qint64 a = m.captured(1).toLongLong();
        const qint64 b = m.captured(2).toLongLong();
        // The other side of the conversation, or 0 when uid has no part in it. For U10001|U10002,
        // user 10002 gets 10001 and user 10005 gets 0.
        const qint64 peer = a == uid ? b : b == uid ? a : 0;
        if (peer > 0 && peer != uid && !peers.contains(peer))
            peers.append(peer);
    }
    Json list = Json::array();
    for (const qint64 peer : peers) {
        // A room outlives its account, so peers whose account was removed are left out.
        if (!server.state().account(peer))
            continue;
        Json entry = ChatRooms::directEntry(peer, nameOf(server, peer));
        // The path has to match the prefix route that install() adds for the pictures.
        entry["avatar"] = "/avatar/get_avatar/user/" + std::to_string(peer);
        entry["is_friend"] = friends.contains(peer);
        fillLast(entry, server, uid, SyncRooms::conversation(uid, peer));
        list.push_back(std::move(entry));
    }
    const Json &groups = server.state().table(QStringLiteral("groups"));
    // The table is null until the first group is made, and iterating is meant for an object.
    if (groups.is_object()) {
        for (auto it = groups.begin(); it != groups.end(); ++it) {
            const qint64 gid = QString::fromStdString(it.key()).toLongLong();
            // An empty role means uid is not a member, so the group stays out of the list.
            if (gid <= 0 || groupRole(server, gid, uid).isEmpty())
                continue;
            Json entry = ChatRooms::groupEntry(gid, QString::fromStdString(it->value("name", std::string())));
            if (it->contains("avatar"))
                entry["avatar"] = "/avatar/get_avatar/group/" + std::to_string(gid);
            fillLast(entry, server, uid, QStringLiteral("G%1").arg(gid));
            list.push_back(std::move(entry));
        }
    }
    // Entries without messages count as time 0 and go to the end. The stable sort keeps them, and
    // others with equal times, in the order they were added: people before groups.
    std::stable_sort(list.begin(), list.end(), [](const Json &a, const Json &b) {
        return a.value("last_time", 0.0) > b.value("last_time", 0.0);
    });
    return list;
}

// The room of a latest-page history request, as the server resolves it for the caller; an older
// page (before_mid) reads nothing new.
std::optional<QString> roomRead(FakeServer &server, const Json &inner, qint64 uid)
{
    // An absent member and one that is not an integer both read as 0, which the checks below take
    // as not given.
    auto number = [&inner](const char *key) {
        const auto it = inner.find(key);
        return it != inner.end() && it->is_number_integer() ? it->get<qint64>() : qint64(0);
    };
    if (number("before_mid") > 0)
        return std::nullopt;
    // The group is looked at first, so a request naming both a group and a person counts for the
    // group.
    if (const qint64 gid = number("group_id"); gid > 0)
        return QStringLiteral("G%1").arg(gid);
    // The request names the peer, while the history is kept under a key for both sides; resolve()
    // turns "U" plus the peer's uid into that key for the caller.
    if (const qint64 peer = number("target_uid"); peer > 0)
        return SyncRooms::of(server).resolve(QStringLiteral("U%1").arg(peer), uid);
    return std::nullopt;
}

// --- The friends' replies -----------------------------------------------------------------------------

// The friend's typing in the chat, as the server relays a client's "typing.start" / "typing.stop".
void pushTyping(FakeServer &server, qint64 friendUid, qint64 to, bool started)
{
    // The room is named after the friend because that is how the receiver sees it: each side of a
    // direct chat knows it by the other's uid. The time is in milliseconds here.
    server.realtime().push(to,
                           Json{{"type", started ? "typing.start" : "typing.stop"},
                                {"room_id", "U" + std::to_string(friendUid)},
                                {"uid", friendUid},
                                {"scope", "typing"},
                                {"ts", QDateTime::currentMSecsSinceEpoch()}});
}

// Plays the friend's side of one message: typing, then read receipt, end of typing and answer.
// theirMid and theirSeq belong to the message being answered, so several quick messages get a
// receipt and a reply each.
void answerLater(FakeServer &server, qint64 friendUid, qint64 to, qint64 theirMid, qint64 theirSeq)
{
    // The timers have the server as their context, so they go with it; the guarded pointer is
    // tested again when each one fires.
    QPointer<FakeServer> alive(&server);
    QTimer::singleShot(kTypingDelayMs, &server, [alive, friendUid, to] {
        if (alive)
            pushTyping(*alive, friendUid, to, true);
    });
    QTimer::singleShot(kReplyDelayMs, &server, [alive, friendUid, to, theirMid, theirSeq] {
        if (!alive)
            return;
        FakeServer &s = *alive;
        Json &w = world(s);
        // One counter for all the friends, kept in the world's table, so the answers go on where
        // they stopped after a restart. Turn 7 of 6 replies gives 7 % 6 = 1, the second one.
        const qint64 turn = w.value("reply_turn", qint64(0));
        w["reply_turn"] = turn + 1;
        const QStringList &replies = friendReplies();
        // The friend has read what was said to them.
        setReadReceipt(s, QStringLiteral("U%1").arg(friendUid), theirMid,
                       Json{{"read_count", 1}, {"reader_last_seq", theirSeq}});
        // Without this the friend's own chat list would still show the message as unread when
        // someone signs in as them.
        markRead(s, friendUid, SyncRooms::conversation(friendUid, to));
        // Typing ends before the answer goes out, so the client does not show both at once.
        pushTyping(s, friendUid, to, false);
        MessageCenter::of(s).sendAs(friendUid, QStringLiteral("U%1").arg(to), replies.at(int(turn % replies.size())));
    });
}

} // namespace

const QStringList &friendReplies()
{
    // Must not be empty: the reply is picked modulo its size. The strings are made once and handed
    // out by reference.
    static const QStringList replies = {
        QStringLiteral("Got it, thanks!"),
        QStringLiteral("Sounds good to me."),
        QStringLiteral("Ha, I was just thinking the same."),
        QStringLiteral("Let me check and get back to you."),
        QStringLiteral("👍"),
        QStringLiteral("Sure, see you then."),
    };
    return replies;
}

// Hooks the demo's behaviour into a server: chat list, pictures, read marks and answering friends.
// It creates no accounts or messages; those come from seed() or reload(), and the hooks look up
// the current data when they run.
void install(FakeServer &server, const QString &filesFolder)
{
    server.info()["server_name"] = kServerName;
    TicketDesk::of(server).wallClock = true;
    FakeServer *s = &server;
    // The list is built anew for each request, so new messages and read marks show up without
    // further bookkeeping.
    ChatRooms::of(server).setChatListSource([s](qint64 uid, const Json &) { return chatListOf(*s, uid); });

    // The accounts' pictures.
    server.prefixRoute("GET", QStringLiteral("/avatar/get_avatar/user/"), [](FakeServer &fs, const Request &r) {
        // A tail that is not a number becomes 0, which has no picture and ends in the 404 below.
        // Accounts registered during the run are not in the map and get the same answer.
        const qint64 uid = r.path.mid(QStringLiteral("/avatar/get_avatar/user/").size()).toLongLong();
        const QByteArray png = mediaOf(fs).avatars.value(uid);
        if (png.isEmpty())
            return Response::text("no avatar", 404);
        Response picture;
        picture.contentType = "image/png";
        picture.body = png;
        return picture;
    });

    // What a user has read: the rooms whose latest page it loaded (a client does so on opening a
    // chat; its background sync reads no room), and the rooms it wrote in.
    QObject::connect(&server, &FakeServer::requestHandled, &server, [s](const QString &path, int status) {
        // The signal carries the path and the status but not who asked, so the request itself is
        // looked up in the log below.
        if (status != 200 || path != QLatin1String("/message/history"))
            return;
        const QList<LoggedRequest> &log = s->requests();
        // Searched from the end: the newest entry of this path is taken as the request just
        // answered.
        for (auto it = log.crbegin(); it != log.crend(); ++it) {
            if (it->request.path != path)
                continue;
            if (!it->inner)
                return;
            // The log holds no uid, so the credentials in the opened body are checked once more to
            // learn whose mark to move.
            const Caller caller = s->authenticate(*it->inner);
            if (!caller.account)
                return;
            if (const std::optional<QString> room = roomRead(*s, *it->inner, caller.account->uid))
                markRead(*s, caller.account->uid, *room);
            // Stops at the newest entry even if it marked nothing, so older requests are not
            // counted a second time.
            return;
        }
    });
    // A demo server runs for hours: its log of requests keeps little of each and is emptied now and
    // then (after the reader above), so it does not fill the memory.
    server.setLoggedBodyLimit(4096);
    // Qt runs the slots of a signal in the order they were connected, so this connection has to
    // stay below the one that reads the log. Otherwise the entry it looks for could be gone.
    QObject::connect(&server, &FakeServer::requestHandled, &server, [s] {
        if (s->requests().size() > 500)
            s->clearLog();
    });
    MessageCenter::of(server).onStored([s](qint64 sender, const QString &room, const Json &stored) {
        // Whoever writes in a room has seen it. This runs for the friends' own messages too,
        // before the return below.
        markRead(*s, sender, room);
        const QList<qint64> friends = uidList(world(*s).value("friends", Json()));
        // The friends' answers are stored messages as well. Without this return, one friend
        // writing to another would set off an answer to an answer, without end.
        if (friends.contains(sender))
            return;
        static const QRegularExpression direct(QStringLiteral("^U(\\d+)\\|U(\\d+)$"));
        const QRegularExpressionMatch m = direct.match(room);
        if (!m.hasMatch())
            return;
        const qint64 a = m.captured(1).toLongLong();
        // The side that is not the sender: in U10001|U10002, a message from 10002 gives the peer
        // 10001. Group rooms do not match the pattern and got no answer above.
        const qint64 peer = a == sender ? m.captured(2).toLongLong() : a;
        // A friend signed in with a client of their own (./run.sh --as) answers for themselves.
        if (friends.contains(peer) && s->realtime().signedInConnections(peer) == 0)
            answerLater(*s, peer, sender, stored.value("mid", qint64(0)), stored.value("room_seq", qint64(0)));
    });

    // Between two signed-in clients (./run.sh --as): typing goes to the others in the room, and a
    // read mark ("message.read") marks the room read and gives the sender a receipt.
    for (const char *type : {"typing.start", "typing.stop"}) {
        server.realtime().onClientPacket(QString::fromLatin1(type), [s](int, qint64 uid, const Json &packet) {
            // A packet without a text room_id is dropped without a reply.
            const auto room = packet.find("room_id");
            if (room == packet.end() || !room->is_string())
                return;
            const QString key = QString::fromStdString(room->get<std::string>());
            Json relayed = packet;
            // Set from the connection's signed-in user, whatever the packet itself says.
            relayed["uid"] = uid;
            QList<qint64> audience;
            bool ok = false;
            // The number after the first letter: "G12" gives 12. Anything that does not parse to a
            // positive number ends here.
            const qint64 id = key.mid(1).toLongLong(&ok);
            if (!ok || id <= 0)
                return;
            // Typing in a group is passed on for members alone. The audience includes the sender,
            // whom the loop at the end skips.
            if (key.startsWith(QLatin1Char('G'))) {
                if (groupRole(*s, id, uid).isEmpty())
                    return;
                audience = groupMemberUids(*s, id);
            } else if (key.startsWith(QLatin1Char('U')) && s->state().account(id)) {
                // A direct chat has one receiver. With an unknown account or another first letter
                // the audience stays empty and nothing is sent.
                audience = {id};
                relayed["room_id"] = "U" + std::to_string(uid); // the room as the peer names it
            }
            for (const qint64 member : audience)
                if (member != uid)
                    s->realtime().push(member, relayed);
        });
    }
    server.realtime().onClientPacket(QStringLiteral("message.read"), [s](int, qint64 uid, const Json &packet) {
        const auto room = packet.find("room_id");
        if (room == packet.end() || !room->is_string())
            return;
        const QString key = QString::fromStdString(room->get<std::string>());
        // Turns the room as this user names it into the server's key; for a direct chat that key
        // holds both uids, separated by a bar.
        const QString resolved = SyncRooms::of(*s).resolve(key, uid);
        if (!resolved.contains(QLatin1Char('|')) && !key.startsWith(QLatin1Char('G')))
            return; // no conversation of this user's
        // A read mark for a group counts only from one of its members.
        if (key.startsWith(QLatin1Char('G')) && groupRole(*s, key.mid(1).toLongLong(), uid).isEmpty())
            return;
        markRead(*s, uid, resolved);
        // In a group the mark is all that happens; the receipt below is for direct chats.
        if (!key.startsWith(QLatin1Char('U')))
            return;
        // The peer's messages up to now count as read by this user.
        const SyncRooms::Room &r = SyncRooms::of(*s).room(resolved);
        // Walks back from the newest message past the reader's own ones to the last one the peer
        // sent. One receipt is enough: it carries that message's number as the last one read.
        for (auto it = r.messages.rbegin(); it != r.messages.rend(); ++it) {
            if (it->second.value("sender_uid", qint64(0)) == uid)
                continue;
            // The receipt's room is named after the reader, which is how the peer, who gets to see
            // it, knows this chat.
            setReadReceipt(*s, QStringLiteral("U%1").arg(uid), it->second.value("mid", qint64(0)),
                           Json{{"read_count", 1}, {"reader_last_seq", it->first}});
            break;
        }
    });

    // An empty folder leaves a value from an earlier run in place. store() uses this one to decide
    // whether and where uploads are kept.
    if (!filesFolder.isEmpty())
        world(server)["files_folder"] = filesFolder.toStdString();
}

// Fills a new world once and returns its accounts with their passwords for signing in. With the
// "seeded" flag set, nothing is added and only the list is read back, so it can be called on every
// start.
QList<DemoAccount> seed(FakeServer &server)
{
    // Held through the whole function while the helpers below create tables of their own; see
    // world() for why that is sound.
    Json &w = world(server);
    if (!w.value("seeded", false)) {
        // A demo account kept from before the world existed keeps its password.
        const Account *kept = server.state().accountByName(QString::fromLatin1(kDemoUser));
        // An existing account is used as it is; a new one gets a random password, which the
        // returned list makes known.
        const qint64 me = kept ? kept->uid
                               : server.state().addAccount(QString::fromLatin1(kDemoUser), randomPassword());
        MessageCenter::of(server).setSiteRole(me, QStringLiteral("root"));
        QList<qint64> uids = {me};
        for (const char *name : {"alice", "bruno", "chen", "dana", "eli"}) {
            const Account *a = server.state().accountByName(QString::fromLatin1(name));
            uids.append(a ? a->uid : server.state().addAccount(QString::fromLatin1(name), randomPassword()));
        }
        // By position, so this line has to follow the order of the names above, with the demo user
        // at 0.
        const qint64 alice = uids[1], bruno = uids[2], chen = uids[3], dana = uids[4], eli = uids[5];
        MessageCenter::of(server).setSiteRole(alice, QStringLiteral("admin"));
        Json accounts = Json::array();
        for (const qint64 uid : uids)
            accounts.push_back(uid);
        // Written before makeMedia(), which draws one picture for each uid in this list.
        w["accounts"] = accounts;
        // Those who answer by themselves. Dana and Eli are left out: they are the ones whose
        // requests wait for the demo user.
        w["friends"] = Json::array({alice, bruno, chen});
        // Before the rooms, forums and stickers, which refer to these files by hash.
        makeMedia(server);
        for (const qint64 f : {alice, bruno, chen})
            makeFriends(server, me, f);
        setPresence(server, alice, QStringLiteral("online"));
        setPresence(server, chen, QStringLiteral("online"));
        makeFriends(server, alice, bruno);
        makeFriends(server, alice, chen);
        // Before the direct chats, one of which sends a sticker from these packs.
        const QString sticker = seedStickers(server, me, alice);
        seedDirectChats(server, me, alice, bruno, chen, sticker);
        seedGroup(server, me, alice, bruno, chen, dana);
        seedOtherGroups(server, me, alice, bruno, chen);
        seedForums(server, me, alice, bruno, chen);
        seedInbox(server, me, alice, eli);
        seedTickets(server, me, alice, bruno);
        // The demo user has read everything up to the last few messages of each room.
        for (const QString &room : SyncRooms::of(server).roomKeys()) {
            const SyncRooms::Room &r = SyncRooms::of(server).room(room);
            // Starts as fully read and moves back over the newest messages from others, stopping
            // at the demo user's own last message or after three. With 10 from the demo user and
            // 11 to 14 from Alice, seen goes 13, 12, 11, which leaves 12, 13 and 14 unread.
            qint64 seen = r.currentSeq;
            int others = 0;
            for (auto it = r.messages.rbegin(); it != r.messages.rend(); ++it) {
                if (it->second.value("sender_uid", qint64(0)) == me)
                    break;
                seen = it->first - 1;
                if (++others == 3)
                    break;
            }
            if (room == SyncRooms::conversation(me, chen))
                seen = r.currentSeq; // one chat read to the end
            w["read"][std::to_string(me)][room.toStdString()] = seen;
        }
        // The friends read what the demo user wrote.
        for (const qint64 f : {alice, bruno, chen}) {
            // Each message of the demo user gets its own receipt with its own number, in the room
            // named after the friend who read it.
            const SyncRooms::Room &r = SyncRooms::of(server).room(SyncRooms::conversation(me, f));
            for (const auto &[seq, message] : r.messages)
                if (message.value("sender_uid", qint64(0)) == me)
                    setReadReceipt(server, QStringLiteral("U%1").arg(f), message.value("mid", qint64(0)),
                                   Json{{"read_count", 1}, {"reader_last_seq", seq}});
        }
        // Set last: until then store() and reload() take the world as not made and do nothing.
        w["seeded"] = true;
    }
    QList<DemoAccount> out;
    // In the order of seeding, the demo user first. An account removed since then is skipped.
    for (const qint64 uid : uidList(w.value("accounts", Json()))) {
        if (const Account *a = server.state().account(uid))
            out.append(DemoAccount{a->username, a->uid, a->password, a->role});
    }
    return out;
}

// Copies what lives outside the state's tables into the world's table, and uploads into the kept
// folder. It has to run before the state itself is saved, as the saved tables hold this copy and
// not the live rooms and tickets.
void store(FakeServer &server)
{
    Json &w = world(server);
    if (!w.value("seeded", false))
        return;
    w["rooms"] = SyncRooms::of(server).save();
    w["pins"] = MessageCenter::of(server).savePins();
    const TicketDesk &desk = TicketDesk::of(server);
    // Saved as a plain array without the map's keys; reload() takes the key back from each
    // ticket's own id.
    Json tickets = Json::array();
    for (const auto &[id, t] : desk.tickets)
        tickets.push_back(t);
    w["tickets"] = Json{{"next_id", desk.nextId}, {"now", desk.now}, {"tickets", tickets}};
    const StickerStore &stickers = StickerStore::of(server);
    // JSON keys are text, so the uid becomes a string; its packs become a list of [pack id, order]
    // pairs, the shape reload() checks for.
    Json owned = Json::object();
    for (auto it = stickers.owned.cbegin(); it != stickers.owned.cend(); ++it) {
        Json list = Json::array();
        for (const auto &[pack, order] : *it)
            list.push_back(Json::array({pack.toStdString(), order}));
        owned[std::to_string(it.key())] = list;
    }
    w["stickers"] = Json{{"next_id", stickers.nextId}, {"packs", stickers.packs}, {"owned", owned}};

    // Files uploaded during the run move out of the server's temporary folder into the kept one.
    const QString folder = QString::fromStdString(w.value("files_folder", std::string()));
    Json &files = server.state().table(QStringLiteral("files"));
    // Without a folder, or when it cannot be made, uploads stay where they are; the world's other
    // data has already been copied by then.
    if (folder.isEmpty() || !files.is_object() || !QDir().mkpath(folder))
        return;
    // Taken after mkpath(), because the canonical path of a folder that does not exist is empty.
    // The slash at the end keeps a neighbour such as "files2" from passing for "files" in the test
    // below.
    const QString kept = QFileInfo(folder).canonicalFilePath() + QLatin1Char('/');
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = QString::fromStdString(it->value("path", std::string()));
        // Skips entries without a file on disk, files already in the kept folder, and files that
        // are gone.
        if (path.isEmpty() || path.startsWith(kept) || !QFile::exists(path))
            continue;
        // Named by a hash of the key: a client's key never becomes a path.
        const QString target = kept + sha256(QByteArray::fromStdString(it.key()));
        // A copy from an earlier save is used again. The path changes only when the copy is there,
        // so after a failed one the entry still points to the old file. The source file itself is
        // left in place.
        if (QFile::exists(target) || QFile::copy(path, target))
            (*it)["path"] = target.toStdString();
    }
}

// The way back from store(): takes the parts out of the world's table and gives them to their
// owners. The state has to be restored first, since that is where the table comes from. A world
// that was not seeded is left for seed() to make.
void reload(FakeServer &server)
{
    Json &w = world(server);
    if (!w.value("seeded", false))
        return;
    SyncRooms::of(server).restore(w.value("rooms", Json()));
    MessageCenter::of(server).restorePins(w.value("pins", Json()));
    TicketDesk &desk = TicketDesk::of(server);
    const Json tickets = w.value("tickets", Json::object());
    // A missing counter keeps the desk's own value, so a partial save does not reset the numbering
    // to 0.
    desk.nextId = tickets.value("next_id", desk.nextId);
    desk.now = tickets.value("now", desk.now);
    // Tickets without an integer id are passed over, as the id is the key they are filed under.
    for (const Json &t : tickets.value("tickets", Json::array()))
        if (t.value("id", Json()).is_number_integer())
            desk.tickets[t["id"].get<qint64>()] = t;
    StickerStore &stickers = StickerStore::of(server);
    const Json packs = w.value("stickers", Json::object());
    stickers.nextId = packs.value("next_id", stickers.nextId);
    stickers.packs = packs.value("packs", Json::array());
    const Json owned = packs.value("owned", Json::object());
    // Each pair is checked for its shape before it is read, so an odd entry is skipped instead of
    // throwing. The key goes back from text to the uid.
    for (auto it = owned.begin(); it != owned.end(); ++it)
        for (const Json &entry : it.value())
            if (entry.is_array() && entry.size() == 2 && entry[0].is_string() && entry[1].is_number_integer())
                stickers.own(QString::fromStdString(it.key()).toLongLong(),
                             QString::fromStdString(entry[0].get<std::string>()), entry[1].get<qint64>());
    // The world's own files are made again, under the same hashes.
    makeMedia(server);
}

} // namespace pm::fake::demo
