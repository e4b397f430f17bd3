// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageParts.h"

#include "RecordReaders.h"
#include "core/Json.h"

namespace pm {

using namespace rec;

namespace {

std::optional<qint64> loose(const Json &object, std::string_view key)
{
    const Json *v = get(object, key);
    return v ? parseLooseInt(*v) : std::nullopt;
}

std::optional<qint64> looseFirst(const Json &object, std::initializer_list<std::string_view> keys)
{
    // The member is chosen before it is parsed, so a value that does not read as a number is not
    // made up for by a later key.
    const Json *v = first(object, keys);
    return v ? parseLooseInt(*v) : std::nullopt;
}

std::optional<QString> looseTextFirst(const Json &object, std::initializer_list<std::string_view> keys)
{
    const Json *v = first(object, keys);
    return v ? std::optional<QString>(looseText(*v)) : std::nullopt;
}

bool sameBytes(const std::optional<QByteArray> &a, const std::optional<QByteArray> &b)
{
    // Absent bytes equal only absent bytes; an empty array is not the same as none.
    if (!a || !b)
        return !a && !b;
    // Two arrays sharing one buffer are equal without a look at their contents, which matters for
    // large files.
    return a->isSharedWith(*b) || *a == *b;
}

} // namespace

// ---- MessageMedia

std::optional<MessageMedia> MessageMedia::fromJson(const Json &json)
{
    try {
        // bytes is not read, so media loaded from the local form starts without it;
        // mergeMessageLists puts it back from lists still in memory.
        MessageMedia m;
        m.path = text(json, "path").value_or(QString());
        m.fileName = text(json, "fileName");
        m.fileSize = loose(json, "fileSize");
        m.mimeType = text(json, "mimeType");
        m.aspectRatio = real(json, "aspectRatio");
        m.fileHash = text(json, "fileHash");
        m.width = loose(json, "width");
        m.height = loose(json, "height");
        m.blurhash = text(json, "blurhash");
        m.hasThumb = isTrue(json, "hasThumb");
        m.durationMs = loose(json, "durationMs");
        return m;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json MessageMedia::toJson() const
{
    // The first five keys are always written, as null when unset. The others are left out when
    // unset, and hasThumb when false.
    Json j = Json::object();
    j["path"] = str(path);
    j["fileName"] = orNull(fileName);
    j["fileSize"] = orNull(fileSize);
    j["mimeType"] = orNull(mimeType);
    j["fileHash"] = orNull(fileHash);
    if (width)
        j["width"] = *width;
    if (height)
        j["height"] = *height;
    if (aspectRatio)
        j["aspectRatio"] = *aspectRatio;
    if (blurhash)
        j["blurhash"] = str(*blurhash);
    if (durationMs)
        j["durationMs"] = *durationMs;
    if (hasThumb)
        j["hasThumb"] = true;
    return j;
}

MessageMedia MessageMedia::copyWith(const MessageMediaChanges &c) const
{
    // An unset change keeps the old value, so this can replace an optional field but cannot clear
    // one.
    MessageMedia m = *this;
    if (c.path)
        m.path = *c.path;
    if (c.aspectRatio)
        m.aspectRatio = c.aspectRatio;
    if (c.bytes)
        m.bytes = c.bytes;
    if (c.fileHash)
        m.fileHash = c.fileHash;
    if (c.width)
        m.width = c.width;
    if (c.height)
        m.height = c.height;
    if (c.blurhash)
        m.blurhash = c.blurhash;
    if (c.hasThumb)
        m.hasThumb = *c.hasThumb;
    return m;
}

bool MessageMedia::matches(const MessageMedia &o) const
{
    const bool common = fileName == o.fileName && fileSize == o.fileSize && mimeType == o.mimeType
        && aspectRatio == o.aspectRatio && blurhash == o.blurhash && durationMs == o.durationMs
        && hasThumb == o.hasThumb;
    if (!common)
        return false;
    // With the same bytes on both sides, path, hash, width and height are ignored. A picked file
    // whose path changes from a local one to its hash therefore still matches.
    if (bytes && o.bytes && sameBytes(bytes, o.bytes))
        return true;
    // Equal bytes have returned already, so sameBytes holds here only if neither side has any.
    // Media with bytes thus never matches media without them.
    return path == o.path && fileHash == o.fileHash && width == o.width && height == o.height
        && sameBytes(bytes, o.bytes);
}

// ---- MessagePreview

std::optional<MessagePreview> MessagePreview::fromJson(const Json &json)
{
    try {
        MessagePreview p;
        p.mid = loose(json, "mid");
        p.senderUid = loose(json, "senderUid");
        p.senderName = text(json, "senderName");
        p.content = text(json, "content").value_or(QString());
        p.contentType = text(json, "contentType").value_or(QStringLiteral("plain"));
        p.fileHash = text(json, "fileHash");
        p.fileName = text(json, "fileName");
        p.isDeleted = boolean(json, "isDeleted").value_or(false);
        p.isMissing = boolean(json, "isMissing").value_or(false);
        return p;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json MessagePreview::toJson() const
{
    Json j = Json::object();
    j["mid"] = orNull(mid);
    j["senderUid"] = orNull(senderUid);
    j["senderName"] = orNull(senderName);
    j["content"] = str(content);
    j["contentType"] = str(contentType);
    j["fileHash"] = orNull(fileHash);
    j["fileName"] = orNull(fileName);
    j["isDeleted"] = isDeleted;
    j["isMissing"] = isMissing;
    return j;
}

MessagePreview MessagePreview::fromServerJson(const Json &json, std::optional<qint64> fallbackMid)
{
    MessagePreview p;
    p.mid = looseFirst(json, {"mid", "message_id"});
    // The object's own mid wins; the caller's is used only if none could be read.
    if (!p.mid)
        p.mid = fallbackMid;
    p.senderUid = looseFirst(json, {"sender_uid", "uid"});
    p.senderName = looseTextFirst(json, {"sender_name", "username"});
    p.content = looseTextFirst(json, {"content", "text"}).value_or(QString());
    p.contentType = looseTextFirst(json, {"content_type", "type"}).value_or(QStringLiteral("plain"));
    p.fileHash = looseText(json, "file_hash");
    p.fileName = looseText(json, "file_name");
    // Either sign is enough: a deletion time marks the message deleted even without the flag.
    p.isDeleted = isTrue(json, "deleted") || isPresent(json, "deleted_at");
    p.isMissing = isTrue(json, "missing") || isTrue(json, "not_found");
    return p;
}

std::optional<MessagePreview> MessagePreview::fromServerValue(const Json *value, std::optional<qint64> mid)
{
    // An object wins even if it is empty; mid then only fills in for a missing one. Without an
    // object, mid 5 gives a placeholder, while -1 or no mid gives nullopt.
    if (value && value->is_object())
        return fromServerJson(*value, mid);
    if (mid && *mid >= 0)
        return missingPlaceholder(*mid);
    return std::nullopt;
}

MessagePreview MessagePreview::missingPlaceholder(qint64 mid)
{
    MessagePreview p;
    p.mid = mid;
    p.isMissing = true;
    return p;
}

MessagePreview MessagePreview::withSenderName(const std::optional<QString> &name) const
{
    MessagePreview p = *this;
    // The name is assigned as given, so nullopt clears it, unlike the changes in
    // MessageMedia::copyWith.
    p.senderName = name;
    return p;
}

// ---- MergedForwardItem

std::optional<MergedForwardItem> MergedForwardItem::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        MergedForwardItem item;
        item.mid = loose(json, "mid");
        // In these lists the server's key comes first and the local spelling second.
        item.senderUid = looseFirst(json, {"sender_uid", "senderUid"});
        item.senderName = looseTextFirst(json, {"sender_name", "senderName"});
        item.content = looseText(json, "content").value_or(QString());
        item.contentType = looseTextFirst(json, {"content_type", "contentType"}).value_or(QStringLiteral("plain"));
        item.fileHash = looseTextFirst(json, {"file_hash", "fileHash"});
        item.fileName = looseTextFirst(json, {"file_name", "fileName"});
        const Json *t = first(json, {"send_time", "sendTime"});
        // The time is checked strictly while the fields above are read loosely: a send_time given
        // as text fails the item, and a missing one reads as 0.
        if (t && !t->is_number())
            fail("send_time", "number");
        item.sendTime = t ? t->get<double>() : 0.0;
        return item;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json MergedForwardItem::toJson() const
{
    Json j = Json::object();
    j["mid"] = orNull(mid);
    j["sender_uid"] = orNull(senderUid);
    // Unlike the other optional members, an unset name is left out and not written as null.
    if (senderName)
        j["sender_name"] = str(*senderName);
    j["content"] = str(content);
    j["content_type"] = str(contentType);
    j["file_hash"] = orNull(fileHash);
    j["file_name"] = orNull(fileName);
    j["send_time"] = sendTime;
    return j;
}

// ---- MergedForwardBundle

std::optional<MergedForwardBundle> MergedForwardBundle::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    // Stands in for a missing source_room, so the lookups below need no branch. It is static so
    // that the reference to it stays valid.
    static const Json kEmpty = Json::object();
    const Json *room = object(json, "source_room");
    const Json &source = room ? *room : kEmpty;

    MergedForwardBundle b;
    // The server states the type inside source_room; the second test reads the flag that toJson
    // writes.
    b.sourceIsGroup = (get(source, "type") && looseText(*get(source, "type")) == QLatin1String("group"))
        || isTrue(json, "sourceIsGroup");
    b.version = loose(json, "version").value_or(2);
    b.kind = looseText(json, "kind").value_or(QStringLiteral("history_segment"));
    b.sourceRoomId = looseTextFirst(json, {"source_room_id", "sourceRoomId"});
    // A room id beside source_room wins over the id inside it. For the name it is the other way
    // round: source_room is asked first.
    if (!b.sourceRoomId)
        b.sourceRoomId = looseText(source, "id");
    b.sourceRoomName = looseText(source, "name");
    if (!b.sourceRoomName)
        b.sourceRoomName = looseText(json, "sourceRoomName");
    b.redirectedBy = looseFirst(json, {"redirected_by", "redirectedBy"});

    if (const Json *items = get(json, "messages"); items && items->is_array()) {
        b.messages.reserve(static_cast<qsizetype>(items->size()));
        for (const Json &itemJson : *items) {
            auto item = MergedForwardItem::fromJson(itemJson);
            // One unreadable item rejects the whole bundle, where a group preview skips entries
            // without a uid.
            if (!item)
                return std::nullopt;
            b.messages.append(std::move(*item));
        }
    }
    // A count that was sent is kept even if it differs from the list: 100 with 20 items stays 100.
    // Only without one is the list counted, so this must follow the loop.
    b.messageCount = looseFirst(json, {"message_count", "messageCount"}).value_or(b.messages.size());
    return b;
}

Json MergedForwardBundle::toJson() const
{
    Json j = Json::object();
    j["version"] = version;
    j["kind"] = str(kind);
    j["sourceRoomId"] = orNull(sourceRoomId);
    j["sourceRoomName"] = orNull(sourceRoomName);
    j["sourceIsGroup"] = sourceIsGroup;
    j["messageCount"] = messageCount;
    j["redirectedBy"] = orNull(redirectedBy);
    // Starts as an explicit array, so a bundle without items is written as an empty list and not
    // as null.
    Json items = Json::array();
    for (const auto &item : messages)
        items.push_back(item.toJson());
    j["messages"] = std::move(items);
    return j;
}

std::optional<MergedForwardBundle> MergedForwardBundle::tryParse(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    auto decoded = json::parse(text);
    // Message content can be valid JSON without being a bundle, such as a bare number, so anything
    // but an object is refused.
    if (!decoded || !decoded->is_object())
        return std::nullopt;
    auto bundle = fromJson(*decoded);
    // fromJson accepts a bundle without items, so an unrelated object such as {} would pass;
    // requiring an item rules it out.
    if (!bundle || bundle->messages.isEmpty())
        return std::nullopt;
    return bundle;
}

bool MergedForwardBundle::matches(const MergedForwardBundle &o) const
{
    // Comparing the sizes here is what makes at(i) valid for both lists in the loop.
    if (sourceRoomId != o.sourceRoomId || sourceRoomName != o.sourceRoomName || messageCount != o.messageCount
        || messages.size() != o.messages.size())
        return false;
    for (qsizetype i = 0; i < messages.size(); ++i) {
        const auto &a = messages.at(i);
        const auto &b = o.messages.at(i);
        // Sender names and send times are not compared, so bundles differing only in those match
        // here, though operator== tells them apart. The items must also be in the same order.
        if (a.mid != b.mid || a.senderUid != b.senderUid || a.content != b.content || a.contentType != b.contentType
            || a.fileHash != b.fileHash || a.fileName != b.fileName)
            return false;
    }
    return true;
}

} // namespace pm
