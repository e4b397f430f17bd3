// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QQuickItem>

namespace pm::test {

/// Finds an item by objectName in the visual tree below root (delegates and reparented items too,
/// which QObject::findChild misses). Visible items first, so a hidden twin never shadows the shown one.
inline QQuickItem *findItem(QQuickItem *root, const QString &objectName, bool visibleOnly = false)
{
    if (!root)
        return nullptr;
    if (root->objectName() == objectName && (!visibleOnly || root->isVisible()))
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findItem(child, objectName, visibleOnly))
            return found;
    return nullptr;
}

/// The opacity the item is drawn with: its own times its ancestors'. 1 once every fade-in around it ended.
inline qreal shownOpacity(const QQuickItem *item)
{
    qreal opacity = 1;
    for (; item; item = item->parentItem())
        opacity *= item->opacity();
    return opacity;
}

} // namespace pm::test
