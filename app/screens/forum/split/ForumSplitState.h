// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ForumLocation.h"
#include "shell/navigation/ShellLayout.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

/// What the forum frame shows for a location and a window width.
struct ForumSplitLayout {
    enum class Master { Routed, Home, Forum };
    enum class Detail { Routed, SelectForum, SelectPost };
    bool split = false;         // list and page side by side
    bool showPane = false;      // a detail pane is wanted
    bool fullScreen = false;    // the post asked to be shown alone
    bool detailVisible = false; // the detail pane shows
    Master master = Master::Routed;
    Detail detail = Detail::Routed;
    bool masterEmbedded = false;
    bool operator==(const ForumSplitLayout &) const = default;
};

/// The layout decision of the forum frame, pure: the location taken apart, whether the split layout
/// is in use for the width and settings, and the post shown alone (none: no full-screen post).
[[nodiscard]] ForumSplitLayout forumSplitLayout(const ForumLocation &location, bool useSplitLayout, bool hideEmptyPane,
                                                const std::optional<QString> &fullScreenPost);

/// The state behind ForumSplitView: the layout of the current location, rebuilt on every location
/// and settings change, and the full-screen mode of one post, which ends when another post (or
/// none) is selected.
class ForumSplitState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(bool split READ split NOTIFY layoutChanged)
    Q_PROPERTY(bool detailVisible READ detailVisible NOTIFY layoutChanged)
    Q_PROPERTY(bool fullScreen READ fullScreen NOTIFY layoutChanged)
    Q_PROPERTY(bool masterEmbedded READ masterEmbedded NOTIFY layoutChanged)
    /// "routed", "home" or "forum".
    Q_PROPERTY(QString master READ master NOTIFY layoutChanged)
    /// "routed", "selectForum" or "selectPost".
    Q_PROPERTY(QString detail READ detail NOTIFY layoutChanged)
    Q_PROPERTY(QString forumId READ forumId NOTIFY layoutChanged)
    Q_PROPERTY(QString postId READ postId NOTIFY layoutChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ForumSplitState(QObject *parent = nullptr);
    /// layout: the settings that steer the layout classes (the live ones by default).
    ForumSplitState(std::function<shell::LayoutSettings()> layout, QObject *parent = nullptr);

    [[nodiscard]] QString location() const { return m_location; }
    void setLocation(const QString &location);
    [[nodiscard]] double width() const { return m_width; }
    void setWidth(double width);

    [[nodiscard]] const ForumSplitLayout &layout() const { return m_layout; }
    [[nodiscard]] bool split() const { return m_layout.split; }
    [[nodiscard]] bool detailVisible() const { return m_layout.detailVisible; }
    [[nodiscard]] bool fullScreen() const { return m_layout.fullScreen; }
    [[nodiscard]] bool masterEmbedded() const { return m_layout.masterEmbedded; }
    [[nodiscard]] QString master() const;
    [[nodiscard]] QString detail() const;
    [[nodiscard]] QString forumId() const { return m_parsed.forumId.value_or(QString()); }
    [[nodiscard]] QString postId() const { return m_parsed.postId.value_or(QString()); }
    [[nodiscard]] QVariantMap texts() const;

    /// Whether the post is the one shown alone.
    [[nodiscard]] bool isFullScreenFor(const std::optional<QString> &postId) const;
    /// The post page's request to switch between the split and itself alone.
    Q_INVOKABLE void toggleFullScreen(const QString &postId);
    /// Works the layout out again (the settings changed).
    Q_INVOKABLE void rebuild();

signals:
    void locationChanged();
    void layoutChanged();
    void textsChanged();

private:
    std::function<shell::LayoutSettings()> m_layoutSettings;
    QString m_location;
    ForumLocation m_parsed;
    double m_width = 0;
    bool m_isFullScreen = false;
    std::optional<QString> m_fullScreenPostId;
    std::optional<QString> m_lastPostId;
    bool m_seenLocation = false;
    ForumSplitLayout m_layout;
};

} // namespace pm
