// SPDX-License-Identifier: GPL-3.0-or-later
// A forum search reply as the search page reads it: its two sections into rows of texts. Never a
// crash; no more rows than entries, every row with all its keys, and no line break left in a
// post's content.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "screens/forum/search/ForumSearchState.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body = fuzz::bytes(data, size).toByteArray();
    const std::optional<Json> reply = json::parse(QByteArrayView(body));
    if (!reply)
        return 0;
    for (const char *section : {"forums", "posts"}) {
        const QVariantList rows = forumSearchRows(*reply, section);
        const auto list = reply->is_object() ? reply->find(section) : reply->end();
        const size_t entries = reply->is_object() && list != reply->end() && list->is_array() ? list->size() : 0;
        if (size_t(rows.size()) > entries)
            fuzz::fail("more rows than entries", body);
        for (const QVariant &row : rows) {
            const QVariantMap map = row.toMap();
            for (const char *key : {"fid", "forum_name", "introduction", "pid", "title", "content"}) {
                if (!map.contains(QString::fromLatin1(key)))
                    fuzz::fail("a row without one of its keys", body);
            }
            const QString content = map.value(QStringLiteral("content")).toString();
            if (content.contains(u'\n') || content.contains(u'\r'))
                fuzz::fail("a line break left in a post's content", body);
        }
    }
    return 0;
}
