// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OnboardingPageState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace pm {

/// State of the welcome screen: its texts and "Get Started", which clears the first-launch flag
/// and moves on to the update opt-in or the sign-in.
class WelcomeState : public pm::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    // Texts: "tagline", "row1Title" ... "row3Subtitle", "button".
public:
    explicit WelcomeState(QObject *parent = nullptr);

    /// How a plain preference is written and waited for; true once stored.
    using PreferenceWriter = std::function<QCoro::Task<bool>(QString key, QVariant value)>;
    /// Tests put a slower writer in place; an empty one restores the preferences store's own.
    static void setPreferenceWriter(PreferenceWriter writer);

    Q_INVOKABLE void getStarted();
    QCoro::Task<void> runGetStarted();
};

} // namespace pm
