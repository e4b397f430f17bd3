// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestApp.h"
#include "models/ChatMessage.h"
#include "screens/search/UniversalSearchState.h"
#include "services/realtime/OneShot.h"

#include <QCoreApplication>
#include <QHash>

#include <exception>
#include <functional>
#include <memory>

namespace pm::test {

/// One answer of a port: a value or the failure it throws.
template <typename T>
struct PortAnswer {
    // Carries no meaning once error is set; fail() fills it with a default T.
    T value{};
    // Null means the request succeeded.
    std::exception_ptr error;
};

// Turns a shot into the task a port returns. The shot is taken by value, so the waiting coroutine
// keeps its own handle however long the test holds the answer back. A stored error is rethrown
// inside the coroutine and so reaches whoever awaits the task.
template <typename T>
QCoro::Task<T> answerOf(realtime::OneShot<PortAnswer<T>> shot)
{
    const PortAnswer<T> answer = co_await shot.wait();
    if (answer.error)
        std::rethrow_exception(answer.error);
    co_return answer.value;
}

/// A request a port was asked, answered at once unless the fake holds its answers.
template <typename T>
struct PortCall {
    QString keyword;
    int offset = 0;
    // Copies of a call have to complete the same request: start() waits on one copy while the test
    // answers the one kept in the list.
    realtime::OneShot<PortAnswer<T>> shot;

    void answer(T value) const { shot.complete({std::move(value), {}}); }
    template <typename E>
    void fail(E error) const
    {
        // The exception is stored by its static type E, so pass the concrete type a caller is
        // meant to catch.
        shot.complete({T{}, std::make_exception_ptr(std::move(error))});
    }
};

inline UserSearchHit userHit(qint64 uid, const QString &name) { return {uid, name, QStringLiteral("sign ") + name}; }
inline GroupSearchHit groupHit(qint64 gid, const QString &name)
{
    // The numbers follow from the gid: 1 gives 10 members with neither direct join nor review, 2
    // gives 20 members and direct join, 3 gives 30 members and review, 6 allows both.
    return {gid, name, QStringLiteral("about ") + name, gid * 10, gid % 2 == 0, gid % 3 == 0};
}
inline MessageSearchHit messageHit(const QString &room, const QString &text, qint64 id = 1)
{
    ChatMessage::Data data;
    data.id = QString::number(id);
    data.mid = id;
    data.text = text;
    // Later ids get later times: id 2 is stamped 1002.
    data.timestampMs = 1000 + id;
    return {room, ChatMessage(std::move(data))};
}

/// The universal search's ports with every answer in the test's hands; by default each
/// request answers at once with hits named after its keyword.
class SearchPortsFake {
public:
    // Looked at when a request starts, so switching it off later leaves earlier requests waiting.
    bool hold = false; // the requests wait for answer()/fail()
    bool signedIn = true;
    std::optional<qint64> serverMinimum;
    int usersPerSearch = 2;
    int groupsPerPage = 2;
    bool groupsHaveMore = false;
    QHash<QString, QString> aliases;
    QList<PortCall<QList<UserSearchHit>>> userCalls;
    QList<PortCall<GroupSearchPage>> groupCalls;
    QList<PortCall<QList<MessageSearchHit>>> messageCalls;

    // The ports capture this fake and read its fields at each call, so a test can change them
    // between searches. The fake must outlive the state that uses them.
    UniversalSearchPorts ports()
    {
        // A port that is not replaced below keeps its live implementation.
        UniversalSearchPorts p = UniversalSearchPorts::live();
        p.session = [this]() -> std::optional<SearchSession> {
            if (!signedIn)
                return std::nullopt;
            return SearchSession{1, QStringLiteral("pw")};
        };
        p.searchUsers = [this](SearchSession, QString keyword) {
            return start(userCalls, keyword, 0, usersOf(keyword));
        };
        p.searchGroups = [this](SearchSession, QString keyword, int offset) {
            return start(groupCalls, keyword, offset, pageOf(keyword, offset));
        };
        p.searchMessages = [this](QString keyword) {
            return start(messageCalls, keyword, 0,
                         {messageHit(QStringLiteral("G1"), keyword + QStringLiteral(" said"), 1),
                          messageHit(QStringLiteral("U5"), QStringLiteral("and ") + keyword, 2)});
        };
        p.roomDisplayName = [this](const QString &room, const QString &fallback) {
            return aliases.value(room, fallback);
        };
        p.baseUrl = [] { return answered(QStringLiteral("http://srv")); };
        p.minimumLength = [this](QString) { return answered(serverMinimum); };
        return p;
    }

    [[nodiscard]] QList<UserSearchHit> usersOf(const QString &keyword) const
    {
        QList<UserSearchHit> out;
        for (int i = 0; i < usersPerSearch; ++i)
            out.append(userHit(100 + i, keyword + QString::number(i)));
        return out;
    }
    // Numbers run on from the offset, so pages join without gaps or repeats: offset 20 starts with
    // gid 21, named keyword plus "20".
    [[nodiscard]] GroupSearchPage pageOf(const QString &keyword, int offset) const
    {
        GroupSearchPage page;
        for (int i = 0; i < groupsPerPage; ++i)
            page.groups.append(groupHit(offset + i + 1, keyword + QString::number(offset + i)));
        page.hasMore = groupsHaveMore;
        return page;
    }

    /// Answers every held request still open with its default, so no coroutine stays suspended.
    void releaseAll()
    {
        // Calls already answered are answered again here, so this leans on a shot putting up with
        // a second complete().
        for (const auto &c : userCalls)
            c.answer(usersOf(c.keyword));
        for (const auto &c : groupCalls)
            c.answer(pageOf(c.keyword, c.offset));
        // Message requests get an empty list here, not the two hits of an unheld request.
        for (const auto &c : messageCalls)
            c.answer({});
        // Several rounds, because a coroutine that resumes can queue further events.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }

private:
    template <typename T>
    static QCoro::Task<T> answered(T value)
    {
        co_return value;
    }
    // A plain function, not a coroutine: the call is recorded as soon as the port is called, even
    // if nobody awaits the task.
    template <typename T>
    QCoro::Task<T> start(QList<PortCall<T>> &calls, const QString &keyword, int offset, T value)
    {
        PortCall<T> call{keyword, offset, {}};
        calls.append(call);
        if (!hold)
            call.answer(std::move(value));
        return answerOf(call.shot);
    }
};

} // namespace pm::test
