// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QSet>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// Where a room's message list stands. The list is drawn reversed: offset 0 (the minimum
/// extent) is the newest message, maxExtent the oldest one loaded. The list view that shows
/// the room attaches itself and reports both; a new controller starts at the newest message.
class MessageScrollController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a room's state holder owns its scroll controller")
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    Q_PROPERTY(double maxExtent READ maxExtent WRITE setMaxExtent NOTIFY maxExtentChanged)
    Q_PROPERTY(double minExtent READ minExtent WRITE setMinExtent NOTIFY minExtentChanged)
    Q_PROPERTY(bool hasPosition READ hasPosition WRITE setHasPosition NOTIFY hasPositionChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportHeightChanged)
public:
    static constexpr int kAnimateMs = 300;

    explicit MessageScrollController(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] double offset() const { return m_offset; }
    void setOffset(double offset);
    [[nodiscard]] double maxExtent() const { return m_maxExtent; }
    void setMaxExtent(double extent);
    /// The newest message's offset; 0 unless the list says otherwise.
    [[nodiscard]] double minExtent() const { return m_minExtent; }
    void setMinExtent(double extent);
    /// A list is attached and has laid itself out.
    [[nodiscard]] bool hasPosition() const { return m_hasPosition; }
    void setHasPosition(bool on);

    /// Asks the attached list to move to offset, over kAnimateMs with an ease-out curve or at once.
    void animateTo(double offset) { emit moveRequested(offset, true); }
    void jumpTo(double offset) { emit moveRequested(offset, false); }

    /// The list's height in pixels.
    [[nodiscard]] double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);
    /// The list's rows say when they are built and when they go; only built rows can be
    /// brought into view exactly.
    Q_INVOKABLE void rowBuilt(qint64 mid) { m_builtMids.insert(mid); }
    Q_INVOKABLE void rowReleased(qint64 mid) { m_builtMids.remove(mid); }
    [[nodiscard]] bool isRowBuilt(qint64 mid) const { return m_builtMids.contains(mid); }
    /// Asks the built row of mid to come into view with its middle at alignment of the height.
    void reveal(qint64 mid, double alignment, bool animate) { emit revealRequested(mid, alignment, animate); }
    /// Asks the list to bring its row (0 is the newest) into view, building it.
    void revealRow(int row, double alignment, bool animate) { emit rowRevealRequested(row, alignment, animate); }

signals:
    void minExtentChanged();
    void moveRequested(double offset, bool animate);
    void offsetChanged();
    void maxExtentChanged();
    void hasPositionChanged();
    void viewportHeightChanged();
    void revealRequested(qint64 mid, double alignment, bool animate);
    void rowRevealRequested(int row, double alignment, bool animate);

private:
    double m_offset = 0;
    double m_maxExtent = 0;
    double m_minExtent = 0;
    bool m_hasPosition = false;
    double m_viewportHeight = 0;
    QSet<qint64> m_builtMids;
};

} // namespace pm
