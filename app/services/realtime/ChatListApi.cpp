// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatListApi.h"

#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/api/PmApiClient.h"

namespace pm::api {

// Turns the server's chat list reply into entries: queryChatList posts the request and passes the
// text to readChatList, where a bad reply costs the whole list but a bad row only itself. Nothing
// is kept between calls.
QString replyErrorText(const Json &error)
{
    return error.is_string() ? json::toQt(error.get<std::string>()) : json::dumpString(error);
}

std::optional<QList<ChatListEntry>> readChatList(const QString &text)
{
    try {
        const std::optional<Json> value = json::parse(text);
        if (!value)
            throw std::runtime_error("the reply is not JSON");
        // An object without an error member, such as {}, falls through to the list check and is
        // logged as a parse failure instead.
        if (value->is_object() && json::member(*value, "error")) {
            appLogger().warning(QStringLiteral("queryChatList server error: ")
                                + replyErrorText(*json::member(*value, "error")));
            return std::nullopt;
        }
        // This throw, like the one above, ends in the catch below, so the caller gets nullopt and
        // no exception.
        if (!value->is_array())
            throw std::runtime_error("the reply is not a list");
        QList<ChatListEntry> entries;
        for (const Json &item : *value) {
            std::optional<ChatListEntry> entry = ChatListEntry::fromJson(item);
            // One unreadable row must not empty the whole chat list.
            if (!entry) {
                appLogger().warning(QStringLiteral("queryChatList: skipped an entry that does not read"));
                continue;
            }
            if (!isValidRoomKey(entry->roomId)) {
                // Only the first 40 characters are logged, so an overlong key cannot flood the
                // log.
                appLogger().warning(QStringLiteral("queryChatList: skipped an entry with the room key \"%1\"")
                                        .arg(entry->roomId.left(40)));
                continue;
            }
            entries.append(std::move(*entry));
        }
        // An empty array, or one whose rows were all skipped, gives an empty list, which callers
        // can tell apart from the nullopt of a failure.
        return entries;
    } catch (...) {
        appLogger().error(QStringLiteral("queryChatList parse failed"), currentFailureText());
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QList<ChatListEntry>>> queryChatList(qint64 uid, QString password)
{
    QCoro::Task<std::optional<QString>> posting = PmApiClient::instance().secretPost(QStringLiteral("/chat/list"),
                                                                                     Json::object(), uid, password);
    const std::optional<QString> text = co_await posting;
    if (!text)
        co_return std::nullopt;
    co_return readChatList(*text);
}

} // namespace pm::api
