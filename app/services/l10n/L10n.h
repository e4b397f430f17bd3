// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace pm {

class AppLocalizations;

/// The window's language for QML views: the three-way pick and the key-based tables.
///   text: L10n.pick("Retry", "重试", "再試")
class L10n : public QObject, public Service<L10n> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    /// "en", "zh", "och", or "" before the root view has chosen.
    Q_PROPERTY(QString language READ language NOTIFY languageChanged)
    friend class Service<L10n>;

public:
    static L10n *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] QString language() const;
    /// Sets the language of the window's view tree (AppLocalizations::of).
    void setActive(const AppLocalizations *localizations);

    Q_INVOKABLE [[nodiscard]] QString pick(const QString &en, const QString &zh, const QString &och) const;
    Q_INVOKABLE [[nodiscard]] QString settingsText(const QString &key) const;
    Q_INVOKABLE [[nodiscard]] QString apiErrorMessage(const QString &code, const QString &message) const;
    Q_INVOKABLE [[nodiscard]] QString formatBytes(qint64 bytes, bool iecUnits = false) const;

signals:
    void languageChanged();

private:
    L10n() = default;
};

} // namespace pm
