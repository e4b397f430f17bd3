// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/PageSource.h"
#include "models/ForumRecords.h"

namespace pm {

/// A forum's posts from the server, newest first, a page at a time: each page asks for the
/// posts before the last one's pid. A failed page reaches the list as its fetch error.
class ForumPostPages : public PageSource<ForumPost> {
public:
    static constexpr qint64 kPageSize = 20;
    ForumPostPages(QString baseUrl, qint64 fid, qint64 pageSize = kPageSize)
        : m_baseUrl(std::move(baseUrl)), m_fid(fid), m_pageSize(pageSize)
    {}
    QCoro::Task<Page<ForumPost>> fetchPage(QVariant after) override;

private:
    QString m_baseUrl;
    qint64 m_fid;
    qint64 m_pageSize;
};

} // namespace pm
