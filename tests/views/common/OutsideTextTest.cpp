// SPDX-License-Identifier: GPL-3.0-or-later
// What a server, a peer or a web page wrote shows as it was written: markup in a name, a title or
// a description is text, and nothing it names is fetched.
#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QQuickItem>
#include <QTcpServer>
#include <QTcpSocket>

using namespace pm;
using namespace pm::test;

namespace {

/// Every text item below root (the item itself too) whose shown text holds needle.
void textsHolding(QQuickItem *item, const QString &needle, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->inherits("QQuickText") && item->property("text").toString().contains(needle))
        out.append(item);
    for (QQuickItem *child : item->childItems())
        textsHolding(child, needle, out);
}

/// The request head a client sent on socket.
QByteArray readHead(QTcpSocket &socket)
{
    QByteArray head;
    waitUntil([&] {
        head += socket.readAll();
        return head.contains("\r\n\r\n") || socket.state() != QAbstractSocket::ConnectedState;
    });
    return head;
}

/// Makes one request of its own to listener and returns the heads of every request that arrived
/// until it did, its own the last: a fetch a view started earlier is in the list.
QList<QByteArray> requestsAfterASentinel(QTcpServer &listener)
{
    QTcpSocket sentinel;
    sentinel.connectToHost(QHostAddress::LocalHost, listener.serverPort());
    sentinel.write("GET /sentinel HTTP/1.1\r\nHost: x\r\n\r\n");
    QList<QByteArray> heads;
    waitUntil([&] {
        while (listener.hasPendingConnections()) {
            QTcpSocket *socket = listener.nextPendingConnection();
            heads.append(readHead(*socket));
            delete socket;
        }
        return !heads.isEmpty() && heads.last().startsWith("GET /sentinel ");
    });
    return heads;
}

class OutsideText : public AppTest {};

} // namespace

TEST_F(OutsideText, MarkupInOutsideTextShowsLiterallyAndLoadsNothing)
{
    QTcpServer listener; // stands for the address a hostile name points at
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const QString at = QStringLiteral("http://127.0.0.1:%1/x.png").arg(listener.serverPort());
    const QStringList hostile = {QStringLiteral("<img src=%1>").arg(at), QStringLiteral("<a href=%1>link</a>").arg(at),
                                 QStringLiteral("<b>bold</b>")};

    // Each kind of outside text, in the view that shows it: %1 is the text (a JSON string).
    struct Kind {
        const char *name;
        const char *qml;
    };
    const Kind kinds[] = {
        {"a user name", "import Pellmar.views\nUserNameLabel { width: 300; profile: ({ username: %1 }) }"},
        {"a web page's title", "import Pellmar.screens.browser\nBrowserTabChip { label: %1; isLoading: false }"},
        {"a sticker pack's name and description",
         "import Pellmar.screens.stickers\nStickerPackSheet { width: 400; packId: \"p\"; name: %1; description: %1; "
         "iconHash: \"\"; stickers: []; owned: false }"},
        {"a group's name and its last message",
         "import Pellmar.screens.chat\nChatListTile { width: 400; key: \"g1\"; name: %1; avatarUrl: \"\"; "
         "isGroup: true; lastText: %1; timeLabel: \"\"; unread: 0; badge: \"\"; peerUid: null; pinned: false }"},
        {"a quoted message",
         "import Pellmar.screens.chat\nQuoteHeader { width: 400; quote: ({ title: %1, body: %1 }) }"},
        {"a file's name", "import Pellmar.views.file\nFileMessageCard { width: 400; attachment: ({ file_name: %1 }) }"},
        {"a forum's name and description",
         "import Pellmar.views.forum\nForumListTile { width: 400; name: %1; description: %1; avatarUrl: \"\" }"},
        {"a ticket's title, text and creator",
         "import Pellmar.screens.tickets\nTicketCard { width: 400; staff: true; ticket: ({ title: %1, content: %1, "
         "creatorName: %1, uid: 7, status: \"pending\", statusLabel: \"\", statusColor: \"primary\", typeLabel: "
         "\"\", typeColor: \"primary\", priorityLabel: \"\", priorityColor: \"primary\", updatedAge: \"\", "
         "hasAttachments: false, userUnread: 0 }) }"},
        {"a notification's title, text and category",
         "import Pellmar.screens.notifications\nNotificationCard { width: 400; title: %1; content: %1; "
         "categoryLabel: %1 }"},
        {"an announcement's author",
         "import Pellmar.screens.announcements\nAnnouncementCard { width: 400; author: %1; time: \"\"; content: "
         "\"x\"; markdown: false }"},
    };
    for (const Kind &kind : kinds) {
        for (const QString &text : hostile) {
            SCOPED_TRACE(std::string(kind.name) + ": " + text.toStdString());
            QmlHarness harness(QmlHarness::Animations::Off);
            const QString literal = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
            const QString qml = QString::fromLatin1(kind.qml).arg(literal.mid(1, literal.size() - 2));
            ASSERT_TRUE(harness.loadText(qml.toUtf8())) << harness.errors().toStdString();
            ASSERT_TRUE(harness.waitSettled());
            QList<QQuickItem *> shown;
            textsHolding(harness.root(), text, shown);
            ASSERT_FALSE(shown.isEmpty()) << "the text is not shown as it was written";
            // Drawn as written, character by character: plain text, never read as markup.
            for (QQuickItem *label : shown)
                EXPECT_EQ(label->property("textFormat").toInt(), int(Qt::PlainText))
                    << label->objectName().toStdString();
        }
    }
    // What the views fetched would be there before a request made after them.
    const QList<QByteArray> heads = requestsAfterASentinel(listener);
    EXPECT_EQ(heads.size(), 1) << "a view fetched what outside text named: " << heads.join("\n").toStdString();
}

TEST_F(OutsideText, TheEngineLoadsWebPicturesOnlyThroughThePipeline)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(listener.serverPort());
    QmlHarness harness(QmlHarness::Animations::Off);
    // A picture a view names by its web address, and one that rich text names (which the engine
    // would fetch itself, past the URL interceptor).
    ASSERT_TRUE(
        harness.loadText(QStringLiteral("import QtQuick\nItem { width: 200; height: 200\n"
                                        "Image { objectName: \"picture\"; source: \"%1picture.png\" }\n"
                                        "Text { textFormat: Text.RichText; text: \"<img src='%1rich.png'>\" } }")
                             .arg(base)
                             .toUtf8()))
        << harness.errors().toStdString();
    ASSERT_TRUE(waitUntil([&] { return listener.hasPendingConnections(); }));
    QTcpSocket *socket = listener.nextPendingConnection();
    const QByteArray head = readHead(*socket);
    EXPECT_TRUE(head.startsWith("GET /picture.png ")) << head.toStdString();
    // Fetched by the pipeline, so as the program's own request.
    EXPECT_TRUE(head.contains("\r\nUser-Agent: Pellmar-Client/")) << head.toStdString();
    socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket->disconnectFromHost();
    ASSERT_TRUE(waitUntil([] {
        for (const LogEntry &e : Logger::instance().recent()) {
            if (e.message.startsWith(QStringLiteral("EngineUrlPolicy: refused to fetch "))
                && e.message.endsWith(QStringLiteral("/rich.png")))
                return true;
        }
        return false;
    }));
    const QList<QByteArray> heads = requestsAfterASentinel(listener);
    EXPECT_EQ(heads.size(), 1) << heads.join("\n").toStdString();
}
