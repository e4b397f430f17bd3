// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameNotices.h"

#include "services/api/info/SecurityNotice.h"
#include "services/api/info/ServerConnectionBanner.h"
#include "services/api/session/SecureCredentials.h"

namespace pm::root {

using Banner = ServerConnectionBanner;

FrameNotices::FrameNotices(QObject *parent) : QObject(parent)
{
    connect(&Banner::instance(), &Banner::phaseChanged, this, &FrameNotices::changed);
    connect(&SecurityNotice::instance(), &SecurityNotice::changed, this, &FrameNotices::changed);
    connect(&SecureCredentials::instance(), &SecureCredentials::statusChanged, this, &FrameNotices::changed);
}

void FrameNotices::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit changed();
}

void FrameNotices::setSignedIn(bool on)
{
    if (on == m_signedIn)
        return;
    m_signedIn = on;
    emit changed();
}

bool FrameNotices::bannerVisible() const { return m_signedIn && Banner::instance().phase() != Banner::Phase::Hidden; }

QString FrameNotices::bannerPhase() const
{
    switch (Banner::instance().phase()) {
    case Banner::Phase::Connecting: return QStringLiteral("connecting");
    case Banner::Phase::Disconnected: return QStringLiteral("disconnected");
    case Banner::Phase::Connected: return QStringLiteral("connected");
    case Banner::Phase::Hidden: break;
    }
    return {};
}

QString FrameNotices::bannerText() const
{
    using Id = ServerConnectionBannerTexts::Id;
    switch (Banner::instance().phase()) {
    case Banner::Phase::Connecting: return ServerConnectionBannerTexts::text(Id::Connecting, m_language);
    case Banner::Phase::Connected: return ServerConnectionBannerTexts::text(Id::Connected, m_language);
    case Banner::Phase::Disconnected:
        return ServerConnectionBannerTexts::text(Id::Disconnected, m_language) + QStringLiteral(" · ")
            + ServerConnectionBannerTexts::text(Id::TapToRetry, m_language);
    case Banner::Phase::Hidden: break;
    }
    return {};
}

bool FrameNotices::fallbackNoticeVisible() const { return SecurityNotice::instance().httpsFallbackNoticeVisible(); }

bool FrameNotices::credentialsNoticeVisible() const
{
    return SecurityNotice::instance().insecureContextNoticeVisible(SecureCredentials::instance().credentialsInsecure());
}

QString FrameNotices::fallbackTitle() const
{
    return SecurityNoticeTexts::text(SecurityNoticeTexts::Id::FallbackTitle, m_language);
}
QString FrameNotices::fallbackMessage() const
{
    return SecurityNoticeTexts::text(SecurityNoticeTexts::Id::FallbackMessage, m_language);
}
QString FrameNotices::credentialsTitle() const
{
    return SecurityNoticeTexts::text(SecurityNoticeTexts::Id::CredentialsTitle, m_language);
}
QString FrameNotices::credentialsMessage() const
{
    return SecurityNoticeTexts::text(SecurityNoticeTexts::Id::CredentialsMessage, m_language);
}
QString FrameNotices::dismissText() const { return SecurityNoticeTexts::text(SecurityNoticeTexts::Id::Dismiss, m_language); }

void FrameNotices::retry()
{
    if (Banner::instance().phase() == Banner::Phase::Disconnected)
        Banner::instance().retryFromView();
}

void FrameNotices::dismissFallback() { SecurityNotice::instance().dismissHttpsFallbackForGood(); }
void FrameNotices::dismissCredentials() { SecurityNotice::instance().dismissInsecureContextForGood(); }

} // namespace pm::root
