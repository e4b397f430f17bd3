// SPDX-License-Identifier: GPL-3.0-or-later
#include "SidebarState.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <cmath>

namespace pm::shell {

namespace {
// Keeps the width of a list pane through dragging, collapsing and restarts. load() brings stored
// values into range, dragUpdate() moves the width, and dragEnd() settles whether the pane
// collapses and then saves. Setting the storage key reads nothing by itself, so load() has to
// follow it.
platform::PreferencesChannel *prefs()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}
} // namespace

SidebarState::SidebarState(QObject *parent) : QObject(parent) {}

void SidebarState::setStorageKey(const QString &key)
{
    if (key == m_storageKey)
        return;
    m_storageKey = key;
    emit changed();
}

void SidebarState::setHovering(bool on)
{
    if (on == m_hovering)
        return;
    m_hovering = on;
    emit changed();
}

void SidebarState::load()
{
    auto *p = prefs();
    if (!p) {
        appLogger().warning(QStringLiteral("SidebarState.load: preferences unavailable"));
        return;
    }
    const QVariant c = p->value(m_storageKey + QStringLiteral("_collapsed"));
    m_collapsed = c.metaType().id() == QMetaType::Bool && c.toBool();
    const QVariant w = p->value(m_storageKey + QStringLiteral("_width"));
    bool ok = false;
    // A bool would convert to 0 or 1 and pass as a number, so it is refused here.
    const double stored = w.isValid() && w.metaType().id() != QMetaType::Bool ? w.toDouble(&ok) : 0;
    // Missing or unusable values give the default width. With the initial bounds, 900 becomes 520
    // and 100 becomes 260.
    m_width = ok && std::isfinite(stored) ? std::clamp(stored, m_minWidth, m_maxWidth) : m_defaultWidth;
    emit changed();
}

void SidebarState::dragUpdate(double dx)
{
    m_dragging = true;
    if (m_collapsed) {
        m_collapsed = false;
        // The first move on a collapsed pane only opens it at the minimum; dx is dropped.
        m_width = m_minWidth;
    } else {
        // The lower limit is the collapse threshold, not the minimum, so a drag can pass below 260
        // and reach 200.
        m_width = std::clamp(m_width + dx, m_collapseThreshold, m_maxWidth);
    }
    emit changed();
}

void SidebarState::dragEnd()
{
    m_dragging = false;
    if (!m_collapsed) {
        // dragUpdate() stops exactly at the threshold, so equality has to count as a collapse.
        if (m_width <= m_collapseThreshold) {
            m_collapsed = true;
            m_width = m_minWidth;
        } else {
            // A pane let go at 230 springs back to 260.
            m_width = std::clamp(m_width, m_minWidth, m_maxWidth);
        }
    }
    emit changed();
    save();
}

void SidebarState::tapHandle()
{
    if (!m_collapsed)
        return;
    m_collapsed = false;
    m_width = m_defaultWidth;
    emit changed();
    save();
}

double SidebarState::paneWidth(bool split, double available) const
{
    if (!split)
        return available;
    return m_collapsed ? m_collapsedWidth : m_width;
}

void SidebarState::save()
{
    auto *p = prefs();
    if (!p)
        return;
    // Both key names have to match those in load().
    p->setValue(m_storageKey + QStringLiteral("_collapsed"), m_collapsed);
    p->setValue(m_storageKey + QStringLiteral("_width"), m_width);
}

} // namespace pm::shell
