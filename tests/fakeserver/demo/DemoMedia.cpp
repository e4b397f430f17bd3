// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/DemoMedia.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QtEndian>

#include <cmath>
#include <numbers>

namespace pm::fake::demo {

namespace {

// No text is drawn: a server without a display has no fonts to rely on.
QByteArray png(const QImage &image)
{
    // The buffer writes straight into bytes, so the result is a complete encoded PNG file and not
    // raw pixels.
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// Indexed modulo its size, so the seventh account (n = 6) gets the colour of the first again.
// Reordering the entries changes the picture bytes, and with them the file hashes.
const QColor kPalette[] = {QColor(0x3f, 0x51, 0xb5), QColor(0xe9, 0x1e, 0x63), QColor(0x00, 0x96, 0x88),
                           QColor(0xff, 0x98, 0x00), QColor(0x67, 0x3a, 0xb7), QColor(0x79, 0x55, 0x48)};

} // namespace

QByteArray landscapePng()
{
    QImage image(kLandscapeWidth, kLandscapeHeight, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient ends at 60 % of the height (y = 300); below that Qt goes on with the last
    // colour, and the lake covers that part.
    QLinearGradient sky(0, 0, 0, kLandscapeHeight * 0.6);
    sky.setColorAt(0, QColor(0x2b, 0x32, 0x6b));
    sky.setColorAt(0.6, QColor(0xe0, 0x6c, 0x5a));
    sky.setColorAt(1, QColor(0xf7, 0xb7, 0x6b));
    p.fillRect(image.rect(), sky);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xff, 0xe0, 0x8a));
    p.drawEllipse(QPointF(560, 270), 46, 46);
    // The order of painting matters: the ridge hides the lower part of the sun, and its base at y
    // = 320 reaches 10 pixels into the lake painted afterwards, so no strip of sky shows between
    // them.
    QPainterPath far;
    far.moveTo(0, 300);
    far.lineTo(140, 190);
    far.lineTo(260, 260);
    far.lineTo(420, 160);
    far.lineTo(620, 280);
    far.lineTo(800, 210);
    far.lineTo(800, 320);
    far.lineTo(0, 320);
    p.setBrush(QColor(0x4a, 0x3a, 0x5e));
    p.drawPath(far);
    QLinearGradient lake(0, 310, 0, kLandscapeHeight);
    lake.setColorAt(0, QColor(0xc8, 0x72, 0x6a));
    lake.setColorAt(1, QColor(0x1e, 0x2a, 0x4f));
    p.fillRect(QRect(0, 310, kLandscapeWidth, kLandscapeHeight - 310), lake);
    p.setBrush(QColor(0xff, 0xe0, 0x8a, 90));
    // Six stripes of reflected sun, from y = 330 to 440, narrowing from 80 to 30 pixels and
    // shifted sideways by 12 on odd rows.
    for (int i = 0; i < 6; ++i)
        p.drawRect(QRectF(520 + (i % 2) * 12, 330 + i * 22, 80 - i * 10, 4));
    return png(image);
}

QByteArray trailMapPng()
{
    QImage image(kTrailMapSize, kTrailMapSize, QImage::Format_RGB32);
    image.fill(QColor(0xe8, 0xf0, 0xd8));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0xb5, 0xc9, 0x9a), 2));
    // Nine flattened height lines, r = 40 to 360; the outer ones run past the image and are cut by
    // its edge.
    for (int r = 40; r < 400; r += 40)
        p.drawEllipse(QPointF(300, 180), r, r * 0.7);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x7f, 0xb3, 0xd5));
    p.drawEllipse(QRectF(40, 300, 160, 110));
    QPainterPath trail;
    trail.moveTo(60, 440);
    trail.cubicTo(180, 380, 140, 260, 260, 230);
    trail.cubicTo(360, 200, 320, 100, 430, 60);
    // The trail is an open curve: with the lake's brush still set, drawPath would fill the area
    // between its ends.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xd3, 0x2f, 0x2f), 5, Qt::DashLine, Qt::RoundCap));
    p.drawPath(trail);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xd3, 0x2f, 0x2f));
    // The two dots sit on the start and the end of the trail path; move them together with it.
    p.drawEllipse(QPointF(60, 440), 9, 9);
    p.drawEllipse(QPointF(430, 60), 9, 9);
    return png(image);
}

