// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/l10n/LocalizedText.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <span>

namespace pm {

/// What every page of the first screens is given by the router view, and its texts.
class OnboardingPageState : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    /// The page's texts in the language, by the keys of text(): views bind to it and follow the language.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString language() const { return m_language; }
    void setLanguage(const QString &language);

    /// One text of the page's table; the key itself when the table has no such row.
    Q_INVOKABLE [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;

signals:
    void changed();

protected:
    OnboardingPageState(std::span<const LocalizedText> texts, QObject *parent);

    QPointer<router::AppRouter> m_router;
    QString m_language = QStringLiteral("zh");

private:
    std::span<const LocalizedText> m_texts;
};

} // namespace pm
