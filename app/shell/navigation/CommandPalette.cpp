// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandPalette.h"

#include "services/api/info/FeatureFlags.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/realtime/ChatDataService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/IconNames.h"

#include <algorithm>

namespace pm {

namespace {

// Builds, ranks and runs the entries of the jump palette. Opening it takes a snapshot of the
// feature flags, the admin state and the rooms and turns it into entries; each new query filters
// that snapshot by score into m_results, whose row numbers the selection and activation use.
// Activating a row copies its entry, closes the palette and then hands the route to the router.
// Rooms that change while the palette is open show up only at the next opening.
const LocalizedText kTexts[] = {
    {"chat", "Chat", "聊天", "閒談"},
    {"announce", "Announce", "公告", "告示"},
    {"forum", "Forum", "论坛", "論壇"},
    {"account", "Account", "账户", "賬戶"},
    {"admin", "Admin", "管理员", "司事"},
    {"search", "Search", "搜索", "尋"},
    {"searchGroups", "Search Groups", "搜索群聊", "尋群"},
    {"friendRequests", "Friend Requests", "好友申请", "好友申請"},
    {"settings", "Settings", "设置", "設"},
    {"about", "About", "关于", "關於"},
    {"hint", "Search chats, pages and actions", "搜索会话、页面和操作", "尋會話、頁面與操作"},
    {"noResults", "No matching results", "没有匹配结果", "無相符之果"},
};

QString t(const char *key) { return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language()); }

// One greedy pass: `at` moves on only at a match, so the characters must come in order but may
// have gaps. In "settings", "stg" is found, while "gst" stops after "gs" with `at` at 2 of 3.
bool isSubsequence(const QString &query, const QString &title)
{
    qsizetype at = 0;
    for (qsizetype i = 0; i < title.size() && at < query.size(); ++i) {
        if (title.at(i) == query.at(at))
            ++at;
    }
    return at == query.size();
}

} // namespace

namespace command_palette {

QVariantMap texts() { return L10n::instance().texts(kTexts); }

QList<CommandPaletteEntry> buildEntries(const Context &c)
{
    // The title is looked up here, so entries keep the language they were built in. Pages have no
    // subtitle and therefore can't score 40.
    const auto page = [](char16_t icon, const char *key, const char *route, bool push) {
        return CommandPaletteEntry{icons::glyph(icon), t(key), std::nullopt, QString::fromLatin1(route), push};
    };
    QList<CommandPaletteEntry> out;
    out.append(page(icons::chat, "chat", "/chat", false));
    if (c.announcement)
        out.append(page(icons::campaign, "announce", "/announcement", false));
    if (c.forum)
        out.append(page(icons::forum, "forum", "/forum", false));
    out.append(page(icons::person, "account", "/account", false));
    if (c.admin)
        out.append(page(icons::adminPanelSettings, "admin", "/admin", false));
    out.append(page(icons::search, "search", "/search", true));
    out.append(page(icons::group, "searchGroups", "/group/search", true));
    out.append(page(icons::personOutline, "friendRequests", "/friends/requests", true));
    out.append(page(icons::settings, "settings", "/settings", true));
    out.append(page(icons::info, "about", "/about", true));
    for (const ChatRoomSummary &room : c.rooms) {
        // The room's last text serves as subtitle, so a word from it finds the room even when the
        // name doesn't match.
        out.append(CommandPaletteEntry{icons::glyph(room.type == ChatType::group ? icons::group : icons::person),
                                       room.name, room.lastText, QStringLiteral("/chat/") + room.key, false});
    }
    return out;
}

// The tests run from strongest to weakest and the first hit decides. For the title "Search
// Groups", "search" gives 100, "groups" 80 and "sgr" 20.
int score(const CommandPaletteEntry &entry, const QString &query)
{
    const QString title = entry.title.toLower();
    if (title == query)
        return 120;
    if (title.startsWith(query))
        return 100;
    if (title.contains(query))
        return 80;
    if (entry.subtitle && entry.subtitle->toLower().contains(query))
        return 40;
    return isSubsequence(query, title) ? 20 : 0;
}

QList<CommandPaletteEntry> filter(const QList<CommandPaletteEntry> &entries, const QString &rawQuery)
{
    const QString query = rawQuery.trimmed().toLower();
    // Without this exit an empty query would be a prefix of every title, and all entries would
    // score at least 100.
    if (query.isEmpty())
        return {};
    QList<std::pair<int, CommandPaletteEntry>> scored;
    for (const CommandPaletteEntry &e : entries) {
        if (const int s = score(e, query); s > 0)
            scored.append({s, e});
    }
    // For "search", the title "Search" (120) comes before "Search Groups" (100). Two rooms with
    // the same name and score stay in room list order, because the sort is stable.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return QString::compare(a.second.title, b.second.title, Qt::CaseSensitive) < 0; // code-unit order
    });
    QList<CommandPaletteEntry> out;
    out.reserve(scored.size());
    for (auto &[s, e] : scored)
        out.append(std::move(e));
    return out;
}

} // namespace command_palette

