// SPDX-License-Identifier: GPL-3.0-or-later
#include "AwaitTask.h"
#include "TestApp.h"
#include "platform/AudioRecorderChannel.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/DeviceServiceChannels.h"
#include "platform/EngineContextChannel.h"
#include "platform/FileDialogChannels.h"
#include "platform/ImageCompressChannel.h"
#include "platform/LauncherChannels.h"
#include "platform/NotificationChannels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "platform/SecureStorageChannel.h"
#include "platform/SqliteChannel.h"
#include "platform/SystemInfoChannels.h"
#include "platform/WebViewChannel.h"
#include "platform/WindowChannels.h"
#include "plugins/HostChannels.h"

#include <QQmlEngine>

using namespace pm;
using namespace pm::platform;

// Looks channels up by name in the shared PlatformRegistry and checks what stands behind them: the
// interface they cast to, how unavailable services answer, the objects the engine context hands
// out and the routes of background notifications. The fixture adds nothing to AppTest; the tests
// rely on its setup for registered plug-ins and a main window. Host channels are registered by the
// one test that uses them. Lookup, availability and behaviour are checked separately, because a
// channel can be found and still refuse its calls.
class RegistrantTest : public test::AppTest {};

// Each name must lead to the interface the app will cast it to; a swapped row would pass a count check.
TEST_F(RegistrantTest, EveryNameServesItsInterface)
{
    // qobject_cast gives null for an object of another interface, and std::function<bool> turns
    // the returned pointer into true or false. A new row needs the name together with the
    // interface callers cast to; a name left out of this list is not checked by the loop.
    const QList<std::pair<QString, std::function<bool(PlatformChannel *)>>> rows{
        {names::kConnectivity, [](auto *c) { return qobject_cast<ConnectivityChannel *>(c); }},
        {names::kDeviceInfo, [](auto *c) { return qobject_cast<DeviceInfoChannel *>(c); }},
        {names::kEmojiPicker, [](auto *c) { return qobject_cast<EmojiPickerChannel *>(c); }},
        {names::kFilePicker, [](auto *c) { return qobject_cast<FilePickerChannel *>(c); }},
        {names::kFileSelector, [](auto *c) { return qobject_cast<FileSelectorChannel *>(c); }},
        {names::kImageCompress, [](auto *c) { return qobject_cast<ImageCompressChannel *>(c); }},
        {names::kWebView, [](auto *c) { return qobject_cast<WebViewChannel *>(c); }},
        {names::kLocalNotifications, [](auto *c) { return qobject_cast<LocalNotificationsChannel *>(c); }},
        {names::kSecureStorage, [](auto *c) { return qobject_cast<SecureStorageChannel *>(c); }},
        {names::kEngineContext, [](auto *c) { return qobject_cast<EngineContextChannel *>(c); }},
        {names::kLocalAuth, [](auto *c) { return qobject_cast<LocalAuthChannel *>(c); }},
        {names::kOpenFile, [](auto *c) { return qobject_cast<OpenFileChannel *>(c); }},
        {names::kPackageInfo, [](auto *c) { return qobject_cast<PackageInfoChannel *>(c); }},
        {names::kDisplayInfo, [](auto *c) { return qobject_cast<DisplayInfoChannel *>(c); }},
        {names::kShare, [](auto *c) { return qobject_cast<ShareChannel *>(c); }},
        {names::kPreferences, [](auto *c) { return qobject_cast<PreferencesChannel *>(c); }},
        {names::kSqlite, [](auto *c) { return qobject_cast<SqliteChannel *>(c); }},
        {names::kClipboard, [](auto *c) { return qobject_cast<ClipboardChannel *>(c); }},
        {names::kAudioRecorder, [](auto *c) { return qobject_cast<AudioRecorderChannel *>(c); }},
        {names::kTray, [](auto *c) { return qobject_cast<TrayChannel *>(c); }},
        {names::kUrlLauncher, [](auto *c) { return qobject_cast<UrlLauncherChannel *>(c); }},
        {names::kVolume, [](auto *c) { return qobject_cast<VolumeChannel *>(c); }},
        {names::kWakeLock, [](auto *c) { return qobject_cast<WakeLockChannel *>(c); }},
        {names::kWindowManager, [](auto *c) { return qobject_cast<WindowManagerChannel *>(c); }},
    };
    for (const auto &[name, isRightKind] : rows) {
        PlatformChannel *ch = PlatformRegistry::instance().channel(name);
        // A missing name ends the test here, because a cast of null is null as well and would look
        // like a wrong kind. A wrong kind only records a failure, so the remaining rows are still
        // checked.
        ASSERT_NE(ch, nullptr) << name.toStdString();
        EXPECT_TRUE(isRightKind(ch)) << name.toStdString();
    }
}

