// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtTray.h"

#include <QMenu>
#include <QSystemTrayIcon>

namespace pm::runner {

// Puts one icon with a tooltip and a menu in the system tray, building the icon on first use and
// passing clicks and menu choices on as signals.
QtTray::QtTray(QString name) : TrayChannel(std::move(name)) {}

QtTray::~QtTray() { destroy(); }

bool QtTray::isHostPresent() const { return QSystemTrayIcon::isSystemTrayAvailable(); }

void QtTray::ensureIcon()
{
    if (m_icon)
        return;
    m_icon = new QSystemTrayIcon();
    // A double click is passed on as another press and release; a middle click falls to the
    // default and is dropped.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        switch (reason) {
        case QSystemTrayIcon::Trigger:
        case QSystemTrayIcon::DoubleClick:
            // Qt reports one activation per click; the app treats press and release alike.
            emit iconPressed();
            emit iconReleased();
            break;
        case QSystemTrayIcon::Context: emit secondaryPressed(); break;
        default: break;
        }
    });
}

bool QtTray::setIcon(const QIcon &icon)
{
    ensureIcon();
    m_icon->setIcon(icon);
    m_icon->show();
    // The icon is set and shown even without a tray host; the result only tells whether one is
    // there now.
    return isHostPresent();
}

void QtTray::setToolTip(const QString &text)
{
    m_toolTip = text;
    ensureIcon();
    m_icon->setToolTip(text);
}

QString QtTray::toolTip() const { return m_toolTip; }

void QtTray::setMenu(const QList<MenuItem> &items)
{
    ensureIcon();
    m_items = items;
    delete m_menu;
    m_menu = new QMenu();
    for (const MenuItem &item : items) {
        if (item.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(item.label);
        // The lambda outlives this loop, so it captures a copy of the key and not a reference into
        // the list.
        const QString key = item.key;
        connect(action, &QAction::triggered, this, [this, key] { emit menuItemTriggered(key); });
    }
    m_icon->setContextMenu(m_menu);
}

void QtTray::destroy()
{
    // The icon goes before the menu it points to. Clearing both pointers makes a second call
    // harmless and lets ensureIcon build a new icon later.
    delete m_icon;
    m_icon = nullptr;
    delete m_menu;
    m_menu = nullptr;
}

} // namespace pm::runner
