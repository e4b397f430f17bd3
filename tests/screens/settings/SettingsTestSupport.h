// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AwaitTask.h"
#include "TestApp.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "screens/settings/AppSettingsState.h"
#include "services/l10n/ScopedLanguage.h"
#include "services/settings/SettingsStore.h"

#include <QAbstractItemModelTester>
#include <QImage>

#include <memory>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace pm::test {

inline QString u(const char *s) { return QString::fromUtf8(s); }

/// A settings page over a real store in the test's home, with the live services behind it; only
/// the questions and messages are answered and recorded here.
class SettingsPageTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        language = std::make_unique<ScopedLanguage>("en");
        ASSERT_TRUE(awaitVoid(SettingsStore::instance().ensureLoaded()));
    }
    void TearDown() override
    {
        state.reset();
        language.reset();
        AppTest::TearDown();
    }

    AppSettingsPorts ports()
    {
        AppSettingsPorts p = AppSettingsPorts::live();
        p.confirm = [this](QString, QString) -> QCoro::Task<bool> { co_return bool(answer); };
        p.notify = [this](QString text, bool error) { notices.append((error ? u("error: ") : u("ok: ")) + text); };
        p.pickImage = [this]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(picked); };
        return p;
    }
    AppSettingsState &open()
    {
        state = std::make_unique<AppSettingsState>(ports());
        return *state;
    }

    static SettingsStore &store() { return SettingsStore::instance(); }
    static void put(const QString &key, const QVariant &value)
    {
        ASSERT_TRUE(awaitTask(store().setVariant(key, value)).value_or(false));
    }
    /// What the preferences file holds under key, "<none>" when nothing.
    static QVariant stored(const QString &key)
    {
        const QVariant v = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences)->value(key);
        return v.isValid() && !v.isNull() ? v : QVariant(u("<none>"));
    }
    /// The row of key in the selected category, or none.
    std::optional<SettingRow> row(const QString &key) const
    {
        for (const SettingRow &r : state->rowModel().rows())
            if (r.key == key)
                return r;
        return std::nullopt;
    }
    /// Waits until the key holds the value (a write of the page lands after its turn).
    static bool storedBecomes(const QString &key, const QVariant &value)
    {
        return waitUntil([&] { return stored(key) == value; });
    }

    QString writePicture(const QString &name, const QImage &image, const char *format = "PNG") const
    {
        const QString path = homePath() + u'/' + name;
        EXPECT_TRUE(image.save(path, format));
        return path;
    }

    std::unique_ptr<ScopedLanguage> language;
    std::unique_ptr<AppSettingsState> state;
    bool answer = true;
    std::optional<QString> picked;
    QStringList notices;
};

} // namespace pm::test