TEST_F(RegistrantTest, PlaceholdersAndMissingServicesSayWhy)
{
    // Being registered and being usable are two things: these four must be found in the registry
    // and still report themselves unavailable. The reason must not be empty, but its wording is
    // left open.
    for (const QString &name : {names::kLocalAuth, names::kVolume, names::kEmojiPicker, names::kShare}) {
        PlatformChannel *ch = PlatformRegistry::instance().channel(name);
        ASSERT_NE(ch, nullptr) << name.toStdString();
        EXPECT_FALSE(ch->isAvailable()) << name.toStdString();
        EXPECT_FALSE(ch->unavailableReason().isEmpty()) << name.toStdString();
    }
}

TEST_F(RegistrantTest, UnavailableServicesRefuseEveryCall)
{
    auto *auth = channel<LocalAuthChannel>(names::kLocalAuth);
    auto *volume = channel<VolumeChannel>(names::kVolume);
    auto *emoji = channel<EmojiPickerChannel>(names::kEmojiPicker);
    auto *share = channel<ShareChannel>(names::kShare);
    // ASSERT returns from the test when one of the four is null, so the calls below have an object
    // to work on.
    ASSERT_TRUE(auth && volume && emoji && share);
    // awaitTask returns an optional, and an empty optional does not equal false. The check
    // therefore passes only when the task really answered, and answered no.
    EXPECT_EQ(test::awaitTask(auth->canCheckBiometrics()), false);
    EXPECT_EQ(test::awaitTask(auth->authenticate(QStringLiteral("Unlock your Pellmar app"))),
              LocalAuthResult::Unavailable);
    // No reading is an empty optional rather than 0, which a caller could take for a real level.
    EXPECT_FALSE(volume->volume().has_value());
    EXPECT_FALSE(volume->setVolume(0.5));
    EXPECT_FALSE(emoji->showPicker());
    // The refusal comes back as an ordinary result once the task is done, so callers compare a
    // value here instead of catching an exception.
    EXPECT_EQ(test::awaitTask(share->share({QStringLiteral("text"), {}, {}})), ShareResult::Unavailable);
}

TEST_F(RegistrantTest, EngineContextIsTheMainWindowsEngine)
{
    auto *context = channel<EngineContextChannel>(names::kEngineContext);
    ASSERT_NE(context, nullptr);
    // Both comparisons are by address: a second engine set up in the same way would still fail.
    EXPECT_EQ(context->engine(), mainWindow().engine());
    EXPECT_EQ(context->window(), &mainWindow());
}

TEST_F(RegistrantTest, BackgroundNotificationHandsRoutesToTheApp)
{
    // Has to come before the lookup below, which finds only what is already registered.
    runner::registerHostChannels(PlatformRegistry::instance());
    auto *bridge = channel<BackgroundNotificationChannel>(names::kBackgroundNotification);
    ASSERT_NE(bridge, nullptr);
    QStringList routes;
    QStringList methods;
    // The two signals are recorded apart: methodCalled fires for each invocation,
    // openNotificationRoute only when the call carries a route text. The three calls below
    // therefore leave three methods but one route.
    QObject::connect(bridge, &BackgroundNotificationChannel::openNotificationRoute,
                     [&](const QString &r) { routes << r; });
    QObject::connect(bridge, &BackgroundNotificationChannel::methodCalled,
                     [&](const QString &m, const QVariant &) { methods << m; });
    bridge->invokeMethod(QStringLiteral("openNotificationRoute"), QStringLiteral("/forum/3"));
    bridge->invokeMethod(QStringLiteral("openNotificationRoute"), 42); // not a route text
    // The argument looks like a route, but the method name decides, so "/x" must not reach routes.
    bridge->invokeMethod(QStringLiteral("somethingElse"), QStringLiteral("/x"));
    EXPECT_EQ(routes, QStringList{QStringLiteral("/forum/3")});
    EXPECT_EQ(methods.size(), 3);
    // A route delivered through the signal is not kept as the launch route too; otherwise the app
    // could open the same page twice.
    EXPECT_FALSE(bridge->takeLaunchRoute().has_value());
}
