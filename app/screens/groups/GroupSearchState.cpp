// SPDX-License-Identifier: GPL-3.0-or-later
#include "GroupSearchState.h"

#include "GroupTexts.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/GroupRecords.h"
#include "models/RecordReaders.h"
#include "services/api/GroupsApi.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/L10n.h"
#include "services/realtime/GroupInfo.h"

#include <QPointer>

#include <limits>

namespace pm {

namespace {

QString t(const char *key) { return groups::text(groups::Page::Search, QString::fromLatin1(key)); }

QString textOf(const Json &row, const char *key) { return json::string(row, key).value_or(QString()); }

std::optional<qint64> rowGid(const Json &row)
{
    const Json *gid = json::member(row, "gid");
    if (!gid)
        return std::nullopt;
    // Group info rows carry the gid as the server stores it, a number or its decimal text.
    return parseLooseInt(*gid);
}

} // namespace

namespace group_search {

// Strips blanks, then one sign, then one hex prefix, and accepts the rest only if it is all
// digits. " -0x10 " gives -16; "-", "0x", "--5" and "12a" give none and are searched as names.
std::optional<qint64> groupIdQuery(const QString &query)
{
    QString text = query.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool negative = false;
    if (text.startsWith(u'+') || text.startsWith(u'-')) {
        negative = text.startsWith(u'-');
        text = text.mid(1);
    }
    // The base is set explicitly, so leading zeros do not mean octal: "010" is 10.
    int base = 10;
    if (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    for (const QChar c : std::as_const(text)) {
        const bool digit = base == 10 ? c.isDigit() && c.unicode() < 128 : isxdigit(c.unicode()) && c.unicode() < 128;
        if (!digit)
            return std::nullopt;
    }
    bool ok = false;
    const qulonglong magnitude = text.toULongLong(&ok, base);
    // The negative range reaches one further than the positive: 9223372036854775808 is refused on
    // its own but accepted after a minus sign.
    const qulonglong limit = negative ? qulonglong(std::numeric_limits<qint64>::max()) + 1
                                      : qulonglong(std::numeric_limits<qint64>::max());
    if (!ok || magnitude > limit)
        return std::nullopt;
    // The subtraction is done unsigned because negating the lowest value as a signed number would
    // overflow. A magnitude of 5 wraps to 2^64 - 5, which converts to -5.
    return negative ? qint64(0 - magnitude) : qint64(magnitude);
}

// The result is also a text key: rebuild() passes it to t(), so each of the three strings needs a
// row in the search page's table.
QString badgeKey(const Json &row)
{
    const auto flag = [&row](const char *key) {
        const Json *v = json::member(row, key);
        return v && parseGroupFlag(*v);
    };
    // Tested first, so a row with both flags set is "open". A missing flag counts as not set, and
    // a row with neither ends as "inviteOnly".
    if (flag("allow_direct_join"))
        return QStringLiteral("open");
    if (flag("require_review"))
        return QStringLiteral("approval");
    return QStringLiteral("inviteOnly");
}

} // namespace group_search

GroupSearchRows::GroupSearchRows(QObject *parent)
    : RecordListModel(
        {
            {GidRole, "gid", [](const GroupSearchRow &r) { return QVariant(r.gid); }},
            {NameRole, "groupname", [](const GroupSearchRow &r) { return QVariant(r.groupname); }},
            {BadgeRole, "badge", [](const GroupSearchRow &r) { return QVariant(r.badge); }},
            {HintRole, "enterHint", [](const GroupSearchRow &r) { return QVariant(r.enterHint); }},
            {IntroductionRole, "introduction", [](const GroupSearchRow &r) { return QVariant(r.introduction); }},
            {AvatarRole, "avatarUrl", [](const GroupSearchRow &r) { return QVariant(r.avatarUrl); }},
            {RowRole, "row", [](const GroupSearchRow &r) { return QVariant(r.row); }},
        },
        {}, parent)
{}

GroupSearchState::GroupSearchState(QObject *parent) : QObject(parent)
{
    // Badges are stored in the rows already translated, so a language change has to rebuild the
    // rows as well as announce the new texts.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        rebuild();
    });
    runDetached(initBaseUrl(), QStringLiteral("GroupSearch.initBaseUrl"));
}

