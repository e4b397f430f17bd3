// SPDX-License-Identifier: GPL-3.0-or-later
// The demo server's world as a client meets it: served by the endpoints themselves, kept across a
// restart of the server, and friends that answer over the socket.
#include "demo/DemoWorld.h"
#include "demo/DemoMedia.h"
#include "endpoints/ForumEndpoints.h"
#include "endpoints/MessageCenter.h"
#include "fakeserver/tests/RealtimeTestClient.h"
#include "services/api/ApiTestSupport.h"

#include <QDateTime>
#include <QImage>

using namespace pm;
using namespace pm::test;

namespace {

class DemoWorldTest : public ApiTest {
protected:
    void SetUp() override
    {
        ApiTest::SetUp();
        fake::demo::install(*server);
        accounts = fake::demo::seed(*server);
        ASSERT_GE(accounts.size(), 4);
        me = accounts.front();
        selectFakeServer();
    }

    qint64 uidOf(const char *name) const
    {
        for (const auto &a : accounts)
            if (a.user == QLatin1String(name))
                return a.uid;
        return 0;
    }

    Json call(const QString &path, Json fields = Json::object())
    {
        const std::optional<QString> reply = await(api().secretPost(path, std::move(fields), me.uid, me.password));
        if (!reply)
            return nullptr;
        return Json::parse(reply->toStdString(), nullptr, false);
    }

    HttpResponse get(const QString &path) { return await(api().get(server->httpUrl() + path)); }

    static const Json *entry(const Json &list, const std::string &roomId)
    {
        for (const Json &e : list)
            if (e.value("room_id", std::string()) == roomId)
                return &e;
        return nullptr;
    }

    static QString mimeOf(const Json &message)
    {
        return QString::fromStdString(message.value("file_metadata", Json::object()).value("mime_type", std::string()));
    }

