// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// What changed last: a version that grows with every notice, and the post it named (none: any post).
struct ForumChange {
    qint64 version = 0;
    std::optional<QString> postId;
    bool operator==(const ForumChange &) const = default;
};

/// The one notice that posts or comments changed: the post page bumps it after a comment or post
/// change, the lists and cards that show them reload on it. Listeners hear every notice, even two
/// alike in a row, at once on the UI thread.
class ForumChangeNotifier : public QObject, public Service<ForumChangeNotifier> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qint64 version READ version NOTIFY changed)
    friend class Service<ForumChangeNotifier>;
    ForumChangeNotifier() = default;

public:
    static ForumChangeNotifier *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] const ForumChange &value() const { return m_value; }
    [[nodiscard]] qint64 version() const { return m_value.version; }
    /// Any post changed.
    Q_INVOKABLE void notifyChanged() { notifyPost(std::nullopt); }
    /// One post changed, named by its id as in its route.
    Q_INVOKABLE void notifyChanged(const QString &postId) { notifyPost(postId); }
    void notifyPost(std::optional<QString> postId);

signals:
    void changed(const pm::ForumChange &change);

private:
    ForumChange m_value;
};

} // namespace pm

Q_DECLARE_METATYPE(pm::ForumChange)
