// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own start-up wiring, run for real against the test's window.
#include "ItemTree.h"
#include "services/l10n/L10n.h"
#include "services/settings/PrefsKeys.h"
#include "shell/root/ClientAppState.h"
#include "shell/startup/Startup.h"
#include "shell/window/TrayService.h"
#include "shell/window/WindowFocusNotifier.h"

#include "AwaitTask.h"
#include "QmlHarness.h"
#include "TestApp.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/WindowChannels.h"
#include "services/l10n/L10n.h"
#include "shell/startup/ClientApp.h"
#include "shell/startup/StartupServices.h"
#include "shell/theme/AppFonts.h"
#include "shell/theme/AppTheme.h"
#include "shell/theme/FontCatalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QQuickItem>
#include <QTemporaryDir>

// GoogleTest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace next to QString. With it, a failed comparison shows the text in quotes.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace pm;
using pm::test::awaitVoid;

namespace {

// Searches the process's own memory map, where Linux lists each mapped file by its path, so part
// of a file name is enough. A map that can't be opened counts as "not mapped".
bool libraryMapped(const char *name)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(name);
}
bool libmpvMapped() { return libraryMapped("libmpv.so"); }

// Fixture for tests that run the real start. The preferences, the log and the window are shared by
// the whole process, so a test writes its settings first, runs the start, and then reads what the
// start left in the log, the window and the services.
class StartupWiringTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // Cleared after the base set-up, so that logged() doesn't find entries written before the
        // test body began.
        appLogger().clearRecent();
    }
    // Looks the channel up anew on each call. The channel must be registered by then, because the
    // pointer is dereferenced directly.
    static platform::PreferencesChannel &prefs()
    {
        return *platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(platform::names::kPreferences);
    }
    // The level must match exactly, but the message only has to begin with the given text. A check
    // can therefore leave out a tail that varies, such as a font name.
    static bool logged(LogLevel level, const QString &prefix)
    {
        for (const auto &e : appLogger().recent())
            if (e.level == level && e.message.startsWith(prefix))
                return true;
        return false;
    }
    QString textOf(const char *objectName)
    {
        auto *item = mainWindow().rootObject()->findChild<QQuickItem *>(QString::fromLatin1(objectName));
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
};