// A missing subtitle is given to the view as an empty string, so a delegate needs no case for an
// absent value.
CommandPaletteModel::CommandPaletteModel(QObject *parent)
    : RecordListModel({{Qt::UserRole + 1, "icon", [](const CommandPaletteEntry &e) { return QVariant(e.icon); }},
                       {Qt::UserRole + 2, "title", [](const CommandPaletteEntry &e) { return QVariant(e.title); }},
                       {Qt::UserRole + 3, "subtitle",
                        [](const CommandPaletteEntry &e) { return QVariant(e.subtitle.value_or(QString())); }}},
                      {}, parent)
{}

CommandPaletteState::CommandPaletteState(QObject *parent) : QObject(parent), m_results(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &CommandPaletteState::textsChanged);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        // This only announces the new value; the setting itself is checked in open(), and a
        // palette that is already open keeps its state.
        if (key == settings::commandPaletteEnabled.key)
            emit enabledChanged();
    });
}

void CommandPaletteState::setRouter(router::AppRouter *router)
{
    m_router = router;
    emit changed();
}

bool CommandPaletteState::enabled() const { return SettingsStore::instance().get(settings::commandPaletteEnabled); }

int CommandPaletteState::selectedIndex() const
{
    const int n = m_results.rowCount();
    // Clamped on reading, since m_selected is stored apart from the rows: close() empties the rows
    // without resetting it, and the result is then -1.
    return n == 0 ? -1 : std::clamp(m_selected, 0, n - 1);
}

void CommandPaletteState::setQuery(const QString &query)
{
    // Writing the same text again keeps the selection and emits nothing.
    if (query == m_query)
        return;
    m_query = query;
    m_selected = 0;
    // The rows are replaced before changed() is emitted, so whoever reads selectedIndex or
    // showNoResults on the signal sees the new list. While closed, m_entries is empty and no query
    // finds anything.
    m_results.setRows(command_palette::filter(m_entries, m_query));
    emit changed();
}

bool CommandPaletteState::open()
{
    if (!enabled())
        return false;
    command_palette::Context c;
    const FeatureFlags &flags = FeatureFlags::instance();
    c.announcement = flags.announcement();
    c.forum = flags.forum();
    c.admin = AuthState::instance().isAdmin();
    c.rooms = ChatDataService::instance().rooms();
    m_entries = command_palette::buildEntries(c);
    m_query.clear();
    m_selected = 0;
    // The query starts blank, which lists nothing, so rows left from an earlier opening are
    // removed too.
    m_results.setRows({});
    m_open = true;
    emit changed();
    return true;
}

void CommandPaletteState::close()
{
    if (!m_open)
        return;
    m_open = false;
    m_entries.clear();
    m_query.clear();
    m_results.setRows({});
    emit changed();
}

void CommandPaletteState::moveSelection(int delta)
{
    const int n = m_results.rowCount();
    if (n == 0)
        return;
    // Counts from the clamped index and stops at both ends: with 3 rows and row 2 selected, +1
    // stays at 2 and -5 goes to 0.
    m_selected = std::clamp(selectedIndex() + delta, 0, n - 1);
    emit changed();
}

void CommandPaletteState::select(int row)
{
    if (row < 0 || row >= m_results.rowCount())
        return;
    m_selected = row;
    emit changed();
}

void CommandPaletteState::submit()
{
    // With no rows the index is -1, so nothing happens and the palette stays open.
    if (selectedIndex() >= 0)
        activate(selectedIndex());
}

void CommandPaletteState::activate(int row)
{
    if (row < 0 || row >= m_results.rowCount())
        return;
    // Has to be a copy: close() empties m_results, and the route is still needed afterwards.
    const CommandPaletteEntry entry = m_results.at(row);
    close();
    // Without a router, or once it has been destroyed, the palette still closes but leads nowhere.
    if (!m_router)
        return;
    // "/settings" is pushed on top of the current page, while "/chat" and the rooms take its
    // place.
    if (entry.push)
        m_router->push(entry.route);
    else
        m_router->go(entry.route);
}

} // namespace pm
