// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "IconNames.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace fonts {
/// The default UI family as the settings name it; Debian ships it as "Noto Sans CJK SC".
inline constexpr auto kDefaultFamily = "Noto Sans SC";
// The name the font database knows. ensureAppFonts looks for this family and makes it the
// substitute for kDefaultFamily, and hasFamily asks for it in place of the default, so it must
// match the family name inside the font file.
inline constexpr auto kCjkFamily = "Noto Sans CJK SC";
/// The bundled Material Icons font, under a family of its own: an older "Material Icons" that the
/// system may have installed would otherwise win the match and lack newer glyphs.
inline constexpr auto kIconFamily = "Pellmar Material Icons";
/// Where the bundled icon font lies (WOFF 1.0).
inline constexpr auto kIconFontResource = ":/Pellmar/fonts/MaterialIcons-Regular.woff";

/// Makes the default family and the icon font available (once per process): registers the CJK
/// font file when the system does not know the family, maps "Noto Sans SC" to it, and registers
/// the bundled icon font.
void ensureAppFonts();
/// The bundled icon font as an OpenType font under kIconFamily; empty when it cannot be read.
[[nodiscard]] QByteArray iconFontData();
/// A WOFF 1.0 file as the plain OpenType (sfnt) font it wraps; empty when it is not a valid WOFF.
[[nodiscard]] QByteArray sfntFromWoff(const QByteArray &woff);
/// The font with its family names (name IDs 1, 4, 6, 16 and 21) replaced by `family`; empty when
/// the font has no readable name table.
[[nodiscard]] QByteArray withFamilyName(const QByteArray &sfnt, const QString &family);
/// Whether a family can be drawn with (after ensureAppFonts).
[[nodiscard]] bool hasFamily(const QString &family);
} // namespace fonts