// Starts the program on a settings file that can't be parsed, and expects a complete start with
// default settings plus a notice to the user.
TEST_F(StartupWiringTest, ProgramStartsToTheRootViewAtTheFirstRoute)
{
    QFile f(prefs().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text breaks off after a comma with no closing brace, so neither the language nor the
    // flag in it can be taken over.
    f.write("{\"isFirstLaunch\":false,\"language\":\"och\",");
    // Closing flushes the buffered text to disk, and the start must find it there.
    f.close();

    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    EXPECT_TRUE(logged(LogLevel::Info, QStringLiteral("Pellmar Client started!")));
    // Checked besides the awaited result: the start has to finish and also leave no such entry
    // behind.
    EXPECT_FALSE(logged(LogLevel::Error, QStringLiteral("Unhandled async error")));
    // The file cache's size cap starts without holding up the start.
    EXPECT_TRUE(test::waitUntil([&] {
        return logged(LogLevel::Info, QStringLiteral("FileCacheService initialized: limit=500.0 MB objects=100000"));
    }));

    // A fatal check, because the lines after it dereference the root object.
    ASSERT_NE(mainWindow().rootObject(), nullptr);
    EXPECT_EQ(mainWindow().rootObject()->objectName(), QStringLiteral("rootView"));
    // The damaged file was reset, so the language and the first-launch flag are gone with it.
    auto *state = qvariant_cast<root::ClientAppState *>(mainWindow().rootObject()->property("appState"));
    // The cast gives null when the property is missing or holds another type, so this stands
    // before the first use of state.
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->router()->location(), QStringLiteral("/welcome"));
    // With the stored "och" lost, no single language is certain here, so each of the three codes
    // is accepted.
    EXPECT_TRUE(QStringList({"en", "zh", "och"}).contains(L10n::instance().language()));
    // The repaired-settings alert follows the first frame, in the root view's alert layer.
    QQuickItem *message = nullptr;
    // Polled, since the alert may come after the awaited start has ended. Either of two object
    // names will do; the plain form is looked for first.
    EXPECT_TRUE(test::waitUntil([&] {
        message = test::findItem(mainWindow().rootObject(), QStringLiteral("alertPlainMessage"), true);
        if (!message)
            message = test::findItem(mainWindow().rootObject(), QStringLiteral("alertMessage"), true);
        return message != nullptr;
    }));
    // The wait above is a non-fatal check, so after a timeout the test still gets here with a null
    // message.
    if (message) {
        EXPECT_TRUE(message->property("text").toString().contains(state->text(QStringLiteral("repaired"))));
    }
    ASSERT_NE(startupClientApp(), nullptr);
    EXPECT_TRUE(startupClientApp()->prefsRepaired());
    EXPECT_TRUE(mainWindow().isVisible());
    // Nothing on the first screen plays media, so the player library stays unloaded.
    EXPECT_TRUE(MediaPlayerLibrary::instance().isPrepared());
    // Prepared and loaded are separate states: the line before wants the first, this one rules out
    // the second.
    EXPECT_FALSE(libmpvMapped());
    // Nor does anything of the on-screen keyboard load before a field wants it.
    EXPECT_FALSE(libraryMapped("VirtualKeyboard")) << "QT_IM_MODULE=" << qgetenv("QT_IM_MODULE").constData();
}

// A font file chosen in the settings by its name is there before the first frame, and the theme's
// family, the stored name, draws with it.
TEST_F(StartupWiringTest, ACustomFontFileChosenInTheSettingsLoadsAtStart)
{
    // Has to outlive the start, as the folder and the font in it are deleted when this object goes
    // out of scope.
    QTemporaryDir fonts;
    ASSERT_TRUE(fonts.isValid());
    QFile font(fonts.filePath(QStringLiteral("PellmarTestFace.ttf")));
    // Two names are in play: the file is called PellmarTestFace, while the family written into it
    // is "Pellmar Test Face" with spaces. The settings hold the first, the font database lists the
    // second, and the checks at the end rely on the difference.
    const QByteArray face = fonts::withFamilyName(fonts::iconFontData(), QStringLiteral("Pellmar Test Face"));
    ASSERT_FALSE(face.isEmpty());
    ASSERT_TRUE(font.open(QIODevice::WriteOnly));
    font.write(face);
    font.close();
    // Must come before the start, which looks for the font by its name.
    fontcatalog::setFontFoldersForTests({fonts.path()});
    // Shows that the family is unknown beforehand, so finding it later proves that the start
    // loaded it.
    ASSERT_FALSE(QFontDatabase::families().contains(QStringLiteral("Pellmar Test Face")));

    QFile f(prefs().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "__custom__" hands the choice over to customFontName, which holds the file's base name
    // without the .ttf ending.
    f.write(R"({"isFirstLaunch":false,"fontFamily":"__custom__","customFontName":"PellmarTestFace"})");
    f.close();
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    // Takes the override back while the temporary folder still exists, so the catalogue isn't left
    // pointing at a deleted path.
    fontcatalog::setFontFoldersForTests({});
    // The prefix stops before the font's name, so a failure for any font would be found.
    EXPECT_FALSE(logged(LogLevel::Error, QStringLiteral("Failed to load system font")));
    EXPECT_TRUE(QFontDatabase::families().contains(QStringLiteral("Pellmar Test Face")));
    EXPECT_EQ(AppTheme::instance().fontFamily(), QStringLiteral("PellmarTestFace"));
    // QFontInfo reports the font that is really used, not the one asked for. Asking for
    // "PellmarTestFace" must therefore end at "Pellmar Test Face"; a fallback font would show
    // another family here.
    EXPECT_EQ(QFontInfo(QFont(AppTheme::instance().fontFamily())).family(), QStringLiteral("Pellmar Test Face"));
}

// The counterpart to the test above: the name is stored in the same way, but no file answers to
// it.
TEST_F(StartupWiringTest, AFontThatIsNotThereIsLoggedAndTheStartGoesOn)
{
    // Left empty, so nothing in it can match "No Such Face".
    QTemporaryDir fonts;
    fontcatalog::setFontFoldersForTests({fonts.path()});
    QFile f(prefs().filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"isFirstLaunch":false,"fontFamily":"__custom__","customFontName":"No Such Face"})");
    f.close();
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    fontcatalog::setFontFoldersForTests({});
    EXPECT_TRUE(logged(LogLevel::Error, QStringLiteral("Failed to load system font: No Such Face")));
    // The missing font has its own log entry and must not surface as an error that nobody handled.
    EXPECT_FALSE(logged(LogLevel::Error, QStringLiteral("Unhandled async error")));
    ASSERT_NE(mainWindow().rootObject(), nullptr);
    EXPECT_EQ(mainWindow().rootObject()->objectName(), QStringLiteral("rootView"));
}

