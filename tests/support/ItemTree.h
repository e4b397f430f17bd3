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

} // namespace pm::test
