// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"

#include <QObject>
#include <QString>

namespace pm {

/// A page's own message bar: a text shown for a while, then gone; a new text starts the time again.
class TimedMessage : public QObject {
    Q_OBJECT
public:
    explicit TimedMessage(qint64 shownMs, QObject *parent = nullptr) : QObject(parent), m_shownMs(shownMs)
    {
        m_timer.setSingleShot(true);
        connect(&m_timer, &Timer::timeout, this, [this] {
            m_text.clear();
            emit changed();
        });
    }
    [[nodiscard]] QString text() const { return m_text; }
    void show(const QString &text)
    {
        m_text = text;
        emit changed();
        m_timer.start(m_shownMs);
    }

signals:
    void changed();

private:
    qint64 m_shownMs;
    QString m_text;
    Timer m_timer;
};

} // namespace pm
