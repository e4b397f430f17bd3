// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"
#include "platform/WindowChannels.h"
#include "services/settings/PrefsKeys.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pm {

class AppLocalizations;

namespace platform {
class PreferencesChannel;
}

/// The tray icon with its menu, close-to-tray, the saved window geometry and the window's visibility
/// across restarts. Closing hides the window to the tray only while a tray host really shows the
/// icon; without one a close ends the program, so the window can never be lost.
class TrayService : public QObject, public Service<TrayService> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool trayReady READ trayReady NOTIFY stateChanged)
    Q_PROPERTY(bool wasInTray READ wasInTray NOTIFY stateChanged)
    friend class Service<TrayService>;

public:
    // Plain preference keys.
    static constexpr int kIconSize = 18;

    static TrayService *create(QQmlEngine *, QJSEngine *);

    /// Once: listens to the window and tray events and to language changes; reads was_in_tray.
    QCoro::Task<void> init();
    /// The icon, then the menu; the tray is ready afterwards.
    QCoro::Task<void> setupTray();
    QCoro::Task<void> buildMenu();
    void onLanguageChanged();

    QCoro::Task<void> showWindow();
    QCoro::Task<void> hideToTray();
    QCoro::Task<void> quit();
    QCoro::Task<void> onWindowClose();
    QCoro::Task<void> saveWindowState();
    /// The window is shown at start-up although it was left in the tray: it is not there any more.
    void forgetWasInTray();

    Q_INVOKABLE void show() { doShowWindow(); }
    Q_INVOKABLE void hide() { doHideToTray(); }

    [[nodiscard]] bool isInitialized() const { return m_initialized; }
    [[nodiscard]] bool isQuitting() const { return m_quitting; }
    [[nodiscard]] bool trayReady() const { return m_trayReady; }
    [[nodiscard]] bool wasInTray() const { return m_wasInTray; }
    [[nodiscard]] const std::optional<QString> &lastMenuLanguage() const { return m_lastMenuLanguage; }
    [[nodiscard]] int menuBuildCount() const { return m_menuBuilds; }
    /// The tray is set up and a host shows it right now.
    [[nodiscard]] bool trayAvailable() const;

    /// The tray menu and tooltip in one language.
    [[nodiscard]] static QList<platform::TrayChannel::MenuItem> menuFor(const AppLocalizations &l);
    [[nodiscard]] static QString toolTipFor(const AppLocalizations &l);

signals:
    void stateChanged();

private:
    TrayService();
    void doShowWindow();
    void doHideToTray();
    void doQuit();
    void doWindowClose();
    void doSaveWindowState();
    void doBuildMenu();
    void onMenuItem(const QString &key);
    template <typename T>
    void writePref(const prefs::Pref<T> &pref, const T &value);
    [[nodiscard]] platform::WindowManagerChannel *window() const;
    [[nodiscard]] platform::TrayChannel *tray() const;
    [[nodiscard]] platform::PreferencesChannel *prefs() const;

    bool m_initialized = false;
    bool m_quitting = false;
    bool m_trayReady = false;
    std::optional<QString> m_lastMenuLanguage;
    bool m_wasInTray = false;
    int m_menuBuilds = 0;
};

} // namespace pm
