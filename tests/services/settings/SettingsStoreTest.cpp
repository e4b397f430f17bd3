// SPDX-License-Identifier: GPL-3.0-or-later
#include "services/settings/SettingsStore.h"
#include "core/JsonType.h"

#include "AwaitTask.h"
#include "TestApp.h"
#include "TestLog.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QFile>

// Readable failure output for Qt texts.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using pm::test::awaitTask;
using pm::test::awaitVoid;

namespace {

// Fixture for tests that go through the SettingsStore singleton and the preferences channel
// beneath it. A test usually writes the file, loads the store and compares typed reads, and some
// also count log lines, which is why the log must start empty.
class SettingsStoreTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Runs after the base set-up, so lines logged while the app starts are not counted by
        // logged().
        appLogger().clearRecent();
    }
    static platform::PreferencesChannel *prefs()
    {
        return platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    // ASSERT_TRUE only leaves this helper, not the calling test, and it needs a void return type.
    // After a failed open the test goes on with the old preferences, already marked as failed.
    static void writePrefsFile(const QByteArray &text)
    {
        QFile f(prefs()->filePath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        f.close();
        // The channel holds values of its own, so without a reload the store would be filled from
        // what was there before the write.
        prefs()->reload();
    }
    // A file that can't be opened reads as empty, so a contains() check on the result fails in
    // both cases.
    static QByteArray prefsFile()
    {
        QFile f(prefs()->filePath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static SettingsStore &store() { return SettingsStore::instance(); }
    // Blocks until the load is done; reads made after it see the stored values instead of the
    // caller's defaults.
    static void load() { ASSERT_TRUE(awaitVoid(store().ensureLoaded())); }
    static int logged(LogLevel level, const QString &prefix) { return test::countLoggedStartingWith(level, prefix); }
};

TEST_F(SettingsStoreTest, ReadsBeforeLoadingYieldTheCallersDefault)
{
    writePrefsFile(R"({"theme":"dark","customColors":"{\"primary\":1}"})");
    // The channel already holds "dark" at this point, so getting "system" shows that the store
    // does not look through to it before loading.
    EXPECT_EQ(store().get(settings::theme), QStringLiteral("system"));
    EXPECT_FALSE(store().getJson(QStringLiteral("customColors")).has_value());
    load();
    EXPECT_EQ(store().get(settings::theme), QStringLiteral("dark"));
    EXPECT_TRUE(store().getJson(QStringLiteral("customColors")).has_value());
}

TEST_F(SettingsStoreTest, TypedReadOfAnotherTypeYieldsDefaultAndLogsOncePerKey)
{
    // Each key stands for one stored kind. The value of big is 2^64-1, above the largest qint64,
    // so it is valid JSON that no whole-number read can return.
    writePrefsFile(R"({"b":true,"t":"x","i":7,"big":18446744073709551615,"f":0.5,"neg":-3})");
    load();
    // Stored type → what each typed read gives.
    EXPECT_TRUE(store().get<bool>(QStringLiteral("b"), false));
    EXPECT_EQ(store().get<QString>(QStringLiteral("b"), QStringLiteral("d")), QStringLiteral("d"));
    EXPECT_EQ(store().get<qint64>(QStringLiteral("t"), 1), 1);
    EXPECT_EQ(store().get<qint64>(QStringLiteral("i"), 1), 7);
    EXPECT_EQ(store().get<qint64>(QStringLiteral("neg"), 1), -3);
    // A whole number widens to double, 7 to 7.0, without a warning. The other way round is
    // refused: 0.5 read as qint64 gives the default 9 and is not rounded.
    EXPECT_DOUBLE_EQ(store().get<double>(QStringLiteral("i"), 1.0), 7.0);
    EXPECT_EQ(store().get<qint64>(QStringLiteral("f"), 9), 9);
    EXPECT_DOUBLE_EQ(store().get<double>(QStringLiteral("f"), 1.0), 0.5);
    EXPECT_EQ(store().get<qint64>(QStringLiteral("big"), 2), 2);
    EXPECT_FALSE(store().get<bool>(QStringLiteral("t"), false));
    EXPECT_FALSE(store().get<bool>(QStringLiteral("t"), false));
    // An absent key gives the default in silence; a warning here would make the count below five
    // instead of four.
    EXPECT_EQ(store().get<QString>(QStringLiteral("absent"), QStringLiteral("d")), QStringLiteral("d"));
    // b, t, f, big and t mismatched; t is reported once although read three times.
    EXPECT_EQ(logged(LogLevel::Warning, QStringLiteral("SettingsStore.get")), 4);
    // The generic read keeps the fallback's type and ignores fallbacks of other kinds.
    EXPECT_EQ(store().value(QStringLiteral("i"), QVariant(int(0))).metaType().id(), QMetaType::Int);
    EXPECT_EQ(store().value(QStringLiteral("t"), QVariant(QStringList{QStringLiteral("z")})).toStringList(),
              QStringList{QStringLiteral("z")});
}

TEST_F(SettingsStoreTest, WritesEachTypeToThePreferencesFileSharedWithPlainKeys)
{
    // The store is not loaded yet, so this first write also covers loading on demand.
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("allowMultipleInstances"), true)));
    // In C++ a character literal converts to bool more readily than to QString; reading "dark"
    // back below shows that it was stored as text and not as true.
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("theme"), "dark")));
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("maxCachedRooms"), 80)));
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("windowOpacity"), 0.75)));
    // A double without a fraction may look like an integer once it is JSON text, so the read below
    // checks that it still comes back as a double.
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("windowOpacityWhole"), 2.0)));
    EXPECT_TRUE(store().isLoaded()); // set loads the store itself
    // A plain read of the same key sees the setting.
    EXPECT_EQ(prefs()->value(QStringLiteral("allowMultipleInstances")), QVariant(true));
    // What a later process reads back from disk.
    prefs()->reload();
    EXPECT_TRUE(store().get(settings::allowMultipleInstances));
    EXPECT_EQ(store().get(settings::theme), QStringLiteral("dark"));
    EXPECT_EQ(store().get(settings::maxCachedRooms), 80);
    EXPECT_DOUBLE_EQ(store().get(settings::windowOpacity), 0.75);
    EXPECT_DOUBLE_EQ(store().get<double>(QStringLiteral("windowOpacityWhole"), 0.0), 2.0);
    // Looks at the raw bytes: the number stands there without quotes or a decimal point, which a
    // typed read alone would not prove.
    EXPECT_TRUE(prefsFile().contains(R"("maxCachedRooms":80)")) << prefsFile().toStdString();
}

