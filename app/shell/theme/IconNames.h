// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QString>

// The icons the app draws, by name: the one place that knows their code points in the bundled
// Material Icons font. QML reads them through the MaterialIcons singleton (AppFonts.h).
namespace pm::icons {

inline constexpr char16_t add = 0xE145;                // add
inline constexpr char16_t adminPanelSettings = 0xEF3D; // admin_panel_settings
inline constexpr char16_t arrowBack = 0xE5C4;          // arrow_back
inline constexpr char16_t attachFile = 0xE226;         // attach_file
inline constexpr char16_t autorenew = 0xE863;          // autorenew
inline constexpr char16_t batteryAlert = 0xE19C;       // battery_alert
inline constexpr char16_t batteryFull = 0xE1A4;        // battery_full
inline constexpr char16_t block = 0xE14B;              // block
inline constexpr char16_t camera = 0xE3AF;             // camera
inline constexpr char16_t campaign = 0xEF49;           // campaign
inline constexpr char16_t chat = 0xE0CB;               // chat
inline constexpr char16_t chatBubble = 0xE0CA;         // chat_bubble
inline constexpr char16_t check = 0xE5CA;              // check
inline constexpr char16_t checkCircle = 0xE86C;        // check_circle
inline constexpr char16_t chevronRight = 0xE5CC;       // chevron_right
inline constexpr char16_t deleteForever = 0xE92B;      // delete_forever
inline constexpr char16_t devices = 0xE1B1;            // devices
inline constexpr char16_t dns = 0xE875;                // dns
inline constexpr char16_t edit = 0xE3C9;               // edit
inline constexpr char16_t error = 0xE000;              // error
inline constexpr char16_t errorOutline = 0xE001;       // error_outline
inline constexpr char16_t expandMore = 0xE5CF;         // expand_more
inline constexpr char16_t fingerprint = 0xE90D;        // fingerprint
inline constexpr char16_t flashOn = 0xE3E7;            // flash_on
inline constexpr char16_t forum = 0xE0BF;              // forum
inline constexpr char16_t group = 0xE7EF;              // group
inline constexpr char16_t inbox = 0xE156;              // inbox
inline constexpr char16_t info = 0xE88E;               // info
inline constexpr char16_t keyboardHide = 0xE31A;       // keyboard_hide
inline constexpr char16_t lock = 0xE897;               // lock
inline constexpr char16_t mic = 0xE029;                // mic
inline constexpr char16_t notifications = 0xE7F4;      // notifications
inline constexpr char16_t person = 0xE7FD;             // person
inline constexpr char16_t personOutline = 0xE7FF;      // person_outline
inline constexpr char16_t confirmationNumber = 0xE638; // confirmation_number
inline constexpr char16_t contentPaste = 0xE14F;       // content_paste
inline constexpr char16_t keyboard = 0xE312;           // keyboard
inline constexpr char16_t language = 0xE894;           // language
inline constexpr char16_t login = 0xEA77;              // login
inline constexpr char16_t openInBrowser = 0xE89D;      // open_in_browser
inline constexpr char16_t openInNew = 0xE89E;          // open_in_new
inline constexpr char16_t refresh = 0xE5D5;            // refresh
inline constexpr char16_t router = 0xE328;             // router
inline constexpr char16_t search = 0xE8B6;             // search
inline constexpr char16_t send = 0xE163;               // send
inline constexpr char16_t settings = 0xE8B8;           // settings
inline constexpr char16_t trash = 0xE872;              // delete
inline constexpr char16_t update = 0xE923;             // update
inline constexpr char16_t visibility = 0xE8F4;         // visibility
inline constexpr char16_t visibilityOff = 0xE8F5;      // visibility_off
inline constexpr char16_t warning = 0xE002;            // warning
inline constexpr char16_t wifi = 0xE63E;               // wifi
inline constexpr char16_t wifiOff = 0xE648;            // wifi_off
inline constexpr char16_t windowClose = 0xE5CD;        // close
inline constexpr char16_t windowMaximize = 0xE3C6;     // crop_square
inline constexpr char16_t windowMinimize = 0xE15B;     // remove
inline constexpr char16_t windowRestore = 0xE3E0;      // filter_none
// Media views
inline constexpr char16_t brokenImage = 0xE3AD;    // broken_image
inline constexpr char16_t cloudOff = 0xE2C1;       // cloud_off
inline constexpr char16_t contentCopy = 0xE14D;    // content_copy
inline constexpr char16_t fullscreen = 0xE5D0;     // fullscreen
inline constexpr char16_t fullscreenExit = 0xE5D1; // fullscreen_exit
inline constexpr char16_t pause = 0xE034;          // pause
inline constexpr char16_t pauseCircle = 0xE035;    // pause_circle_filled
inline constexpr char16_t playArrow = 0xE037;      // play_arrow
inline constexpr char16_t playCircle = 0xE038;     // play_circle_filled
inline constexpr char16_t volumeOff = 0xE04F;      // volume_off
inline constexpr char16_t volumeUp = 0xE050;       // volume_up

/// The glyph as text, for a state that hands an icon to a view.
[[nodiscard]] inline QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }

} // namespace pm::icons
