// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCoalescer.h"

namespace pm {

FrameCoalescer::FrameCoalescer(std::function<void()> flush, QObject *parent)
    : QObject(parent), m_flush(std::move(flush))
{}

void FrameCoalescer::request()
{
    if (m_scheduled)
        return;
    m_scheduled = true;
    // Queued on this object, so a coalescer that goes away takes its pending flush with it.
    QMetaObject::invokeMethod(this, &FrameCoalescer::run, Qt::QueuedConnection);
}

void FrameCoalescer::run()
{
    m_scheduled = false;
    m_flush();
}

} // namespace pm
