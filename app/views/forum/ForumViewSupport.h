// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/ForumRecords.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// A three-state filter: any, yes, no, in this order.
class TriStateFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Value { Any, Yes, No };
    Q_ENUM(Value)
    using QObject::QObject;
    static TriStateFilter *create(QQmlEngine *, QJSEngine *) { return new TriStateFilter; }

    /// The value a tap gives: any -> yes -> no -> any.
    [[nodiscard]] static Value nextOf(Value value) { return value == Any ? Yes : value == Yes ? No : Any; }
    Q_INVOKABLE int next(int value) const { return int(nextOf(Value(value))); }
};

/// The forums of a list, by id.
class ForumListModel : public RecordListModel<Forum> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("a forum list comes from its screen")

public:
    enum Role { IdRole = Qt::UserRole + 1, NameRole, DescriptionRole, AvatarRole };
    explicit ForumListModel(QObject *parent = nullptr);
    /// The whole record of a row, as a map of its JSON form.
    Q_INVOKABLE QVariantMap forumAt(int row) const;
};

class ForumSplitScope;

/// What a view inside the split view sees of it: the nearest scope above, or null.
class ForumSplitScopeAttached : public QObject {
    Q_OBJECT
    Q_PROPERTY(pm::ForumSplitScope *scope READ scope NOTIFY scopeChanged)

public:
    explicit ForumSplitScopeAttached(QObject *attachee);
    [[nodiscard]] ForumSplitScope *scope() const;

signals:
    void scopeChanged();
};

/// The scope the forum split view puts around a post page: whether the page is shown alone,
/// and the way to ask for the other view. A view finds it with `ForumSplitScope.scope`, which is
/// null outside a split view.
class ForumSplitScope : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    QML_ATTACHED(pm::ForumSplitScopeAttached)
    Q_PROPERTY(bool isFullScreen READ isFullScreen WRITE setFullScreen NOTIFY isFullScreenChanged)

public:
    using QQuickItem::QQuickItem;
    static ForumSplitScopeAttached *qmlAttachedProperties(QObject *object)
    {
        return new ForumSplitScopeAttached(object);
    }
    /// The nearest scope among the item's ancestors (the item itself included).
    [[nodiscard]] static ForumSplitScope *of(const QQuickItem *item);

    [[nodiscard]] bool isFullScreen() const { return m_fullScreen; }
    void setFullScreen(bool on);
    /// Asks the split view to switch between itself and the page alone.
    Q_INVOKABLE void toggleFullScreen() { emit toggleFullScreenRequested(); }

signals:
    void isFullScreenChanged();
    void toggleFullScreenRequested();

private:
    bool m_fullScreen = false;
};

} // namespace pm
