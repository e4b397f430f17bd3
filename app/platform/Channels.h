// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The names under which the runner registers each platform service. The app reaches a
// service only through one of these names.
namespace pm::platform::names {
// Each value is a lookup key, so the registering side and the asking side must agree on the exact
// text, including case and the "pellmar/" prefix. Using the constant on both sides keeps them
// equal. The values must also stay distinct from one another. Being inline, each constant is one
// object shared by all the sources that include this header.
inline const QString kConnectivity = QStringLiteral("pellmar/connectivity");
inline const QString kDeviceInfo = QStringLiteral("pellmar/device_info");
inline const QString kEmojiPicker = QStringLiteral("pellmar/emoji_picker");
inline const QString kFilePicker = QStringLiteral("pellmar/file_picker");
// A separate key from "pellmar/file_picker" above; the two are not interchangeable.
inline const QString kFileSelector = QStringLiteral("pellmar/file_selector");
inline const QString kImageCompress = QStringLiteral("pellmar/image_compress");
inline const QString kWebView = QStringLiteral("pellmar/webview");
inline const QString kLocalNotifications = QStringLiteral("pellmar/local_notifications");
// Singular, while the local one above ends in "notifications"; a text typed by hand with the wrong
// ending matches neither.
inline const QString kBackgroundNotification = QStringLiteral("pellmar/background_notification");
inline const QString kSecureStorage = QStringLiteral("pellmar/secure_storage");
inline const QString kWebRtc = QStringLiteral("pellmar/webrtc");
inline const QString kEngineContext = QStringLiteral("pellmar/engine_context");
inline const QString kLocalAuth = QStringLiteral("pellmar/local_auth");
inline const QString kVideoOutput = QStringLiteral("pellmar/video_output");
inline const QString kOpenFile = QStringLiteral("pellmar/open_file");
inline const QString kPackageInfo = QStringLiteral("pellmar/package_info");
inline const QString kAudioRecorder = QStringLiteral("pellmar/audio_recorder");
inline const QString kDisplayInfo = QStringLiteral("pellmar/display_info");
inline const QString kShare = QStringLiteral("pellmar/share");
inline const QString kPreferences = QStringLiteral("pellmar/preferences");
inline const QString kSqlite = QStringLiteral("pellmar/sqlite");
inline const QString kClipboard = QStringLiteral("pellmar/clipboard");
inline const QString kTray = QStringLiteral("pellmar/tray");
inline const QString kUrlLauncher = QStringLiteral("pellmar/url_launcher");
inline const QString kVolume = QStringLiteral("pellmar/volume");
// One word here, although the constant's name would suggest "wake_lock". The same holds for
// "webview" and "webrtc", so the text can't be derived from the constant's name by rule.
inline const QString kWakeLock = QStringLiteral("pellmar/wakelock");
inline const QString kWindowManager = QStringLiteral("pellmar/window_manager");
} // namespace pm::platform::names