TEST_F(StartupWiringTest, CloseRequestsGoToTheTrayService)
{
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    // Waits for the window, which may be shown only after the awaited start has finished.
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow().isVisible(); }));
    auto *wm = platform::PlatformRegistry::instance().get<platform::WindowManagerChannel>(
        platform::names::kWindowManager);
    // While this is set, a close request doesn't close the window by itself, which leaves the
    // decision to the tray service.
    EXPECT_TRUE(wm->isPreventClose());
    EXPECT_TRUE(TrayService::instance().trayReady());
    EXPECT_TRUE(WindowFocusNotifier::instance().value());
}

TEST_F(StartupWiringTest, WindowLeftInTrayComesBackWhenNoTrayHostShowsTheIcon)
{
    // Stored before the start, since the start acts on it. The key comes from the program's own
    // definition, so the test can't drift away from it.
    prefs().setValue(prefs::wasInTray.key.toString(), true);
    ASSERT_TRUE(awaitVoid(guardedRun([this]() { return runStartup(mainWindow(), defaultStartupHooks()); }), 15000));
    // The offscreen platform has no tray host.
    ASSERT_TRUE(test::waitUntil([&] { return mainWindow().isVisible(); }));
    // The mark has to go from the stored settings as well as from the service's memory. If it
    // stayed stored, the next start would again take the window for one left in the tray.
    EXPECT_FALSE(prefs().value(prefs::wasInTray.key.toString()).toBool());
    EXPECT_FALSE(TrayService::instance().wasInTray());
}

// Walks one player through its states: untouched, prepared, failed load, loaded. The order
// matters, because the checks for an unmapped library mean nothing once it has been loaded.
TEST(MediaPlayer, PreparingLoadsNothingAndTheFirstLoadInitialisesLibmpv)
{
    auto &player = MediaPlayerLibrary::instance();
    // A precondition for the whole test: nothing in this process may have loaded libmpv yet.
    ASSERT_FALSE(libmpvMapped());
    // True means that the callable ran without throwing. Preparing makes no attempt to load, so
    // the player isn't available yet.
    ASSERT_TRUE(initMediaPlayerOrGoOn([&] { player.prepare(); }));
    EXPECT_TRUE(player.isPrepared());
    EXPECT_FALSE(player.isAvailable());
    EXPECT_FALSE(libmpvMapped());

    player.setLibraryName("libmpv-missing.so.9");
    // A library that can't be found makes load() throw. The failure doesn't stick: after the name
    // is changed, the same object loads normally.
    EXPECT_THROW(player.load(), std::runtime_error);
    EXPECT_FALSE(player.isAvailable());

    // From here on the test needs a real libmpv.so.2 on the machine.
    player.setLibraryName("libmpv.so.2");
    player.load();
    EXPECT_TRUE(player.isAvailable());
    EXPECT_TRUE(player.version().startsWith(QStringLiteral("2.")));
    EXPECT_TRUE(libmpvMapped());
    player.load(); // once loaded, a second playback finds it ready
    EXPECT_TRUE(player.isAvailable());
}

