// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/WindowChannels.h"

#include <QPointer>

class QMenu;
class QSystemTrayIcon;

namespace pm::runner {

/// The tray icon through QSystemTrayIcon (StatusNotifierItem or XEmbed where a host runs).
class QtTray final : public platform::TrayChannel {
    Q_OBJECT
public:
    explicit QtTray(QString name);
    ~QtTray() override;

    bool isHostPresent() const override;
    bool setIcon(const QIcon &icon) override;
    void setToolTip(const QString &text) override;
    QString toolTip() const override;
    void setMenu(const QList<MenuItem> &items) override;
    QList<MenuItem> menu() const override { return m_items; }
    void destroy() override;

private:
    void ensureIcon();
    QSystemTrayIcon *m_icon = nullptr;
    QMenu *m_menu = nullptr;
    QList<MenuItem> m_items;
    QString m_toolTip;
};

} // namespace pm::runner
