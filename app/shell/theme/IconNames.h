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
inline constexpr char16_t mail = 0xE158;               // mail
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
// The composer, its panel and the server-file picker
inline constexpr char16_t archive = 0xE149;         // archive
inline constexpr char16_t audiotrack = 0xE3A1;      // audiotrack
inline constexpr char16_t description = 0xE873;     // description
inline constexpr char16_t expandLess = 0xE5CE;      // expand_less
inline constexpr char16_t image = 0xE3F4;           // image
inline constexpr char16_t insertDriveFile = 0xE24D; // insert_drive_file
inline constexpr char16_t insertEmoticon = 0xE24E;  // insert_emoticon
inline constexpr char16_t movie = 0xE02C;           // movie
inline constexpr char16_t pictureAsPdf = 0xE415;    // picture_as_pdf
inline constexpr char16_t reply = 0xE15E;           // reply
inline constexpr char16_t slideshow = 0xE41B;       // slideshow
inline constexpr char16_t stars = 0xE8D0;           // stars
inline constexpr char16_t tableChart = 0xE265;      // table_chart
inline constexpr char16_t cloudDownload = 0xE2C0;   // cloud_download

// The platforms a session or device signed in from.
inline constexpr char16_t platformWindows = 0xE30C; // desktop_windows
inline constexpr char16_t platformMac = 0xE30B;     // desktop_mac
inline constexpr char16_t platformLinux = 0xE30A;   // computer
inline constexpr char16_t platformAndroid = 0xE324; // phone_android
inline constexpr char16_t platformIos = 0xE325;     // phone_iphone
inline constexpr char16_t platformWeb = 0xE051;     // web
inline constexpr char16_t platformGeneric = 0xE337; // devices_other

// The settings screen
inline constexpr char16_t apps = 0xE5C3;            // apps
inline constexpr char16_t brightness6 = 0xE3AB;     // brightness_6
inline constexpr char16_t brightnessAuto = 0xE1AB;  // brightness_auto
inline constexpr char16_t code = 0xE86F;            // code
inline constexpr char16_t colorLens = 0xE3B7;       // color_lens
inline constexpr char16_t darkMode = 0xE51C;        // dark_mode
inline constexpr char16_t dataUsage = 0xE1AF;       // data_usage
inline constexpr char16_t drafts = 0xE151;          // drafts
inline constexpr char16_t emojiEmotions = 0xEA22;   // emoji_emotions
inline constexpr char16_t fontDownload = 0xE167;    // font_download
inline constexpr char16_t history = 0xE889;         // history
inline constexpr char16_t layers = 0xE53B;          // layers
inline constexpr char16_t lightMode = 0xE518;       // light_mode
inline constexpr char16_t link = 0xE157;            // link
inline constexpr char16_t notifyOn = 0xE7F7;        // notifications_active
inline constexpr char16_t opacity = 0xE91C;         // opacity
inline constexpr char16_t palette = 0xE40A;         // palette
inline constexpr char16_t photo = 0xE410;           // photo
inline constexpr char16_t photoResize = 0xE433;     // photo_size_select_large
inline constexpr char16_t security = 0xE32A;        // security
inline constexpr char16_t slowMotionVideo = 0xE068; // slow_motion_video
inline constexpr char16_t storage = 0xE1DB;         // storage
inline constexpr char16_t swapHoriz = 0xE8D4;       // swap_horiz
inline constexpr char16_t sync = 0xE627;            // sync
inline constexpr char16_t timer = 0xE425;           // timer
inline constexpr char16_t tune = 0xE429;            // tune
inline constexpr char16_t verifiedUser = 0xE8E8;    // verified_user
inline constexpr char16_t vibration = 0xE62D;       // vibration
inline constexpr char16_t viewColumn = 0xE8EC;      // view_column
inline constexpr char16_t viewQuilt = 0xE8F1;       // view_quilt
inline constexpr char16_t volumeUp = 0xE050;        // volume_up
inline constexpr char16_t vpnKey = 0xE0DA;          // vpn_key
inline constexpr char16_t web = 0xE051;             // web