// An exception from the callable turns into the result false and one error entry, whose error
// field carries the exception's text.
TEST(MediaPlayer, AFailureDoesNotStopTheStartUp)
{
    appLogger().clearRecent();
    EXPECT_FALSE(
        initMediaPlayerOrGoOn([] { throw std::runtime_error("libmpv.so.2: cannot open shared object file"); }));
    const auto entries = appLogger().recent();
    // Fatal, because first() must not be called on an empty list.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().level, LogLevel::Error);
    EXPECT_EQ(entries.first().error, QStringLiteral("libmpv.so.2: cannot open shared object file"));
    // A callable that returns normally gives true, even straight after a failure.
    EXPECT_TRUE(initMediaPlayerOrGoOn([] {}));
}

TEST(KeyboardLayouts, WantedLanguagesInOrderMissingOnesLogged)
{
    auto &registry = KeyboardLayoutRegistry::instance();
    appLogger().clearRecent();
    // Nineteen locales go in and fifteen languages come out, as en, es, fr and pt each appear
    // twice.
    registry.registerFrom({"ar_AR", "de_DE", "en_GB", "en_US", "es_ES", "es_MX", "fr_CA", "fr_FR", "he_IL", "hi_IN",
                           "it_IT", "ko_KR", "pl_PL", "pt_BR", "pt_PT", "ru_RU", "th_TH", "tr_TR", "uk_UA"});
    QStringList codes;
    for (const auto &l : registry.layouts())
        codes << l.languageCode;
    // The result follows the registry's own order, with English first, and not the alphabetical
    // order of the input.
    EXPECT_EQ(codes,
              (QStringList{"en", "ar", "fr", "de", "he", "hi", "it", "ko", "pl", "pt", "ru", "es", "th", "tr", "uk"}));
    EXPECT_EQ(registry.missing(), QStringList{"bn"});
    // en_GB stands earlier in the input, yet en_US is taken: a preferred region beats the first
    // match.
    EXPECT_EQ(registry.localeFor("en"), QStringLiteral("en_US"));
    EXPECT_EQ(registry.localeFor("ar"), QStringLiteral("ar_AR")); // not the usual ar_EG, the one there is
    EXPECT_EQ(registry.localeFor("bn"), QString());
    int missingLines = 0;
    // Each match adds one, as true converts to 1. The total shows that the missing language is
    // reported a single time.
    for (const auto &e : appLogger().recent())
        missingLines += e.level == LogLevel::Warning && e.message.endsWith(QStringLiteral(": bn"));
    EXPECT_EQ(missingLines, 1);
}

TEST(KeyboardLayouts, RegisteringLoadsNothingTheKeyboardResolvesItsOwn)
{
    auto loadedKeyboard = [] {
        QFile maps(QStringLiteral("/proc/self/maps"));
        return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("VirtualKeyboard");
    };
    auto &registry = KeyboardLayoutRegistry::instance();
    registry.registerLayouts();
    // Sixteen are the fifteen available languages plus bn. Registering doesn't check what exists,
    // so bn still counts until the keyboard is asked below.
    EXPECT_EQ(registry.layouts().size(), 16);
    EXPECT_EQ(registry.localeFor("en"), QStringLiteral("en_US"));
    // Has to come before the resolving step, which brings the keyboard library into the process.
    EXPECT_FALSE(loadedKeyboard()) << "start-up loads nothing of the keyboard";

    // Supplies the QML engine through which the keyboard is asked for its locales.
    test::QmlHarness harness;
    const QStringList locales = registry.resolveWithKeyboard(*harness.view().engine());
    EXPECT_EQ(locales.size(), 15);
    EXPECT_EQ(registry.missing(), QStringList{"bn"});
    EXPECT_TRUE(loadedKeyboard());
}

