// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumViewSupport.h"

#include "core/Json.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace pm {

// Gives the forum views a list model keyed by forum id and a way for a nested view to find the
// split scope around it. The scope is looked up afresh at each read by climbing the parent items,
// so no pointer to it is stored.
ForumListModel::ForumListModel(QObject *parent)
    : RecordListModel(
        {{IdRole, "forumId", [](const Forum &f) { return QVariant(f.id); }},
         {NameRole, "name", [](const Forum &f) { return QVariant(f.name); }},
         {DescriptionRole, "description", [](const Forum &f) { return QVariant(f.description); }},
         {AvatarRole, "avatarUrl", [](const Forum &f) { return QVariant(f.avatarUrl); }}},
        [](const Forum &f) { return f.id; }, parent)
{}

QVariantMap ForumListModel::forumAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // The record goes through JSON text because the map is built by Qt's own JSON parser.
    const QByteArray text = json::dump(at(row).toJson());
    return QJsonDocument::fromJson(text).object().toVariantMap();
}

ForumSplitScopeAttached::ForumSplitScopeAttached(QObject *attachee) : QObject(attachee)
{
    if (auto *item = qobject_cast<QQuickItem *>(attachee))
        connect(item, &QQuickItem::parentChanged, this, &ForumSplitScopeAttached::scopeChanged);
}

ForumSplitScope *ForumSplitScopeAttached::scope() const
{
    // parent() is the attachee passed to the constructor; one that is no item casts to null, and
    // the lookup then returns null.
    return ForumSplitScope::of(qobject_cast<QQuickItem *>(parent()));
}

ForumSplitScope *ForumSplitScope::of(const QQuickItem *item)
{
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (auto *scope = qobject_cast<ForumSplitScope *>(const_cast<QQuickItem *>(at)))
            return scope;
    }
    return nullptr;
}

void ForumSplitScope::setFullScreen(bool on)
{
    if (on == m_fullScreen)
        return;
    m_fullScreen = on;
    emit isFullScreenChanged();
}

} // namespace pm
