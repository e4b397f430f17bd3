// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "endpoints/MessageCenter.h"
#include "endpoints/SyncRooms.h"
#include "models/RoomRecords.h"
#include "services/api/ApiTestSupport.h"
#include "services/realtime/MessageSendApi.h"

#include <QHash>

#include <string>
#include <vector>

namespace pm::test {

/// The fake server selected, with a few accounts whose uid and password each call signs with.
class MessageApiTest : public ApiTest {
protected:
    void SetUp() override
    {
        // The base must run first, and the fake server has to be selected before account() can add
        // anyone to it.
        ApiTest::SetUp();
        // The echo setting belongs to the shared logger and outlives the test, which is why
        // TearDown sets it back.
        Logger::instance().setEchoToStderr(false);
        selectFakeServer();
        alice = account(QStringLiteral("alice"));
        bob = account(QStringLiteral("bob"));
        carol = account(QStringLiteral("carol"));
    }
    void TearDown() override
    {
        ApiTest::TearDown();
        Logger::instance().setEchoToStderr(true);
    }

    // The password follows from the name, "pw-alice" for alice, and is stored under the new uid so
    // that later calls can sign with the uid alone.
    qint64 account(const QString &name)
    {
        const QString password = QStringLiteral("pw-") + name;
        const qint64 uid = server->state().addAccount(name, password);
        passwords.insert(uid, password);
        return uid;
    }
    fake::MessageCenter &center() { return fake::MessageCenter::of(*server); }
    fake::SyncRooms &rooms() { return fake::SyncRooms::of(*server); }

    // A uid that account() did not create has no stored password and signs with an empty one.
    // Tests that need a wrong password call sendMessage directly.
    api::SendResult send(qint64 from, const QString &room, const QString &text, api::SendOptions options = {})
    {
        return await(api::sendMessage(from, passwords.value(from), text, room, std::move(options)), 20'000);
    }
    /// A text the fake server took in; its mid.
    qint64 sent(qint64 from, const QString &room, const QString &text)
    {
        const api::SendResult result = send(from, room, text);
        // GoogleTest's ASSERT macros only work in functions returning void, so a failed send is
        // recorded here and the test goes on with -1 as the mid.
        EXPECT_TRUE(result.isSent()) << result.error.toStdString();
        return result.mid.value_or(-1);
    }
    /// The last request to path as the endpoint wrote it: without the credentials and the
    /// envelope's own members.
    [[nodiscard]] fake::Json lastBody(const QString &path) const
    {
        const QList<fake::LoggedRequest> calls = server->requestsTo(path);
        // With no request logged, or none whose inner body was read, this is an empty object, so a
        // comparison fails cleanly instead of reading past the list.
        fake::Json body = calls.isEmpty() ? fake::Json::object() : calls.last().inner.value_or(fake::Json::object());
        // Erasing a key that is absent does nothing, so the body need not carry all four.
        for (const char *key : {"uid", "password", "token", "detail_error"})
            body.erase(key);
        return body;
    }
    // Keys come in the order the request carried them, so comparing with a list checks the order
    // as well as the set.
    [[nodiscard]] std::vector<std::string> bodyKeys(const QString &path) const
    {
        std::vector<std::string> keys;
        const fake::Json body = lastBody(path);
        for (auto it = body.begin(); it != body.end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
    /// The credentials the last request to path was signed with.
    [[nodiscard]] fake::Json credentialsOf(const QString &path) const
    {
        const QList<fake::LoggedRequest> calls = server->requestsTo(path);
        const fake::Json inner = calls.isEmpty() ? fake::Json::object()
                                                 : calls.last().inner.value_or(fake::Json::object());
        // A member the request lacked shows up as null, so a missing credential can be told from
        // an empty one.
        return {{"uid", inner.value("uid", fake::Json())}, {"password", inner.value("password", fake::Json())}};
    }

    qint64 alice = 0;
    qint64 bob = 0;
    qint64 carol = 0;
    // Filled by account() and read wherever a call has to be signed.
    QHash<qint64, QString> passwords;
};

} // namespace pm::test
