// SPDX-License-Identifier: GPL-3.0-or-later
#include "UrlQuery.h"

#include <QUrlQuery>

namespace pm {

QueryItems queryItemsOf(const QUrl &url) { return QUrlQuery(url).queryItems(QUrl::FullyDecoded); }

void setQueryItem(QueryItems &items, const QString &key, const QString &value)
{
    for (auto &item : items) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    items.append({key, value});
}

QUrl withQueryItems(QUrl url, const QueryItems &items)
{
    // Encoded items pass through QUrlQuery as they are; taken over as encoded text, the URL
    // keeps them that way.
    QUrlQuery query;
    for (const auto &[key, value] : items)
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(key)),
                           QString::fromLatin1(QUrl::toPercentEncoding(value)));
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url;
}

} // namespace pm
