// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumPostPages.h"

#include "services/api/ForumsApi.h"

namespace pm {

QCoro::Task<Page<ForumPost>> ForumPostPages::fetchPage(QVariant after)
{
    std::optional<qint64> before;
    if (after.isValid())
        before = after.toLongLong();
    const ForumPostPage page = co_await api::getPostList(m_baseUrl, m_fid, m_pageSize, before);
    Page<ForumPost> out;
    out.rows = page.posts;
    // A page that says more but names no cursor would ask for the first page again.
    out.last = !page.hasMore || !page.nextBeforePid;
    if (page.nextBeforePid)
        out.next = QVariant::fromValue(*page.nextBeforePid);
    co_return out;
}

} // namespace pm
