// SPDX-License-Identifier: GPL-3.0-or-later
#include "ForumChangeNotifier.h"

#include <QJSEngine>

namespace pm {

// Gives QML the instance that C++ uses, marked as C++-owned so the QML engine does not delete it.
ForumChangeNotifier *ForumChangeNotifier::create(QQmlEngine *, QJSEngine *)
{
    ForumChangeNotifier *notifier = &instance();
    QJSEngine::setObjectOwnership(notifier, QJSEngine::CppOwnership);
    return notifier;
}

void ForumChangeNotifier::notifyPost(std::optional<QString> postId)
{
    // Stored before the signal, so listeners reading value() or version already see this notice.
    m_value = ForumChange{m_value.version + 1, std::move(postId)};
    emit changed(m_value);
}

} // namespace pm
