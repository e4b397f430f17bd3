// SPDX-License-Identifier: GPL-3.0-or-later
#include "TrayService.h"

#include "WindowFocusNotifier.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/applock/AppLockService.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/SettingsStore.h"
#include "shell/theme/AppearanceController.h"

#include <QIcon>
#include <QJSEngine>
#include <QPixmap>

namespace pm {

namespace {

// Connects the window, the tray icon and the preference store. Window events, menu clicks and the
// public coroutines end in shared do... functions, whose steps run inside this wrapper: an
// exception is logged, the remaining steps are skipped and the caller carries on. The accessors
// window() and prefs() throw when their channel is unavailable and so belong inside it, while
// tray() returns null instead. Tray features depend on setupTray having succeeded, which sets
// m_trayReady.
template <typename Fn>
void guarded(const QString &failure, Fn &&fn)
{
    try {
        fn();
    } catch (...) {
        appLogger().error(failure, currentFailureText());
    }
}

// Keyed like the menu items: a click hands the key back.
const LocalizedText kTrayTexts[] = {
    {"show", "Open Pellmar", "打开 Pellmar", "啟 Pellmar"},
    {"hide", "Hide Window", "隐藏窗口", "隱窗"},
    {"lock", "Lock", "锁定", "鎖"},
    {"quit", "Quit", "退出", "退"},
    {"toolTip", "Pellmar Client", "Pellmar 客户端", "Pellmar 客戶端"},
};

} // namespace

TrayService::TrayService() = default;

TrayService *TrayService::create(QQmlEngine *, QJSEngine *)
{
    TrayService *t = &instance();
    // The QML engine would otherwise take ownership of the object returned here and delete the
    // instance that C++ code also uses.
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

platform::WindowManagerChannel *TrayService::window() const
{
    auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    if (!wm || !wm->isAvailable())
        throw std::runtime_error("window manager not available");
    return wm;
}

platform::TrayChannel *TrayService::tray() const
{
    auto *t = platform::channel<platform::TrayChannel>(platform::names::kTray);
    return t && t->isAvailable() ? t : nullptr;
}

platform::PreferencesChannel *TrayService::prefs() const
{
    auto *p = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    if (!p || !p->isAvailable())
        throw std::runtime_error("preferences store not available");
    return p;
}

// Throws both when the store is unavailable and when the write is refused, so in a guarded
// sequence the assignments after it run only once the value is stored.
template <typename T>
void TrayService::writePref(const prefs::Pref<T> &pref, const T &value)
{
    if (!prefs::set(*prefs(), pref, value))
        throw std::runtime_error("could not write " + pref.key.toString().toStdString());
}

// Asks for the host anew on each call, because m_trayReady records only that the set-up once
// succeeded.
bool TrayService::trayAvailable() const
{
    platform::TrayChannel *t = tray();
    return m_trayReady && t && t->isHostPresent();
}

QList<platform::TrayChannel::MenuItem> TrayService::menuFor(const AppLocalizations &l)
{
    using Item = platform::TrayChannel::MenuItem;
    const QString language = l.localeName();
    auto item = [&](const char *key) {
        const QString k = QString::fromLatin1(key);
        return Item{k, lookupText(kTrayTexts, k, language)};
    };
    // The keys must match the comparisons in onMenuItem. The entry with an empty key matches none
    // of them, so triggering it does nothing.
    return {item("show"), item("hide"), item("lock"), Item{QString(), QString(), true}, item("quit")};
}

QString TrayService::toolTipFor(const AppLocalizations &l)
{
    return lookupText(kTrayTexts, QStringLiteral("toolTip"), l.localeName());
}

QCoro::Task<void> TrayService::init()
{
    if (m_initialized)
        co_return;
    // Set before the work, so a second call returns at once even if a step below failed.
    m_initialized = true;
    guarded(QStringLiteral("TrayService.init failed"), [&] {
        if (auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager)) {
            connect(wm, &platform::WindowManagerChannel::closeRequested, this, [this] { doWindowClose(); });
            // After a move, a resize, a maximise and an unmaximise.
            connect(wm, &platform::WindowManagerChannel::moved, this, [this] { doSaveWindowState(); });
            connect(wm, &platform::WindowManagerChannel::resized, this, [this] { doSaveWindowState(); });
            connect(wm, &platform::WindowManagerChannel::maximizedChanged, this, [this] { doSaveWindowState(); });
        }
        if (platform::TrayChannel *t = tray()) {
            connect(t, &platform::TrayChannel::iconPressed, this, [this] { doShowWindow(); });
            connect(t, &platform::TrayChannel::iconReleased, this, [this] { doShowWindow(); });
            connect(t, &platform::TrayChannel::menuItemTriggered, this, &TrayService::onMenuItem);
        }
        // Throws without a preference store, which would also skip the language connection below.
        // A key that was never stored counts as false.
        m_wasInTray = prefs::get(*prefs(), prefs::wasInTray).value_or(false);
        connect(&AppearanceController::instance(), &AppearanceController::changed, this,
                &TrayService::onLanguageChanged);
    });
    emit stateChanged();
}

QCoro::Task<void> TrayService::setupTray()
{
    guarded(QStringLiteral("Failed to initialize system tray"), [&] {
        platform::TrayChannel *t = tray();
        if (!t)
            throw std::runtime_error("no tray on this platform");
        const QPixmap logo(QStringLiteral(":/Pellmar/assets/logo.png"));
        if (logo.isNull())
            throw std::runtime_error("tray icon image missing");
        QIcon icon;
        // Two sizes go into the icon: one fitted within 18 by 18 pixels with its proportions kept,
        // and the full image for hosts that draw it larger.
        icon.addPixmap(logo.scaled(kIconSize, kIconSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        icon.addPixmap(logo);
        t->setIcon(icon);
        doBuildMenu();
        // Reached only if the icon and the menu were both set without an exception; until then
        // onLanguageChanged and trayAvailable treat the tray as absent.
        m_trayReady = true;
    });
    emit stateChanged();
    co_return;
}

QCoro::Task<void> TrayService::buildMenu()
{
    guarded(QStringLiteral("Failed to initialize system tray"), [&] { doBuildMenu(); });
    co_return;
}

// Throws without a tray, so callers wrap it in guarded. It records the language it used, which
// onLanguageChanged compares to decide on a rebuild.
void TrayService::doBuildMenu()
{
    platform::TrayChannel *t = tray();
    if (!t)
        throw std::runtime_error("no tray on this platform");
    const AppLocalizations &l = resolveAppLocalizations();
    m_lastMenuLanguage = l.localeName();
    t->setToolTip(toolTipFor(l));
    t->setMenu(menuFor(l));
    ++m_menuBuilds;
}

void TrayService::onLanguageChanged()
{
    if (!m_trayReady)
        return;
    // The appearance signal also fires for other reasons, so the menu is rebuilt only when the
    // resolved language differs from the one it was last built in.
    if (resolveAppLocalizations().localeName() != m_lastMenuLanguage)
        guarded(QStringLiteral("Failed to initialize system tray"), [&] { doBuildMenu(); });
}

void TrayService::onMenuItem(const QString &key)
{
    if (key == QLatin1String("show"))
        doShowWindow();
    else if (key == QLatin1String("hide"))
        doHideToTray();
    else if (key == QLatin1String("lock"))
        guarded(QStringLiteral("TrayService lock failed"), [] { AppLockService::instance().lockNow(); });
    else if (key == QLatin1String("quit"))
        doQuit();
}

QCoro::Task<void> TrayService::showWindow()
{
    doShowWindow();
    co_return;
}

// The flag is cleared in the store first and then in memory; if the window cannot be shown, both
// keep their former value. Calling this for a window already shown repeats the steps, which is why
// icon press and release can both lead here.
void TrayService::doShowWindow()
{
    guarded(QStringLiteral("Failed to show window"), [&] {
        platform::WindowManagerChannel *wm = window();
        wm->restore();
        wm->show(true);
        wm->focus();
        WindowFocusNotifier::instance().setValue(true);
        writePref(prefs::wasInTray, false);
        m_wasInTray = false;
    });
    emit stateChanged();
}

QCoro::Task<void> TrayService::hideToTray()
{
    doHideToTray();
    co_return;
}

void TrayService::doHideToTray()
{
    guarded(QStringLiteral("Failed to hide window"), [&] {
        // Saved while the window is still visible. This call has its own guard, so a failure to
        // save does not keep the window from being hidden.
        doSaveWindowState();
        window()->hide();
        WindowFocusNotifier::instance().setValue(false);
        writePref(prefs::wasInTray, true);
        m_wasInTray = true;
    });
    emit stateChanged();
}

QCoro::Task<void> TrayService::quit()
{
    doQuit();
    co_return;
}

void TrayService::doQuit()
{
    if (m_quitting)
        return;
    guarded(QStringLiteral("Failed to quit app"), [&] {
        // Raised before the window is destroyed, so that a close request arriving meanwhile takes
        // the short path in doWindowClose instead of hiding to the tray.
        m_quitting = true;
        doSaveWindowState();
        writePref(prefs::wasInTray, false);
        m_wasInTray = false;
        window()->destroy();
    });
    emit stateChanged();
}

QCoro::Task<void> TrayService::onWindowClose()
{
    doWindowClose();
    co_return;
}

// Three outcomes: a close during quitting destroys the window directly; a close with closeToTray
// set and a visible tray icon hides it; any other close marks the program as quitting, clears the
// tray flag and destroys it.
void TrayService::doWindowClose()
{
    guarded(QStringLiteral("TrayService.onWindowClose failed"), [&] {
        if (!m_quitting) {
            doSaveWindowState();
            // Hiding needs a tray that really shows the icon: without one there is no way back.
            if (SettingsStore::instance().get(settings::closeToTray) && trayAvailable()) {
                doHideToTray();
                // Leaves only the lambda, so stateChanged below is still emitted.
                return;
            }
            m_quitting = true;
            writePref(prefs::wasInTray, false);
            m_wasInTray = false;
        }
        window()->destroy();
    });
    emit stateChanged();
}

void TrayService::forgetWasInTray()
{
    guarded(QStringLiteral("Failed to show window"), [&] {
        // Cleared in memory before the write, unlike in doShowWindow, so the running program sees
        // the new state even when the store fails.
        m_wasInTray = false;
        writePref(prefs::wasInTray, false);
    });
    emit stateChanged();
}

QCoro::Task<void> TrayService::saveWindowState()
{
    doSaveWindowState();
    co_return;
}

// Runs on every move and resize as well as before hiding and quitting. The writes are separate, so
// a failure part way leaves the earlier values stored.
void TrayService::doSaveWindowState()
{
    guarded(QStringLiteral("Failed to save window state"), [&] {
        platform::WindowManagerChannel *wm = window();
        // A minimised window has no useful frame, so the values saved earlier are kept.
        if (wm->isMinimized())
            return;
        const bool maximized = wm->isMaximized();
        const QRectF frame = wm->frame();
        // The frame is a QRectF, whose right() is left plus width, so the difference is the exact
        // width: 100 to 900 gives 800.
        writePref(prefs::windowWidth, frame.right() - frame.left());
        writePref(prefs::windowHeight, frame.bottom() - frame.top());
        writePref(prefs::windowX, frame.left());
        writePref(prefs::windowY, frame.top());
        writePref(prefs::windowMaximized, maximized);
    });
}

} // namespace pm
