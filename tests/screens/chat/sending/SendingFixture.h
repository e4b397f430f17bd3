// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An open chat screen of alice's on the fake server, with the server's message center at hand.

#include "ChatDetailFixture.h"
#include "endpoints/MessageCenter.h"
#include "platform/PlatformRegistry.h"
#include "plugins/QtClipboard.h"
#include "services/transfer/FileService.h"
#include "shell/alerts/SnackbarService.h"

#include <QBuffer>
#include <QImage>

namespace pm::test {

class SendingTest : public ChatDetailTest {
protected:
    void SetUp() override
    {
        ChatDetailTest::SetUp();
        peer = fake.server->state().addAccount(QStringLiteral("bob"), QStringLiteral("bob-password"));
        room = QStringLiteral("U") + QString::number(peer);
    }
    void TearDown() override
    {
        FileService::setUploader({});
        ChatDetailTest::TearDown();
    }

    fake::MessageCenter &center() { return fake::MessageCenter::of(*fake.server); }
    /// The system clipboard as the runner registers it; call before SetUp.
    static void registerClipboard()
    {
        platform::PlatformRegistry::instance()
            .registrarForPlugin(QStringLiteral("ClipboardPlugin"))
            .registerChannel(std::make_unique<runner::QtClipboard>(platform::names::kClipboard));
    }

    /// The composer holds text and the send runs to its end (the socket write or the HTTP reply).
    static bool send(ChatDetailState &state, const QString &text)
    {
        state.setComposerText(text);
        return awaitVoid(state.sendText(), 20'000);
    }
    /// The client id of the room's newest own message.
    static QString lastClientMid(const QString &room)
    {
        const ChatMessageList list = data().messagesFor(room);
        for (auto it = list.crbegin(); it != list.crend(); ++it)
            if (it->isMe() && it->hasClientMid())
                return *it->clientMid();
        return {};
    }
    static std::optional<ChatMessage> cached(const QString &room, const QString &clientMid)
    {
        return messageWithClientMid(data().messagesFor(room), clientMid);
    }
    static bool waitStatus(const QString &room, const QString &clientMid, MessageStatus status)
    {
        return waitUntil(
            [&] {
                const std::optional<ChatMessage> m = cached(room, clientMid);
                return m && m->status() == status;
            },
            20'000);
    }
    static QString snackbar() { return SnackbarService::instance().messageText(); }
    /// A small blue picture as PNG bytes.
    static QByteArray pngBytes()
    {
        QImage image(4, 4, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    /// The socket gone and the screen told so.
    static bool socketDown(ChatDetailState &state)
    {
        socket().disconnect();
        return waitUntil([&] { return !state.socketAuthenticated(); }, 20'000);
    }
    /// The screen of the peer's room, its first page in and the socket seen signed in.
    ChatDetailState &openRoom()
    {
        ChatDetailState &state = openLoaded(room);
        EXPECT_TRUE(waitUntil([&] { return state.socketAuthenticated(); }, 20'000));
        return state;
    }

    qint64 peer = 0;
    QString room;
};

} // namespace pm::test
