// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>

class QQmlEngine;
class QQuickView;

namespace pm {

/// "Unhandled UI-toolkit framework error" + " [library]" + " (context)" for the parts given.
QString frameworkErrorText(const QString &library, const QString &context);
/// Logs an error that reached the platform dispatcher; answers true (handled, the program goes on).
bool reportPlatformError(std::exception_ptr error);
/// UI toolkit errors of the view's engine and scene graph are logged as framework errors;
/// an exception that would end the program is logged as a platform error first.
void installErrorHandlers(QQuickView &view);
/// Where a view whose build failed is replaced.
QString renderFailedViewUrl();

/// libmpv as the media player library. The start-up only prepares it; the library itself (well over
/// a hundred shared objects and tens of MiB) is loaded at the first playback.
class MediaPlayerLibrary : public Service<MediaPlayerLibrary> {
    friend class Service<MediaPlayerLibrary>;

public:
    /// The start-up step: numbers formatted the C way (libmpv refuses to start otherwise). Loads nothing.
    void prepare();
    [[nodiscard]] bool isPrepared() const { return m_prepared; }
    /// Loads the library and initialises one handle to learn that it works; once, later calls return at
    /// once. Throws when the library cannot be opened or initialised.
    void load();
    [[nodiscard]] bool isAvailable() const { return m_available; }
    [[nodiscard]] QString version() const { return m_version; }

    /// The library's file name; tests point it at one that does not exist.
    void setLibraryName(const QByteArray &name) { m_libraryName = name; }

private:
    MediaPlayerLibrary() = default;
    QByteArray m_libraryName = QByteArrayLiteral("libmpv.so.2");
    bool m_prepared = false;
    bool m_available = false;
    QString m_version;
};

/// Whether a keyboard is plugged in, from the kernel's input devices below `root` ("/" normally):
/// a /dev/input/by-path or by-id entry ending in "-kbd", or a device of /proc/bus/input/devices with
/// the "kbd" handler that repeats keys and has letter keys (power buttons and hot keys do not). When
/// the kernel lists no input device at all (a container, a sandbox) nothing can be told, and a
/// desktop is taken to have a keyboard.
[[nodiscard]] bool hasHardwareKeyboard(const QString &root = QStringLiteral("/"));
/// The same for the text of /proc/bus/input/devices: true, false, or none when it lists no device.
[[nodiscard]] std::optional<bool> inputDevicesHaveKeyboard(const QString &devices);
/// Whether the on-screen keyboard is the input method: when the user asked for it
/// (QT_IM_MODULE=qtvirtualkeyboard), or the user named none and no keyboard is plugged in. Another
/// input method the user set (ibus, fcitx ...) stays in charge.
[[nodiscard]] bool wantsOnScreenKeyboard(const QByteArray &userImModule, bool hardwareKeyboard);

/// The on-screen keyboard's language layouts, keyed by language code, in registration order.
/// Registering loads nothing of the keyboard; the layouts are matched against the ones the
/// keyboard really has once it is first shown.
class KeyboardLayoutRegistry : public Service<KeyboardLayoutRegistry> {
    friend class Service<KeyboardLayoutRegistry>;

public:
    struct Layout {
        QString languageCode; // "en"
        QString locale;       // the keyboard's layout folder, "en_US"
    };
    /// en, ar, bn, fr, de, he, hi, it, ko, pl, pt, ru, es, th, tr, uk.
    static const QStringList &wantedLanguages();

    /// Registers the wanted languages under their usual locales (en -> en_US).
    void registerLayouts();
    /// Loads the keyboard's layout modules and keeps the wanted languages it offers, in order;
    /// answers their locales for the keyboard's settings.
    QStringList resolveWithKeyboard(QQmlEngine &engine);
    /// The same against a given list of the keyboard's layout folders.
    void registerFrom(const QStringList &availableLocales);

    [[nodiscard]] const QList<Layout> &layouts() const { return m_layouts; }
    [[nodiscard]] const QStringList &missing() const { return m_missing; }
    [[nodiscard]] QString localeFor(const QString &languageCode) const;
    [[nodiscard]] QStringList locales() const;

private:
    KeyboardLayoutRegistry() = default;
    QList<Layout> m_layouts;
    QStringList m_missing;
};

} // namespace pm