/// The named icons (IconNames.h) for QML: `IconGlyph { text: MaterialIcons.info }`.
class MaterialIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString add MEMBER add CONSTANT)
    Q_PROPERTY(QString adminPanelSettings MEMBER adminPanelSettings CONSTANT)
    Q_PROPERTY(QString arrowBack MEMBER arrowBack CONSTANT)
    Q_PROPERTY(QString attachFile MEMBER attachFile CONSTANT)
    Q_PROPERTY(QString autorenew MEMBER autorenew CONSTANT)
    Q_PROPERTY(QString batteryAlert MEMBER batteryAlert CONSTANT)
    Q_PROPERTY(QString batteryFull MEMBER batteryFull CONSTANT)
    Q_PROPERTY(QString block MEMBER block CONSTANT)
    Q_PROPERTY(QString camera MEMBER camera CONSTANT)
    Q_PROPERTY(QString campaign MEMBER campaign CONSTANT)
    Q_PROPERTY(QString chat MEMBER chat CONSTANT)
    Q_PROPERTY(QString chatBubble MEMBER chatBubble CONSTANT)
    Q_PROPERTY(QString check MEMBER check CONSTANT)
    Q_PROPERTY(QString checkCircle MEMBER checkCircle CONSTANT)
    Q_PROPERTY(QString chevronRight MEMBER chevronRight CONSTANT)
    Q_PROPERTY(QString deleteForever MEMBER deleteForever CONSTANT)
    Q_PROPERTY(QString devices MEMBER devices CONSTANT)
    Q_PROPERTY(QString dns MEMBER dns CONSTANT)
    Q_PROPERTY(QString edit MEMBER edit CONSTANT)
    Q_PROPERTY(QString error MEMBER error CONSTANT)
    Q_PROPERTY(QString errorOutline MEMBER errorOutline CONSTANT)
    Q_PROPERTY(QString expandMore MEMBER expandMore CONSTANT)
    Q_PROPERTY(QString fingerprint MEMBER fingerprint CONSTANT)
    Q_PROPERTY(QString flashOn MEMBER flashOn CONSTANT)
    Q_PROPERTY(QString forum MEMBER forum CONSTANT)
    Q_PROPERTY(QString group MEMBER group CONSTANT)
    Q_PROPERTY(QString inbox MEMBER inbox CONSTANT)
    Q_PROPERTY(QString info MEMBER info CONSTANT)
    Q_PROPERTY(QString keyboardHide MEMBER keyboardHide CONSTANT)
    Q_PROPERTY(QString lock MEMBER lock CONSTANT)
    Q_PROPERTY(QString mail MEMBER mail CONSTANT)
    Q_PROPERTY(QString mic MEMBER mic CONSTANT)
    Q_PROPERTY(QString notifications MEMBER notifications CONSTANT)
    Q_PROPERTY(QString person MEMBER person CONSTANT)
    Q_PROPERTY(QString personOutline MEMBER personOutline CONSTANT)
    Q_PROPERTY(QString confirmationNumber MEMBER confirmationNumber CONSTANT)
    Q_PROPERTY(QString contentPaste MEMBER contentPaste CONSTANT)
    Q_PROPERTY(QString keyboard MEMBER keyboard CONSTANT)
    Q_PROPERTY(QString language MEMBER language CONSTANT)
    Q_PROPERTY(QString login MEMBER login CONSTANT)
    Q_PROPERTY(QString openInBrowser MEMBER openInBrowser CONSTANT)
    Q_PROPERTY(QString openInNew MEMBER openInNew CONSTANT)
    Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
    Q_PROPERTY(QString router MEMBER router CONSTANT)
    Q_PROPERTY(QString search MEMBER search CONSTANT)
    Q_PROPERTY(QString alternateEmail MEMBER alternateEmail CONSTANT)
    Q_PROPERTY(QString fileDownload MEMBER fileDownload CONSTANT)
    Q_PROPERTY(QString notificationsOff MEMBER notificationsOff CONSTANT)
    Q_PROPERTY(QString pushPin MEMBER pushPin CONSTANT)
    Q_PROPERTY(QString searchOff MEMBER searchOff CONSTANT)
    Q_PROPERTY(QString star MEMBER star CONSTANT)
    Q_PROPERTY(QString videocam MEMBER videocam CONSTANT)
    Q_PROPERTY(QString videocamOff MEMBER videocamOff CONSTANT)
    Q_PROPERTY(QString micOff MEMBER micOff CONSTANT)
    Q_PROPERTY(QString callEnd MEMBER callEnd CONSTANT)
    Q_PROPERTY(QString viewList MEMBER viewList CONSTANT)
    Q_PROPERTY(QString send MEMBER send CONSTANT)
    Q_PROPERTY(QString settings MEMBER settings CONSTANT)
    Q_PROPERTY(QString trash MEMBER trash CONSTANT)
    Q_PROPERTY(QString update MEMBER update CONSTANT)
    Q_PROPERTY(QString visibility MEMBER visibility CONSTANT)
    Q_PROPERTY(QString visibilityOff MEMBER visibilityOff CONSTANT)
    Q_PROPERTY(QString warning MEMBER warning CONSTANT)
    Q_PROPERTY(QString wifi MEMBER wifi CONSTANT)
    Q_PROPERTY(QString wifiOff MEMBER wifiOff CONSTANT)
    Q_PROPERTY(QString windowClose MEMBER windowClose CONSTANT)
    Q_PROPERTY(QString windowMaximize MEMBER windowMaximize CONSTANT)
    Q_PROPERTY(QString windowMinimize MEMBER windowMinimize CONSTANT)
    Q_PROPERTY(QString brightnessAuto MEMBER brightnessAuto CONSTANT)
    Q_PROPERTY(QString darkMode MEMBER darkMode CONSTANT)
    Q_PROPERTY(QString lightMode MEMBER lightMode CONSTANT)
    Q_PROPERTY(QString windowRestore MEMBER windowRestore CONSTANT)
    Q_PROPERTY(QString archive MEMBER archive CONSTANT)
    Q_PROPERTY(QString audiotrack MEMBER audiotrack CONSTANT)
    Q_PROPERTY(QString description MEMBER description CONSTANT)
    Q_PROPERTY(QString expandLess MEMBER expandLess CONSTANT)
    Q_PROPERTY(QString image MEMBER image CONSTANT)
    Q_PROPERTY(QString insertDriveFile MEMBER insertDriveFile CONSTANT)
    Q_PROPERTY(QString insertEmoticon MEMBER insertEmoticon CONSTANT)
    Q_PROPERTY(QString movie MEMBER movie CONSTANT)
    Q_PROPERTY(QString pictureAsPdf MEMBER pictureAsPdf CONSTANT)
    Q_PROPERTY(QString reply MEMBER reply CONSTANT)
    Q_PROPERTY(QString slideshow MEMBER slideshow CONSTANT)
    Q_PROPERTY(QString stars MEMBER stars CONSTANT)
    Q_PROPERTY(QString tableChart MEMBER tableChart CONSTANT)
    Q_PROPERTY(QString zoomIn MEMBER zoomIn CONSTANT)
    Q_PROPERTY(QString zoomOut MEMBER zoomOut CONSTANT)
    Q_PROPERTY(QString rotateLeft MEMBER rotateLeft CONSTANT)
    Q_PROPERTY(QString rotateRight MEMBER rotateRight CONSTANT)
    Q_PROPERTY(QString moreVert MEMBER moreVert CONSTANT)
    Q_PROPERTY(QString personAdd MEMBER personAdd CONSTANT)
    Q_PROPERTY(QString close MEMBER close CONSTANT)
    Q_PROPERTY(QString share MEMBER share CONSTANT)
    Q_PROPERTY(QString people MEMBER people CONSTANT)
    Q_PROPERTY(QString contacts MEMBER contacts CONSTANT)
    Q_PROPERTY(QString calendarEvent MEMBER calendarEvent CONSTANT)
    Q_PROPERTY(QString chevronLeft MEMBER chevronLeft CONSTANT)
    Q_PROPERTY(QString schedule MEMBER schedule CONSTANT)
    Q_PROPERTY(QString photoCamera MEMBER photoCamera CONSTANT)
    Q_PROPERTY(QString iso MEMBER iso CONSTANT)
    Q_PROPERTY(QString shutterSpeed MEMBER shutterSpeed CONSTANT)
    Q_PROPERTY(QString centerFocusStrong MEMBER centerFocusStrong CONSTANT)
    Q_PROPERTY(QString hd MEMBER hd CONSTANT)
    Q_PROPERTY(QString infoOutline MEMBER infoOutline CONSTANT)
    Q_PROPERTY(QString exitToApp MEMBER exitToApp CONSTANT)
    Q_PROPERTY(QString flag MEMBER flag CONSTANT)
    Q_PROPERTY(QString cancel MEMBER cancel CONSTANT)
    Q_PROPERTY(QString hourglassEmpty MEMBER hourglassEmpty CONSTANT)
    Q_PROPERTY(QString radioUnchecked MEMBER radioUnchecked CONSTANT)
    Q_PROPERTY(QString moreHoriz MEMBER moreHoriz CONSTANT)
    Q_PROPERTY(QString forward MEMBER forward CONSTANT)
    Q_PROPERTY(QString history MEMBER history CONSTANT)
    Q_PROPERTY(QString undo MEMBER undo CONSTANT)
    Q_PROPERTY(QString cloudDownload MEMBER cloudDownload CONSTANT)
    Q_PROPERTY(QString brokenImage MEMBER brokenImage CONSTANT)
    Q_PROPERTY(QString cloudOff MEMBER cloudOff CONSTANT)
    Q_PROPERTY(QString contentCopy MEMBER contentCopy CONSTANT)
    Q_PROPERTY(QString selectAll MEMBER selectAll CONSTANT)
    Q_PROPERTY(QString fullscreen MEMBER fullscreen CONSTANT)
    Q_PROPERTY(QString fullscreenExit MEMBER fullscreenExit CONSTANT)
    Q_PROPERTY(QString pause MEMBER pause CONSTANT)
    Q_PROPERTY(QString pauseCircle MEMBER pauseCircle CONSTANT)
    Q_PROPERTY(QString playArrow MEMBER playArrow CONSTANT)
    Q_PROPERTY(QString playCircle MEMBER playCircle CONSTANT)
    Q_PROPERTY(QString volumeOff MEMBER volumeOff CONSTANT)
    Q_PROPERTY(QString volumeUp MEMBER volumeUp CONSTANT)
