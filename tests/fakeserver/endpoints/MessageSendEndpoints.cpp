// SPDX-License-Identifier: GPL-3.0-or-later
// Sending: POST /message/send and the socket's "message.plain" and "message.file" packets, each
// acknowledged with "message.ack" as the test scripts it (see MessageCenter).
#include "FakeServer.h"
#include "endpoints/MessageCenter.h"

namespace pm::fake {

// Counts the arrival, takes the next scripted behaviour, reads the packet, lets accept() store it
// unless the script forbids that, and then sends, holds or withholds the acknowledgement.
void MessageCenter::onSocketMessage(int connection, qint64 uid, const Json &packet)
{
    MemberReader top{packet};
    const std::optional<QString> clientMid = top.text("client_mid");
    // Counted before the script is looked at, so packets that are lost or refused count as well.
    if (clientMid)
        ++m_socketArrivals[*clientMid];
    Ack how = m_defaultAck;
    // Each packet uses up one script entry, even a malformed one, so a script has to be as long as
    // the packets it should cover.
    if (!m_ackScript.empty()) {
        how = std::move(m_ackScript.front());
        m_ackScript.pop_front();
    }

    std::optional<Outgoing> message;
    const auto content = packet.find("content");
    if (content != packet.end() && content->is_object()) {
        MemberReader in{*content};
        Outgoing m;
        m.clientMid = clientMid;
        // A missing recipient becomes empty text and is refused by accept() with "bad_recipient";
        // one of the wrong type sets bad and ends as "bad_request".
        m.recipient = in.text("send_to").value_or(QString());
        m.quote = in.integer("quote").value_or(-1);
        if (packet.at("type") == "message.file") {
            m.contentType = QStringLiteral("file");
            m.content = in.text("file_hashes").value_or(QString());
            m.durationMs = in.integer("duration_ms");
        } else {
            m.contentType = QStringLiteral("plain");
            m.content = in.text("plain").value_or(QString());
        }
        // Both readers count: a client id of the wrong type spoils the packet just as a bad member
        // of the content does.
        if (!in.bad && !top.bad)
            message = std::move(m);
    }

    // Leaves before accept(), so a resend of this client id is treated as the first copy.
    if (how.kind == Ack::Kind::lose)
        return;
    std::optional<QString> refusal;
    std::optional<Stored> stored;
    // A scripted refusal never reaches accept(): the client id stays free and a later resend can
    // be stored.
    if (how.kind == Ack::Kind::fail || (how.kind == Ack::Kind::hold && !how.error.isEmpty())) {
        refusal = how.error;
    } else if (!message) {
        refusal = QStringLiteral("bad_request");
    } else {
        // The kinds drop and close also pass through here, so their message is stored and pushed
        // although the sender hears nothing. The resend then gets the first mid.
        std::variant<Stored, QString> outcome = accept(uid, *message);
        if (const QString *code = std::get_if<QString>(&outcome))
            refusal = *code;
        else
            stored = std::get<Stored>(outcome);
    }
    Json ack = Json::object();
    ack["type"] = "message.ack";
    if (stored)
        ack["mid"] = stored->mid;
    // Echoed in failures too, so that the client can tell which of its messages was refused.
    if (clientMid)
        ack["client_mid"] = clientMid->toStdString();
    if (stored)
        ack["room_seq"] = stored->seq;
    ack["status"] = stored ? "sent" : "failed";
    if (refusal)
        ack["error"] = refusal->toStdString();

    switch (how.kind) {
    case Ack::Kind::ack:
    case Ack::Kind::fail: (void)sendAck(connection, ack); break;
    // What is held is the finished answer: a later release sends the outcome of this moment, even
    // if rights or limits have changed since.
    case Ack::Kind::hold: m_held.emplace_back(connection, std::move(ack)); break;
    case Ack::Kind::drop:
    case Ack::Kind::lose: break;
    case Ack::Kind::close: m_server.realtime().close(connection); break;
    }
}

SecretReply MessageCenter::answerSend(const SecretCall &call)
{
    MemberReader in{call.inner};
    const std::optional<QString> clientMid = in.text("client_mid");
    if (clientMid)
        ++m_httpArrivals[*clientMid];
    // Scripted replies come before authentication and reading, so they answer any call, even one
    // that would be refused; the arrival is already counted.
    if (!m_sendScript.empty()) {
        SecretReply reply = std::move(m_sendScript.front());
        m_sendScript.pop_front();
        return reply;
    }
    const Caller caller = call.server.authenticate(call.inner);
    if (caller.refusal)
        return *caller.refusal;

    Outgoing m;
    m.clientMid = clientMid;
    const std::optional<QString> recipient = in.text("recipient");
    const std::optional<QString> content = in.text("content");
    m.contentType = in.text("content_type").value_or(QStringLiteral("plain"));
    const std::optional<QString> fileHash = in.text("file_hash");
    m.quote = in.integer("quote").value_or(-1);
    m.forwarded = in.integer("forwarded").value_or(-1);
    m.durationMs = in.integer("duration_ms");
    // Unlike on the socket, a missing recipient or content is a bad request at once. "redirect" is
    // refused here although accept() knows it, so a client cannot pass off a plain send as a
    // merged forward.
    if (in.bad || !recipient || !content
        || (m.contentType != QLatin1String("plain") && m.contentType != QLatin1String("file")))
        return SecretReply::error(QStringLiteral("bad_request"));
    m.recipient = *recipient;
    // For a file the hash takes the place of the content; without "file_hash" the content itself
    // is used as the hash. A "file_hash" sent with plain text is ignored.
    m.content = m.contentType == QLatin1String("file") && fileHash ? *fileHash : *content;

    std::variant<Stored, QString> outcome = accept(caller.account->uid, m);
    if (const QString *code = std::get_if<QString>(&outcome))
        return SecretReply::error(*code);
    const Stored &stored = std::get<Stored>(outcome);
    // A repeat gets the same mid and room_seq as the first copy, with nothing to mark it as a
    // repeat.
    return SecretReply::json({{"success", true}, {"mid", stored.mid}, {"room_seq", stored.seq}});
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(messageSend)
{
    using namespace pm::fake;
    server.secretRoute(QStringLiteral("/message/send"),
                       [](const SecretCall &call) { return MessageCenter::of(call.server).answerSend(call); });
    // The handlers run long after this function has returned, so they keep a pointer to the server
    // by value.
    FakeServer *owner = &server;
    // One handler serves both types and tells them apart by the packet's own "type".
    for (const char *type : {"message.plain", "message.file"}) {
        server.realtime().onClientPacket(QString::fromLatin1(type), [owner](int connection, qint64 uid, const Json &p) {
            MessageCenter::of(*owner).onSocketMessage(connection, uid, p);
        });
    }
}
