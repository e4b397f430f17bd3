// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The chat home column beside the open chat: its width, its collapse to a narrow rail and the
/// stored divider fraction, read from and written to the preferences store. A drag does not
/// save; its end and the collapse toggle do.
class ChatHomeSplitState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double sidebarWidth READ sidebarWidth NOTIFY changed)
    Q_PROPERTY(bool collapsed READ collapsed NOTIFY changed)
    Q_PROPERTY(bool sidebarHovered READ sidebarHovered WRITE setSidebarHovered NOTIFY changed)
    Q_PROPERTY(double columnWidth READ columnWidth NOTIFY changed)
    Q_PROPERTY(bool dragging READ dragging NOTIFY changed)
public:
    static constexpr double kDefaultWidth = 320;
    static constexpr double kCollapsedWidth = 80;
    static constexpr double kMinWidth = 200;
    static constexpr double kMaxWidth = 520;
    static constexpr double kReopenWidth = 260;

    explicit ChatHomeSplitState(QObject *parent = nullptr);

    [[nodiscard]] double sidebarWidth() const { return m_sidebarWidth; }
    [[nodiscard]] bool collapsed() const { return m_collapsed; }
    [[nodiscard]] bool sidebarHovered() const { return m_hovered; }
    void setSidebarHovered(bool on);
    [[nodiscard]] double columnWidth() const { return m_collapsed ? kCollapsedWidth : m_sidebarWidth; }
    [[nodiscard]] bool dragging() const { return m_dragging; }
    /// The stored divider fraction a / (a + b).
    [[nodiscard]] double dividerFraction() const { return m_dividerA / (m_dividerA + m_dividerB); }

    /// Reads the stored layout; what is missing or of another type keeps its default.
    Q_INVOKABLE void load();
    Q_INVOKABLE void toggleCollapsed();
    Q_INVOKABLE void resizeBy(double dx);
    Q_INVOKABLE void endResize();

signals:
    void changed();

private:
    void saveLayout();

    double m_sidebarWidth = kDefaultWidth;
    bool m_collapsed = false;
    bool m_hovered = false;
    bool m_dragging = false;
    double m_dividerA = 2;
    double m_dividerB = 4;
};

} // namespace pm
