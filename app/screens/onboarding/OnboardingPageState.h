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
    /// The page's texts by key in the window's language: views bind `texts.key`, which follows it.
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    /// One text of the page's table; the key itself when the table has no such row.
    [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;

signals:
    void changed();
    void textsChanged();

protected:
    OnboardingPageState(std::span<const LocalizedText> texts, QObject *parent);

    QPointer<router::AppRouter> m_router;

private:
    std::span<const LocalizedText> m_texts;
};

} // namespace pm