inline constexpr char16_t alternateEmail = 0xE0E6;   // alternate_email
inline constexpr char16_t fileDownload = 0xE2C4;     // file_download
inline constexpr char16_t notificationsOff = 0xE7F6; // notifications_off
inline constexpr char16_t pushPin = 0xF10D;          // push_pin
inline constexpr char16_t searchOff = 0xEA76;        // search_off
inline constexpr char16_t star = 0xE838;             // star
inline constexpr char16_t videocam = 0xE04B;         // videocam
inline constexpr char16_t videocamOff = 0xE04C;      // videocam_off
inline constexpr char16_t micOff = 0xE02B;           // mic_off
inline constexpr char16_t callEnd = 0xE0B1;          // call_end
inline constexpr char16_t viewList = 0xE8EF;         // view_list
// Media views
inline constexpr char16_t brokenImage = 0xE3AD;    // broken_image
inline constexpr char16_t cloudOff = 0xE2C1;       // cloud_off
inline constexpr char16_t contentCopy = 0xE14D;    // content_copy
inline constexpr char16_t selectAll = 0xE162;      // select_all
inline constexpr char16_t fullscreen = 0xE5D0;     // fullscreen
inline constexpr char16_t fullscreenExit = 0xE5D1; // fullscreen_exit
inline constexpr char16_t pause = 0xE034;          // pause
inline constexpr char16_t pauseCircle = 0xE035;    // pause_circle_filled
inline constexpr char16_t playArrow = 0xE037;      // play_arrow
inline constexpr char16_t playCircle = 0xE038;     // play_circle_filled
inline constexpr char16_t volumeOff = 0xE04F;      // volume_off
// Image viewer
inline constexpr char16_t zoomIn = 0xE8FF;            // zoom_in
inline constexpr char16_t zoomOut = 0xE900;           // zoom_out
inline constexpr char16_t rotateLeft = 0xE419;        // rotate_left
inline constexpr char16_t rotateRight = 0xE41A;       // rotate_right
inline constexpr char16_t moreVert = 0xE5D4;          // more_vert
inline constexpr char16_t chevronLeft = 0xE5CB;       // chevron_left
inline constexpr char16_t schedule = 0xE8B5;          // schedule
inline constexpr char16_t photoCamera = 0xE412;       // photo_camera
inline constexpr char16_t iso = 0xE3F6;               // iso
inline constexpr char16_t shutterSpeed = 0xE43D;      // shutter_speed
inline constexpr char16_t centerFocusStrong = 0xE3B4; // center_focus_strong
inline constexpr char16_t hd = 0xE052;                // hd
inline constexpr char16_t infoOutline = 0xE88F;       // info_outline
// Forums
inline constexpr char16_t exitToApp = 0xE879;      // exit_to_app
inline constexpr char16_t flag = 0xE153;           // flag
inline constexpr char16_t cancel = 0xE5C9;         // cancel
inline constexpr char16_t hourglassEmpty = 0xE88B; // hourglass_empty
inline constexpr char16_t radioUnchecked = 0xE836; // radio_button_unchecked
inline constexpr char16_t moreHoriz = 0xE5D3;      // more_horiz

// Friends and profiles
inline constexpr char16_t personAdd = 0xE7FE;     // person_add
inline constexpr char16_t close = 0xE5CD;         // close
inline constexpr char16_t share = 0xE80D;         // share
inline constexpr char16_t people = 0xE7FB;        // people
inline constexpr char16_t contacts = 0xE0BA;      // contacts
inline constexpr char16_t calendarEvent = 0xE878; // event

// The forum post editor's toolbar
inline constexpr char16_t formatBold = 0xE238;         // format_bold
inline constexpr char16_t formatItalic = 0xE23F;       // format_italic
inline constexpr char16_t strikethrough = 0xE257;      // strikethrough_s
inline constexpr char16_t formatHeading = 0xE264;      // title
inline constexpr char16_t formatListBulleted = 0xE241; // format_list_bulleted
inline constexpr char16_t formatQuote = 0xE244;        // format_quote

// Message actions
inline constexpr char16_t forward = 0xE154; // forward
inline constexpr char16_t undo = 0xE166;    // undo

/// The glyph as text, for a state that hands an icon to a view.
[[nodiscard]] inline QString glyph(char16_t codePoint) { return QString(QChar(codePoint)); }

} // namespace pm::icons
