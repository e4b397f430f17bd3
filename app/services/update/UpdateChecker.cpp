// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateChecker.h"

#include "UpdateSettings.h"

#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/SystemInfoChannels.h"
#include "services/api/PmHttpClient.h"

namespace pm::update {

// Finds out whether a newer release exists by comparing the installed version with what the update
// server publishes. checkLatest reads the local version, then fetches the release, and hands both
// to decideUpdate, which does no input or output itself. Both server requests go through get,
// which turns configuration, address, transport and status failures into a log line and an empty
// result, so callers see a missing value instead of an exception.
UpdateCheckResult decideUpdate(const std::optional<QString> &current, const std::optional<ReleaseInfo> &release,
                               bool force)
{
    UpdateCheckResult r;
    r.currentVersion = current;
    if (!release) {
        // A forced check without release information offers the installed version again: with
        // current "1.2.0" the result has hasUpdate true, latestVersion "1.2.0" and the error set.
        // If current is empty too, latestVersion stays empty although hasUpdate is true.
        r.hasUpdate = force;
        if (force)
            r.latestVersion = current;
        r.error = kLatestUnavailable;
        return r;
    }
    r.latestVersion = release->version;
    r.notes = release->notes;
    // Lower-casing first makes "Dev-Build" count as a development build too. The test of current
    // must stay ahead of the comparison, which dereferences it.
    r.hasUpdate = force
        || (!release->version.toLower().contains(QLatin1String("dev-build")) && current
            && compareVersions(release->version, *current) > 0);
    return r;
}

UpdateChecker::UpdateChecker() = default;
UpdateChecker::~UpdateChecker() = default;

HttpClient &UpdateChecker::client()
{
    // Created on first use; the body cap is read from the settings at that moment and not again
    // for later requests.
    if (!m_client) {
        m_client = std::make_unique<HttpClient>();
        // The channel's texts are short; a huge body is refused before it fills the memory.
        m_client->setMaxBodyBytes(UpdateSettings::current().maxChannelBodyBytes);
    }
    return *m_client;
}

QCoro::Task<std::optional<QString>> UpdateChecker::readLocalVersion()
{
    QString failure;
    try {
        auto *channel = platform::channel<platform::PackageInfoChannel>(platform::names::kPackageInfo);
        const std::optional<platform::PackageInfo> info = channel && channel->isAvailable() ? channel->read()
                                                                                            : std::nullopt;
        // A version of nothing but blanks counts as missing, so it never reaches the version
        // comparison.
        if (info && !info->version.trimmed().isEmpty())
            co_return info->version.trimmed();
        failure = channel ? QStringLiteral("no package information") : QStringLiteral("no package information channel");
    } catch (...) {
        failure = currentFailureText();
    }
    appLogger().warning(QStringLiteral("Failed to read local app version: ") + failure);
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> UpdateChecker::get(QString path, bool noCache, qint64 timeoutMs,
                                                          QString failurePrefix)
{
    if (!UpdateSettings::current().configured()) {
        appLogger().info(failurePrefix + QStringLiteral("updates are not configured for this build"));
        co_return std::nullopt;
    }
    const QUrl url(UpdateSettings::current().serverBaseUrl + path);
    // Tested before anything is sent, so a server address with another scheme costs a warning but
    // no request.
    if (!url.isValid() || url.scheme() != QLatin1String("https")) {
        appLogger().warning(failurePrefix + QStringLiteral("the update server is not an https address"));
        co_return std::nullopt;
    }
    HttpHeaders headers;
    if (noCache)
        headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    QPointer self(this);
    HttpResponse reply;
    try {
        reply = co_await client().send(QByteArrayLiteral("GET"), url, headers, QByteArray(), timeoutMs);
    } catch (...) {
        appLogger().warning(failurePrefix + currentFailureText(), currentFailureText());
        co_return std::nullopt;
    }
    // A redirect status that arrives here counts as a failure as well; this function does not
    // follow it.
    if (reply.status < 200 || reply.status > 299) {
        appLogger().warning(failurePrefix + QStringLiteral("HTTP ") + QString::number(reply.status));
        co_return std::nullopt;
    }
    co_return reply.body;
}

QCoro::Task<std::optional<ReleaseInfo>> UpdateChecker::fetchLatest()
{
    // Caches are told to revalidate here, since a stored answer could hide a new release; the
    // change log request goes without these headers.
    const std::optional<QByteArray> body = co_await get(QStringLiteral("/updates/pmc/latest"), true,
                                                        UpdateSettings::current().latestTimeoutMs,
                                                        QStringLiteral("Latest version fetch failed: "));
    if (!body)
        co_return std::nullopt;
    std::optional<ReleaseInfo> release = parseReleasePayload(replyText(*body));
    if (!release)
        appLogger().warning(QStringLiteral("Latest version fetch failed: unparsable payload"));
    co_return release;
}

QCoro::Task<std::optional<QString>> UpdateChecker::fetchChangelog()
{
    const std::optional<QByteArray> body = co_await get(QStringLiteral("/updates/pmc/log"), false,
                                                        UpdateSettings::current().changelogTimeoutMs,
                                                        QStringLiteral("Changelog fetch failed: "));
    if (!body)
        co_return std::nullopt;
    co_return replyText(*body);
}

QCoro::Task<UpdateCheckResult> UpdateChecker::checkLatest(bool force)
{
    const std::optional<QString> current = co_await readLocalVersion();
    // Fetched even when the local version is unknown, because a forced check can still offer the
    // release.
    const std::optional<ReleaseInfo> release = co_await fetchLatest();
    co_return decideUpdate(current, release, force);
}

} // namespace pm::update
