// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QString>
#include <QStringList>

#include <exception>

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

/// libmpv as the media player library: initialised once to learn that it works.
class MediaPlayerLibrary : public Service<MediaPlayerLibrary> {
    friend class Service<MediaPlayerLibrary>;

public:
    /// Throws when the library cannot be initialised.
    void initialize();
    [[nodiscard]] bool isAvailable() const { return m_available; }
    [[nodiscard]] QString version() const { return m_version; }

private:
    MediaPlayerLibrary() = default;
    bool m_available = false;
    QString m_version;
};

/// The on-screen keyboard's language layouts, keyed by language code, in registration order.
class KeyboardLayoutRegistry : public Service<KeyboardLayoutRegistry> {
    friend class Service<KeyboardLayoutRegistry>;

public:
    struct Layout {
        QString languageCode; // "en"
        QString locale;       // the keyboard's layout folder, "en_US"
    };
    /// en, ar, bn, fr, de, he, hi, it, ko, pl, pt, ru, es, th, tr, uk.
    static const QStringList &wantedLanguages();

    /// Registers the wanted languages that the keyboard offers, in order; logs the others.
    void registerLayouts(QQmlEngine &engine);
    /// The same against a given list of the keyboard's layout folders.
    void registerFrom(const QStringList &availableLocales);

    [[nodiscard]] const QList<Layout> &layouts() const { return m_layouts; }
    [[nodiscard]] const QStringList &missing() const { return m_missing; }
    [[nodiscard]] QString localeFor(const QString &languageCode) const;

private:
    KeyboardLayoutRegistry() = default;
    QList<Layout> m_layouts;
    QStringList m_missing;
};

} // namespace pm