TEST_F(SettingsStoreTest, ListenersAndCountersSeeTheNewValue)
{
    load();
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("messageDisplayStyle"), "compact")));
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("messageDisplayStyle"), "column")));
    // The two writes before this line leave the counter at 0, so a user of the counter has to ask
    // for it before the changes it wants to see.
    SettingChangeCounter *counter = store().changeCounter(QStringLiteral("messageDisplayStyle"));
    EXPECT_EQ(counter->value(), 0); // counts only writes after it was asked for
    // The same key gives the same object, so everyone who asks for it shares one count.
    EXPECT_EQ(store().changeCounter(QStringLiteral("messageDisplayStyle")), counter);

    // Both lambdas hold references to these lists, so the signals may fire only while this test
    // body runs.
    QStringList seenByListener;
    QStringList seenByCounter;
    // The handler reads the store while the signal is being sent. Seeing "bubble" and not the
    // earlier "column" proves that the value is stored before listeners are told.
    QObject::connect(&store(), &SettingsStore::changed, [&](const QString &key) {
        seenByListener << key + QLatin1Char('=')
                + store().get<QString>(QStringLiteral("messageDisplayStyle"), QStringLiteral("-"));
    });
    QObject::connect(counter, &SettingChangeCounter::valueChanged, [&](int) {
        seenByCounter << store().get<QString>(QStringLiteral("messageDisplayStyle"), QStringLiteral("-"));
    });
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("messageDisplayStyle"), "bubble")));
    ASSERT_TRUE(awaitVoid(store().set(QStringLiteral("theme"), "dark"))); // another key: listener only
    ASSERT_TRUE(awaitVoid(store().remove(QStringLiteral("messageDisplayStyle"))));
    ASSERT_TRUE(awaitVoid(store().remove(QStringLiteral("messageDisplayStyle")))); // absent: still counts
    // Three of the four calls touch this key: the write of "bubble" and both removals. The write
    // to theme leaves the count alone.
    EXPECT_EQ(counter->value(), 3);
    EXPECT_EQ(seenByCounter, (QStringList{QStringLiteral("bubble"), QStringLiteral("-"), QStringLiteral("-")}));
    // The handler reads messageDisplayStyle whichever key changed, hence "theme=bubble". After a
    // removal the read falls back to "-".
    EXPECT_EQ(seenByListener,
              (QStringList{QStringLiteral("messageDisplayStyle=bubble"), QStringLiteral("theme=bubble"),
                           QStringLiteral("messageDisplayStyle=-"), QStringLiteral("messageDisplayStyle=-")}));
}

