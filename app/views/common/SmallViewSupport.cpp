// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallViewSupport.h"

#include "core/Log.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>
#include <limits>

namespace pm {

// Works out image sizes, trims dialog input and writes the clipboard, first as plain functions and
// then as thin QML-facing methods that call them. An absent value travels as an empty optional
// inside and becomes something QML can hold at the edge: 0 for a free side, an invalid QVariant
// for no text. Nothing is kept between calls.
std::pair<std::optional<int>, std::optional<int>> decodeSizeForRatio(std::optional<double> width,
                                                                     std::optional<double> height, double ratio)
{
    auto side = [ratio](std::optional<double> v) -> std::optional<int> {
        if (!v || std::isnan(*v) || *v <= 0)
            return std::nullopt;
        const double px = std::round(*v * ratio); // std::round: halves away from zero
        // Checked before the cast, since turning an infinite or too large double into an int is
        // undefined behaviour.
        if (!std::isfinite(px) || px > double(std::numeric_limits<int>::max()))
            return std::nullopt;
        return int(px);
    };
    return {side(width), side(height)};
}

QSize resizedImageSize(QSize original, std::optional<int> width, std::optional<int> height)
{
    if ((!width && !height) || original.isEmpty())
        return original;
    // Starting at 1.0 rules out enlarging, and the tighter side wins: 4000 × 3000 in 400 × 200 has
    // the factors 0.1 and 0.067 and becomes 267 × 200.
    double scale = 1.0;
    if (width)
        scale = std::min(scale, double(*width) / original.width());
    if (height)
        scale = std::min(scale, double(*height) / original.height());
    // At least one pixel a side: 1000 × 2 at width 100 would otherwise round to a height of 0.
    return QSize(std::max(1, int(std::lround(original.width() * scale))),
                 std::max(1, int(std::lround(original.height() * scale))));
}

std::optional<QString> submittedText(const QString &text, bool allowEmpty)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() && !allowEmpty)
        return std::nullopt;
    return trimmed;
}

namespace {
bool writeClipboard(const QString &text)
{
    try {
        QClipboard *clipboard = qobject_cast<QGuiApplication *>(QCoreApplication::instance())
            ? QGuiApplication::clipboard()
            : nullptr;
        if (!clipboard)
            return false;
        clipboard->setText(text);
        // setText() returns nothing, so reading the text back is how a refusal shows.
        return clipboard->text() == text;
    } catch (const std::exception &e) {
        appLogger().warning(QStringLiteral("copyTextToClipboard failed"), QString::fromUtf8(e.what()));
        return false;
    }
}
} // namespace

QCoro::Task<bool> copyTextToClipboard(QString text) { co_return writeClipboard(text); }

QSize ImageSizing::decodeSize(const QVariant &width, const QVariant &height, double ratio) const
{
    auto read = [](const QVariant &v) -> std::optional<double> {
        bool ok = false;
        const double d = v.toDouble(&ok);
        // Undefined, null or text that is no number leaves the side free.
        return ok && v.isValid() && !v.isNull() ? std::optional<double>(d) : std::nullopt;
    };
    const auto [w, h] = decodeSizeForRatio(read(width), read(height), ratio);
    return QSize(w.value_or(0), h.value_or(0));
}

QVariant TextInputRules::submitted(const QString &text, bool allowEmpty) const
{
    const auto value = submittedText(text, allowEmpty);
    return value ? QVariant(*value) : QVariant();
}

bool ClipboardText::copyText(const QString &text) { return writeClipboard(text); }

} // namespace pm