// Each case builds a small copy of the system's proc and dev folders, and the function is pointed
// at that root instead of the real one. The result doesn't depend on the machine running the test.
TEST(HardwareKeyboard, KernelDevicesTellKeyboardsFromButtons)
{
    const QByteArray atKeyboard = "I: Bus=0011 Vendor=0001 Product=0001 Version=ab41\n"
                                  "N: Name=\"AT Translated Set 2 keyboard\"\n"
                                  "H: Handlers=sysrq kbd event0 leds \n"
                                  "B: EV=120013\n"
                                  "B: KEY=402000000 3803078f800d001 feffffdfffefffff fffffffffffffffe\n\n";
    // Lists kbd among its handlers just as the real keyboard does, so that word alone can't
    // decide.
    const QByteArray powerButton = "I: Bus=0019 Vendor=0000 Product=0001 Version=0000\n"
                                   "N: Name=\"Power Button\"\n"
                                   "H: Handlers=kbd event1 \n"
                                   "B: EV=3\n"
                                   "B: KEY=10000000000000 0\n\n";
    // A media-key remote repeats but has no letters.
    const QByteArray hotKeys = "I: Bus=0003 Vendor=046d Product=c52b\n"
                               "N: Name=\"Consumer Control\"\n"
                               "H: Handlers=kbd event5 \n"
                               "B: EV=100013\n"
                               "B: KEY=1 0 0 0\n\n";
    const QByteArray touchscreen = "I: Bus=0018 Vendor=04f3 Product=2a4f\n"
                                   "N: Name=\"ELAN Touchscreen\"\n"
                                   "H: Handlers=mouse0 event2 \n"
                                   "B: EV=b\n\n";
    const struct {
        const char *name;
        // An absent value leaves the file out, whereas an empty one writes an empty file. Both
        // expect true: without any evidence a keyboard is assumed.
        std::optional<QByteArray> devices; // /proc/bus/input/devices, none when the file is missing
        // A link whose name ends in "event-kbd" is enough, even if the device list shows no
        // keyboard.
        const char *devLink;               // an entry below dev/input, or none
        bool expected;
    } cases[] = {
        {"laptop keyboard", powerButton + atKeyboard + touchscreen, nullptr, true},
        {"tablet: buttons and a touchscreen", powerButton + hotKeys + touchscreen, nullptr, false},
        {"udev names a keyboard", powerButton + touchscreen, "by-path/platform-i8042-serio-0-event-kbd", true},
        {"USB receiver by id", touchscreen, "by-id/usb-Logitech_USB_Receiver-event-kbd", true},
        {"no device listed (container)", QByteArray(), nullptr, true},
        {"nothing readable", std::nullopt, nullptr, true},
    };
    for (const auto &c : cases) {
        // A new root for each case, so no file or link from one case reaches the next.
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        if (c.devices) {
            QDir().mkpath(root.filePath(QStringLiteral("proc/bus/input")));
            // Lives only in this block; its destructor closes the file and flushes the text before
            // the function under test reads it.
            QFile f(root.filePath(QStringLiteral("proc/bus/input/devices")));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.devices);
        }
        if (c.devLink) {
            const QString path = root.filePath(QStringLiteral("dev/input/") + QString::fromLatin1(c.devLink));
            QDir().mkpath(QFileInfo(path).path());
            // The target is never created, so the link dangles, and a keyboard has to be
            // recognised by the link's name.
            ASSERT_TRUE(QFile::link(QStringLiteral("../event0"), path));
        }
        EXPECT_EQ(hasHardwareKeyboard(root.path()), c.expected) << c.name;
    }
}

