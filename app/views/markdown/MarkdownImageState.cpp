// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownImageState.h"

#include "MarkdownTexts.h"
#include "core/Detached.h"
#include "services/api/PmApiClient.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "services/links/LinkOpener.h"

#include <QPointer>
#include <QUrl>

namespace pm {

// Decides whether a markdown image may load at once or stays blocked until the user asks, and from
// which address it loads. Setting a source clears the old verdict and starts decide(), which
// resolves server paths, consults the domain rules and publishes the result with one signal. Each
// start raises a generation number, so a slow answer for an earlier source is dropped.
MarkdownImageState::MarkdownImageState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &MarkdownImageState::textsChanged);
}

QVariantMap MarkdownImageState::texts() const { return L10n::instance().texts(markdownTexts()); }

void MarkdownImageState::setSource(const QString &source)
{
    // The very first call goes through even with an empty source, so that a decision is made;
    // later repeats are ignored, including while one is still running.
    if (source == m_source && (m_decided || m_generation > 0))
        return;
    m_source = source;
    // Made once: unique per view, so two views of one address never share it.
    if (m_heroTag.isEmpty())
        m_heroTag = QStringLiteral("markdown-image-%1_%2").arg(source).arg(quintptr(this));
    m_decided = false;
    m_blocked = false;
    m_loadAnyway = false;
    m_address.clear();
    emit sourceChanged();
    emit decisionChanged();
    runDetached(decide(source, ++m_generation), QStringLiteral("MarkdownImage.shouldBlockImage"));
}

QString MarkdownImageState::host() const { return QUrl(m_source).host(); }

// The source's path replaces that of the base: with a base path of /v1/, "/f/a.png" stays
// "/f/a.png" on the base's host. Anything that names a host, as "//" does, gives an empty string.
QString MarkdownImageState::serverAddressOf(const QString &source, const QString &base)
{
    const QUrl path(source);
    if (base.isEmpty() || !source.startsWith(QLatin1Char('/')) || source.startsWith(QLatin1String("//"))
        || !path.isValid() || !path.isRelative() || !path.host().isEmpty())
        return {};
    // Resolved below the base: dot segments cannot leave the server's origin.
    return QUrl(base).resolved(path).toString(QUrl::FullyEncoded);
}

QCoro::Task<void> MarkdownImageState::decide(QString source, int generation)
{
    QPointer self(this);
    // A path without host is on the server: the rules trust it, and it loads from there.
    QString address = source;
    if (source.startsWith(QLatin1Char('/')) && !source.startsWith(QLatin1String("//"))) {
        const QString base = co_await PmApiClient::instance().baseUrl();
        if (!self || generation != m_generation)
            co_return;
        address = serverAddressOf(source, base);
    }
    // The rules judge the source as written, not the resolved address.
    const bool block = co_await DomainTrust::instance().shouldBlockImage(QUrl(source));
    if (!self || generation != m_generation)
        co_return;
    // All three are set before the signal, so no handler sees a decision with the address of an
    // earlier source.
    m_address = address;
    m_blocked = block;
    m_decided = true;
    emit decisionChanged();
}

void MarkdownImageState::load()
{
    // Only the override is set; m_blocked keeps the verdict, and a new source clears both.
    if (m_loadAnyway)
        return;
    m_loadAnyway = true;
    emit decisionChanged();
}

void MarkdownImageState::showProtectionInfo(QObject *context)
{
    runDetached(LinkOpener::showDomainProtectionInfo(QPointer<QObject>(context)),
                QStringLiteral("MarkdownImage.showDomainProtectionInfo"));
}

} // namespace pm
