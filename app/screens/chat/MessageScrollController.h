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
    Q_PROPERTY(bool hasPosition READ hasPosition WRITE setHasPosition NOTIFY hasPositionChanged)
public:
    explicit MessageScrollController(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] double offset() const { return m_offset; }
    void setOffset(double offset);
    [[nodiscard]] double maxExtent() const { return m_maxExtent; }
    void setMaxExtent(double extent);
    /// A list is attached and has laid itself out.
    [[nodiscard]] bool hasPosition() const { return m_hasPosition; }
    void setHasPosition(bool on);

signals:
    void offsetChanged();
    void maxExtentChanged();
    void hasPositionChanged();

private:
    double m_offset = 0;
    double m_maxExtent = 0;
    bool m_hasPosition = false;
};

} // namespace pm
