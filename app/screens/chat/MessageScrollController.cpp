// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageScrollController.h"

namespace pm {

// Stores what the attached list reports about its position and size. Setting a value moves
// nothing; moves go out through moveRequested. Setting an equal value ends without a signal, which
// stops bindings from echoing, and the new value is stored before its signal, so slots read it.
void MessageScrollController::setOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    emit offsetChanged();
}

void MessageScrollController::setMaxExtent(double extent)
{
    if (extent == m_maxExtent)
        return;
    m_maxExtent = extent;
    emit maxExtentChanged();
}

void MessageScrollController::setMinExtent(double extent)
{
    if (extent == m_minExtent)
        return;
    m_minExtent = extent;
    emit minExtentChanged();
}

void MessageScrollController::setHasPosition(bool on)
{
    if (on == m_hasPosition)
        return;
    m_hasPosition = on;
    emit hasPositionChanged();
}

void MessageScrollController::setViewportHeight(double height)
{
    if (height == m_viewportHeight)
        return;
    m_viewportHeight = height;
    emit viewportHeightChanged();
}

} // namespace pm
