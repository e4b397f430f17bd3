// SPDX-License-Identifier: GPL-3.0-or-later
#include "SnackbarService.h"

#include "core/Clock.h"

#include <QJSEngine>

namespace pm {

// Shows one message at a time and hides it with a single-shot timer. Both show() and showFor() end
// in showFor(), which replaces text, kind and timer together, so an older message's time-out
// cannot hide a newer one.
SnackbarService *SnackbarService::create(QQmlEngine *, QJSEngine *)
{
    SnackbarService *s = &instance();
    QJSEngine::setObjectOwnership(s, QJSEngine::CppOwnership);
    return s;
}

bool SnackbarService::hideTimerActive() const { return m_timer && m_timer->isActive(); }

void SnackbarService::show(const QString &message, int type) { showFor(message, type, kHideAfterMs); }

void SnackbarService::showFor(const QString &message, int type, qint64 hideAfterMs)
{
    m_message = message;
    // A number from QML outside 0 to 2, such as 7, falls back to Info.
    m_type = (type >= Info && type <= Error) ? Type(type) : Info;
    delete m_timer;
    m_timer = new Timer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &Timer::timeout, this, &SnackbarService::hide);
    m_timer->start(hideAfterMs);
    emit changed();
}

void SnackbarService::hide()
{
    if (m_timer) {
        m_timer->stop();
        // hide() runs inside this timer's own timeout signal, so the timer must not be deleted on
        // the spot.
        m_timer->deleteLater();
        m_timer = nullptr;
    }
    if (!m_message)
        return;
    m_message.reset();
    emit changed();
}

} // namespace pm
