// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

namespace pm {

/// A query's items, decoded, in their order.
using QueryItems = QList<QPair<QString, QString>>;

/// The decoded items of the URL's query.
[[nodiscard]] QueryItems queryItemsOf(const QUrl &url);

/// Sets the key's value: the first item of that key keeps its place, a new key goes last.
void setQueryItem(QueryItems &items, const QString &key, const QString &value);

/// The URL with `items` as its query, each key and value encoded as a URI component (all but
/// the unreserved characters). QUrlQuery on its own leaves '+' as it is, which a server reads
/// as a space, and '/', ':', ',' and the like unencoded.
[[nodiscard]] QUrl withQueryItems(QUrl url, const QueryItems &items);

} // namespace pm
