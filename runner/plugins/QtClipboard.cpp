// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtClipboard.h"

#include "core/Log.h"

#include <QBuffer>
#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

namespace pm::runner {

using namespace pm::platform;

namespace {
// Reads and writes the system clipboard as QMimeData and copes with an owner that does not reply.
// Reads fetch the data through current() and make their timed requests through ask(); an empty
// answer that took nearly the whole limit sets m_silentOwner, and from then on reads come back
// empty until the clipboard changes. Text, URLs and parts are written through put(), which reads
// the clipboard back to report success, while setImage() makes a simpler check of its own.
QClipboard *systemClipboard()
{
    // QGuiApplication::clipboard() needs a GUI application; with a plain QCoreApplication, or
    // none, the cast gives null.
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

/// Whether what the clipboard now offers is what was just put there.
bool took(const QMimeData *expected)
{
    QClipboard *clipboard = systemClipboard();
    const QMimeData *now = clipboard ? clipboard->mimeData() : nullptr;
    if (!now)
        return false;
    // Only formats that were put are compared, so extra ones offered by the platform do not count
    // as a failure.
    for (const QString &format : expected->formats()) {
        if (!now->hasFormat(format) || now->data(format) != expected->data(format))
            return false;
    }
    return true;
}

const QString kPng = QStringLiteral("image/png");
const QString kQtImage = QStringLiteral("application/x-qt-image");

QByteArray pngOf(const QImage &image)
{
    // A null image leaves this empty, which data() then reports as nullopt.
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    if (!image.isNull())
        image.save(&buffer, "PNG");
    return out;
}

template <typename Answer>
bool isNothing(const Answer &answer)
{
    return answer.isEmpty();
}
// QImage has no isEmpty(), so overload resolution picks this one for images and the template for
// strings, lists and byte arrays.
bool isNothing(const QImage &image) { return image.isNull(); }

bool put(std::unique_ptr<QMimeData> data)
{
    QClipboard *clipboard = systemClipboard();
    if (!clipboard)
        return false;
    // The clipboard owns what it is given; a copy stays here to compare against.
    auto expected = std::make_unique<QMimeData>();
    for (const QString &format : data->formats())
        expected->setData(format, data->data(format));
    // After release() the pointer here is null, so the check below can use only the copy.
    clipboard->setMimeData(data.release());
    return took(expected.get());
}
} // namespace

QtClipboard::QtClipboard(QString name) : ClipboardChannel(std::move(name))
{
    if (QClipboard *clipboard = systemClipboard()) {
        // A new owner gets a fresh hearing.
        connect(clipboard, &QClipboard::dataChanged, this, [this] { m_silentOwner = false; });
        // Connected after the reset above, so a direct listener that reads the clipboard at once
        // already reaches the new owner.
        connect(clipboard, &QClipboard::dataChanged, this, &ClipboardChannel::changed);
    }
}

const QMimeData *QtClipboard::current() const
{
    QClipboard *clipboard = systemClipboard();
    return clipboard && !m_silentOwner ? clipboard->mimeData() : nullptr;
}

template <typename Answer>
Answer QtClipboard::ask(const QString &what, const std::function<Answer()> &request) const
{
    // An earlier request in the same read may have marked the owner silent after the caller got
    // its data, so this spares a second long wait.
    if (m_silentOwner)
        return Answer();
    QElapsedTimer waited;
    waited.start();
    Answer answer = request();
    // The platform gives up on its own (xcb after kRequestLimitMs) and answers nothing: an empty
    // answer that took about that long was a wait for a program that never replied.
    if (isNothing(answer) && waited.elapsed() >= kRequestLimitMs - kLimitSlackMs) {
        // A quick empty answer is taken as truly empty, and a slow one with content is still
        // returned. Only an empty answer within 1000 ms of the limit, or past it, gets here.
        m_silentOwner = true;
        appLogger().warning(QStringLiteral("QtClipboard: the clipboard's owner did not answer within ")
                            + QString::number(kRequestLimitMs) + QStringLiteral(" ms (") + what
                            + QStringLiteral("); it is not asked again until the clipboard changes"));
    }
    return answer;
}

QStringList QtClipboard::formats() const
{
    const QMimeData *data = current();
    if (!data)
        return {};
    QStringList offered = ask<QStringList>(QStringLiteral("formats"), [data] { return data->formats(); });
    // This program's own image is held as a QImage; others get it as PNG, and so does this one.
    if (offered.contains(kQtImage) && !offered.contains(kPng))
        offered << kPng;
    return offered;
}

std::optional<QByteArray> QtClipboard::data(const QString &mimeType) const
{
    const QMimeData *data = current();
    if (!data)
        return std::nullopt;
    // The PNG that formats() adds for a Qt image is encoded here on demand; a PNG the owner offers
    // itself is passed on unchanged.
    const QByteArray bytes = ask<QByteArray>(mimeType, [data, &mimeType] {
        if (mimeType == kPng && !data->hasFormat(kPng) && data->hasFormat(kQtImage))
            return pngOf(qvariant_cast<QImage>(data->imageData()));
        return data->data(mimeType);
    });
    // A format that holds zero bytes is therefore reported like one that is missing.
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

bool QtClipboard::isAvailable() const { return systemClipboard() != nullptr; }

QString QtClipboard::unavailableReason() const
{
    return isAvailable() ? QString() : QStringLiteral("no GUI application, so no clipboard");
}

std::optional<QString> QtClipboard::text() const
{
    const QMimeData *data = current();
    // formats() comes first as the timed probe: if the owner stays silent, its empty list ends the
    // read before hasText() is reached.
    if (!data || formats().isEmpty() || !data->hasText())
        return std::nullopt;
    const QString text = ask<QString>(QStringLiteral("text"), [data] { return data->text(); });
    // Tells a time-out from a real empty text: the first gives nullopt, the second an empty
    // string.
    if (m_silentOwner)
        return std::nullopt;
    return text;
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
    // Success means that the clipboard now offers an image; the pixels are not compared.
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
    // Refused before the clipboard is touched, so its present content stays.
    if (parts.isEmpty())
        return false;
    auto data = std::make_unique<QMimeData>();
    // When two parts share a type, the later one replaces the earlier.
    for (const MimePart &part : parts)
        data->setData(part.mimeType, part.data);
    return put(std::move(data));
}

ClipboardContent QtClipboard::content() const
{
    const QMimeData *data = current();
    if (!data || formats().isEmpty())
        return {};
    ClipboardContent out;
    if (const std::optional<QString> plain = text())
        out.text = plain;
    if (data->hasUrls())
        out.urls = ask<QList<QUrl>>(QStringLiteral("urls"), [data] { return data->urls(); });
    // The text or URL request may just have timed out, so the flag is looked at again before the
    // image is asked for.
    if (!m_silentOwner && data->hasImage())
        out.image = ask<QImage>(QStringLiteral("image"), [data] { return qvariant_cast<QImage>(data->imageData()); });
    // An owner already silent gives an empty list here, and one that falls silent during the loop
    // ends it, instead of costing a wait for each format. An image held only as a QImage still
    // arrives as a PNG part, through the entry formats() adds.
    for (const QString &format : formats()) {
        if (format.startsWith(QLatin1String("application/x-qt-")))
            continue;
        if (const std::optional<QByteArray> bytes = this->data(format))
            out.parts.append(MimePart{format, *bytes});
        else if (m_silentOwner)
            break;
    }
    return out;
}

// Works on data the caller supplies, so the silent flag is neither read nor set. Unlike content(),
// it keeps parts without bytes and adds no PNG for a Qt image.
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
