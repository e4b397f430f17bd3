// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QVariant>

namespace pm {

/// One page of a paged list.
template <typename T>
struct Page {
    QList<T> rows;
    /// Where the page after this one starts; handed to the next request, even one to the next source.
    QVariant next;
    /// This source has nothing after this page.
    bool last = false;
    /// Non-empty: the page failed (its rows are ignored) and may be asked for again.
    QString error;
};

/// Where a list's pages come from. A list asks its sources in order (the local store, then the
/// server) and moves on to the next one when a source answers with its last page. A source may
/// also fail by throwing; the list treats that as a failed page.
template <typename T>
class PageSource {
public:
    virtual ~PageSource() = default;
    /// The page that starts at `after` (an invalid QVariant for the first page of the list).
    virtual QCoro::Task<Page<T>> fetchPage(QVariant after) = 0;
};

} // namespace pm
