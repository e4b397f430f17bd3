// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChatHomeSplitState.h"

#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <algorithm>
#include <cmath>

namespace pm {

namespace {
// Holds the sidebar's layout in memory and mirrors it to three preference keys. load() should run
// before the first toggle or drag end, because saveLayout() writes all three values and would
// otherwise replace the stored ones with defaults. During a drag resizeBy() only changes memory;
// endResize() settles the result and saves it.
const QString kWidthKey = QStringLiteral("chat_sidebar_width");
const QString kCollapsedKey = QStringLiteral("chat_list_collapsed");
const QString kDividerKey = QStringLiteral("chat_divider_position");

platform::PreferencesChannel *prefs()
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    return p && p->isAvailable() ? p : nullptr;
}

/// A stored finite number; a bool or text is not one.
std::optional<double> storedNumber(const QVariant &v)
{
    // QVariant would turn true into 1 and numeric text into a number, so the type is checked
    // before converting.
    const int type = v.metaType().id();
    if (type != QMetaType::Double && type != QMetaType::Int && type != QMetaType::LongLong && type != QMetaType::Float)
        return std::nullopt;
    const double d = v.toDouble();
    // NaN fails every comparison and would pass through std::clamp unchanged, so it is dropped
    // here.
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
} // namespace

ChatHomeSplitState::ChatHomeSplitState(QObject *parent) : QObject(parent) {}

void ChatHomeSplitState::setSidebarHovered(bool on)
{
    if (on == m_hovered)
        return;
    m_hovered = on;
    emit changed();
}

void ChatHomeSplitState::load()
{
    auto *p = prefs();
    if (!p) {
        appLogger().warning(QStringLiteral("ChatHomeSplit: preferences unavailable, default layout"));
        return;
    }
    // A width from an older or edited file is kept within what a drag could reach.
    if (const auto width = storedNumber(p->value(kWidthKey)))
        m_sidebarWidth = std::clamp(*width, kMinWidth, kMaxWidth);
    const QVariant collapsed = p->value(kCollapsedKey);
    if (collapsed.metaType().id() == QMetaType::Bool)
        m_collapsed = collapsed.toBool();
    // The fraction must lie strictly between 0 and 1, so both parts stay positive: 0.25 gives 0.25
    // and 0.75. Otherwise the defaults 2 and 4 remain, a fraction of one third.
    if (const auto fraction = storedNumber(p->value(kDividerKey)); fraction && *fraction > 0 && *fraction < 1) {
        m_dividerA = *fraction;
        m_dividerB = 1 - *fraction;
    }
    emit changed();
}

void ChatHomeSplitState::toggleCollapsed()
{
    // The sidebar width is left alone: at 400 the column shrinks to 80 and expands to 400 again.
    m_collapsed = !m_collapsed;
    emit changed();
    saveLayout();
}

void ChatHomeSplitState::resizeBy(double dx)
{
    if (!std::isfinite(dx))
        return;
    m_dragging = true;
    // Dragging the collapsed rail opens it from a fixed width: a first dx of 10 gives 270.
    if (m_collapsed) {
        m_collapsed = false;
        m_sidebarWidth = kReopenWidth;
    }
    // Overshoot is not remembered: at 520 a dx of 50 changes nothing, and a following -10 gives
    // 510 at once.
    m_sidebarWidth = std::clamp(m_sidebarWidth + dx, kMinWidth, kMaxWidth);
    emit changed();
}

void ChatHomeSplitState::endResize()
{
    m_dragging = false;
    // The clamp stops a drag at 200, so reaching that limit means collapse. The width is set to
    // 260 so that the next expand does not open at the minimum.
    if (m_sidebarWidth <= kMinWidth) {
        m_collapsed = true;
        m_sidebarWidth = kReopenWidth;
    }
    emit changed();
    saveLayout();
}

void ChatHomeSplitState::saveLayout()
{
    auto *p = prefs();
    if (!p)
        return;
    p->setValue(kDividerKey, dividerFraction());
    p->setValue(kCollapsedKey, m_collapsed);
    p->setValue(kWidthKey, m_sidebarWidth);
}

} // namespace pm