public:
    // The QML engine creates the singleton itself and needs a constructor that can be called
    // without arguments, hence the default for the parent.
    explicit MaterialIcons(QObject *parent = nullptr);
    // The family that text showing these glyphs has to use. It is the same constant iconFontData
    // writes into the font's name table, so the two cannot drift apart. The name is answered even
    // when the font could not be registered.
    [[nodiscard]] QString family() const { return QString::fromLatin1(fonts::kIconFamily); }

    // From here on, each member holds the text for one icon, built from the constant of the same
    // name. The icons:: qualifier is needed, since inside the class the bare name means the member
    // itself. A new icon takes a constant, a member and a Q_PROPERTY line: without the property
    // QML does not see it, and a property without its member does not compile.
    const QString add = icons::glyph(icons::add);
    const QString adminPanelSettings = icons::glyph(icons::adminPanelSettings);
    const QString arrowBack = icons::glyph(icons::arrowBack);
    const QString attachFile = icons::glyph(icons::attachFile);
    const QString autorenew = icons::glyph(icons::autorenew);
    const QString batteryAlert = icons::glyph(icons::batteryAlert);
    const QString batteryFull = icons::glyph(icons::batteryFull);
    const QString block = icons::glyph(icons::block);
    const QString camera = icons::glyph(icons::camera);
    const QString campaign = icons::glyph(icons::campaign);
    const QString chat = icons::glyph(icons::chat);
    const QString chatBubble = icons::glyph(icons::chatBubble);
    const QString check = icons::glyph(icons::check);
    const QString checkCircle = icons::glyph(icons::checkCircle);
    const QString chevronRight = icons::glyph(icons::chevronRight);
    const QString deleteForever = icons::glyph(icons::deleteForever);
    const QString devices = icons::glyph(icons::devices);
    const QString dns = icons::glyph(icons::dns);
    const QString edit = icons::glyph(icons::edit);
    const QString error = icons::glyph(icons::error);
    const QString errorOutline = icons::glyph(icons::errorOutline);
    const QString expandMore = icons::glyph(icons::expandMore);
    const QString fingerprint = icons::glyph(icons::fingerprint);
    const QString flashOn = icons::glyph(icons::flashOn);
    const QString forum = icons::glyph(icons::forum);
    const QString group = icons::glyph(icons::group);
    const QString inbox = icons::glyph(icons::inbox);
    // QML reads this through the property as MaterialIcons.info, while C++ code can read the
    // member directly. Being const, the members fit the CONSTANT properties: a binding reads the
    // value once and needs no change signal.
    const QString info = icons::glyph(icons::info);
    const QString keyboardHide = icons::glyph(icons::keyboardHide);
    const QString lock = icons::glyph(icons::lock);
    const QString mail = icons::glyph(icons::mail);
    const QString mic = icons::glyph(icons::mic);
    const QString notifications = icons::glyph(icons::notifications);
    const QString person = icons::glyph(icons::person);
    const QString personOutline = icons::glyph(icons::personOutline);
    const QString confirmationNumber = icons::glyph(icons::confirmationNumber);
    const QString contentPaste = icons::glyph(icons::contentPaste);
    const QString keyboard = icons::glyph(icons::keyboard);
    const QString language = icons::glyph(icons::language);
    const QString login = icons::glyph(icons::login);
    const QString openInBrowser = icons::glyph(icons::openInBrowser);
    const QString openInNew = icons::glyph(icons::openInNew);
    const QString refresh = icons::glyph(icons::refresh);
    const QString router = icons::glyph(icons::router);
    const QString search = icons::glyph(icons::search);
    const QString alternateEmail = icons::glyph(icons::alternateEmail);
    const QString fileDownload = icons::glyph(icons::fileDownload);
    const QString notificationsOff = icons::glyph(icons::notificationsOff);
    const QString pushPin = icons::glyph(icons::pushPin);
    const QString searchOff = icons::glyph(icons::searchOff);
    const QString star = icons::glyph(icons::star);
    const QString videocam = icons::glyph(icons::videocam);
    const QString videocamOff = icons::glyph(icons::videocamOff);
    const QString micOff = icons::glyph(icons::micOff);
    const QString callEnd = icons::glyph(icons::callEnd);
    const QString viewList = icons::glyph(icons::viewList);
    const QString send = icons::glyph(icons::send);
    const QString settings = icons::glyph(icons::settings);
    const QString trash = icons::glyph(icons::trash);
    const QString update = icons::glyph(icons::update);
    const QString visibility = icons::glyph(icons::visibility);
    // States such as shown and hidden are separate members, as with visibility and visibilityOff.
    // Nothing here switches between them; a binding has to choose the one it shows.
    const QString visibilityOff = icons::glyph(icons::visibilityOff);
    const QString warning = icons::glyph(icons::warning);
    const QString wifi = icons::glyph(icons::wifi);
    const QString wifiOff = icons::glyph(icons::wifiOff);
    const QString windowClose = icons::glyph(icons::windowClose);
    const QString windowMaximize = icons::glyph(icons::windowMaximize);
    const QString windowMinimize = icons::glyph(icons::windowMinimize);
    const QString brightnessAuto = icons::glyph(icons::brightnessAuto);
    const QString darkMode = icons::glyph(icons::darkMode);
    const QString lightMode = icons::glyph(icons::lightMode);
    const QString windowRestore = icons::glyph(icons::windowRestore);
    const QString archive = icons::glyph(icons::archive);
    const QString audiotrack = icons::glyph(icons::audiotrack);
    const QString description = icons::glyph(icons::description);
    const QString expandLess = icons::glyph(icons::expandLess);
    const QString image = icons::glyph(icons::image);
    const QString insertDriveFile = icons::glyph(icons::insertDriveFile);
    const QString insertEmoticon = icons::glyph(icons::insertEmoticon);
    const QString movie = icons::glyph(icons::movie);
    const QString pictureAsPdf = icons::glyph(icons::pictureAsPdf);
    const QString reply = icons::glyph(icons::reply);
    const QString slideshow = icons::glyph(icons::slideshow);
    const QString stars = icons::glyph(icons::stars);
    const QString tableChart = icons::glyph(icons::tableChart);
    // From here the members no longer follow the order of the Q_PROPERTY lines, where
    // cloudDownload comes after undo. This has no effect: properties are tied to members by name,
    // and no initialiser reads another member.
    const QString cloudDownload = icons::glyph(icons::cloudDownload);
    const QString brokenImage = icons::glyph(icons::brokenImage);
    const QString cloudOff = icons::glyph(icons::cloudOff);
    const QString contentCopy = icons::glyph(icons::contentCopy);
    const QString selectAll = icons::glyph(icons::selectAll);
    const QString fullscreen = icons::glyph(icons::fullscreen);
    const QString fullscreenExit = icons::glyph(icons::fullscreenExit);
    const QString pause = icons::glyph(icons::pause);
    const QString pauseCircle = icons::glyph(icons::pauseCircle);
    const QString playArrow = icons::glyph(icons::playArrow);
    const QString playCircle = icons::glyph(icons::playCircle);
    const QString volumeOff = icons::glyph(icons::volumeOff);
    const QString volumeUp = icons::glyph(icons::volumeUp);
    const QString zoomIn = icons::glyph(icons::zoomIn);
    const QString zoomOut = icons::glyph(icons::zoomOut);
    const QString rotateLeft = icons::glyph(icons::rotateLeft);
    const QString rotateRight = icons::glyph(icons::rotateRight);
    const QString moreVert = icons::glyph(icons::moreVert);
    const QString personAdd = icons::glyph(icons::personAdd);
    const QString close = icons::glyph(icons::close);
    const QString share = icons::glyph(icons::share);
    const QString people = icons::glyph(icons::people);
    const QString contacts = icons::glyph(icons::contacts);
    const QString calendarEvent = icons::glyph(icons::calendarEvent);
    const QString chevronLeft = icons::glyph(icons::chevronLeft);
    const QString schedule = icons::glyph(icons::schedule);
    const QString photoCamera = icons::glyph(icons::photoCamera);
    const QString iso = icons::glyph(icons::iso);
    const QString shutterSpeed = icons::glyph(icons::shutterSpeed);
    const QString centerFocusStrong = icons::glyph(icons::centerFocusStrong);
    const QString hd = icons::glyph(icons::hd);
    const QString infoOutline = icons::glyph(icons::infoOutline);
    const QString exitToApp = icons::glyph(icons::exitToApp);
    const QString flag = icons::glyph(icons::flag);
    const QString cancel = icons::glyph(icons::cancel);
    const QString hourglassEmpty = icons::glyph(icons::hourglassEmpty);
    const QString radioUnchecked = icons::glyph(icons::radioUnchecked);
    const QString moreHoriz = icons::glyph(icons::moreHoriz);
    const QString forward = icons::glyph(icons::forward);
    const QString history = icons::glyph(icons::history);
    // All these strings are set before the constructor's body registers the fonts. That order does
    // no harm, as they are plain text and the font matters only when they are drawn.
    const QString undo = icons::glyph(icons::undo);
};

} // namespace pm
