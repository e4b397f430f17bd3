// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageHistoryApi.h"
#include "ChatListApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

namespace pm::api {

// "target_uid" is sent for groups as well; "group_id" is added only when there is one. For target
// 5, no group and mid 0 the body is {"target_uid": 5, "before_mid": 0, "limit": 50}.
Json historyRequestBody(qint64 targetUid, std::optional<qint64> groupId, qint64 beforeMid)
{
    Json body = Json::object();
    body["target_uid"] = targetUid;
    body["before_mid"] = beforeMid;
    body["limit"] = kHistoryPageSize;
    if (groupId)
        body["group_id"] = *groupId;
    return body;
}

ChatMessageList readMessageHistory(const QString &text, qint64 currentUid)
{
    try {
        const std::optional<Json> value = json::parse(text);
        if (!value)
            throw std::runtime_error("the reply is not JSON");
        // Only an object can carry a server error. An object without one falls through to the list
        // test below and fails there as a reply of the wrong shape.
        if (value->is_object() && json::member(*value, "error")) {
            appLogger().warning(QStringLiteral("queryMessageHistory server error: ")
                                + replyErrorText(*json::member(*value, "error")));
            return {};
        }
        if (!value->is_array())
            throw std::runtime_error("the reply is not a list");
        ChatMessageList messages;
        // An upper bound, as skipped items leave the list shorter than the reply.
        messages.reserve(static_cast<qsizetype>(value->size()));
        for (const Json &item : *value) {
            // The rest of the page still shows when one message does not read.
            if (std::optional<ChatMessage> message = ChatMessage::fromServerJson(item, currentUid))
                messages.append(std::move(*message));
            else
                appLogger().warning(QStringLiteral("queryMessageHistory: skipped an item that is not a message"));
        }
        return messages;
    } catch (...) {
        // An exception from any item also ends here and loses the whole page, whereas an item that
        // merely gives none costs only itself.
        appLogger().error(QStringLiteral("queryMessageHistory parse failed"), currentFailureText());
        return {};
    }
}

QCoro::Task<ChatMessageList> queryMessageHistory(qint64 uid, QString password, qint64 targetUid,
                                                 std::optional<qint64> groupId, qint64 beforeMid)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(
        QStringLiteral("/message/history"), historyRequestBody(targetUid, groupId, beforeMid), uid, password);
    const std::optional<QString> text = co_await posting;
    // An empty list also stands for a request without reply, so on its own it does not prove that
    // the history has ended.
    if (!text)
        co_return ChatMessageList{};
    // The uid that signed the request is also the user the messages are read for.
    co_return readMessageHistory(*text, uid);
}

} // namespace pm::api
