// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Clock.h"
#include "shell/root/RootPorts.h"

#include <QStringList>

namespace pm::test {

using root::SessionPort;
using root::SessionServicesPort;

// A session whose restore the test scripts step by step.
class ScriptedSession : public SessionPort {
public:
    // A plain field that the test writes directly. Writing it emits nothing, so a test that
    // changes it after the state is built must emit sessionChanged itself.
    bool isSignedIn = false;
    bool savedUser = true;
    RestoreStatus status = RestoreStatus::Idle;
    RestoreFailure failure = RestoreFailure::None;
    bool expired = false;
    QString note;
    bool keyTrusted = true;
    // Counted at the start of a restore, so pending and failed ones are included.
    int restores = 0;
    // What the next restore ends in.
    bool restoreSucceeds = true;
    // Used only when restoreSucceeds is false.
    RestoreFailure restoreFailsWith = RestoreFailure::Network;

    // Who the session is signed in as, and where.
    qint64 uid = 7;
    QString baseUrl = QStringLiteral("https://a.example");

    bool signedIn() const override { return isSignedIn; }
    // Built anew from the current fields at each call. With uid 7 the token is "token-7"; signed
    // out there is no context at all.
    std::optional<SessionContext> sessionContext() const override
    {
        if (!isSignedIn)
            return std::nullopt;
        SessionContext c;
        c.baseUrl = baseUrl;
        c.uid = uid;
        c.credentials.token = QStringLiteral("token-") + QString::number(uid);
        return c;
    }
    router::SessionFacts routeFacts() const override
    {
        router::SessionFacts f;
        f.hasProfile = f.hasUid = isSignedIn;
        f.hasSavedUid = savedUser;
        // A failed restore takes the token away but keeps the saved uid. Dismissing the failure
        // sets the status to Idle, and the token counts as present again if a user is still saved.
        f.hasToken = savedUser && status != RestoreStatus::Failed;
        return f;
    }
    bool hasSavedUser() const override { return savedUser; }
    RestoreStatus restoreStatus() const override { return status; }
    RestoreFailure restoreFailure() const override { return failure; }
    bool sessionExpired() const override { return expired; }
    void clearSessionExpired() override { expired = false; }
    void dismissRestoreFailure() override
    {
        // Both fields are reset before the signal, so a listener never sees half of the change.
        // The saved user stays.
        status = RestoreStatus::Idle;
        failure = RestoreFailure::None;
        emit sessionChanged();
    }
    QString serverNote() const override { return note; }
    QCoro::Task<bool> verifyBeforeRestore() override { co_return keyTrusted; }
    QCoro::Task<bool> restoreSavedSession() override
    {
        ++restores;
        status = RestoreStatus::Restoring;
        emit sessionChanged();
        // Waits on the clock that the tests advance. The outcome fields are read after it, so a
        // test can still change them while the restore is pending.
        co_await sleepFor(1000);
        if (restoreSucceeds) {
            status = RestoreStatus::Succeeded;
            isSignedIn = true;
        } else {
            status = RestoreStatus::Failed;
            failure = restoreFailsWith;
        }
        // The second signal of a restore; status and sign-in already agree when listeners run.
        emit sessionChanged();
        co_return restoreSucceeds;
    }
    QCoro::Task<void> logout() override
    {
        // Runs without suspending, so listeners have been told before the call returns.
        isSignedIn = false;
        savedUser = false;
        emit sessionChanged();
        co_return;
    }
};

// Records what the root view asks of the session services: "attach <uid> <base URL>", "detach", "close".
class RecordingServices : public SessionServicesPort {
public:
    // Kept in call order, so comparing the whole list also checks the sequence and catches
    // repeats.
    QStringList steps;
    void attachAll(const SessionContext &context) override
    {
        steps << QStringLiteral("attach %1 %2").arg(context.uid).arg(context.baseUrl);
    }
    void detachAll() override { steps << QStringLiteral("detach"); }
    void windowClosing() override { steps << QStringLiteral("close"); }
};

} // namespace pm::test
