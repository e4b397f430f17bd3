// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace pm::runner {

using namespace pm::platform;

namespace {
QClipboard *systemClipboard()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

/// Whether what the clipboard now offers is what was just put there.
bool took(const QMimeData *expected)
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *now = clipboard ? clipboard->mimeData() : nullptr;
    if (!now)
        return false;
    for (const QString &format : expected->formats()) {
        if (!now->hasFormat(format) || now->data(format) != expected->data(format))
            return false;
    }
    return true;
}

bool put(std::unique_ptr<QMimeData> data)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return false;
    // The clipboard owns what it is given; a copy stays here to compare against.
    auto expected = std::make_unique<QMimeData>();
    for (const QString &format : data->formats())
        expected->setData(format, data->data(format));
    clipboard->setMimeData(data.release());
    return took(expected.get());
}
} // namespace

QtClipboard::QtClipboard(QString name) : ClipboardChannel(std::move(name))
{
    if (QClipboard *clipboard = systemClipboard())
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardChannel::changed);
}

bool QtClipboard::isAvailable() const { return systemClipboard() != nullptr; }

QString QtClipboard::unavailableReason() const
{
    return isAvailable() ? QString() : QStringLiteral("no GUI application, so no clipboard");
}

std::optional<QString> QtClipboard::text() const
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    if (!data || !data->hasText())
        return std::nullopt;
    return data->text();
}

bool QtClipboard::setText(const QString &text)
{
    auto data = std::make_unique<QMimeData>();
    data->setText(text);
    return put(std::move(data));
}

bool QtClipboard::setImage(const QImage &image)
{
    if (image.isNull())
        return false;
    auto data = std::make_unique<QMimeData>();
    data->setImageData(image);
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return false;
    clipboard->setMimeData(data.release());
    const QMimeData *now = clipboard->mimeData();
    return now && now->hasImage();
}

bool QtClipboard::setUrls(const QList<QUrl> &urls)
{
    auto data = std::make_unique<QMimeData>();
    data->setUrls(urls);
    return put(std::move(data));
}

bool QtClipboard::setParts(const QList<MimePart> &parts)
{
    if (parts.isEmpty())
        return false;
    auto data = std::make_unique<QMimeData>();
    for (const MimePart &part : parts)
        data->setData(part.mimeType, part.data);
    return put(std::move(data));
}

ClipboardContent QtClipboard::content() const
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *data = clipboard ? clipboard->mimeData() : nullptr;
    return data ? contentOf(*data) : ClipboardContent{};
}

ClipboardContent QtClipboard::contentOf(const QMimeData &data) const
{
    ClipboardContent out;
    if (data.hasText())
        out.text = data.text();
    if (data.hasUrls())
        out.urls = data.urls();
    if (data.hasImage())
        out.image = qvariant_cast<QImage>(data.imageData());
    for (const QString &format : data.formats()) {
        // Qt's internal aliases (application/x-qt-image) repeat real formats.
        if (format.startsWith(QLatin1String("application/x-qt-")))
            continue;
        out.parts.append(MimePart{format, data.data(format)});
    }
    return out;
}

} // namespace pm::runner
