// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace pm {

/// One complete Material 3 colour scheme (light or dark): every role the views draw with.
struct ColorScheme {
    // Q_GADGET gives a plain value type properties that QML can read, without making it a QObject.
    // It has no signals, so a view learns of a new scheme from the object that holds it, as with
    // AppTheme and its changed().
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)

public:
    // Q_GADGET leaves private access behind it, so the public label above is what lets the role
    // table take pointers to these members. This flag is no colour: it has no row in that table
    // and is compared separately.
    bool dark = false;
    // A default-built scheme holds invalid colours until they are set. Each colour is listed in
    // three places that must agree: here, as a Q_PROPERTY, and in the role table.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    // In Material 3 an "on" role colours the text and icons drawn over its partner, as onSecondary
    // does over secondary.
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    QColor surfaceTint, inverseSurface, onInverseSurface;
    QColor outline, outlineVariant, shadow, scrim;

    /// Role by its name ("surfaceContainerLow"); for generic code and tests.
    struct Role {
        // Points to a string literal, so it is not freed and stays valid for the whole run.
        const char *name;
        // Bound to no particular scheme: scheme.*member reads the role from whichever scheme is at
        // hand, so one table serves light and dark.
        QColor ColorScheme::*member;
    };
    // The span views a constant table with static storage, so callers may keep it.
    [[nodiscard]] static std::span<const Role> roles();
    [[nodiscard]] QColor role(const QString &name) const;

    bool operator==(const ColorScheme &other) const;
};

} // namespace pm

// Stands outside the namespace because the macro specialises one of Qt's own templates.
Q_DECLARE_METATYPE(pm::ColorScheme)
