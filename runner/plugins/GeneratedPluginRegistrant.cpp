// SPDX-License-Identifier: GPL-3.0-or-later
#include "GeneratedPluginRegistrant.h"

#include "JsonFilePreferences.h"
#include "QtDisplayInfo.h"
#include "QtTray.h"
#include "QtWindowManager.h"

#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"

#include <QQuickView>

namespace pm::runner {

using namespace pm::platform;

const QStringList &generatedPluginKeys()
{
    static const QStringList keys{
        QStringLiteral("ConnectivityPlugin"),        // 1 network connectivity monitor
        QStringLiteral("DeviceInfoPlugin"),          // 2 device information
        QStringLiteral("EmojiPickerPlugin"),         // 3 emoji picker support
        QStringLiteral("FilePickerPlugin"),          // 4 file picker
        QStringLiteral("FileSelectorPlugin"),        // 5 open and save panels
        QStringLiteral("ImageCompressPlugin"),       // 6 image compression
        QStringLiteral("WebViewPlugin"),             // 7 embedded web view
        QStringLiteral("LocalNotificationsPlugin"),  // 8 local notifications
        QStringLiteral("SecureStoragePlugin"),       // 9 system keychain
        QStringLiteral("WebRtcPlugin"),              // 10 camera, microphone, peer connections
        QStringLiteral("EngineContextPlugin"),       // 11 engine context for native extensions
        QStringLiteral("LocalAuthPlugin"),           // 12 biometrics
        QStringLiteral("MediaPlayerLibsPlugin"),     // 13 media player native libraries (carrier)
        QStringLiteral("VideoOutputPlugin"),         // 14 media player video output
        QStringLiteral("OpenFilePlugin"),            // 15 open with the default application
        QStringLiteral("PackageInfoPlugin"),         // 16 package information
        QStringLiteral("AudioRecorderPlugin"),       // 17 audio recorder
        QStringLiteral("DisplayInfoPlugin"),         // 18 display information
        QStringLiteral("SharePlugin"),               // 19 share sheet
        QStringLiteral("PreferencesPlugin"),         // 20 preferences store
        QStringLiteral("SqlitePlugin"),              // 21 SQLite database access
        QStringLiteral("SqliteLibPlugin"),           // 22 SQLite native library (carrier)
        QStringLiteral("ClipboardPlugin"),           // 23 clipboard and drag-and-drop
        QStringLiteral("TrayPlugin"),                // 24 system tray
        QStringLiteral("UrlLauncherPlugin"),         // 25 URL launcher
        QStringLiteral("VolumePlugin"),              // 26 system volume
        QStringLiteral("WakeLockPlugin"),            // 27 wake lock
        QStringLiteral("WindowManagerPlugin"),       // 28 window manager
    };
    return keys;
}

namespace {
void notYet(PluginRegistrar &r, const QString &name)
{
    r.registerChannel(std::make_unique<UnavailableChannel>(name, QStringLiteral("not built yet on this platform")));
}
} // namespace

void registerGeneratedPlugins(PlatformRegistry &registry, QQuickView &mainWindow)
{
    const QStringList &keys = generatedPluginKeys();
    auto reg = [&](int row) -> PluginRegistrar & { return registry.registrarForPlugin(keys.at(row - 1)); };

    notYet(reg(1), names::kConnectivity);
    notYet(reg(2), names::kDeviceInfo);
    notYet(reg(3), names::kEmojiPicker);
    notYet(reg(4), names::kFilePicker);
    notYet(reg(5), names::kFileSelector);
    notYet(reg(6), names::kImageCompress);
    notYet(reg(7), names::kWebView);
    notYet(reg(8), names::kLocalNotifications);
    notYet(reg(9), names::kSecureStorage);
    notYet(reg(10), names::kWebRtc);
    notYet(reg(11), names::kEngineContext);
    notYet(reg(12), names::kLocalAuth);
    reg(13); // native libraries travel with the program; nothing to register
    notYet(reg(14), names::kVideoOutput);
    notYet(reg(15), names::kOpenFile);
    notYet(reg(16), names::kPackageInfo);
    notYet(reg(17), names::kAudioRecorder);
    reg(18).registerChannel(std::make_unique<QtDisplayInfo>(names::kDisplayInfo));
    notYet(reg(19), names::kShare);
    reg(20).registerChannel(std::make_unique<JsonFilePreferences>(names::kPreferences));
    notYet(reg(21), names::kSqlite);
    reg(22); // SQLite is linked into the program; nothing to register
    notYet(reg(23), names::kClipboard);
    reg(24).registerChannel(std::make_unique<QtTray>(names::kTray));
    notYet(reg(25), names::kUrlLauncher);
    notYet(reg(26), names::kVolume);
    notYet(reg(27), names::kWakeLock);
    reg(28).registerChannel(std::make_unique<QtWindowManager>(names::kWindowManager, mainWindow));
}

} // namespace pm::runner