// An input method set by the user decides first: qtvirtualkeyboard gives true even with a keyboard
// plugged in, and ibus gives false even without one. With nothing set, the answer is the opposite
// of hardwareKeyboard.
TEST(OnScreenKeyboard, ShownWhereAskedForOrNoKeyboardIsPluggedIn)
{
    const struct {
        QByteArray userImModule;
        bool hardwareKeyboard;
        bool expected;
    } cases[] = {
        {"", true, false},                 // an ordinary desktop
        {"", false, true},                 // a tablet
        {"qtvirtualkeyboard", true, true}, // the user's choice
        {"ibus", false, false},            // another input method stays in charge
    };
    for (const auto &c : cases)
        EXPECT_EQ(wantsOnScreenKeyboard(c.userImModule, c.hardwareKeyboard), c.expected)
            << c.userImModule.constData() << " " << c.hardwareKeyboard;
}

// The library goes in square brackets and the context in round ones, in that order. An empty part
// drops out together with its brackets and the space before it.
TEST(ErrorHandling, FrameworkErrorTextCarriesLibraryAndContext)
{
    EXPECT_EQ(frameworkErrorText({}, {}), QStringLiteral("Unhandled UI-toolkit framework error"));
    EXPECT_EQ(frameworkErrorText(QStringLiteral("Qt Quick"), {}),
              QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick]"));
    EXPECT_EQ(frameworkErrorText({}, QStringLiteral("while building Foo")),
              QStringLiteral("Unhandled UI-toolkit framework error (while building Foo)"));
    EXPECT_EQ(frameworkErrorText(QStringLiteral("Qt Quick"), QStringLiteral("x.qml:3")),
              QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick] (x.qml:3)"));
    appLogger().clearRecent();
    // The message is fixed, and the exception's own text goes into the entry's error field.
    EXPECT_TRUE(reportPlatformError(std::make_exception_ptr(std::runtime_error("channel broke"))));
    ASSERT_EQ(appLogger().recent().size(), 1);
    EXPECT_EQ(appLogger().recent().first().message, QStringLiteral("Unhandled platform error"));
    EXPECT_EQ(appLogger().recent().first().error, QStringLiteral("channel broke"));
}

// The outer document is valid and loads; only the source given to GuardedLoader can't be read as
// QML. The failure text must take that view's place while its sibling stays untouched.
TEST(ErrorHandling, OnlyTheViewThatFailedIsReplacedAndTheErrorIsLogged)
{
    test::QmlHarness harness;
    // Installed before the document loads, since the error arises from that load.
    installErrorHandlers(harness.view());
    appLogger().clearRecent();
    ASSERT_TRUE(harness.loadText(R"(
import QtQuick
import Pellmar
Item {
    width: 400; height: 300
    Text { objectName: "sibling"; text: "still here" }
    GuardedLoader { objectName: "guarded"; y: 50; width: 300; height: 200
        source: "data:text/plain,this is not QML" }
})"));
    // Polled, because the replacement may appear after loadText has returned.
    ASSERT_TRUE(test::waitUntil([&] { return harness.find(QStringLiteral("renderFailedText")) != nullptr; }));
    EXPECT_EQ(harness.find(QStringLiteral("renderFailedText"))->property("text").toString(),
              QStringLiteral("PM Client Rendering failed."));
    EXPECT_EQ(harness.find(QStringLiteral("sibling"))->property("text").toString(), QStringLiteral("still here"));
    bool framework = false;
    // Collects over all entries, as others may surround the wanted one. The prefix ends after the
    // library's name, so the context behind it may vary.
    for (const auto &e : appLogger().recent())
        framework |= e.level == LogLevel::Error
            && e.message.startsWith(QStringLiteral("Unhandled UI-toolkit framework error [Qt Quick]"));
    EXPECT_TRUE(framework);
}

} // namespace
