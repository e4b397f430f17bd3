// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace pm {

namespace fonts {
/// The default UI family as the settings name it; Debian ships it as "Noto Sans CJK SC".
inline constexpr auto kDefaultFamily = "Noto Sans SC";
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

/// Code points of the Material Icons font that the shared views draw.
class MaterialIcons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QString info MEMBER info CONSTANT)
    Q_PROPERTY(QString error MEMBER error CONSTANT)
    Q_PROPERTY(QString errorOutline MEMBER errorOutline CONSTANT)
    Q_PROPERTY(QString checkCircle MEMBER checkCircle CONSTANT)
    Q_PROPERTY(QString person MEMBER person CONSTANT)
    Q_PROPERTY(QString refresh MEMBER refresh CONSTANT)
    Q_PROPERTY(QString inbox MEMBER inbox CONSTANT)
    Q_PROPERTY(QString deleteForever MEMBER deleteForever CONSTANT)
    Q_PROPERTY(QString edit MEMBER edit CONSTANT)
    Q_PROPERTY(QString warning MEMBER warning CONSTANT)
    Q_PROPERTY(QString windowMinimize MEMBER windowMinimize CONSTANT)
    Q_PROPERTY(QString windowMaximize MEMBER windowMaximize CONSTANT)
    Q_PROPERTY(QString windowRestore MEMBER windowRestore CONSTANT)
    Q_PROPERTY(QString windowClose MEMBER windowClose CONSTANT)
    Q_PROPERTY(QString keyboardHide MEMBER keyboardHide CONSTANT)
public:
    explicit MaterialIcons(QObject *parent = nullptr);
    [[nodiscard]] QString family() const { return QString::fromLatin1(fonts::kIconFamily); }

    const QString info = QChar(0xe88e);
    const QString error = QChar(0xe000);
    const QString errorOutline = QChar(0xe001);
    const QString checkCircle = QChar(0xe86c);
    const QString person = QChar(0xe7fd);
    const QString refresh = QChar(0xe5d5);
    const QString inbox = QChar(0xe156);
    const QString deleteForever = QChar(0xe92b);
    const QString edit = QChar(0xe3c9);
    const QString warning = QChar(0xe002);
    const QString windowMinimize = QChar(0xe15b);
    const QString windowMaximize = QChar(0xe3c6);
    const QString windowRestore = QChar(0xe3e0);
    const QString windowClose = QChar(0xe5cd);
    const QString keyboardHide = QChar(0xe31a);
};

} // namespace pm