QByteArray avatarPng(int n)
{
    // abs() keeps the index in range for a negative n: -7 and 7 both take entry 1.
    const QColor colour = kPalette[std::abs(n) % std::size(kPalette)];
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour.lighter(170));
    // The head's radius is 30, 32 or 34, by n % 3, so accounts differ in more than colour.
    p.drawEllipse(QPointF(80, 64), 30 + n % 3 * 2, 30 + n % 3 * 2);
    // The shoulders are an ellipse reaching down to y = 204; the image ends at 160 and cuts it
    // off.
    p.drawEllipse(QRectF(28, 104, 104, 100));
    return png(image);
}

QByteArray groupAvatarPng()
{
    QImage image(160, 160, QImage::Format_RGB32);
    image.fill(QColor(0x2e, 0x7d, 0x32));
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xc8, 0xe6, 0xc9));
    QPolygonF peaks;
    peaks << QPointF(10, 130) << QPointF(60, 50) << QPointF(90, 95) << QPointF(115, 65) << QPointF(150, 130);
    p.drawPolygon(peaks);
    return png(image);
}

QByteArray stickerPng(int kind)
{
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the clear background has to be filled in.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x5d, 0x40, 0x37), 6));
    // Kinds 0 to 2 are yellow; from 3 on the palette colour of the kind, lightened, sets the faces
    // apart.
    p.setBrush(kind < 3 ? QColor(0xff, 0xd5, 0x4f) : kPalette[kind % std::size(kPalette)].lighter(150));
    p.drawEllipse(QPointF(128, 128), 110, 104);
    p.setBrush(QColor(0x5d, 0x40, 0x37));
    const bool sleepy = kind % kStickerKinds == 3;
    if (sleepy) {
        p.drawLine(QPointF(72, 104), QPointF(104, 104));
        p.drawLine(QPointF(152, 104), QPointF(184, 104));
    } else {
        // Odd kinds get taller eyes: a half-height of 22 instead of 16.
        p.drawEllipse(QPointF(90, 100), 12, 16 + kind % 2 * 6);
        p.drawEllipse(QPointF(166, 100), 12, 16 + kind % 2 * 6);
    }
    p.setBrush(Qt::NoBrush);
    const QRectF mouth(76, 120, 104, 70);
    // drawArc counts in sixteenths of a degree, counter-clockwise from three o'clock. From 30 over
    // 120 degrees is the top of the oval, a frown; from 200 over 140 is its bottom, a smile. Kind
    // 3, the sleepy one, smiles too.
    switch (kind % kStickerKinds) {
    case 4: p.drawEllipse(QPointF(128, 170), 18, 24); break;              // wow
    case 5: p.drawArc(mouth.translated(0, 40), 30 * 16, 120 * 16); break; // sad
    default: p.drawArc(mouth, 200 * 16, 140 * 16); break;                 // smiles
    }
    return png(image);
}

