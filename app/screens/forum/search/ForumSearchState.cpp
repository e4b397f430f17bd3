// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumSearchState.h"

#include "core/Detached.h"
#include "core/JsonType.h"
#include "models/ForumRecords.h"
#include "screens/forum/detail/ForumScreenSupport.h"
#include "services/api/ForumsApi.h"
#include "services/l10n/L10n.h"
#include "shell/router/AppRouter.h"

namespace pm {

namespace {
// Turns the text of a search box into a delayed forum search and keeps the reply as rows for the
// view. setQuery stores the text and starts a one-shot timer; its timeout runs search as a
// detached coroutine, which awaits the base URL, then the reply, and hands both sections to
// forumSearchRows. Searches may overlap: m_generation settles whose answer is stored, while
// m_running counts those under way and feeds loading. Rows, loading and hasResults all announce
// themselves through resultsChanged.
const LocalizedText kTexts[] = {
    {"title", "Search forums", "搜索论坛", "搜索論壇"},
    {"hint", "Search forums or posts", "搜索论坛或帖子", "搜索論壇或帖子"},
    {"forums", "Forums", "论坛", "論壇"},
    {"posts", "Posts", "帖子", "帖子"},
    {"noResults", "No results found", "没有找到结果", "未尋得"},
};

// A JSON null reads as an empty text, so a null field and a missing one look alike in a row.
QString cellText(const Json &value)
{
    if (value.is_null())
        return {};
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return forumIdText(value);
}
} // namespace

ForumSearchPorts ForumSearchPorts::live()
{
    ForumSearchPorts p;
    p.baseUrl = &forum::readBaseUrl;
    p.search = [](QString base, QString query) { return api::searchForums(std::move(base), std::move(query)); };
    return p;
}

QVariantList forumSearchRows(const Json &reply, const char *section)
{
    QVariantList out;
    if (!reply.is_object())
        return out;
    const auto list = reply.find(section);
    if (list == reply.end() || !list->is_array())
        return out;
    for (const Json &entry : *list) {
        if (!entry.is_object())
            continue;
        QVariantMap row;
        // Every row gets all six keys, whichever section it comes from; keys the entry lacks hold
        // an empty text.
        for (const char *key : {"fid", "forum_name", "introduction", "pid", "title", "content"}) {
            const auto it = entry.find(key);
            row.insert(QString::fromLatin1(key), it == entry.end() ? QString() : cellText(*it));
        }
        QString content = row.value(QStringLiteral("content")).toString();
        // The pair goes first: "a\r\nb" becomes "a b", whereas replacing the single characters
        // first would leave two blanks.
        content.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
        row.insert(QStringLiteral("content"), content);
        out.append(row);
    }
    return out;
}

ForumSearchState::ForumSearchState(QObject *parent) : ForumSearchState(ForumSearchPorts::live(), parent) {}

ForumSearchState::ForumSearchState(ForumSearchPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_debounce(this)
{
    m_debounce.setSingleShot(true);
    // m_query is read when the timer fires, so the search takes the newest text, not the one that
    // started the timer.
    connect(&m_debounce, &Timer::timeout, this,
            [this] { runDetached(search(m_query), QStringLiteral("ForumSearchPage.search")); });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumSearchState::textsChanged);
}

ForumSearchState::~ForumSearchState() { m_debounce.stop(); }

QVariantMap ForumSearchState::texts() const { return L10n::instance().texts(kTexts); }

QVariantList ForumSearchState::results() const
{
    QVariantList out;
    // Forums come before posts, and "first" restarts with each section: two forums and one post
    // give true, false, true.
    for (const auto &[kind, rows] :
         {std::pair{QStringLiteral("forum"), &m_forums}, std::pair{QStringLiteral("post"), &m_posts}}) {
        for (qsizetype i = 0; i < rows->size(); ++i) {
            QVariantMap row = rows->at(i).toMap();
            row.insert(QStringLiteral("kind"), kind);
            row.insert(QStringLiteral("first"), i == 0);
            out.append(row);
        }
    }
    return out;
}

void ForumSearchState::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    m_debounce.start(kDebounceMs);
}

// Goes round setQuery, which ignores an unchanged text.
void ForumSearchState::searchAgain() { runDetached(search(m_query), QStringLiteral("ForumSearchPage.search")); }

QCoro::Task<void> ForumSearchState::search(QString text)
{
    // The state may be destroyed during either await, so members are touched afterwards only once
    // this pointer is found still set.
    QPointer self(this);
    const QString q = text.trimmed();
    // Whatever is still on its way belongs to an older query now.
    const quint64 generation = ++m_generation;
    // The generation has already moved on here, so a late reply cannot refill the cleared lists.
    if (q.isEmpty()) {
        m_forums.clear();
        m_posts.clear();
        emit resultsChanged();
        co_return;
    }
    // The copy lives in the coroutine frame, which keeps ports.search callable after the first
    // await even if the state is gone.
    ForumSearchPorts ports = m_ports;
    ++m_running;
    emit resultsChanged();
    bool ok = false;
    Json reply;
    try {
        const QString base = co_await ports.baseUrl();
        reply = co_await ports.search(base, q);
        ok = true;
    } catch (...) {
        ok = false; // the last results stay; the page says nothing
    }
    if (!self)
        co_return;
    --m_running;
    // If "ab" runs as generation 1 and "abc" as 2, a reply to "ab" arriving last finds
    // m_generation at 2 and is dropped.
    if (ok && generation == m_generation) {
        m_forums = forumSearchRows(reply, "forums");
        m_posts = forumSearchRows(reply, "posts");
    }
    // Sent for failed and outdated searches too, because the lowered m_running can change loading.
    emit resultsChanged();
}

void ForumSearchState::openForum(const QString &fid)
{
    // The pointer is null when no router was set or it has been destroyed; the request is then
    // ignored.
    if (m_router)
        m_router->push(QStringLiteral("/forum/") + fid);
}

void ForumSearchState::openPost(const QString &fid, const QString &pid)
{
    if (m_router)
        m_router->push(QStringLiteral("/forum/") + fid + QStringLiteral("/post/") + pid);
}

} // namespace pm
