// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Pictures made at test time: plain JPEG and PNG from QImage, EXIF written by exiv2 into a JPEG
// in memory, and a corpus of broken files built from them, so no binary fixture is kept.
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

#include <exiv2/exiv2.hpp>
#include <zlib.h>

#include <map>
#include <string>

namespace pm::test {

/// A picture with a red left half and a blue right half, as encoded bytes.
inline QByteArray makePicture(int width, int height, const char *format = "JPEG", int quality = 85)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, width / 2, height, Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

/// A JPEG with the given EXIF tags ("Exif.Image.Model" -> "Alpha"), written by exiv2.
inline QByteArray withExif(const QByteArray &jpeg, const std::map<std::string, std::string> &tags)
{
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(jpeg.constData()), long(jpeg.size()));
    image->readMetadata();
    Exiv2::ExifData data;
    for (const auto &[key, value] : tags)
        data[key] = value;
    image->setExifData(data);
    image->writeMetadata();
    Exiv2::BasicIo &io = image->io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf buf = io.read(long(io.size()));
    return QByteArray(reinterpret_cast<const char *>(buf.pData_), qsizetype(buf.size_));
}

/// A PNG whose header claims width x height (its pixels stay those of a small picture).
inline QByteArray pngClaiming(int width, int height)
{
    QByteArray png = makePicture(8, 8, "PNG");
    // IHDR: length (4) "IHDR" (4) width (4) height (4) ... CRC over type and data (17 bytes).
    const auto put32 = [&](qsizetype at, quint32 v) {
        for (int i = 0; i < 4; ++i)
            png[at + i] = char((v >> (24 - 8 * i)) & 0xFF);
    };
    put32(16, quint32(width));
    put32(20, quint32(height));
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(png.constData() + 12), 17));
    put32(29, crc);
    return png;
}

/// A GIF of frames 1 x 1 pictures.
inline QByteArray gifOfFrames(int frames)
{
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex("01000100800000"
                               "000000ffffff");                           // 1x1, 2-colour table
    gif += QByteArray::fromHex("21ff0b4e45545343415045322e300301000000"); // loop for ever
    for (int i = 0; i < frames; ++i) {
        gif += QByteArray::fromHex("21f9040400010000");     // 10 ms a frame
        gif += QByteArray::fromHex("2c000000000100010000"); // 1x1 at 0,0
        gif += QByteArray::fromHex("0202440100");           // one pixel of colour 0
    }
    gif += ';';
    return gif;
}

/// Broken pictures: each must give an error or a picture, never a crash.
inline std::map<std::string, QByteArray> brokenCorpus()
{
    const QByteArray jpeg = makePicture(320, 240);
    const QByteArray png = makePicture(320, 240, "PNG");
    QByteArray badCrc = png;
    badCrc[29] = char(badCrc[29] ^ 0x5A);
    return {
        {"truncated jpeg", jpeg.left(jpeg.size() / 2)},
        {"jpeg header only", jpeg.left(200)},
        {"truncated png", png.left(png.size() / 2)},
        {"png with a bad crc", badCrc},
        {"zero bytes", QByteArray()},
        {"text", QByteArray("not a picture at all")},
        {"30000 x 30000 header", pngClaiming(30000, 30000)},
        {"gif of 1000 frames", gifOfFrames(1000)},
    };
}

} // namespace pm::test
