// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "OnboardingPageState.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// State of the update opt-in screen: the automatic check switch, the installed version and the
/// one finish (Continue or Skip) that marks the question answered.
class UpdateOptInState : public pm::OnboardingPageState {
    Q_OBJECT
    QML_ELEMENT
    // Texts: "title", "skip", "heading", "explanation", "switchTitle", "switchSubtitle",
    // "versionRow", "footnote", "continue".
    Q_PROPERTY(bool autoCheck READ autoCheck WRITE setAutoCheck NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString version READ version NOTIFY changed)
public:
    /// The version shown until (or unless) the installed one is read.
    static constexpr auto kFallbackVersion = "0.5.1";

    explicit UpdateOptInState(QObject *parent = nullptr);

    [[nodiscard]] bool autoCheck() const { return m_autoCheck; }
    /// The switch: shown at once, then stored.
    void setAutoCheck(bool on);
    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QString version() const { return m_version; }

    /// Opening: reads the installed version.
    Q_INVOKABLE void loadAppVersion();
    /// "Continue" (skip false) or "Skip" (skip true); only the first press counts.
    Q_INVOKABLE void finish(bool skip = false);
    QCoro::Task<void> runFinish(bool skip);

private:
    bool m_autoCheck = true;
    bool m_busy = false;
    QString m_version = QString::fromLatin1(kFallbackVersion);
};

} // namespace pm
