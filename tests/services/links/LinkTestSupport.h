// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/links/DomainTrust.h"
#include "services/settings/SettingsStore.h"

#include <QCoro/QCoroTask>

#include <stdexcept>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {

/// The server's base URL as DomainTrust asks for it; throws while none is set.
class FakeBaseUrl {
public:
    std::optional<QString> base;
    int asked = 0;

    DomainTrust::BaseUrlSource source()
    {
        // Captures this, so the object must outlive each use of the source. The base is read at
        // the time of the call, so a test can change it later.
        return [this] {
            ++asked;
            return answer(base);
        };
    }

private:
    // The value is a parameter, so the coroutine keeps its own copy. The exception reaches whoever
    // awaits the task, not the caller of the source.
    static QCoro::Task<QString> answer(std::optional<QString> base)
    {
        if (!base)
            throw std::runtime_error("no server selected");
        co_return *base;
    }
};

/// Every address handed to the system, with the mode it was asked for.
class RecordingLauncher : public platform::UrlLauncherChannel {
public:
    RecordingLauncher() : UrlLauncherChannel(platform::names::kUrlLauncher) {}
    struct Launch {
        QUrl url;
        platform::LaunchMode mode;
    };
    QList<Launch> launches;
    bool throws = false;

    [[nodiscard]] bool canLaunch(const QUrl &url) const override { return url.isValid(); }
    bool launch(const QUrl &url, platform::LaunchMode mode) override
    {
        // Throws before recording, so a failed launch leaves launches unchanged.
        if (throws)
            throw std::runtime_error("launcher broke");
        launches.append({url, mode});
        return true;
    }
};

class RecordingClipboard : public platform::ClipboardChannel {
public:
    RecordingClipboard() : ClipboardChannel(platform::names::kClipboard) {}
    // The last text accepted; a refused write leaves it as it was.
    std::optional<QString> written;
    bool refuses = false;

    [[nodiscard]] std::optional<QString> text() const override { return written; }
    bool setText(const QString &text) override
    {
        if (refuses)
            return false;
        written = text;
        return true;
    }
    // Only text can be written; the other kinds report failure.
    bool setImage(const QImage &) override { return false; }
    bool setUrls(const QList<QUrl> &) override { return false; }
    bool setParts(const QList<platform::MimePart> &) override { return false; }
    [[nodiscard]] platform::ClipboardContent content() const override { return {}; }
    [[nodiscard]] platform::ClipboardContent contentOf(const QMimeData &) const override { return {}; }
};

/// The real settings store and the trust rules over a server at server.test.
class TrustTest : public AppTest {
protected:
    FakeBaseUrl baseUrl;
    DomainTrust &trust() { return DomainTrust::instance(); }
    static SettingsStore &settings() { return SettingsStore::instance(); }

    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(awaitVoid(settings().ensureLoaded()));
        // The explicit port lets tests show that server.test is trusted by host, whatever port the
        // link has.
        baseUrl.base = QStringLiteral("https://server.test:8443");
        trust().setBaseUrlSource(baseUrl.source());
    }
    void setTrusted(const QString &value)
    {
        // Replaces the whole stored list; patterns are separated by line breaks.
        ASSERT_TRUE(awaitVoid(settings().set(settings::trustedDomains.key.toString(), value)));
    }
    /// The stored trusted-domains text, "<absent>" while none is stored.
    [[nodiscard]] static QString storedTrusted()
    {
        return settings().get<QString>(settings::trustedDomains.key.toString(), QStringLiteral("<absent>"));
    }
    // A task that yields no result counts as untrusted.
    bool trustedUri(const QString &uri) { return awaitTask(trust().isTrustedUri(QUrl(uri))).value_or(false); }
    bool trustedHost(const QString &host) { return awaitTask(trust().isTrustedHost(host)).value_or(false); }
};

} // namespace pm::test