QByteArray voiceWav()
{
    constexpr int rate = 16000;
    constexpr int samples = rate * kVoiceDurationMs / 1000;
    // 16000 * 2400 / 1000 = 38400 samples of two bytes, 76800 bytes in all. They start
    // uninitialised because the loop below writes each one.
    QByteArray pcm(samples * 2, Qt::Uninitialized);
    // A hummed phrase: a few notes with a soft start and end each, and a little vibrato.
    const double notes[] = {220.0, 247.0, 262.0, 247.0, 196.0, 220.0};
    const int perNote = samples / int(std::size(notes));
    for (int i = 0; i < samples; ++i) {
        // The six notes get 6400 samples each. The min() matters when the division leaves a rest:
        // the extra samples then stay with the last note instead of reading past the array.
        const int note = std::min(i / perNote, int(std::size(notes)) - 1);
        const double t = double(i) / rate;
        const double inNote = double(i - note * perNote) / perNote;
        // Half a sine wave over the note: 0 at its start, 1 in the middle, near 0 at its end, so
        // notes join without a click.
        const double envelope = std::sin(std::numbers::pi * std::clamp(inNote, 0.0, 1.0));
        const double f = notes[note] * (1.0 + 0.01 * std::sin(2 * std::numbers::pi * 5 * t));
        const double v = envelope
            * (0.6 * std::sin(2 * std::numbers::pi * f * t) + 0.25 * std::sin(4 * std::numbers::pi * f * t));
        // The two partials add up to at most 0.85, so a sample stays within 10200 either way and
        // fits 16 bits.
        qToLittleEndian<qint16>(qint16(std::lround(v * 12000)), pcm.data() + 2 * i);
    }
    QByteArray wav;
    // WAV numbers are little-endian; going through these helpers gives the same bytes on a host of
    // either byte order.
    auto u32 = [&wav](quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        wav.append(b, 4);
    };
    auto u16 = [&wav](quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        wav.append(b, 2);
    };
    wav.append("RIFF");
    // The RIFF size leaves out the eight bytes up to and including itself: 44 header bytes - 8 =
    // 36, plus the samples, 76836 here.
    u32(quint32(36 + pcm.size()));
    wav.append("WAVEfmt ");
    u32(16);
    u16(1); // PCM
    u16(1); // mono
    u32(rate);
    // Bytes per second: rate times the two bytes of a mono sample. The next two fields are the
    // bytes per sample frame and the bits per sample; the three must agree.
    u32(rate * 2);
    u16(2);
    u16(16);
    wav.append("data");
    u32(quint32(pcm.size()));
    wav.append(pcm);
    return wav;
}

QByteArray tripNotes()
{
    // Changing a character here changes the file's hash, while messages in an already saved world
    // keep the old one.
    return QByteArrayLiteral("# Lake trip\n\n"
                             "## Packing list\n\n"
                             "- Water, 1.5 l each\n- Sandwiches\n- Rain jacket\n- Warm jumper for the evening\n"
                             "- Thermos of tea\n\n"
                             "## Times\n\n"
                             "| What | When |\n|---|---|\n| Train leaves | 08:04 |\n| Lunch at the hut | 12:30 |\n"
                             "| Last train back | 19:52 |\n");
}

QByteArray scheduleText()
{
    return QByteArrayLiteral("Northern trail, weekend timetable\n\n"
                             "Bus 41 from the station: 07:40, 08:40, 09:40, then every two hours.\n"
                             "Back from the trail head: 15:10, 16:10, 17:10, 18:10.\n");
}

QByteArray routeGpx()
{
    // A track a phone's map app would export: a file kind the client offers to download, not to
    // preview.
    QByteArray gpx = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                     "<gpx version=\"1.1\" creator=\"demo\" xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
                     "  <trk><name>Lake loop</name><trkseg>\n";
    // The positions come from i alone, with no randomness, which keeps the bytes stable. Latitude
    // climbs from 47.3000 to 47.3483, longitude zigzags over seven steps, and the height stays
    // within 410 to 499.
    for (int i = 0; i < 24; ++i)
        gpx += QByteArray("    <trkpt lat=\"") + QByteArray::number(47.30 + i * 0.0021, 'f', 4) + "\" lon=\""
            + QByteArray::number(8.50 + (i % 7) * 0.0013, 'f', 4) + "\"><ele>" + QByteArray::number(410 + (i * 37) % 90)
            + "</ele></trkpt>\n";
    gpx += "  </trkseg></trk>\n</gpx>\n";
    return gpx;
}

} // namespace pm::fake::demo
