// SPDX-License-Identifier: GPL-3.0-or-later
// Chatting as alice does with bob: every way a send can end, with the chat open, left or the
// program started again; a refused tall text followed by live messages; files the other side
// downloads; a failed message deleted; the banner that follows the socket; a gap after own
// sends. Each case checks what the list shows, what the client stored and what the server
// received.
#include "JourneyWorld.h"
#include "core/Json.h"
#include "core/Paths.h"
#include "endpoints/FriendEndpoints.h"
#include "endpoints/MessageCenter.h"
#include "models/ChatMessage.h"
#include "services/store/StoreSqlite.h"

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <set>
#include <variant>

namespace pm::test::journey {
namespace {

using Ack = fake::MessageCenter::Ack;

QString room(qint64 uid) { return QStringLiteral("U") + QString::number(uid); }

/// bob asked, alice accepted: they are friends with a direct room each.
void befriend(World &world)
{
    fake::fileFriendRequest(world.server, world.bob, world.alice, QStringLiteral("hi"), 1'700'000'000);
    fake::acceptFriendRequest(world.server, world.bob, world.alice);
}

/// alice and bob are friends and bob wrote first, so the chat is in alice's list.
void chatting(World &world)
{
    befriend(world);
    fake::MessageCenter::of(world.server).sendAs(world.bob, room(world.alice), QStringLiteral("hello alice"));
}

/// The message row showing this text (as plain text or rendered).
QQuickItem *rowOf(AppUnderTest &app, const QString &text)
{
    for (QQuickItem *row : app.findAll(QStringLiteral("messageBubble")))
        for (const QString &body : {QStringLiteral("messageBubbleText"), QStringLiteral("messageMarkdown")})
            for (QQuickItem *item : findBelow(row, body))
                if (shownText(item) == text)
                    return row;
    return nullptr;
}

/// The (one) message row showing a file card.
QQuickItem *fileRow(AppUnderTest &app)
{
    for (QQuickItem *row : app.findAll(QStringLiteral("messageBubble")))
        if (!findBelow(row, QStringLiteral("messageFileCard")).isEmpty())
            return row;
    return nullptr;
}

/// A row showing this text is in the window.
Step waitMessage(const QString &text)
{
    return {QStringLiteral("waitMessage(\"%1\")").arg(text.left(24)), [text](AppUnderTest &app) {
                QQuickItem *row = rowOf(app, text);
                return row && row->isVisible() ? QString() : QStringLiteral("no row shows \"%1\"").arg(text.left(24));
            }};
}

std::vector<Step> openChatWithBob(World &world, bool firstStart = true,
                                  const QString &newest = QStringLiteral("hello alice"))
{
    std::vector<Step> steps = firstStart
        ? throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"))
        : std::vector<Step>{waitShown(QStringLiteral("mainShell"))};
    steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
    steps.push_back(waitMessage(newest));
    steps.push_back(waitShown(QStringLiteral("composerTextArea")));
    return steps;
}

std::vector<Step> sendText(const QString &text)
{
    return {type(QStringLiteral("composerTextArea"), text), click(QStringLiteral("sendButton"))};
}

/// The message list one page further back, as the user scrolls up to look; from its oldest end
/// back to the newest.
void scrollMessagesOnePage(AppUnderTest &app)
{
    QQuickItem *list = app.findShown(QStringLiteral("messageList"));
    if (!list)
        return;
    const qreal top = list->property("originY").toReal();
    const qreal bottom = std::max(top, top + list->property("contentHeight").toReal() - list->height());
    const qreal y = list->property("contentY").toReal();
    list->setProperty("contentY", y <= top + 1 ? bottom : std::max(top, y - list->height() * 0.8));
}

/// The row of text shows it failed with this reason (empty: it shows no failure).
Step expectRow(const QString &text, const QString &failure)
{
    return {QStringLiteral("expectRow(\"%1\", \"%2\")").arg(text.left(24), failure),
            [text, failure](AppUnderTest &app) {
                QQuickItem *row = rowOf(app, text);
                if (!row || !row->isVisible()) {
                    scrollMessagesOnePage(app);
                    return QStringLiteral("no row shows \"%1\"").arg(text.left(24));
                }
                QString shown;
                for (QQuickItem *label : findBelow(row, QStringLiteral("messageFailure")))
                    if (label->isVisible())
                        shown = shownText(label);
                return shown == failure ? QString() : QStringLiteral("its failure reads \"%1\"").arg(shown);
            }};
}

/// The resend mark of the failed row, clicked (the row of this text, or the file row when empty).
Step clickResend(const QString &text)
{
    return {QStringLiteral("clickResend(\"%1\")").arg(text.left(24)), [text](AppUnderTest &app) {
                QQuickItem *row = text.isEmpty() ? fileRow(app) : rowOf(app, text);
                const QList<QQuickItem *> buttons = row ? findBelow(row, QStringLiteral("resendButton"))
                                                        : QList<QQuickItem *>{};
                if (buttons.isEmpty() || !buttons.first()->isVisible())
                    return QStringLiteral("its row offers no resend");
                app.click(buttons.first());
                return QString();
            }};
}

/// The client id alice's device gave the message with this text (or file hash), from what the
/// server received over the socket or HTTP.
QString clientMidOf(World &world, const QString &content)
{
    for (const fake::Json &packet : world.server.realtime().received()) {
        const fake::Json body = packet.value("content", fake::Json());
        if (!body.is_object())
            continue;
        const std::string wanted = content.toStdString();
        if (body.value("plain", std::string()) == wanted || body.value("file_hashes", std::string()) == wanted)
            return QString::fromStdString(packet.value("client_mid", std::string()));
    }
    for (const fake::LoggedRequest &r : world.server.requestsTo(QStringLiteral("/message/send")))
        if (r.inner && r.inner->value("content", std::string()) == content.toStdString())
            return QString::fromStdString(r.inner->value("client_mid", std::string()));
    return {};
}

/// alice's stored copy of the message with that client id, read from her message database.
std::optional<ChatMessage> storedMessage(World &world, const QString &clientMid)
{
    const QDir folder(QDir(paths::appSupportDir()).filePath(QStringLiteral("pellmar")));
    for (const QString &name : folder.entryList({QStringLiteral("messages_*.sqlite3")}, QDir::Files)) {
        try {
            sql::Connection db(folder.filePath(name), sql::OpenMode::ReadOnly);
            sql::Statement st = db.prepare("SELECT payload FROM messages WHERE message_key = ?");
            st.bind(1, QStringLiteral("client:") + clientMid);
            if (!st.step())
                continue;
            const std::optional<Json> payload = json::parse(st.text(0));
            if (payload)
                return ChatMessage::fromJson(*payload, world.alice);
        } catch (const std::exception &) {
            continue;
        }
    }
    return std::nullopt;
}

/// What became of one send, as the server saw it and as alice's device stored it.
struct Expected {
    int socket = 1; // arrivals over the socket
    int http = 0;   // arrivals over /message/send
    bool storedByServer = false;
    MessageStatus status = MessageStatus::sent;
    QString ackError = {}; // failed: the stored reason
};

/// Why the send of this client id did not end as expected, empty when it did.
QString sendMismatch(World &world, const QString &cm, const Expected &e)
{
    fake::MessageCenter &center = fake::MessageCenter::of(world.server);
    if (center.socketArrivals(cm) != e.socket || center.httpArrivals(cm) != e.http)
        return QStringLiteral("it came %1 times over the socket and %2 over HTTP")
            .arg(center.socketArrivals(cm))
            .arg(center.httpArrivals(cm));
    if (center.storedCount(cm) != (e.storedByServer ? 1 : 0))
        return QStringLiteral("the server keeps %1 copies").arg(center.storedCount(cm));
    const std::optional<ChatMessage> m = storedMessage(world, cm);
    if (!m)
        return QStringLiteral("alice's device stored nothing for %1").arg(cm);
    if (m->status() != e.status || m->ackError().value_or(QString()) != e.ackError)
        return QStringLiteral("stored as status %1, reason \"%2\"")
            .arg(int(m->status()))
            .arg(m->ackError().value_or(QString()));
    return QString();
}

Step expectSend(World &world, const QString &content, Expected e)
{
    Step step = outside(QStringLiteral("expectSend(\"%1\")").arg(content.left(24)),
                        [&world, content, e](AppUnderTest &) {
                            const QString cm = clientMidOf(world, content);
                            if (cm.isEmpty())
                                return QStringLiteral("the server never got \"%1\"").arg(content.left(24));
                            return sendMismatch(world, cm, e);
                        });
    // An outcome may wait on the 15 s acknowledgement time-out and the HTTP send after it.
    step.deadlineMs = 60'000;
    return step;
}

/// One send of the outcome table: how the server answers it and how it must end.
struct Outcome {
    QString text;
    std::optional<Ack> ack; // scripted; none: the server's own answer
    bool httpFails = false; // the fallback's /message/send gets no reply object
    Expected end;           // with the chat open or left
    Expected afterRestart;  // the program restarted before any fallback could run
    QString shown;          // the failure the row shows
    QString shownAfterRestart;
};

QString tooLong() { return QString(20'000, QLatin1Char('x')); }

std::vector<Outcome> outcomes()
{
    const auto refused = [](const QString &code, const QString &text) {
        const Expected e{.socket = 1, .status = MessageStatus::failed, .ackError = code};
        return Outcome{QStringLiteral("refused ") + code, Ack::failed(code), false, e, e, text, text};
    };
    // A packet lost on the way: the server never had it, and a restart leaves it failed.
    const Expected failedByNetwork{.status = MessageStatus::failed, .ackError = QStringLiteral("send.network")};
    const Expected tooLongRefused{.status = MessageStatus::failed, .ackError = QStringLiteral("message_too_long")};
    return {
        // The server's own limit refuses this one; first, so the short ones below it stay in view.
        {tooLong(), std::nullopt, false, tooLongRefused, tooLongRefused, QStringLiteral("Message is too long"),
         QStringLiteral("Message is too long")},
        {QStringLiteral("acknowledged"),
         std::nullopt,
         false,
         {.storedByServer = true},
         {.storedByServer = true},
         {},
         {}},
        refused(QStringLiteral("banned"), QStringLiteral("You have been banned and cannot send messages")),
        refused(QStringLiteral("rate_limited"), QStringLiteral("You are sending messages too fast")),
        refused(QStringLiteral("not_friends"), QStringLiteral("You are not friends with this user")),
        refused(QStringLiteral("not_group_member"), QStringLiteral("You are not a member of this group")),
        // No answer (the packet is lost): the one HTTP send fails, then the one that goes through (replies in this
        // order).
        {QStringLiteral("no answer, no http"),
         Ack{Ack::Kind::lose},
         true,
         {.http = 1, .status = MessageStatus::failed, .ackError = QStringLiteral("send.rejected")},
         failedByNetwork,
         QStringLiteral("The server did not accept this message"),
         QStringLiteral("Connection lost, this message was not sent")},
        {QStringLiteral("no answer, then http"),
         Ack{Ack::Kind::lose},
         false,
         {.http = 1, .storedByServer = true},
         failedByNetwork,
         {},
         QStringLiteral("Connection lost, this message was not sent")},
    };
}

/// The list stands at its newest end: the row of this text is shown, at the list's lower edge.
Step expectNewestAtBottom(const QString &text)
{
    return {QStringLiteral("expectNewestAtBottom(\"%1\")").arg(text.left(24)), [text](AppUnderTest &app) {
                QQuickItem *list = app.findShown(QStringLiteral("messageList"));
                QQuickItem *row = rowOf(app, text);
                if (!list || !row || !row->isVisible())
                    return QStringLiteral("no row shows \"%1\"").arg(text.left(24));
                const qreal rowBottom = row->mapToItem(list, QPointF(0, row->height())).y();
                // The list's bottom margin and a row's own spacing lie below it.
                if (rowBottom > list->height() + 1 || rowBottom < list->height() - 40)
                    return QStringLiteral("its row ends at %1 in a list %2 high (contentY %3, origin %4, content "
                                          "height %5, on the newest %6)")
                        .arg(rowBottom)
                        .arg(list->height())
                        .arg(list->property("contentY").toReal())
                        .arg(list->property("originY").toReal())
                        .arg(list->property("contentHeight").toReal())
                        .arg(list->property("onNewest").toBool());
                return QString();
            }};
}

enum class Where { open, left, restarted };

/// Every outcome sent in one chat, then the chat kept open, left, or the program restarted.
std::vector<Step> outcomeJourney(World &world, Where where)
{
    chatting(world);
    fake::MessageCenter &center = fake::MessageCenter::of(world.server);
    const std::vector<Outcome> table = outcomes();
    for (const Outcome &o : table) {
        if (o.ack)
            center.scriptAck(*o.ack);
        else
            center.scriptAck({});
        if (o.httpFails)
            center.scriptSendReply(fake::SecretReply::plain("", 500));
    }
    std::vector<Step> steps = openChatWithBob(world);
    for (const Outcome &o : table) {
        if (o.text.size() > 100) {
            // A long text comes in as the user would bring it: pasted.
            const QString text = o.text;
            steps.push_back(outside(QStringLiteral("copy a long text"), [text](AppUnderTest &) {
                QGuiApplication::clipboard()->setText(text);
                return QString();
            }));
            steps.push_back(click(QStringLiteral("composerTextArea")));
            steps.push_back(key(Qt::Key_V, Qt::ControlModifier));
            steps.push_back(waitText(QStringLiteral("composerTextArea"), QStringLiteral("xxxxxxxxxx")));
            steps.push_back(click(QStringLiteral("sendButton")));
        } else {
            steps = steps + sendText(o.text);
        }
        steps.push_back(outside(QStringLiteral("the server got it"), [&world, text = o.text](AppUnderTest &) {
            return clientMidOf(world, text).isEmpty() ? QStringLiteral("not yet") : QString();
        }));
    }
    const bool restarted = where == Where::restarted;
    if (where == Where::left)
        steps.push_back(click(QStringLiteral("railItem_account")));
    if (restarted) {
        // Only the answers the server gave before the program quit are known to it.
        for (const Outcome &o : table)
            if (!o.ack || o.ack->kind != Ack::Kind::lose)
                steps.push_back(expectSend(world, o.text, o.end));
        steps.push_back(restartApp());
        steps = steps + openChatWithBob(world, false, table.back().text);
        steps.push_back(expectNewestAtBottom(table.back().text));
    }
    for (const Outcome &o : table)
        steps.push_back(expectSend(world, o.text, restarted ? o.afterRestart : o.end));
    if (where == Where::left)
        steps = steps
            + std::vector<Step>{click(QStringLiteral("railItem_chat")),
                                click(QStringLiteral("chatListTile_") + room(world.bob))};
    for (const Outcome &o : table)
        steps.push_back(expectRow(o.text, restarted ? o.shownAfterRestart : o.shown));
    if (restarted) {
        // The resend of a send the server never answered reuses its client id: one copy.
        const QString text = table.back().text;
        steps.push_back(clickResend(text));
        steps.push_back(expectSend(world, text, {.socket = 2, .storedByServer = true}));
        steps.push_back(expectRow(text, {}));
        // A text the server found too long is refused again, whatever the network: no resend.
        steps.push_back(outside(QStringLiteral("the long text offers no resend"), [](AppUnderTest &app) {
            QQuickItem *row = rowOf(app, tooLong());
            if (!row)
                return QStringLiteral("no row shows the long text");
            return findBelow(row, QStringLiteral("resendButton")).isEmpty() ? QString()
                                                                            : QStringLiteral("it offers a resend");
        }));
    }
    return steps;
}

std::vector<Step> outcomesChatOpen(World &world) { return outcomeJourney(world, Where::open); }
std::vector<Step> outcomesChatLeft(World &world) { return outcomeJourney(world, Where::left); }
std::vector<Step> outcomesRestarted(World &world) { return outcomeJourney(world, Where::restarted); }

/// A refused tall text, then ten live messages from bob: each shown, in order, and read.
std::vector<Step> tallRefusalThenLiveMessages(World &world)
{
    chatting(world);
    std::vector<Step> steps = openChatWithBob(world);
    steps.push_back(outside(QStringLiteral("copy a long text"), [](AppUnderTest &) {
        QGuiApplication::clipboard()->setText(tooLong());
        return QString();
    }));
    steps = steps
        + std::vector<Step>{click(QStringLiteral("composerTextArea")), key(Qt::Key_V, Qt::ControlModifier),
                            waitText(QStringLiteral("composerTextArea"), QStringLiteral("xxxxxxxxxx")),
                            click(QStringLiteral("sendButton")),
                            expectRow(tooLong(), QStringLiteral("Message is too long"))};
    auto mids = std::make_shared<std::vector<qint64>>();
    steps.push_back(outside(QStringLiteral("bob sends ten messages"), [&world, mids](AppUnderTest &) {
        for (int i = 1; i <= 10; ++i) {
            const auto sent = fake::MessageCenter::of(world.server)
                                  .sendAs(world.bob, room(world.alice), QStringLiteral("live %1").arg(i));
            if (const qint64 *mid = std::get_if<qint64>(&sent))
                mids->push_back(*mid);
        }
        return mids->size() == 10 ? QString() : QStringLiteral("the server refused some");
    }));
    steps.push_back(waitMessage(QStringLiteral("live 10")));
    steps.push_back(
        outside(QStringLiteral("the live messages stand in order below the refused one"), [](AppUnderTest &app) {
            qreal last = -1e9;
            for (int i = 1; i <= 10; ++i) {
                QQuickItem *row = rowOf(app, QStringLiteral("live %1").arg(i));
                if (!row)
                    continue; // scrolled out of the list's built rows
                const qreal y = row->mapToScene(QPointF(0, 0)).y();
                if (y <= last)
                    return QStringLiteral("\"live %1\" stands above the one before it").arg(i);
                last = y;
            }
            QQuickItem *tall = rowOf(app, tooLong());
            QQuickItem *first = rowOf(app, QStringLiteral("live 1"));
            if (tall && first && tall->mapToScene(QPointF(0, 0)).y() >= first->mapToScene(QPointF(0, 0)).y())
                return QStringLiteral("the refused text stands below a later message");
            return rowOf(app, QStringLiteral("live 10")) ? QString() : QStringLiteral("\"live 10\" is not built");
        }));
    steps.push_back(outside(QStringLiteral("the newest one is reported read"), [&world, mids](AppUnderTest &) {
        for (const fake::Json &packet : world.server.realtime().received())
            if (packet.value("type", std::string()) == "message.read"
                && packet.value("room_id", std::string()) == room(world.bob).toStdString()
                && packet.value("last_mid", qint64(0)) == mids->back())
                return QString();
        return QStringLiteral("no read mark for the newest message");
    }));
    steps.push_back(expectNoText(QStringLiteral("chatListBadgeText"), QStringLiteral("1")));
    steps.push_back(waitGone(QStringLiteral("chatListBadge")));
    return steps;
}

/// The banner shows while the socket is down and goes once it is up; what bob sends then shows.
std::vector<Step> bannerFollowsSocket(World &world)
{
    chatting(world);
    std::vector<Step> steps = openChatWithBob(world);
    steps.push_back(waitGone(QStringLiteral("reconnectBanner")));
    steps.push_back(outside(QStringLiteral("the socket goes down"), [&world](AppUnderTest &) {
        world.server.realtime().setRefusingConnections(true);
        world.server.realtime().dropAll();
        return QString();
    }));
    steps.push_back(waitShown(QStringLiteral("reconnectBanner")));
    steps.push_back(outside(QStringLiteral("the socket may come back"), [&world](AppUnderTest &) {
        world.server.realtime().setRefusingConnections(false);
        return QString();
    }));
    steps.push_back(outside(QStringLiteral("alice is signed in again"), [&world](AppUnderTest &) {
        return world.server.realtime().signedInConnections(world.alice) > 0 ? QString() : QStringLiteral("not yet");
    }));
    steps.push_back(waitGone(QStringLiteral("reconnectBanner")));
    steps.push_back(outside(QStringLiteral("bob writes"), [&world](AppUnderTest &) {
        fake::MessageCenter::of(world.server).sendAs(world.bob, room(world.alice), QStringLiteral("back again"));
        return QString();
    }));
    steps.push_back(waitMessage(QStringLiteral("back again")));
    return steps;
}

/// The file hashes of the messages bob's own client got from alice, in order.
QStringList filesBobGot(World &world)
{
    QStringList hashes;
    RealtimeTestClient *bob = world.clientOf(world.bob, QStringLiteral("pw-bob-1"));
    if (!bob)
        return hashes;
    for (const fake::Json &packet : bob->packets()) {
        if (packet.value("type", std::string()) != "MESSAGE.NEW")
            continue;
        const fake::Json data = packet.value("message", fake::Json::object());
        if (data.value("sender", std::string()) == room(world.alice).toStdString() && data.contains("file_hash"))
            hashes << QString::fromStdString(data.value("file_hash", std::string()));
    }
    return hashes;
}

/// What bob's download of the file brings, or why it brought nothing.
std::variant<QByteArray, QString> download(World &world, const QString &hash)
{
    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(world.server.httpUrl() + QStringLiteral("/file/get_file/") + hash));
    request.setRawHeader("User-Agent", "Pellmar-Client-API-Debug/0.5.1");
    QNetworkReply *reply = network.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(15'000, &loop, &QEventLoop::quit);
    loop.exec();
    reply->deleteLater();
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError)
        return QStringLiteral("the download failed: ") + reply->errorString();
    return reply->readAll();
}

/// The n-th file bob got downloads byte for byte as what alice sent.
Step bobDownloads(World &world, int index, std::function<QByteArray()> sent)
{
    return outside(QStringLiteral("bob downloads file %1").arg(index + 1), [&world, index, sent](AppUnderTest &) {
        const QStringList hashes = filesBobGot(world);
        if (hashes.size() <= index)
            return QStringLiteral("bob got %1 files").arg(hashes.size());
        const std::variant<QByteArray, QString> got = download(world, hashes.at(index));
        if (const QString *why = std::get_if<QString>(&got))
            return *why;
        const QByteArray &bytes = std::get<QByteArray>(got);
        return bytes == sent()
            ? QString()
            : QStringLiteral("bob got %1 bytes that differ from the %2 sent").arg(bytes.size()).arg(sent().size());
    });
}

QByteArray pictureBytes()
{
    QImage image(24, 16, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 10, y * 15, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

/// A copied file and a copied picture pasted into the chat; bob downloads each as it was.
std::vector<Step> fileAndPastedPicture(World &world)
{
    chatting(world);
    if (!world.clientOf(world.bob, QStringLiteral("pw-bob-1")))
        return {outside(QStringLiteral("bob signs in"), [](AppUnderTest &) { return QStringLiteral("he could not"); })};
    const QString path = QDir(paths::home()).filePath(QStringLiteral("report.bin"));
    QByteArray fileBytes;
    for (int i = 0; i < 40'000; ++i)
        fileBytes.append(char((i * 7919) % 251));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(fileBytes) != fileBytes.size())
            return {outside(QStringLiteral("write the file"), [](AppUnderTest &) { return QStringLiteral("failed"); })};
    }
    std::vector<Step> steps = openChatWithBob(world);
    steps.push_back(outside(QStringLiteral("copy the file"), [path](AppUnderTest &) {
        auto *data = new QMimeData;
        data->setUrls({QUrl::fromLocalFile(path)});
        QGuiApplication::clipboard()->setMimeData(data);
        return QString();
    }));
    steps = steps
        + std::vector<Step>{click(QStringLiteral("composerTextArea")), key(Qt::Key_V, Qt::ControlModifier),
                            waitShown(QStringLiteral("messageFileCard"))};
    steps.push_back(bobDownloads(world, 0, [fileBytes] { return fileBytes; }));
    steps.push_back(outside(QStringLiteral("copy a picture"), [](AppUnderTest &) {
        auto *data = new QMimeData;
        data->setData(QStringLiteral("image/png"), pictureBytes());
        QGuiApplication::clipboard()->setMimeData(data);
        return QString();
    }));
    steps = steps
        + std::vector<Step>{click(QStringLiteral("composerTextArea")), key(Qt::Key_V, Qt::ControlModifier),
                            waitShown(QStringLiteral("messageInlineImage"))};
    steps.push_back(bobDownloads(world, 1, [] { return pictureBytes(); }));
    return steps;
}

/// A right click on the text of the row showing it, as the user opens the message's menu: once the
/// row stands still (a row that moves between press and release is no tap), again until the menu
/// shows.
Step rightClickRow(const QString &text)
{
    auto last = std::make_shared<QPointF>(-1, -1);
    return {QStringLiteral("rightClickRow(\"%1\")").arg(text.left(24)), [text, last](AppUnderTest &app) {
                if (app.findShown(QStringLiteral("menuAction_delete")))
                    return QString();
                QQuickItem *row = rowOf(app, text);
                QQuickItem *body = nullptr;
                for (const QString &name : {QStringLiteral("messageBubbleText"), QStringLiteral("messageMarkdown")})
                    for (QQuickItem *item : row ? findBelow(row, name) : QList<QQuickItem *>{})
                        if (!body && item->isVisible() && shownText(item) == text)
                            body = item;
                if (!body)
                    return QStringLiteral("no row shows \"%1\"").arg(text.left(24));
                const QPointF centre = body->mapToScene(QPointF(body->width() / 2, body->height() / 2));
                if (centre != *last) {
                    *last = centre;
                    return QStringLiteral("its row still moves");
                }
                *last = QPointF(-1, -1);
                QTest::mouseClick(app.window(), Qt::RightButton, Qt::NoModifier, centre.toPoint());
                return QStringLiteral("no menu yet");
            }};
}

/// No row shows this text (checked once the step is reached, after what shows it would be in).
Step expectNoRow(const QString &text)
{
    return {QStringLiteral("expectNoRow(\"%1\")").arg(text.left(24)), [text](AppUnderTest &app) {
                QQuickItem *row = rowOf(app, text);
                return row && row->isVisible() ? QStringLiteral("a row still shows it") : QString();
            }};
}

/// A refused message deleted from its menu is gone from the chat and from alice's device, and
/// stays gone after the program starts again; the message sent after it stays.
std::vector<Step> failedMessageDeleted(World &world)
{
    chatting(world);
    fake::MessageCenter &center = fake::MessageCenter::of(world.server);
    center.scriptAck(Ack::failed(QStringLiteral("rate_limited")));
    center.scriptAck({});
    const QString doomed = QStringLiteral("to be deleted");
    const QString kept = QStringLiteral("sent after it");
    std::vector<Step> steps = openChatWithBob(world);
    steps = steps + sendText(doomed);
    steps.push_back(expectRow(doomed, QStringLiteral("You are sending messages too fast")));
    steps = steps + sendText(kept);
    steps.push_back(expectSend(world, kept, {.storedByServer = true}));
    steps.push_back(
        expectSend(world, doomed, {.status = MessageStatus::failed, .ackError = QStringLiteral("rate_limited")}));
    auto clientMid = std::make_shared<QString>();
    steps.push_back(outside(QStringLiteral("its client id"), [&world, doomed, clientMid](AppUnderTest &) {
        *clientMid = clientMidOf(world, doomed);
        return clientMid->isEmpty() ? QStringLiteral("the server never got it") : QString();
    }));
    steps.push_back(rightClickRow(doomed));
    steps.push_back(click(QStringLiteral("menuAction_delete")));
    steps.push_back(Step{QStringLiteral("its row goes"), [doomed](AppUnderTest &app) {
                             QQuickItem *row = rowOf(app, doomed);
                             return row && row->isVisible() ? QStringLiteral("it is still shown") : QString();
                         }});
    const auto notStored = [&world, clientMid](AppUnderTest &) {
        return storedMessage(world, *clientMid) ? QStringLiteral("alice's device still keeps it") : QString();
    };
    steps.push_back(outside(QStringLiteral("alice's device keeps it no more"), notStored));
    steps.push_back(waitMessage(kept));
    steps.push_back(restartApp());
    steps = steps + openChatWithBob(world, false, kept);
    steps.push_back(expectNoRow(doomed));
    steps.push_back(outside(QStringLiteral("nor after the restart"), notStored));
    steps.push_back(
        outside(QStringLiteral("the server kept only the one it took"), [&world, clientMid](AppUnderTest &) {
            return fake::MessageCenter::of(world.server).storedCount(*clientMid) == 0 ? QString()
                                                                                      : QStringLiteral("it keeps it");
        }));
    return steps;
}

/// A room empty at sign-in: alice's own sends give it its sequence, so two messages lost on the
/// way are seen missing when the next one comes, and fetched by themselves.
std::vector<Step> gapAfterOwnSends(World &world)
{
    befriend(world);
    std::vector<Step> steps = throughFirstStart() + signIn(QStringLiteral("alice"), QStringLiteral("pw-alice-1"));
    steps.push_back(click(QStringLiteral("chatListTile_") + room(world.bob)));
    steps.push_back(waitShown(QStringLiteral("composerTextArea")));
    for (int i = 1; i <= 3; ++i) {
        const QString text = QStringLiteral("own %1").arg(i);
        steps = steps + sendText(text);
        steps.push_back(expectSend(world, text, {.storedByServer = true}));
    }
    steps.push_back(
        outside(QStringLiteral("two of bob's messages are lost on the way, the third comes"), [&world](AppUnderTest &) {
            fake::MessageCenter &center = fake::MessageCenter::of(world.server);
            center.setPushesLost(world.alice, true);
            center.sendAs(world.bob, room(world.alice), QStringLiteral("lost 4"));
            center.sendAs(world.bob, room(world.alice), QStringLiteral("lost 5"));
            center.setPushesLost(world.alice, false);
            center.sendAs(world.bob, room(world.alice), QStringLiteral("pushed 6"));
            return QString();
        }));
    for (const char *text : {"pushed 6", "lost 4", "lost 5"})
        steps.push_back(waitMessage(QString::fromLatin1(text)));
    steps.push_back(outside(QStringLiteral("in order"), [](AppUnderTest &app) {
        qreal last = -1e9;
        for (const char *text : {"own 1", "own 2", "own 3", "lost 4", "lost 5", "pushed 6"}) {
            QQuickItem *row = rowOf(app, QString::fromLatin1(text));
            if (!row)
                return QStringLiteral("no row shows \"%1\"").arg(QString::fromLatin1(text));
            const qreal y = row->mapToScene(QPointF(0, 0)).y();
            if (y <= last)
                return QStringLiteral("\"%1\" stands above the one before it").arg(QString::fromLatin1(text));
            last = y;
        }
        return QString();
    }));
    steps.push_back(
        outside(QStringLiteral("the sync asked for what was missing, the baseline once"), [&world](AppUnderTest &) {
            const std::string wanted = room(world.bob).toStdString();
            int baselines = 0;
            bool gapAsked = false;
            for (const fake::LoggedRequest &r : world.server.requestsTo(QStringLiteral("/message/sync"))) {
                if (!r.inner || r.inner->value("room_id", std::string()) != wanted)
                    continue;
                if (r.inner->value("limit", qint64(0)) == 1)
                    ++baselines;
                std::set<qint64> asked;
                for (const fake::Json &seq : r.inner->value("missing_sequences", fake::Json::array()))
                    asked.insert(seq.get<qint64>());
                for (const fake::Json &range : r.inner->value("missing_sequence_ranges", fake::Json::array()))
                    for (qint64 seq = range.value("start_seq", qint64(0)); seq <= range.value("end_seq", qint64(-1));
                         ++seq)
                        asked.insert(seq);
                if (!asked.empty()) {
                    if (asked != std::set<qint64>{4, 5})
                        return QStringLiteral("a gap sync asked for %1 sequences from %2")
                            .arg(asked.size())
                            .arg(*asked.begin());
                    gapAsked = true;
                }
            }
            if (baselines > 1)
                return QStringLiteral("the baseline was asked %1 times").arg(baselines);
            return gapAsked ? QString() : QStringLiteral("no gap sync asked for 4 and 5");
        }));
    return steps;
}

} // namespace

const JourneyCase kChatJourneys[] = {
    // clang-format off
    {"SendOutcomesChatOpen", outcomesChatOpen},
    {"SendOutcomesChatLeft", outcomesChatLeft},
    {"SendOutcomesRestarted", outcomesRestarted},
    {"TallRefusalThenLiveMessages", tallRefusalThenLiveMessages},
    {"BannerFollowsSocket", bannerFollowsSocket},
    {"FileAndPastedPicture", fileAndPastedPicture},
    {"FailedMessageDeleted", failedMessageDeleted},
    {"GapAfterOwnSends", gapAfterOwnSends},
    // clang-format on
};

INSTANTIATE_TEST_SUITE_P(Chat, JourneyTest, ::testing::ValuesIn(kChatJourneys), journeyName);

} // namespace pm::test::journey
