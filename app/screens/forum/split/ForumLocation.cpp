// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumLocation.h"

#include <QStringList>
#include <QUrl>

namespace pm {

ForumLocation parseForumLocation(const QString &location)
{
    // Only the path counts; a query or fragment must not become part of an id.
    const QString path = QUrl(location).path();
    QStringList segments = path.split(u'/');
    if (!segments.isEmpty() && segments.first().isEmpty())
        segments.removeFirst();
    ForumLocation out;
    if (segments.size() < 2 || segments.at(0) != QLatin1String("forum"))
        return out;
    const QString &second = segments.at(1);
    if (second == QLatin1String("search")) {
        out.isSearch = true;
        return out;
    }
    if (second.isEmpty())
        return out;
    out.forumId = second;
    if (segments.size() >= 4 && segments.at(2) == QLatin1String("post"))
        out.postId = segments.at(3);
    return out;
}

} // namespace pm
