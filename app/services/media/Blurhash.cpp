// SPDX-License-Identifier: GPL-3.0-or-later
#include "Blurhash.h"

#include <QList>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace pm::media {

namespace {
// Turns a short base-83 text into a picture by summing cosine waves. A digit table built at
// compile time maps characters to numbers, and decodeBlurhash reads from them the component grid,
// the scale of the finer components, the average colour and then the components themselves. The
// sums are made in linear light and go back to sRGB as each pixel is written. isBlurhash uses the
// same table for a cheap check without decoding.
constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz#$%*+,-.:;=?@[]^_{|}~";

constexpr std::array<int, 128> makeDigits()
{
    std::array<int, 128> digits{};
    // Zero is a real digit, so unused entries need -1 to be told apart from the character '0'.
    for (int &d : digits)
        d = -1;
    for (int i = 0; i < 83; ++i)
        digits[static_cast<unsigned char>(kAlphabet[i])] = i;
    return digits;
}
constexpr std::array<int, 128> kDigits = makeDigits();

// The table has 128 entries, so the range test has to come before the lookup.
int digitOf(QChar c) { return c.unicode() < 128 ? kDigits[c.unicode()] : -1; }

/// The base-83 number of hash[from, to); -1 when a character is outside the alphabet.
qint64 decode83(const QString &hash, int from, int to)
{
    qint64 value = 0;
    for (int i = from; i < to; ++i) {
        const int digit = digitOf(hash.at(i));
        if (digit < 0)
            return -1;
        value = value * 83 + digit;
    }
    return value;
}

double srgbToLinear(int value)
{
    const double v = value / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

int linearToSrgb(double value)
{
    // A sum of cosines can leave 0..1; unclamped, qRgb would keep just the low eight bits and give
    // a wrong shade.
    const double v = std::clamp(value, 0.0, 1.0);
    if (v <= 0.0031308)
        return int(v * 12.92 * 255 + 0.5);
    return int((1.055 * std::pow(v, 1 / 2.4) - 0.055) * 255 + 0.5);
}

// Squaring alone would lose the sign: -0.5 with exponent 2 gives -0.25 here.
double signPow(double value, double exponent) { return std::copysign(std::pow(std::abs(value), exponent), value); }

struct Colour {
    double r, g, b;
};
} // namespace

bool isBlurhash(const std::optional<QString> &text)
{
    if (!text || text->size() < 6)
        return false;
    for (const QChar c : *text) {
        if (digitOf(c) < 0)
            return false;
    }
    return true;
}

QImage decodeBlurhash(const QString &hash, int width, int height, double punch)
{
    if (hash.size() < 6 || width <= 0 || height <= 0)
        return {};
    const qint64 sizeFlag = decode83(hash, 0, 1);
    if (sizeFlag < 0)
        return {};
    // One digit packs both counts: 'L' is 21, so numY is 21 / 9 + 1 = 3, numX is 21 % 9 + 1 = 4,
    // and the text must have 4 + 2 * 12 = 28 characters.
    const int numY = int(sizeFlag / 9) + 1;
    const int numX = int(sizeFlag % 9) + 1;
    if (hash.size() != 4 + 2 * numX * numY)
        return {};
    const qint64 quantisedMaximum = decode83(hash, 1, 2);
    if (quantisedMaximum < 0)
        return {};
    const double maximum = double(quantisedMaximum + 1) / 166.0;

    QList<Colour> colours(numX * numY);
    const qint64 dc = decode83(hash, 2, 6);
    if (dc < 0)
        return {};
    colours[0] = {srgbToLinear(int(dc >> 16)), srgbToLinear(int((dc >> 8) & 255)), srgbToLinear(int(dc & 255))};
    for (int i = 1; i < colours.size(); ++i) {
        // Component 1 takes characters 6 and 7, and the last one ends exactly at the end of the
        // text, which the length check above guarantees.
        const qint64 ac = decode83(hash, 4 + i * 2, 6 + i * 2);
        if (ac < 0)
            return {};
        const auto component = [&](qint64 quantised) {
            // A quantised 9 is zero, 18 is +1 and 0 is -1, before scaling by maximum and punch.
            return signPow((double(quantised) - 9) / 9, 2.0) * maximum * punch;
        };
        colours[i] = {component(ac / (19 * 19)), component((ac / 19) % 19), component(ac % 19)};
    }

    // The cosines depend on x or y alone: worked out once per row and column.
    QList<double> cosX(width * numX), cosY(height * numY);
    for (int x = 0; x < width; ++x)
        for (int i = 0; i < numX; ++i)
            cosX[x * numX + i] = std::cos(std::numbers::pi * x * i / width);
    for (int y = 0; y < height; ++y)
        for (int j = 0; j < numY; ++j)
            cosY[y * numY + j] = std::cos(std::numbers::pi * y * j / height);

    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            Colour sum{0, 0, 0};
            for (int j = 0; j < numY; ++j) {
                for (int i = 0; i < numX; ++i) {
                    const double basis = cosX[x * numX + i] * cosY[y * numY + j];
                    // Components are stored row by row, so j steps by numX; the first has a basis
                    // of 1 everywhere and is the average colour.
                    const Colour &c = colours[i + j * numX];
                    sum.r += c.r * basis;
                    sum.g += c.g * basis;
                    sum.b += c.b * basis;
                }
            }
            line[x] = qRgb(linearToSrgb(sum.r), linearToSrgb(sum.g), linearToSrgb(sum.b));
        }
    }
    return image;
}

} // namespace pm::media
