// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ShellLayout.h"
#include "core/RecordListModel.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm::shell {

/// What the session, the server's switches, the badge services and the settings say now.
[[nodiscard]] ShellFacts liveShellFacts();
[[nodiscard]] BadgeCounts liveBadgeCounts();
[[nodiscard]] LayoutSettings liveLayoutSettings();
/// Calls onChange on receiver whenever one of the badge services (inbox, rooms, forum reviews,
/// tickets) says its counts may have moved.
void connectBadgeSources(QObject *receiver, const std::function<void()> &onChange);
void signOutOfSession();

/// Where the shell's facts come from and where its "Logout" goes; the defaults are the live ones.
struct ShellPorts {
    std::function<ShellFacts()> facts = &liveShellFacts;
    std::function<BadgeCounts()> counts = &liveBadgeCounts;
    std::function<LayoutSettings()> layout = &liveLayoutSettings;
    std::function<void()> logout = &signOutOfSession;
};

/// One entry of the rail or bar with its badge text.
struct ShellDestinationRow {
    MainShellDestination destination;
    QString badge;
};

class ShellDestinationModel : public RecordListModel<ShellDestinationRow> {
public:
    enum Role { PathRole = Qt::UserRole + 1, BranchIndexRole, LabelRole, IconRole, SelectedIconRole, BadgeRole };
    explicit ShellDestinationModel(QObject *parent = nullptr);
};

/// State behind the main navigation shell: destinations, selection, badges, the ban banner and the
/// layout class, worked out again whenever the router moves, the session or the profile changes,
/// the server's switches change, a layout setting is written or the language changes.
class ShellState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *destinations READ destinations CONSTANT)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool banBannerVisible READ banBannerVisible NOTIFY changed)
    Q_PROPERTY(bool detailLocation READ detailLocation NOTIFY changed)
    Q_PROPERTY(QString banText READ banText NOTIFY changed)
    Q_PROPERTY(QString logoutText READ logoutText NOTIFY changed)
    /// The width the layout classes are taken for (the window's, as the shell sees it).
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY changed)
    Q_PROPERTY(bool wide READ wide NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded NOTIFY changed)
    /// "/chat" shows its empty detail pane instead of the chat list.
    Q_PROPERTY(bool chatPlaceholder READ chatPlaceholder NOTIFY changed)
    /// "/forum" shows its empty detail pane instead of the forum home.
    Q_PROPERTY(bool forumPlaceholder READ forumPlaceholder NOTIFY changed)
    /// The chat branch shows in the expanded layout: its pages sit beside the chat home column.
    Q_PROPERTY(bool chatSplit READ chatSplit NOTIFY changed)
    /// The chat branch shows, in either layout.
    Q_PROPERTY(bool chatBranch READ chatBranch NOTIFY changed)
    /// The forum branch shows: its pages sit in the forum frame, which picks its own layout.
    Q_PROPERTY(bool forumBranch READ forumBranch NOTIFY changed)
public:
    explicit ShellState(QObject *parent = nullptr);
    explicit ShellState(ShellPorts ports, QObject *parent = nullptr);

    [[nodiscard]] LayoutSettings layoutSettings() const { return m_ports.layout(); }

    [[nodiscard]] double width() const { return m_width; }
    void setWidth(double width);
    [[nodiscard]] bool wide() const { return isWideWidth(m_width, layoutSettings()); }
    [[nodiscard]] bool expanded() const { return isExpandedWidth(m_width, layoutSettings()); }
    [[nodiscard]] bool chatPlaceholder() const { return expanded(); }
    [[nodiscard]] bool forumPlaceholder() const;
    [[nodiscard]] bool chatSplit() const;
    [[nodiscard]] bool chatBranch() const;
    [[nodiscard]] bool forumBranch() const;

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);

    [[nodiscard]] ShellDestinationModel *destinations() { return &m_destinations; }
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool banBannerVisible() const;
    [[nodiscard]] bool detailLocation() const;
    [[nodiscard]] QString banText() const { return shellText(QStringLiteral("banned")); }
    [[nodiscard]] QString logoutText() const { return shellText(QStringLiteral("logout")); }

    /// The ban banner's "Logout".
    Q_INVOKABLE void logout();

    /// A tap on entry i of the rail or bar.
    Q_INVOKABLE void select(int index);
    /// A source (session, switches, badge services) changed.
    Q_INVOKABLE void refresh();

signals:
    void changed();

private:
    [[nodiscard]] QString location() const;
    [[nodiscard]] QList<MainShellDestination> shownDestinations() const;
    void syncDestinations();

    ShellPorts m_ports;
    ShellDestinationModel m_destinations;
    QPointer<router::AppRouter> m_router;
    double m_width = 0;
};

} // namespace pm::shell
