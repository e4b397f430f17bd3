// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm::shell {

/// Width and collapse of a resizable list pane, remembered under "<storageKey>_width" and
/// "<storageKey>_collapsed" in the preferences store.
class SidebarState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storageKey READ storageKey WRITE setStorageKey NOTIFY changed)
    Q_PROPERTY(double width READ width NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
    Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY changed)
    Q_PROPERTY(double defaultWidth MEMBER m_defaultWidth NOTIFY changed)
    Q_PROPERTY(double minWidth MEMBER m_minWidth NOTIFY changed)
    Q_PROPERTY(double maxWidth MEMBER m_maxWidth NOTIFY changed)
    Q_PROPERTY(double collapseThreshold MEMBER m_collapseThreshold NOTIFY changed)
    Q_PROPERTY(double collapsedWidth MEMBER m_collapsedWidth NOTIFY changed)
public:
    explicit SidebarState(QObject *parent = nullptr);

    [[nodiscard]] QString storageKey() const { return m_storageKey; }
    void setStorageKey(const QString &key);
    [[nodiscard]] double width() const { return m_width; }
    [[nodiscard]] bool collapsed() const { return m_collapsed; }
    [[nodiscard]] bool dragging() const { return m_dragging; }
    [[nodiscard]] bool hovering() const { return m_hovering; }
    void setHovering(bool on);

    /// Reads the stored width and collapsed state.
    Q_INVOKABLE void load();
    // dx is the change since the last call, not since the drag began, as each call adds it to the
    // current width.
    Q_INVOKABLE void dragUpdate(double dx);
    // Settles the width and stores it; dragUpdate() stores nothing.
    Q_INVOKABLE void dragEnd();
    // Opens a collapsed pane at the default width; an open pane is left alone.
    Q_INVOKABLE void tapHandle();
    /// The list pane's width for a box of the given width.
    Q_INVOKABLE double paneWidth(bool split, double available) const;

signals:
    // Shared by all the properties, so one emission makes every binding on them read again.
    void changed();

private:
    void save();
    QString m_storageKey = QStringLiteral("forum");
    double m_defaultWidth = 320;
    // Lowest width a pane settles at; during a drag it may be narrower, down to
    // m_collapseThreshold.
    double m_minWidth = 260;
    // std::clamp needs ordered bounds, so this must not fall below m_minWidth or
    // m_collapseThreshold.
    double m_maxWidth = 520;
    double m_collapseThreshold = 200;
    // Returned by paneWidth() in place of m_width while collapsed; it is never written to the
    // preferences.
    double m_collapsedWidth = 72;
    // Starts equal to m_defaultWidth, which gives the pane a usable width before load() runs.
    double m_width = 320;
    bool m_collapsed = false;
    bool m_dragging = false;
    bool m_hovering = false;
};

} // namespace pm::shell