    QList<fake::demo::DemoAccount> accounts;
    fake::demo::DemoAccount me;
};

TEST_F(DemoWorldTest, TheSeededWorldIsServedByTheEndpoints)
{
    EXPECT_EQ(me.user, QStringLiteral("demo"));
    EXPECT_EQ(me.role, QStringLiteral("root")) << "the admin console needs an administrator";
    const HttpResponse info = get(QStringLiteral("/info"));
    EXPECT_EQ(Json::parse(info.body.toStdString(), nullptr, false).value("server_name", std::string()), "Demo server");

    const Json list = call(QStringLiteral("/chat/list"));
    ASSERT_TRUE(list.is_array()) << list.dump();
    const qint64 alice = uidOf("alice"), bruno = uidOf("bruno"), chen = uidOf("chen");
    for (const qint64 peer : {alice, bruno, chen}) {
        const Json *e = entry(list, "U" + std::to_string(peer));
        ASSERT_NE(e, nullptr) << peer;
        EXPECT_TRUE(e->value("is_friend", false));
        EXPECT_GT(e->value("last_time", 0.0), 0.0);
        const HttpResponse avatar = get(QString::fromStdString(e->value("avatar", std::string())));
        EXPECT_FALSE(QImage::fromData(avatar.body, "PNG").isNull()) << "a picture for " << peer;
    }
    EXPECT_GT(entry(list, "U" + std::to_string(alice))->value("unread_count", 0), 0);
    EXPECT_GT(entry(list, "U" + std::to_string(bruno))->value("unread_count", 0), 0);
    EXPECT_EQ(entry(list, "U" + std::to_string(chen))->value("unread_count", -1), 0) << "one chat read to the end";
    int groups = 0;
    for (const Json &e : list)
        groups += e.value("room_type", std::string()) == "group" ? 1 : 0;
    EXPECT_EQ(groups, 2) << "the groups the demo user is in; not the one it may ask to join";
    // Newest first, as the chat list shows them.
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_GE(list[i - 1].value("last_time", 0.0), list[i].value("last_time", 0.0));

    // The history holds every kind of message, and the files behind them.
    const Json history = call(QStringLiteral("/message/history"), Json{{"target_uid", alice}, {"limit", 50}});
    ASSERT_TRUE(history.is_array());
    EXPECT_GE(history.size(), 20u);
    bool image = false, voice = false, document = false, recalled = false, reply = false, sticker = false;
    const double nowS = double(QDateTime::currentSecsSinceEpoch());
    for (const Json &m : history) {
        EXPECT_LT(m.value("send_time", 0.0), nowS + 1);
        EXPECT_GT(m.value("send_time", 0.0), nowS - 7 * 86400) << "dated by the wall clock";
        const QString mime = mimeOf(m);
        if (!mime.isEmpty()) {
            const HttpResponse file = get(QStringLiteral("/file/get_file/") + QString::fromStdString(m["file_hash"]));
            EXPECT_EQ(file.body.size(), m["file_metadata"].value("file_size", qint64(0))) << mime.toStdString();
            image |= mime.startsWith(QLatin1String("image/")) && !QImage::fromData(file.body).isNull();
            voice |= mime.startsWith(QLatin1String("audio/")) && file.body.startsWith("RIFF")
                && m.value("duration", 0) == fake::demo::kVoiceDurationMs;
            document |= mime.startsWith(QLatin1String("text/"));
        }
        recalled |= m.value("deleted", false);
        reply |= m.contains("quote") && m.contains("quote_preview");
        sticker |= m.value("content", std::string()) == ":blob+hi:";
    }
    EXPECT_TRUE(image && voice && document && recalled && reply && sticker)
        << image << voice << document << recalled << reply << sticker;

    // The group's history and its pinned message.
    const Json *hikers = nullptr;
    for (const Json &e : list)
        if (e.value("username", std::string()) == "Weekend hikers")
            hikers = &e;
    ASSERT_NE(hikers, nullptr);
    const qint64 gid = -hikers->value("partner_uid", qint64(0));
    EXPECT_GE(call(QStringLiteral("/message/history"), Json{{"group_id", gid}, {"limit", 50}}).size(), 15u);
    EXPECT_EQ(call(QStringLiteral("/group/pinned_messages"), Json{{"gid", gid}}).dump().find("message_id")
                  != std::string::npos,
              true);

    // Forums, one joined, with a pinned post; a request waiting for review.
    const Json forums = Json::parse(get(QStringLiteral("/forum/get_forum_list")).body.toStdString(), nullptr, false);
    ASSERT_TRUE(forums.is_array());
    EXPECT_EQ(forums.size(), 2u);
    qint64 fid = 0;
    for (const Json &f : forums)
        if (f[1] == "Outdoors")
            fid = f[0].get<qint64>();
    const Json posts = Json::parse(get(QStringLiteral("/forum/get_post_list/%1?limit=20").arg(fid)).body.toStdString(),
                                   nullptr, false);
    EXPECT_TRUE(posts.value("pinned_pid", Json()).is_number_integer()) << posts.dump();
    EXPECT_GE(posts.value("post_rows", Json::array()).size(), 3u);
    EXPECT_FALSE(fake::queuedForumRequests(*server).isEmpty());

    // The ticket is dated now, not in another year.
    const Json tickets = call(QStringLiteral("/ticket/list"));
    const std::string ticketsText = tickets.dump();
    ASSERT_NE(ticketsText.find("Voice messages are quiet"), std::string::npos) << ticketsText;
    const Json detail = call(QStringLiteral("/ticket/detail"), Json{{"ticket_id", 1}});
    const Json ticket = detail.value("ticket", detail);
    EXPECT_NEAR(ticket.value("updated_at", 0.0), nowS, 2 * 3600) << detail.dump();
    EXPECT_GE(ticket.value("messages", Json::array()).size(), 2u);

    // Stickers: one pack owned, another in the market.
    const Json market = Json::parse(
        get(QStringLiteral("/sticker/market?offset=0&limit=20&order=usage")).body.toStdString(), nullptr, false);
    EXPECT_EQ(market.value("items", Json::array()).size(), 2u);
    EXPECT_EQ(call(QStringLiteral("/sticker/mine")).size(), 1u);
}

TEST_F(DemoWorldTest, TheWorldOutlivesARestartOfTheServer)
{
    const qint64 alice = uidOf("alice");
    ASSERT_TRUE(std::holds_alternative<qint64>(
        fake::MessageCenter::of(*server).sendAs(me.uid, QStringLiteral("U%1").arg(alice), QStringLiteral("kept?"))));
    const Json listBefore = call(QStringLiteral("/chat/list"));
    const Json historyBefore = call(QStringLiteral("/message/history"), Json{{"target_uid", alice}, {"limit", 50}});
    const Json ticketsBefore = call(QStringLiteral("/ticket/list"));
    fake::demo::store(*server);
    const QByteArray pem = server->keyPair().privateKeyPem();
    const Json saved = Json::parse(server->state().save().dump());

    // The next process: the same key and ports, as the demo server's state file keeps them.
    const quint16 ports[3] = {server->httpPort(), server->httpsPort(), server->tcpPort()};
    server.reset();
    server = std::make_unique<fake::FakeServer>();
    server->setKeyPair(*fake::ServerKeyPair::fromPrivateKeyPem(pem));
    ASSERT_TRUE(server->state().restore(saved));
    ASSERT_TRUE(server->start(ports[0], ports[1], ports[2]));
    fake::demo::reload(*server);
    fake::demo::install(*server);
    const auto again = fake::demo::seed(*server);
    ASSERT_EQ(again.size(), accounts.size()) << "seeded once";
    EXPECT_EQ(again.front().password, me.password);
    selectFakeServer();

    const Json history = call(QStringLiteral("/message/history"), Json{{"target_uid", alice}, {"limit", 50}});
    EXPECT_EQ(history, historyBefore);
    EXPECT_EQ(history[0].value("content", std::string()), "kept?");
    EXPECT_EQ(call(QStringLiteral("/chat/list")), listBefore);
    EXPECT_EQ(call(QStringLiteral("/ticket/list")), ticketsBefore);
    EXPECT_EQ(call(QStringLiteral("/sticker/mine")).size(), 1u);
    // The files are made again under the same hashes.
    for (const Json &m : history) {
        if (!m.contains("file_hash"))
            continue;
        EXPECT_EQ(get(QStringLiteral("/file/get_file/") + QString::fromStdString(m["file_hash"])).status, 200);
    }
}

TEST_F(DemoWorldTest, AFriendAnswersOverTheSocket)
{
    const qint64 bruno = uidOf("bruno");
    RealtimeTestClient socket(server->tcpPort(), false);
    ASSERT_TRUE(socket.signIn(server->publicKeyPem(), RealtimeTestClient::passwordLogin(me.uid, me.password)));
    Json content{{"plain", "Are you free tonight?"}, {"send_to", "U" + std::to_string(bruno)}, {"quote", -1}};
    socket.send(Json{{"type", "message.plain"}, {"content", content}, {"client_mid", "demo-test-1"}});

    ASSERT_TRUE(waitUntil(
        [&] {
            for (const Json &p : socket.packets())
                if (p.value("type", std::string()) == "MESSAGE.NEW")
                    return true;
            return false;
        },
        10'000));
    Json answer;
    for (const Json &p : socket.packets())
        if (p.value("type", std::string()) == "MESSAGE.NEW")
            answer = p["message"];
    EXPECT_EQ(answer.value("sender", std::string()), "U" + std::to_string(bruno));
    // Bruno was seen typing first, in his chat, and stopped before the answer.
    QStringList order;
    for (const Json &p : socket.packets()) {
        const std::string type = p.value("type", std::string());
        if (type == "typing.start" || type == "typing.stop") {
            EXPECT_EQ(p.value("room_id", std::string()), "U" + std::to_string(bruno));
            EXPECT_EQ(p.value("uid", qint64(0)), bruno);
        }
        if (type == "typing.start" || type == "typing.stop" || type == "MESSAGE.NEW")
            order.append(QString::fromStdString(type));
    }
    EXPECT_EQ(order, QStringList({"typing.start", "typing.stop", "MESSAGE.NEW"}));
    EXPECT_TRUE(fake::demo::friendReplies().contains(QString::fromStdString(answer.value("content", std::string()))))
        << answer.dump();

    // A friend signed in with a client of their own answers for themselves.
    const auto chen = std::find_if(accounts.begin(), accounts.end(), [](const auto &a) { return a.user == "chen"; });
    ASSERT_NE(chen, accounts.end());
    RealtimeTestClient chenSocket(server->tcpPort(), false);
    ASSERT_TRUE(
        chenSocket.signIn(server->publicKeyPem(), RealtimeTestClient::passwordLogin(chen->uid, chen->password)));
    Json toChen{{"plain", "And you?"}, {"send_to", "U" + std::to_string(chen->uid)}, {"quote", -1}};
    socket.send(Json{{"type", "message.plain"}, {"content", toChen}, {"client_mid", "demo-test-2"}});
    ASSERT_TRUE(chenSocket.waitFor("MESSAGE.NEW"));
    const qint64 sentToBruno = socket.count("MESSAGE.NEW");
    // Bruno answers a second message; chen does not, and bruno's answer comes after chen's would have.
    Json again{{"plain", "Still there?"}, {"send_to", "U" + std::to_string(bruno)}, {"quote", -1}};
    socket.send(Json{{"type", "message.plain"}, {"content", again}, {"client_mid", "demo-test-3"}});
    ASSERT_TRUE(socket.waitFor("MESSAGE.NEW", int(sentToBruno) + 1));
    for (const Json &p : socket.packets()) {
        if (p.value("type", std::string()) != "MESSAGE.NEW")
            continue;
        EXPECT_NE(p["message"].value("sender", std::string()), "U" + std::to_string(chen->uid)) << p.dump();
    }

    // The friend has read the message; the answer is the one unread message of the chat.
    const Json history = call(QStringLiteral("/message/history"), Json{{"target_uid", bruno}, {"limit", 2}});
    ASSERT_EQ(history.size(), 2u);
    const Json receipt = call(QStringLiteral("/message/read_receipt"),
                              Json{{"room_id", "U" + std::to_string(bruno)}, {"mid", history[1]["mid"]}});
    EXPECT_TRUE(receipt.value("success", false)) << receipt.dump();
    EXPECT_EQ(receipt.value("read_count", 0), 1);
}

TEST_F(DemoWorldTest, TwoSignedInClientsSeeEachOthersTypingAndReadMarks)
{
    const qint64 chen = uidOf("chen");
    const auto account = std::find_if(accounts.begin(), accounts.end(), [](const auto &a) { return a.user == "chen"; });
    RealtimeTestClient mine(server->tcpPort(), false);
    RealtimeTestClient theirs(server->tcpPort(), false);
    ASSERT_TRUE(mine.signIn(server->publicKeyPem(), RealtimeTestClient::passwordLogin(me.uid, me.password)));
    ASSERT_TRUE(theirs.signIn(server->publicKeyPem(), RealtimeTestClient::passwordLogin(chen, account->password)));

    mine.send(Json{{"type", "typing.start"}, {"room_id", "U" + std::to_string(chen)}, {"scope", "typing"}, {"ts", 1}});
    ASSERT_TRUE(theirs.waitFor("typing.start"));
    for (const Json &p : theirs.packets()) {
        if (p.value("type", std::string()) != "typing.start")
            continue;
        EXPECT_EQ(p.value("room_id", std::string()), "U" + std::to_string(me.uid)) << "the room as chen names it";
        EXPECT_EQ(p.value("uid", qint64(0)), me.uid);
    }

    // Chen reads the chat: the demo user's new message there gets its receipt (chen, signed in,
    // does not answer by himself).
    const auto sent = fake::MessageCenter::of(*server).sendAs(me.uid, QStringLiteral("U%1").arg(chen),
                                                              QStringLiteral("Lunch?"));
    ASSERT_TRUE(std::holds_alternative<qint64>(sent));
    const qint64 lastOfMine = std::get<qint64>(sent);
    const Json before = call(QStringLiteral("/message/read_receipt"),
                             Json{{"room_id", "U" + std::to_string(chen)}, {"mid", lastOfMine}});
    EXPECT_FALSE(before.value("success", true)) << before.dump();
    theirs.send(Json{{"type", "message.read"}, {"room_id", "U" + std::to_string(me.uid)}, {"last_mid", 1}});
    ASSERT_TRUE(waitUntil([&] {
        return call(QStringLiteral("/message/read_receipt"),
                    Json{{"room_id", "U" + std::to_string(chen)}, {"mid", lastOfMine}})
            .value("success", false);
    })) << before.dump();
}

TEST_F(DemoWorldTest, AnUnreadCountFallsOnceTheRoomIsRead)
{
    const qint64 alice = uidOf("alice");
    const std::string room = "U" + std::to_string(alice);
    ASSERT_GT(entry(call(QStringLiteral("/chat/list")), room)->value("unread_count", 0), 0);
    call(QStringLiteral("/message/history"), Json{{"target_uid", alice}, {"limit", 20}});
    EXPECT_EQ(entry(call(QStringLiteral("/chat/list")), room)->value("unread_count", -1), 0);
}

} // namespace
