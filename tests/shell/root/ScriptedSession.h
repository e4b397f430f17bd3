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
    bool isSignedIn = false;
    bool savedUser = true;
    RestoreStatus status = RestoreStatus::Idle;
    RestoreFailure failure = RestoreFailure::None;
    bool expired = false;
    QString note;
    bool keyTrusted = true;
    int restores = 0;
    // What the next restore ends in.
    bool restoreSucceeds = true;
    RestoreFailure restoreFailsWith = RestoreFailure::Network;

    bool signedIn() const override { return isSignedIn; }
    router::SessionFacts routeFacts() const override
    {
        router::SessionFacts f;
        f.hasProfile = f.hasUid = isSignedIn;
        f.hasSavedUid = savedUser;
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
        co_await sleepFor(1000);
        if (restoreSucceeds) {
            status = RestoreStatus::Succeeded;
            isSignedIn = true;
        } else {
            status = RestoreStatus::Failed;
            failure = restoreFailsWith;
        }
        emit sessionChanged();
        co_return restoreSucceeds;
    }
    QCoro::Task<void> logout() override
    {
        isSignedIn = false;
        savedUser = false;
        emit sessionChanged();
        co_return;
    }
};

class RecordingServices : public SessionServicesPort {
public:
    QStringList steps;
    void run(const QString &step) override { steps << step; }
};


} // namespace pm::test
