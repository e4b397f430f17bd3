// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedPluginRegistrant.h"

#include "FreedesktopNotifications.h"
#include "GstAudioRecorder.h"
#include "JsonFilePreferences.h"
#include "MpvVideoOutput.h"
#include "QtClipboard.h"
#include "QtDisplayInfo.h"
#include "QtFileDialogs.h"
#include "QtImageCompress.h"
#include "QtKeychainSecureStorage.h"
#include "QtLaunchers.h"
#include "QtSystemInfo.h"
#include "QtTray.h"
#include "QtWebViewSheets.h"
#include "QtWindowManager.h"
#include "RtcPeerSession.h"
#include "SmallServices.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"

#include <QQuickView>

namespace pm::runner {

using namespace pm::platform;

const QStringList &generatedPluginKeys()
{
    static const QStringList keys{
        QStringLiteral("ConnectivityPlugin"),       // 1 network connectivity monitor
        QStringLiteral("DeviceInfoPlugin"),         // 2 device information
        QStringLiteral("EmojiPickerPlugin"),        // 3 emoji picker support
        QStringLiteral("FilePickerPlugin"),         // 4 file picker
        QStringLiteral("FileSelectorPlugin"),       // 5 open and save panels
        QStringLiteral("ImageCompressPlugin"),      // 6 image compression
        QStringLiteral("WebViewPlugin"),            // 7 embedded web view
        QStringLiteral("LocalNotificationsPlugin"), // 8 local notifications
        QStringLiteral("SecureStoragePlugin"),      // 9 system keychain
        QStringLiteral("WebRtcPlugin"),             // 10 camera, microphone, peer connections
        QStringLiteral("EngineContextPlugin"),      // 11 engine context for native extensions
        QStringLiteral("LocalAuthPlugin"),          // 12 biometrics
        QStringLiteral("MediaPlayerLibsPlugin"),    // 13 media player native libraries (carrier)
        QStringLiteral("VideoOutputPlugin"),        // 14 media player video output
        QStringLiteral("OpenFilePlugin"),           // 15 open with the default application
        QStringLiteral("PackageInfoPlugin"),        // 16 package information
        QStringLiteral("AudioRecorderPlugin"),      // 17 audio recorder
        QStringLiteral("DisplayInfoPlugin"),        // 18 display information
        QStringLiteral("SharePlugin"),              // 19 share sheet
        QStringLiteral("PreferencesPlugin"),        // 20 preferences store
        QStringLiteral("SqlitePlugin"),             // 21 SQLite database access
        QStringLiteral("SqliteLibPlugin"),          // 22 SQLite native library (carrier)
        QStringLiteral("ClipboardPlugin"),          // 23 clipboard and drag-and-drop
        QStringLiteral("TrayPlugin"),               // 24 system tray
        QStringLiteral("UrlLauncherPlugin"),        // 25 URL launcher
        QStringLiteral("VolumePlugin"),             // 26 system volume
        QStringLiteral("WakeLockPlugin"),           // 27 wake lock
        QStringLiteral("WindowManagerPlugin"),      // 28 window manager
    };
    return keys;
}

namespace {
/// A kind whose implementation arrives with its own feature; until then it says so.
[[maybe_unused]] void placeholder(PluginRegistrar &r, const QString &name, const QString &reason)
{
    r.registerChannel(std::make_unique<UnavailableChannel>(name, reason));
}
} // namespace

void registerGeneratedPlugins(PlatformRegistry &registry, QQuickView &mainWindow)
{
    const QStringList &keys = generatedPluginKeys();
    auto reg = [&](int row) -> PluginRegistrar & { return registry.registrarForPlugin(keys.at(row - 1)); };

    reg(1).registerChannel(std::make_unique<QtConnectivity>(names::kConnectivity));
    reg(2).registerChannel(std::make_unique<QtDeviceInfo>(names::kDeviceInfo));
    reg(3).registerChannel(std::make_unique<NoEmojiPicker>(names::kEmojiPicker));
    reg(4).registerChannel(std::make_unique<QtFilePicker>(names::kFilePicker, &mainWindow));
    reg(5).registerChannel(std::make_unique<QtFileSelector>(names::kFileSelector, &mainWindow));
    reg(6).registerChannel(std::make_unique<QtImageCompress>(names::kImageCompress));
    reg(7).registerChannel(std::make_unique<QtWebViewSheets>(names::kWebView));
    reg(8).registerChannel(std::make_unique<FreedesktopNotifications>(names::kLocalNotifications));
    reg(9).registerChannel(std::make_unique<QtKeychainSecureStorage>(names::kSecureStorage));
    reg(10).registerChannel(std::make_unique<RtcWebRtcChannel>(names::kWebRtc));
    reg(11).registerChannel(std::make_unique<QuickEngineContext>(names::kEngineContext, mainWindow));
    reg(12).registerChannel(std::make_unique<NoLocalAuth>(names::kLocalAuth));
    reg(13); // native libraries travel with the program; nothing to register
    reg(14).registerChannel(std::make_unique<MpvVideoOutput>(names::kVideoOutput));
    reg(15).registerChannel(std::make_unique<QtOpenFile>(names::kOpenFile));
    reg(16).registerChannel(std::make_unique<BuildPackageInfo>(names::kPackageInfo));
    reg(17).registerChannel(std::make_unique<GstAudioRecorder>(names::kAudioRecorder));
    reg(18).registerChannel(std::make_unique<QtDisplayInfo>(names::kDisplayInfo));
    reg(19).registerChannel(std::make_unique<NoShareSheet>(names::kShare));
    reg(20).registerChannel(std::make_unique<JsonFilePreferences>(names::kPreferences));
    reg(21).registerChannel(std::make_unique<SqliteInfo>(names::kSqlite));
    reg(22); // SQLite is linked into the program; nothing to register
    reg(23).registerChannel(std::make_unique<QtClipboard>(names::kClipboard));
    reg(24).registerChannel(std::make_unique<QtTray>(names::kTray));
    reg(25).registerChannel(std::make_unique<QtUrlLauncher>(names::kUrlLauncher));
    reg(26).registerChannel(std::make_unique<NoSystemVolume>(names::kVolume));
    reg(27).registerChannel(std::make_unique<ScreenSaverWakeLock>(names::kWakeLock));
    reg(28).registerChannel(std::make_unique<QtWindowManager>(names::kWindowManager, mainWindow));
}

} // namespace pm::runner
