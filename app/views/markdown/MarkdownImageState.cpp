// SPDX-License-Identifier: GPL-3.0-or-later
#include "MarkdownImageState.h"

#include "MarkdownTexts.h"
#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/links/DomainTrust.h"
#include "services/links/LinkOpener.h"

#include <QPointer>
#include <QUrl>

namespace pm {

MarkdownImageState::MarkdownImageState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &MarkdownImageState::textsChanged);
}

QVariantMap MarkdownImageState::texts() const { return L10n::instance().texts(markdownTexts()); }

void MarkdownImageState::setSource(const QString &source)
{
    if (source == m_source && (m_decided || m_generation > 0))
        return;
    m_source = source;
    // Made once: unique per view, so two views of one address never share it.
    if (m_heroTag.isEmpty())
        m_heroTag = QStringLiteral("markdown-image-%1_%2").arg(source).arg(quintptr(this));
    m_decided = false;
    m_blocked = false;
    m_loadAnyway = false;
    emit sourceChanged();
    emit decisionChanged();
    runDetached(decide(source, ++m_generation), QStringLiteral("MarkdownImage.shouldBlockImage"));
}

QString MarkdownImageState::host() const { return QUrl(m_source).host(); }

QCoro::Task<void> MarkdownImageState::decide(QString source, int generation)
{
    QPointer self(this);
    const bool block = co_await DomainTrust::instance().shouldBlockImage(QUrl(source));
    if (!self || generation != m_generation)
        co_return;
    m_blocked = block;
    m_decided = true;
    emit decisionChanged();
}

void MarkdownImageState::load()
{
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
