// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppTheme.h"
#include "ThemeRules.h"
#include "core/Service.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace pm {

class SettingsStore;

/// The appearance settings as the root view needs them: forced language, theme mode, font, background
/// image, card opacity, seed and custom colours. Passes on every change notification of the store.
class AppearanceController : public QObject, public Service<AppearanceController> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ languageSetting NOTIFY changed)
    Q_PROPERTY(QString themeColorName READ themeColorName NOTIFY changed)
    Q_PROPERTY(QString backgroundImagePath READ backgroundImagePath NOTIFY changed)
    Q_PROPERTY(double cardOpacity READ cardOpacity NOTIFY changed)
    Q_PROPERTY(QColor seedColor READ seedColor NOTIFY changed)
    Q_PROPERTY(bool enableAnimations READ enableAnimations NOTIFY changed)
    friend class Service<AppearanceController>;

public:
    static AppearanceController *create(QQmlEngine *, QJSEngine *);

    /// None for "system", else the language code ("zh", "en", "och").
    [[nodiscard]] std::optional<QString> locale() const;
    [[nodiscard]] QString languageSetting() const;
    [[nodiscard]] ThemeMode themeMode() const;
    [[nodiscard]] std::optional<QString> fontFamily() const;
    [[nodiscard]] QString backgroundImagePath() const;
    [[nodiscard]] double cardOpacity() const;
    [[nodiscard]] QString themeColorName() const;
    [[nodiscard]] QRgb seedArgb() const;
    [[nodiscard]] QColor seedColor() const { return QColor::fromRgba(seedArgb()); }
    [[nodiscard]] std::optional<CustomColors> customColors() const;
    [[nodiscard]] bool enableAnimations() const;
    /// Everything the theme is built from; custom colours only with the "custom" preset.
    [[nodiscard]] AppearanceSnapshot snapshot() const;

    /// Stops listening to the store.
    void dispose();

signals:
    void changed();

private:
    AppearanceController();
    void reportUnknown(const QString &key, const QString &value) const;
    QPointer<SettingsStore> m_store;
    mutable QSet<QString> m_reported;
};

} // namespace pm
