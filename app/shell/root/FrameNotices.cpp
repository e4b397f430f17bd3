// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameNotices.h"

#include "services/api/info/SecurityNotice.h"
#include "services/api/info/ServerConnectionBanner.h"
#include "services/api/session/SecureCredentials.h"
#include "services/l10n/L10n.h"

namespace pm::root {

using Banner = ServerConnectionBanner;

// Gathers the state of the connection banner, the security notices and the credential store into
// the texts and flags the root frame shows. Only the sign-in flag is kept here; the rest is read
// from the singletons at each call. Their signals and a language change all lead to the one
// `changed` signal, on which the frame reads everything again. Retry and dismissals are handed
// back to the service concerned.
FrameNotices::FrameNotices(QObject *parent) : QObject(parent)
{
    connect(&Banner::instance(), &Banner::phaseChanged, this, &FrameNotices::changed);
    connect(&SecurityNotice::instance(), &SecurityNotice::changed, this, &FrameNotices::changed);
    connect(&SecureCredentials::instance(), &SecureCredentials::statusChanged, this, &FrameNotices::changed);
    connect(&L10n::instance(), &L10n::languageChanged, this, &FrameNotices::changed);
}

void FrameNotices::setSignedIn(bool on)
{
    if (on == m_signedIn)
        return;
    m_signedIn = on;
    emit changed();
}

// Sign-in gates only the visibility: bannerPhase() and bannerText() still report the phase while
// signed out.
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
    const auto text = [](const char *key) { return lookupText(serverConnectionBannerTexts(), QLatin1String(key)); };
    switch (Banner::instance().phase()) {
    case Banner::Phase::Connecting: return text("connecting");
    case Banner::Phase::Connected: return text("connected");
    // Only this phase carries the tap hint, in step with retry(), which acts in no other.
    case Banner::Phase::Disconnected: return text("disconnected") + QStringLiteral(" · ") + text("tapToRetry");
    case Banner::Phase::Hidden: break;
    }
    return {};
}

bool FrameNotices::fallbackNoticeVisible() const { return SecurityNotice::instance().httpsFallbackNoticeVisible(); }

bool FrameNotices::credentialsNoticeVisible() const
{
    // One service knows the state of the credentials and the other decides on the notice, so the
    // constructor listens to both.
    return SecurityNotice::instance().insecureContextNoticeVisible(SecureCredentials::instance().credentialsInsecure());
}

namespace {
QString noticeText(const char *key) { return lookupText(securityNoticeTexts(), QLatin1String(key)); }
} // namespace

QString FrameNotices::fallbackTitle() const { return noticeText("fallbackTitle"); }
QString FrameNotices::fallbackMessage() const { return noticeText("fallbackMessage"); }
namespace {
// A keyring that refused or is missing is no insecure web context: the notice names the real cause.
bool keyringUnavailable() { return SecureCredentials::instance().status() == SecureCredentials::Status::unavailable; }
} // namespace

QString FrameNotices::credentialsTitle() const
{
    // Title and message test the same status, so they name the same cause. Both wordings belong to
    // one notice, with one visibility and one dismissal.
    return noticeText(keyringUnavailable() ? "keyringTitle" : "credentialsTitle");
}
QString FrameNotices::credentialsMessage() const
{
    return noticeText(keyringUnavailable() ? "keyringMessage" : "credentialsMessage");
}
QString FrameNotices::dismissText() const { return noticeText("dismiss"); }

void FrameNotices::retry()
{
    // The phase is read at the moment of the tap, so a tap that lands after reconnecting has begun
    // does not start another attempt.
    if (Banner::instance().phase() == Banner::Phase::Disconnected)
        Banner::instance().retryFromView();
}

void FrameNotices::dismissFallback() { SecurityNotice::instance().dismissHttpsFallbackForGood(); }
void FrameNotices::dismissCredentials() { SecurityNotice::instance().dismissInsecureContextForGood(); }

} // namespace pm::root
