// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A bare WebSocket client that speaks the realtime handshake and frames with the client's own
// crypto, so the fake server's code and the client's are checked against each other.

#include "AwaitTask.h"
#include "FakeServer.h"
#include "core/Json.h"
#include "services/api/EnvelopeCrypto.h"

#include <QNetworkRequest>
#include <QUrl>
#include <QWebSocket>

namespace pm::test {

// Connects to the fake server, wraps an AES key for it, and seals and opens frames under that key.
// Received frames are stored raw as they arrive; open(), packets(), count() and waitFor() decrypt
// them on demand with the current key. The order of calls is waitOpen(), exchangeKey(), then
// send(), which signIn() runs in one go. Tests that need a faulty or unusual exchange call the
// steps themselves.
[[nodiscard]] inline std::optional<Json> parseJson(const QByteArray &text) { return json::parse(QByteArrayView(text)); }

class RealtimeTestClient {
public:
    RealtimeTestClient(quint16 port, bool tls)
    {
        // Connected before open() so that no early signal is missed. The callbacks capture this,
        // so a client must stay at its address.
        QObject::connect(&socket, &QWebSocket::textMessageReceived,
                         [this](const QString &text) { texts.append(text.toUtf8()); });
        QObject::connect(&socket, &QWebSocket::binaryMessageReceived,
                         [this](const QByteArray &bytes) { binaries.append(bytes); });
        // A flag and not the socket's state, because a socket that has yet to connect is also
        // unconnected. It is not reset, so one object stands for one connection.
        QObject::connect(&socket, &QWebSocket::disconnected, [this] { disconnected = true; });
        QObject::connect(&socket, &QWebSocket::pong, [this] { ++controlPongs; });
        QNetworkRequest request(QUrl(QStringLiteral("%1://127.0.0.1:%2").arg(tls ? "wss" : "ws").arg(port)));
        request.setRawHeader("User-Agent", "Pellmar-Client/0.0.1 (official, qt-network, linux)");
        socket.open(request);
    }

    bool waitOpen()
    {
        return waitUntil([this] { return socket.state() == QAbstractSocket::ConnectedState; });
    }
    bool waitClosed()
    {
        return waitUntil([this] { return disconnected; });
    }

    // The bytes pass through QString, so invalid UTF-8 would be replaced on the way. To deliver
    // such bytes a test has to seal them first.
    void sendText(const QByteArray &text) { socket.sendTextMessage(QString::fromUtf8(text)); }

    // The type goes in before the key; the server logs the swapped order as an error.
    static QByteArray keyExchangeText(const QByteArray &key, const QString &serverPem)
    {
        Json packet = Json::object();
        packet["type"] = "REQ.UPDATE_AES_KEY";
        packet["aes_key"] = base64Encode(rsaOaepEncrypt(key, parseRsaPublicKeyPem(serverPem))).toStdString();
        return json::dump(packet);
    }

    void exchangeKey(const QString &serverPem)
    {
        // Stored before sending, so that answers can be opened. The server does not confirm the
        // exchange, and a packet sealed before this call would use an empty key.
        key = randomAesKey();
        sendText(keyExchangeText(key, serverPem));
    }

    /// A frame {"iv","content"} holding these bytes under a key.
    [[nodiscard]] static QByteArray sealUnder(const QByteArray &key, const QByteArray &plain)
    {
        // A new IV for each frame, as the server logs one that is used twice.
        const QByteArray iv = randomIv();
        Json frame = Json::object();
        frame["iv"] = base64Encode(iv).toStdString();
        frame["content"] = base64Encode(aesCbcEncrypt(plain, key, iv)).toStdString();
        return json::dump(frame);
    }
    [[nodiscard]] QByteArray seal(const QByteArray &plain) const { return sealUnder(key, plain); }
    void send(const Json &packet) { sendText(seal(json::dump(packet))); }

    static Json tokenLogin(const QString &token)
    {
        Json packet = Json::object();
        packet["type"] = "AUTH.LOGIN";
        packet["token"] = token.toStdString();
        return packet;
    }
    static Json passwordLogin(qint64 uid, const QString &password)
    {
        Json packet = Json::object();
        packet["type"] = "AUTH.LOGIN";
        // Stays a number: the server refuses a login whose uid is text.
        packet["uid"] = uid;
        packet["password"] = password.toStdString();
        return packet;
    }
    static Json ofType(const char *type)
    {
        Json packet = Json::object();
        packet["type"] = type;
        return packet;
    }

    /// The packet of an encrypted text frame, as the client reads it; nullopt for anything else.
    [[nodiscard]] std::optional<Json> open(const QByteArray &text) const
    {
        try {
            const std::optional<Json> frame = parseJson(text);
            if (!frame || !frame->is_object())
                return std::nullopt;
            // at() throws when a member is missing, and the catch below turns that into nullopt,
            // so plain frames are skipped and not reported as failures.
            const QByteArray iv = base64Decode(QByteArray::fromStdString(frame->at("iv").get<std::string>()));
            const QByteArray cipher = base64Decode(QByteArray::fromStdString(frame->at("content").get<std::string>()));
            std::optional<Json> packet = parseJson(decodeUtf8Strict(aesCbcDecrypt(cipher, key, iv)).toUtf8());
            if (!packet || !packet->is_object())
                return std::nullopt;
            return packet;
        } catch (const std::exception &) {
            return std::nullopt;
        }
    }

    /// Every encrypted packet received so far, in order.
    [[nodiscard]] QList<Json> packets() const
    {
        // Decrypts the whole history on each call, so after a second key exchange the earlier
        // frames would no longer open.
        QList<Json> out;
        for (const QByteArray &text : texts) {
            if (auto packet = open(text))
                out.append(*packet);
        }
        return out;
    }
    [[nodiscard]] int count(const char *type) const
    {
        const QList<Json> all = packets();
        return int(
            std::count_if(all.begin(), all.end(), [type](const Json &p) { return p.value("type", "") == type; }));
    }
    // Counts from the start of the connection, not from this call. To wait for a further packet,
    // pass the earlier count plus one.
    bool waitFor(const char *type, int atLeast = 1)
    {
        return waitUntil([&] { return count(type) >= atLeast; });
    }

    /// Key exchange and sign-in, then the server's answer.
    bool signIn(const QString &serverPem, const Json &login)
    {
        if (!waitOpen())
            return false;
        exchangeKey(serverPem);
        send(login);
        // Needs the encrypted answer; a plain one is not counted and makes this return false after
        // the wait.
        return waitFor("AUTH.LOGIN_SUCCEEDED");
    }

    QWebSocket socket;
    QByteArray key;
    // Raw payloads of the text frames, including those that do not decrypt.
    QList<QByteArray> texts;
    QList<QByteArray> binaries;
    bool disconnected = false;
    // Answers to WebSocket control pings, separate from the PONG packets that count() finds.
    int controlPongs = 0;
};

} // namespace pm::test