QVariantMap GroupSearchState::texts() const { return groups::texts(groups::Page::Search); }

QCoro::Task<void> GroupSearchState::initBaseUrl()
{
    // The object may be destroyed while the coroutine waits, so self is checked before members are
    // touched. The catch branch uses none and needs no check.
    QPointer self(this);
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (!self)
            co_return;
        m_baseUrl = base;
        rebuild();
    } catch (...) {
        appLogger().debug(QStringLiteral("GroupSearch: getBaseUrl failed"), currentFailureText());
    }
}

// Makes one row per result in the same order, since routeOf() and extraOf() use the list's row
// index directly in m_results. Call it after each change of m_results.
void GroupSearchState::rebuild()
{
    QList<GroupSearchRow> rows;
    rows.reserve(m_results.size());
    for (const Json &r : std::as_const(m_results)) {
        GroupSearchRow row;
        const std::optional<qint64> gid = rowGid(r);
        row.hasGid = gid.has_value();
        row.gid = gid.value_or(0);
        row.groupname = textOf(r, "groupname");
        row.badge = t(group_search::badgeKey(r).toLatin1().constData());
        row.enterHint = textOf(r, "enter_hint");
        row.introduction = textOf(r, "introduction");
        // Without a base URL the address stays empty; initBaseUrl() rebuilds once the URL is
        // known, which fills in rows already shown.
        if (gid && m_baseUrl)
            row.avatarUrl = *m_baseUrl + QStringLiteral("/avatar/get_avatar/group/") + QString::number(*gid);
        row.row = json::toVariant(r).toMap();
        rows.append(std::move(row));
    }
    m_rows.setRows(std::move(rows));
}

QString GroupSearchState::routeOf(int i) const
{
    if (i < 0 || i >= m_results.size())
        return {};
    // A row without a gid leads to "/group/0", which the profile page treats as naming no group.
    return QStringLiteral("/group/") + QString::number(rowGid(m_results.at(i)).value_or(0));
}

QVariantMap GroupSearchState::extraOf(int i) const
{
    if (i < 0 || i >= m_results.size())
        return {};
    const Json &r = m_results.at(i);
    return QVariantMap{{QStringLiteral("initialData"), json::toVariant(r).toMap()},
                       {QStringLiteral("groupName"), textOf(r, "groupname")}};
}

void GroupSearchState::searchGroup(const QString &query)
{
    runDetached(runSearch(query), QStringLiteral("GroupSearch.searchGroup"));
}

// The query is taken by value, so the coroutine keeps its own copy after the caller's string is
// gone.
QCoro::Task<void> GroupSearchState::runSearch(QString query)
{
    const QString text = query.trimmed();
    if (text.isEmpty()) {
        m_results.clear();
        m_hasSearched = false;
        rebuild();
        emit changed();
        co_return;
    }
    QPointer self(this);
    // A counter, not a flag, because searches can overlap: with two running, the first to finish
    // lowers it to 1 and searching() stays true.
    ++m_searching;
    m_hasSearched = true;
    emit changed();
    QList<Json> found;
    try {
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (const std::optional<qint64> gid = group_search::groupIdQuery(text)) {
            // The parsed number is sent, not the typed text, so "0x1F" asks for group "31".
            found = co_await api::getGroupInfo(base, QString::number(*gid));
        } else {
            found = co_await api::searchGroupsByName(base, text);
        }
    } catch (...) {
        appLogger().error(QStringLiteral("GroupSearch: searchGroup failed"), currentFailureText());
        // A failed search goes on with an empty list, so the counter below is still lowered and
        // old results do not remain.
        found.clear();
    }
    if (!self)
        co_return;
    --m_searching;
    m_results = std::move(found);
    rebuild();
    emit changed();
}

} // namespace pm
