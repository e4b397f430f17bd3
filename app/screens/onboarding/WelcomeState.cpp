// SPDX-License-Identifier: GPL-3.0-or-later
#include "WelcomeState.h"

#include "OnboardingSteps.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/l10n/LocalizedText.h"
#include "services/settings/PrefsKeys.h"

namespace pm {

namespace {

// Turns a press of the welcome button into a stored preference and a change of page. The press
// starts a coroutine that picks the installed writer, or the preferences channel when none is
// installed, awaits the write of false and then navigates. The writer is a single static shared by
// all instances, so replacing it affects each later press. A write that reports false is logged
// and does not hold the user on the page.
QCoro::Task<bool> writeToPreferences(QString key, QVariant value)
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    // The tests run left to right, so setValue is reached only with an existing, available
    // channel; otherwise the result is false.
    co_return prefs && prefs->isAvailable() && prefs->setValue(key, value);
}

WelcomeState::PreferenceWriter &preferenceWriter()
{
    static WelcomeState::PreferenceWriter writer;
    return writer;
}

// The page's texts (English, zh, och).
const LocalizedText kTexts[] = {
    {"tagline", "Modern instant messaging", "现代化的即时通讯", "今世之即時通訊也"},
    {"row1Title", "Lightweight", "轻量级", "輕簡"},
    {"row1Subtitle", "Efficient and resource-friendly design", "高效且节省资源的设计", "高效而省資材之設也"},
    {"row2Title", "Multi-platform", "多平台", "跨諸臺"},
    {"row2Subtitle", "Support Windows, macOS, Linux, Android and Web", "支持 Windows、macOS、Linux、Android 和 Web",
     "通 Windows、macOS、Linux、Android 及 Web 諸平臺"},
    {"row3Title", "No Internet", "无公网", "毋需公網"},
    // The zh text keeps its ASCII comma.
    {"row3Subtitle", "No Internet connection needed, works seamlessly on LAN", "无需 Internet 连接,局域网内畅通无阻",
     "不假 Internet，域內無礙"},
    {"button", "Get Started", "开始使用", "始用之"},
};

} // namespace

WelcomeState::WelcomeState(QObject *parent) : OnboardingPageState(kTexts, parent) {}

void WelcomeState::setPreferenceWriter(PreferenceWriter writer) { preferenceWriter() = std::move(writer); }

void WelcomeState::getStarted() { runGetStarted(); }

QCoro::Task<void> WelcomeState::runGetStarted()
{
    // Taken before the await: the page may be destroyed while the write is pending, and m_router
    // must not be read after that.
    QPointer self(this);
    // A copy: the frame keeps the writer alive while the write is pending.
    const PreferenceWriter writer = preferenceWriter() ? preferenceWriter() : PreferenceWriter(writeToPreferences);
    const bool stored = co_await writer(prefs::isFirstLaunch.key.toString(), QVariant(false));
    if (!stored)
        appLogger().warning(QStringLiteral("WelcomeScreen.getStarted: the first-launch flag could not be stored"));
    if (!self)
        co_return;
    onboarding::goPastSetup(m_router);
}

} // namespace pm
