// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "shell/router/AppRouter.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

/// State of the welcome screen: its texts and "Get Started", which clears the first-launch flag
/// and moves on to the update opt-in or the sign-in.
class WelcomeState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY changed)
    /// The view's texts in the language, by the keys of text().
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY changed)
public:
    explicit WelcomeState(QObject *parent = nullptr);

    /// How a plain preference is written and waited for; true once stored.
    using PreferenceWriter = std::function<QCoro::Task<bool>(QString key, QVariant value)>;
    /// Tests put a slower writer in place; an empty one restores the preferences store's own.
    static void setPreferenceWriter(PreferenceWriter writer);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] QString language() const { return m_language; }
    void setLanguage(const QString &language);

    /// "tagline", "row1Title" ... "row3Subtitle", "button".
    Q_INVOKABLE [[nodiscard]] QString text(const QString &key) const;
    [[nodiscard]] QVariantMap texts() const;
    Q_INVOKABLE void getStarted();
    QCoro::Task<void> runGetStarted();

signals:
    void changed();

private:
    QPointer<router::AppRouter> m_router;
    QString m_language = QStringLiteral("zh");
};

} // namespace pm
