// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaSource.h"

#include "services/api/PmApiClient.h"
#include "services/transfer/MediaAddressRule.h"
#include "services/transfer/MediaProxy.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace pm::media {

namespace {
bool isWebAddress(const QString &text)
{
    // Strict parsing rejects a malformed address instead of repairing it, and the host check turns
    // down "http:/path".
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}
} // namespace

bool isServerFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]{0,255}$"));
    // The pattern lets dots through, so "a..b" matches it and is refused only by the second test.
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

// The arguments are taken by value so that the coroutine owns them while it is suspended.
QCoro::Task<QString> resolveMediaUrl(QString path, std::optional<QString> fileHash, bool madeHere)
{
    if (isWebAddress(path))
        co_return path;
    // Excluding the colon keeps anything with a scheme, such as "file:x", from counting as a bare
    // name.
    const bool bareName = !path.isEmpty() && !path.startsWith(QLatin1Char('/')) && !path.contains(QLatin1Char(':'));
    if (!path.isEmpty() && !bareName && madeHere && path.startsWith(QLatin1Char('/')) && QFileInfo(path).isFile())
        co_return path;
    // Only a server file name goes after the file path of the server: anything else could walk
    // out of it.
    QString name;
    // The hash wins over the path; one that fails the name check falls through to a bare path
    // instead of ending the search.
    if (fileHash && isServerFileName(*fileHash))
        name = *fileHash;
    else if (bareName && isServerFileName(path))
        name = path;
    // Without a usable name the API client is never asked, and the caller gets an empty string.
    if (name.isEmpty())
        co_return QString();
    QCoro::Task<QString> asking = PmApiClient::instance().fileUrl(name);
    const QString url = co_await std::move(asking);
    co_return url;
}

QCoro::Task<PlayableAddress> playableAddress(QString resolved, bool tapped)
{
    using Kind = PlayableAddress::Kind;
    // The file is tested again here, as it may have gone since the address was resolved.
    if (resolved.startsWith(QLatin1Char('/')))
        co_return PlayableAddress{QFileInfo(resolved).isFile() ? Kind::ready : Kind::unplayable, resolved};
    // An empty result of resolveMediaUrl ends here as unplayable.
    if (!isWebAddress(resolved))
        co_return PlayableAddress{Kind::unplayable, resolved};
    // A tapped address outside the rule is handed over as it stands; only addresses the rule
    // allows reach the proxy call below.
    if (!MediaAddressRule::instance().allows(QUrl(resolved)))
        co_return PlayableAddress{tapped ? Kind::ready : Kind::needsTap, resolved};
    QCoro::Task<QString> proxying = MediaProxy::instance().proxyUrl(resolved);
    const QString proxied = co_await std::move(proxying);
    co_return PlayableAddress{Kind::ready, proxied};
}

} // namespace pm::media
