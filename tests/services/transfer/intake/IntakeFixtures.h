// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small generated inputs of the intake tests: images of a given size and kind, EXIF-tagged and
// header-only images, gzip members and a gzip bomb.

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QRandomGenerator>

#include <zlib.h>

#include <optional>

namespace pm::test {

inline QByteArray encodeImage(const QImage &image, const char *format, int quality = 95)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return out;
}

inline QImage decodeImage(const QByteArray &bytes)
{
    QImage image;
    image.loadFromData(bytes);
    return image;
}

/// Noise, which no codec shrinks much: its JPEG at a high quality is large.
inline QImage noise(int w, int h, quint32 seed = 7, QImage::Format format = QImage::Format_RGB32)
{
    QImage image(w, h, format);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = random.generate() | 0xff000000u;
    }
    return image;
}

/// The JPEG padded after its end marker to exactly size bytes (decoders stop at the marker).
inline QByteArray paddedTo(QByteArray bytes, qsizetype size)
{
    if (bytes.size() < size)
        bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

/// Inserts an EXIF block holding only the Orientation tag right after the JPEG's start marker.
inline QByteArray withExifOrientation(const QByteArray &jpeg, quint16 orientation)
{
    QByteArray tiff = QByteArray::fromHex("4d4d002a00000008"     // big-endian TIFF header, IFD0 at 8
                                          "0001"                 // one entry
                                          "011200030000000100"); // Orientation, SHORT, count 1
    tiff += char(orientation);
    tiff += QByteArray::fromHex("000000000000"); // value padding, no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    const quint16 length = quint16(payload.size() + 2);
    QByteArray app1 = QByteArray::fromHex("ffe1");
    app1 += char(length >> 8);
    app1 += char(length & 0xff);
    app1 += payload;
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

/// A PNG chunk with its length and CRC.
inline QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray out;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((length >> shift) & 0xff);
    const QByteArray body = type + data;
    out += body;
    const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size())));
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((crc >> shift) & 0xff);
    return out;
}

/// A PNG whose header claims w × h, followed by an image-data chunk of junk that makes the file
/// size bytes long: its header reads, its pixels never decode.
inline QByteArray pngHeaderOnly(quint32 w, quint32 h, qsizetype size = 64)
{
    QByteArray ihdr;
    for (quint32 v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8)
            ihdr += char((v >> shift) & 0xff);
    ihdr += QByteArray::fromHex("0806000000"); // 8-bit RGBA, deflate, no filter, no interlace
    const QByteArray head = QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
    return head + pngChunk("IDAT", QByteArray(std::max<qsizetype>(0, size - head.size() - 12), '\x55'));
}

/// A 1x1 GIF with the given number of frames.
inline QByteArray gifWithFrames(int frames)
{
    QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff");
    for (int i = 0; i < frames; ++i)
        gif += QByteArray::fromHex("21f90401000000002c0000000001000100000202440100");
    gif += QByteArray::fromHex("3b");
    return gif;
}

/// One gzip member holding data.
inline QByteArray gzipped(const QByteArray &data)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(qsizetype(deflateBound(&stream, uLong(data.size()))) + 64, '\0');
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.truncate(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

/// A gzip of about compressedSize bytes that would unpack to about a thousand times as much:
/// one flushed block of zeros repeated (each block after a full flush stands alone).
inline QByteArray gzipBomb(qsizetype compressedSize)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1024 * 1024, '\0');
    auto flushBlock = [&] {
        QByteArray out(64 * 1024, '\0');
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        stream.next_out = reinterpret_cast<Bytef *>(out.data());
        stream.avail_out = uInt(out.size());
        deflate(&stream, Z_FULL_FLUSH);
        out.truncate(out.size() - stream.avail_out);
        return out;
    };
    QByteArray bomb = flushBlock(); // the gzip header and the first block
    const QByteArray block = flushBlock();
    deflateEnd(&stream);
    while (bomb.size() + block.size() <= compressedSize)
        bomb += block;
    return bomb; // no end: whoever unpacks it stops long before
}

} // namespace pm::test
