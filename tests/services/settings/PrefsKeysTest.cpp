// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/PrefsKeys.h"

#include "TestApp.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QFile>

#include <limits>

using namespace pm;

namespace {

// Each test puts raw JSON into the preferences file, reloads the channel and reads typed keys
// through prefs::get, so the checks start from what a file can hold and not from what set would
// write. Values are then written with prefs::set and the channel is reloaded again, which makes
// the last reads depend on the file and not on memory.
class PrefsKeysTest : public test::AppTest {
protected:
    // The lookup result is dereferenced unchecked, so a preferences channel must be registered
    // under kPreferences before a test calls this.
    static platform::PreferencesChannel &channel()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
};

TEST_F(PrefsKeysTest, ValuesOfAnotherTypeStayOutAndWritesReadBack)
{
    // As a damaged or hand-edited file has them: the JSON types are what the reader sees.
    QFile f(channel().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"isFirstLaunch":"false","was_in_tray":1,"window_x":-20,"window_y":12.5,"window_width":"800",)"
            R"("window_maximized":true,"allowMultipleInstances":"yes"})");
    // Closing flushes the buffered bytes; a reload before it could see an empty or partial file.
    f.close();
    channel().reload();

    EXPECT_EQ(prefs::get(channel(), prefs::isFirstLaunch), std::nullopt) << "a text is not a flag";
    EXPECT_EQ(prefs::get(channel(), prefs::wasInTray), std::nullopt) << "a number is not a flag";
    EXPECT_EQ(prefs::get(channel(), prefs::windowX), -20.0) << "an integer counts as a number";
    EXPECT_EQ(prefs::get(channel(), prefs::windowY), 12.5);
    EXPECT_EQ(prefs::get(channel(), prefs::windowWidth), std::nullopt) << "a text is not a number";
    // A missing key and a value of the wrong type give the same nullopt, so a caller can't tell
    // them apart by get alone.
    EXPECT_EQ(prefs::get(channel(), prefs::windowHeight), std::nullopt) << "absent";
    EXPECT_EQ(prefs::get(channel(), prefs::windowMaximized), true);
    // A setting read before the store is loaded keeps its one default for a value of another type.
    EXPECT_FALSE(prefs::getEarly(channel(), settings::allowMultipleInstances));

    // The key still holds the text "false" here; the write replaces it with a real flag, which get
    // then accepts.
    ASSERT_TRUE(prefs::set(channel(), prefs::isFirstLaunch, false));
    ASSERT_TRUE(prefs::set(channel(), prefs::windowWidth, 1024.0));
    ASSERT_TRUE(prefs::remove(channel(), prefs::windowX));
    channel().reload();
    EXPECT_EQ(prefs::get(channel(), prefs::isFirstLaunch), false);
    EXPECT_EQ(prefs::get(channel(), prefs::windowWidth), 1024.0);
    EXPECT_EQ(prefs::get(channel(), prefs::windowX), std::nullopt);
}

TEST_F(PrefsKeysTest, WholeNumbersAndTextsReadOnlyAsWhatTheyAre)
{
    // One JSON fragment goes under both keys, so a row expects at most one of the two reads to
    // succeed: 42 is a number and no text, "42" in quotes a text and no number, true and null
    // neither.
    const struct {
        const char *stored; // the JSON value of auth_uid / auth_username in the file
        std::optional<qint64> number;
        std::optional<QString> text;
    } cases[] = {
        {"42", 42, std::nullopt},
        {"-7", -7, std::nullopt},
        {"42.0", 42, std::nullopt},           // an older writer's integral double
        {"42.5", std::nullopt, std::nullopt}, // a fraction is no whole number
        {"1e30", std::nullopt, std::nullopt}, // past qint64
        {"18446744073709551615", std::nullopt, std::nullopt},
        {"9223372036854775807", std::numeric_limits<qint64>::max(), std::nullopt},
        {"\"42\"", std::nullopt, QStringLiteral("42")},
        {"true", std::nullopt, std::nullopt},
        {"null", std::nullopt, std::nullopt},
    };
    for (const auto &c : cases) {
        QFile f(channel().filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The fragment is pasted in without added quotes, so 42 gives
        // {"auth_uid":42,"auth_username":42}.
        f.write(QByteArray("{\"auth_uid\":") + c.stored + ",\"auth_username\":" + c.stored + "}");
        f.close();
        channel().reload();
        EXPECT_EQ(prefs::get(channel(), prefs::authUid), c.number) << c.stored;
        EXPECT_EQ(prefs::get(channel(), prefs::authUsername), c.text) << c.stored;
    }
    // 2^53 is 9007199254740992, far past 32 bits, so a narrowing on the way to the file or back
    // would show. The cast comes first because shifting a plain int that far is undefined.
    ASSERT_TRUE(prefs::set(channel(), prefs::authUid, qint64(1) << 53));
    ASSERT_TRUE(prefs::set(channel(), prefs::authUsername, QStringLiteral("alice")));
    channel().reload();
    EXPECT_EQ(prefs::get(channel(), prefs::authUid), qint64(1) << 53);
    EXPECT_EQ(prefs::get(channel(), prefs::authUsername), QStringLiteral("alice"));
    EXPECT_TRUE(prefs::contains(channel(), prefs::authUid));
    EXPECT_FALSE(prefs::contains(channel(), prefs::authSecretsPendingRemoval));
}

} // namespace
