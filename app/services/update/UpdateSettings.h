// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UpdateAsset.h"

#include <QByteArray>
#include <QString>

namespace pm::update {

/// The update feature's build settings; tests point them at the fake server.
struct UpdateSettings {
    QString serverBaseUrl; // https address serving /updates/pmc/latest and /updates/pmc/log; empty: none
    ReleaseLocation releases;
    QByteArray signingKeyPem; // an Ed25519 public key; empty: releases are checked by digest only
    qint64 latestTimeoutMs = 12'000;
    qint64 changelogTimeoutMs = 10'000;
    qint64 maxChannelBodyBytes = 1024 * 1024;
    qint64 downloadTimeoutMs = 3'600'000;
    qint64 downloadIdleMs = 60'000;
    qint64 maxDownloadBytes = 1024LL * 1024 * 1024;
    UpdateHost host = runningHost();

    /// A build without an update server checks for nothing.
    [[nodiscard]] bool configured() const { return !serverBaseUrl.trimmed().isEmpty(); }

    [[nodiscard]] static UpdateSettings build();
    /// The settings in force: the build's unless a test replaced them.
    [[nodiscard]] static const UpdateSettings &current();
    static void setForTests(std::optional<UpdateSettings> settings);
};

} // namespace pm::update
