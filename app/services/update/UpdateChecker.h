// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ReleasePayload.h"

#include "core/Service.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace pm {
class HttpClient;
}

namespace pm::update {

struct UpdateCheckResult {
    bool hasUpdate = false;
    std::optional<QString> latestVersion;
    std::optional<QString> currentVersion;
    std::optional<QString> error; // set only when no release information was obtained
    QString notes;
};

inline const QString kLatestUnavailable = QStringLiteral("Latest version unavailable");

/// The check decision: a forced check always offers; otherwise only a newer release that is no
/// "dev-build" and only when the own version is known.
[[nodiscard]] UpdateCheckResult decideUpdate(const std::optional<QString> &current,
                                             const std::optional<ReleaseInfo> &release, bool force);

/// The update channel: the latest-version text and the change log of the update server, the own
/// version and the check. None of its operations throws; failures are logged and give none.
class UpdateChecker : public QObject, public Service<UpdateChecker> {
    Q_OBJECT
    friend class Service<UpdateChecker>;

public:
    ~UpdateChecker() override;

    /// Kept for the life of the process; both channel requests go through it.
    HttpClient &client();

    QCoro::Task<std::optional<QString>> readLocalVersion();
    QCoro::Task<std::optional<ReleaseInfo>> fetchLatest();
    QCoro::Task<std::optional<QString>> fetchChangelog();
    QCoro::Task<UpdateCheckResult> checkLatest(bool force = false);
    QCoro::Task<UpdateCheckResult> forceCheck() { return checkLatest(true); }

private:
    UpdateChecker();
    /// The body of a 2xx reply to the path, or none (logged with the prefix).
    QCoro::Task<std::optional<QByteArray>> get(QString path, bool noCache, qint64 timeoutMs, QString failurePrefix);

    std::unique_ptr<HttpClient> m_client;
};

} // namespace pm::update