TEST_F(SettingsStoreTest, JsonSettingsDecodeOnlyObjects)
{
    // A JSON setting is a text that itself contains JSON, hence the escaped quotes. arr is valid
    // JSON but no object, bad breaks off in the middle, and num is not a text at all.
    writePrefsFile(R"({"arr":"[1,2]","bad":"{\"a\":","empty":"","num":5,"ok":"{\"primary\":4278190335}"})");
    load();
    struct Case {
        const char *key;
        bool present;
        int errorLines;
    };
    // An empty text counts as not set, like an absent key: no value and no error line. The three
    // values that are there but give no object log one error each.
    for (const Case &c : {Case{"arr", false, 1}, Case{"bad", false, 1}, Case{"empty", false, 0}, Case{"num", false, 1},
                          Case{"absent", false, 0}, Case{"ok", true, 0}}) {
        // Cleared on every pass, so errorLines counts only what this one key logged.
        appLogger().clearRecent();
        const auto v = store().getJson(QString::fromLatin1(c.key));
        EXPECT_EQ(v.has_value(), c.present) << c.key;
        EXPECT_EQ(
            logged(LogLevel::Error, QStringLiteral("Failed to decode JSON setting for key: ") + QLatin1String(c.key)),
            c.errorLines)
            << c.key;
    }
    // 4278190335 is above the largest signed 32-bit number, 2147483647, so it must be read as 64
    // bits.
    EXPECT_EQ(store().getJson(QStringLiteral("ok"))->at("primary").get<qint64>(), 4278190335LL);
    // The undecodable text stays as it was.
    EXPECT_EQ(prefs()->value(QStringLiteral("arr")).toString(), QStringLiteral("[1,2]"));

    // Json::array makes the list an array explicitly, since nested braces of key and value pairs
    // are otherwise taken for an object.
    Json entries = {{"entries", Json::array({{{"ip", "10.0.0.1"}, {"port", 8080}}})}};
    ASSERT_TRUE(awaitVoid(store().setJson(QStringLiteral("ipOverrideEntries"), entries)));
    // The text is compared exactly, so it must be compact, with no spaces, and ip must come before
    // port.
    EXPECT_EQ(prefs()->value(QStringLiteral("ipOverrideEntries")).toString(),
              QStringLiteral(R"({"entries":[{"ip":"10.0.0.1","port":8080}]})"));
    EXPECT_EQ(*store().getJson(QStringLiteral("ipOverrideEntries")), entries);
    // nullopt removes the key; it stores neither a null nor an empty text.
    ASSERT_TRUE(awaitVoid(store().setJson(QStringLiteral("ipOverrideEntries"), std::nullopt)));
    EXPECT_FALSE(prefs()->contains(QStringLiteral("ipOverrideEntries")));
    EXPECT_FALSE(store().getJson(QStringLiteral("ipOverrideEntries")).has_value());
}

TEST_F(SettingsStoreTest, ValueOfNoneOfTheFourTypesIsNotWritten)
{
    load();
    int notified = 0;
    QObject::connect(&store(), &SettingsStore::changed, [&] { ++notified; });
    // A list is refused as a whole: the task yields false, nothing reaches the channel, no
    // listener is told and one error is logged. The checks below take these in turn.
    EXPECT_EQ(awaitTask(store().setVariant(QStringLiteral("x"), QVariant(QStringList{QStringLiteral("a")}))), false);
    EXPECT_FALSE(prefs()->contains(QStringLiteral("x")));
    EXPECT_EQ(notified, 0);
    EXPECT_EQ(logged(LogLevel::Error, QStringLiteral("SettingsStore.set")), 1);
    // A plain int is not one of the four types by its meta type, but it is accepted as a whole
    // number and reads back as qint64.
    EXPECT_EQ(awaitTask(store().setVariant(QStringLiteral("x"), QVariant(int(3)))), true);
    EXPECT_EQ(store().get<qint64>(QStringLiteral("x"), 0), 3);
}

TEST_F(SettingsStoreTest, LoadingWithoutAPreferencesStoreFails)
{
    // With the registry emptied the store finds no channel. The load has to throw and leave
    // isLoaded() false, so that the failure isn't taken for a store without settings.
    platform::PlatformRegistry::instance().clear();
    EXPECT_THROW(awaitVoid(store().ensureLoaded()), std::runtime_error);
    EXPECT_FALSE(store().isLoaded());
}

// Needs no app fixture, as it only walks the table of declared settings.
TEST(SettingsTable, KeysAreUniqueAndDefaultsAreOfTheFourTypes)
{
    QSet<QString> keys;
    for (const auto &s : settings::all()) {
        // The set drops repeats, so two settings with one key make it smaller than the table and
        // the size comparison below fails.
        keys.insert(s.key.toString());
        // Whole-number defaults must be LongLong; a fallback declared from a plain int has the
        // meta type Int and fails here.
        const int id = s.fallback.metaType().id();
        EXPECT_TRUE(id == QMetaType::Bool || id == QMetaType::QString || id == QMetaType::LongLong
                    || id == QMetaType::Double)
            << s.key.toString().toStdString();
    }
    EXPECT_EQ(keys.size(), settings::all().size());
    // Adding or removing a setting means changing this number as well.
    EXPECT_EQ(keys.size(), 63);
}

} // namespace
