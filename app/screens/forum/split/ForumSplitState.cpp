// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumSplitState.h"

#include "services/l10n/L10n.h"
#include "services/settings/SettingsStore.h"
#include "shell/navigation/ShellState.h"

namespace pm {

namespace {
// Decides which panes the forum frame shows and keeps that decision current. forumSplitLayout is a
// pure function of its arguments; ForumSplitState gathers its inputs (parsed location, width,
// settings, the post shown alone) and rebuild stores the result in m_layout, which the getters
// read. Setters change their input first and then call rebuild, which announces layoutChanged.
const LocalizedText kTexts[] = {
    {"selectForum", "Select a forum to view it", "选择一个论坛查看", "擇一論壇以觀之"},
    {"selectPost", "Select a post to read it", "选择一篇帖子查看", "擇一帖以閱之"},
    {"dragToResize", "Drag to resize panels", "拖动调整分栏宽度", "拖動以調分欄"},
};
} // namespace

ForumSplitLayout forumSplitLayout(const ForumLocation &location, bool useSplitLayout, bool hideEmptyPane,
                                  const std::optional<QString> &fullScreenPost)
{
    using Master = ForumSplitLayout::Master;
    using Detail = ForumSplitLayout::Detail;
    ForumSplitLayout out;
    out.split = useSplitLayout && !location.isSearch;
    // A selected post always gets its pane; hideEmptyPane counts only while there would be nothing
    // but a placeholder to show.
    out.showPane = out.split && (location.postId ? true : !hideEmptyPane);
    // Does not depend on split, so it can be true in a narrow window as well.
    out.fullScreen = location.postId && fullScreenPost && *fullScreenPost == *location.postId;
    out.detailVisible = out.showPane && !out.fullScreen;
    if (!out.split)
        return out; // the routed page fills the frame
    if (!location.forumId) {
        out.master = Master::Home;
        out.masterEmbedded = out.showPane;
        out.detail = out.showPane ? Detail::SelectForum : Detail::Routed;
        return out;
    }
    // Master and detail both stay Routed and masterEmbedded stays false, so no forum list is asked
    // for beside the post.
    if (out.fullScreen)
        return out; // the post alone, in its scope
    out.master = Master::Forum;
    out.masterEmbedded = out.showPane;
    // In a split, "/forum/7" gives SelectPost, and "/forum/7/post/9" gives Routed. With
    // hideEmptyPane set, "/forum/7" has no pane: detail is Routed and the master is not embedded.
    out.detail = out.showPane && !location.postId ? Detail::SelectPost : Detail::Routed;
    return out;
}

ForumSplitState::ForumSplitState(QObject *parent) : ForumSplitState(&shell::liveLayoutSettings, parent) {}

ForumSplitState::ForumSplitState(std::function<shell::LayoutSettings()> layout, QObject *parent)
    : QObject(parent), m_layoutSettings(std::move(layout))
{
    // "forumHideEmptyPane", "singlePageStyle" and "layoutMode" take effect at once.
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, &ForumSplitState::rebuild);
    connect(&L10n::instance(), &L10n::languageChanged, this, &ForumSplitState::textsChanged);
    // Gives m_layout a value from the settings before any location or width has been set.
    rebuild();
}

void ForumSplitState::setLocation(const QString &location)
{
    // The flag lets the first call through even when its location is empty and so equals the
    // initial m_location.
    if (m_seenLocation && location == m_location)
        return;
    m_location = location;
    m_parsed = parseForumLocation(location);
    // The first location only records its post, so a full-screen mode switched on before it is
    // kept.
    if (!m_seenLocation) {
        m_seenLocation = true;
        m_lastPostId = m_parsed.postId;
    } else if (m_parsed.postId != m_lastPostId) {
        // Another post (or none): the full-screen mode ends.
        m_lastPostId = m_parsed.postId;
        m_isFullScreen = false;
        m_fullScreenPostId.reset();
    }
    // Handlers of this signal already see the new ids but still the previous layout, which rebuild
    // replaces next.
    emit locationChanged();
    rebuild();
}

void ForumSplitState::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    rebuild();
}

bool ForumSplitState::isFullScreenFor(const std::optional<QString> &postId) const
{
    return postId && m_isFullScreen && m_fullScreenPostId == postId;
}

void ForumSplitState::toggleFullScreen(const QString &postId)
{
    // Must run before the id is overwritten, since isFullScreenFor compares against the stored
    // one. With post 9 shown alone, toggling 9 switches the mode off, while toggling 12 keeps it
    // on and moves it to 12.
    m_isFullScreen = !isFullScreenFor(postId);
    m_fullScreenPostId = postId;
    rebuild();
}

void ForumSplitState::rebuild()
{
    const shell::LayoutSettings settings = m_layoutSettings();
    // The id stays stored after the mode is toggled off, so the flag decides whether it is passed
    // on.
    const std::optional<QString> shownAlone = m_isFullScreen ? m_fullScreenPostId
                                                             : std::optional<QString>(std::nullopt);
    const ForumSplitLayout next = forumSplitLayout(m_parsed, shell::useSplitWidth(m_width, settings),
                                                   settings.forumHideEmptyPane, shownAlone);
    // The ids change with the location even when the layout stays, so the views always hear it.
    m_layout = next;
    emit layoutChanged();
}

QString ForumSplitState::master() const
{
    switch (m_layout.master) {
    case ForumSplitLayout::Master::Home: return QStringLiteral("home");
    case ForumSplitLayout::Master::Forum: return QStringLiteral("forum");
    // Routed leaves the switch and shares the return below, so every path yields a name.
    case ForumSplitLayout::Master::Routed: break;
    }
    return QStringLiteral("routed");
}

QString ForumSplitState::detail() const
{
    switch (m_layout.detail) {
    case ForumSplitLayout::Detail::SelectForum: return QStringLiteral("selectForum");
    case ForumSplitLayout::Detail::SelectPost: return QStringLiteral("selectPost");
    case ForumSplitLayout::Detail::Routed: break;
    }
    return QStringLiteral("routed");
}

QVariantMap ForumSplitState::texts() const { return L10n::instance().texts(kTexts); }

} // namespace pm
