// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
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

signals:
    void minExtentChanged();
    void moveRequested(double offset, bool animate);
    void offsetChanged();
    void maxExtentChanged();
    void hasPositionChanged();

private:
    double m_offset = 0;
    double m_maxExtent = 0;
    double m_minExtent = 0;
    bool m_hasPosition = false;
};

} // namespace pm
