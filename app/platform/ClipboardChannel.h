// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PlatformChannel.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QStringList>
#include <QUrl>

#include <optional>

class QMimeData;

namespace pm::platform {

/// One format of clipboard or drop data, e.g. {"image/png", bytes}.
struct MimePart {
    QString mimeType;
    QByteArray data;
};

/// Everything one clipboard (or one drop) holds, read in one go.
struct ClipboardContent {
    std::optional<QString> text;
    QList<QUrl> urls;      // file and web addresses, in the order given
    QImage image;          // null when there is no image
    QList<MimePart> parts; // every offered format with its bytes
    [[nodiscard]] bool isEmpty() const { return !text && urls.isEmpty() && image.isNull() && parts.isEmpty(); }
};

/// The system clipboard, plus reading dropped data the same way.
/// Writes answer false when the system did not take the data.
/// Reading another program's data waits for it, at most kRequestLimitMs per request. An owner that
/// let a request run out counts as silent: nothing more is asked of it until the clipboard changes,
/// so one hung program costs one wait, not one per format and paste.
class ClipboardChannel : public PlatformChannel {
    Q_OBJECT
public:
    using PlatformChannel::PlatformChannel;

    static constexpr int kRequestLimitMs = 5'000;

    /// The formats on offer, in the owner's order; empty when there are none or the owner is silent.
    /// (By default the formats of content().)
    [[nodiscard]] virtual QStringList formats() const
    {
        QStringList out;
        for (const MimePart &part : content().parts)
            out << part.mimeType;
        return out;
    }
    /// One format's bytes; nullopt when it is not offered, the owner gave none or is silent.
    [[nodiscard]] virtual std::optional<QByteArray> data(const QString &mimeType) const
    {
        for (const MimePart &part : content().parts) {
            if (part.mimeType == mimeType)
                return part.data;
        }
        return std::nullopt;
    }

    /// nullopt when the clipboard holds no text or cannot be read.
    [[nodiscard]] virtual std::optional<QString> text() const = 0;
    virtual bool setText(const QString &text) = 0;
    virtual bool setImage(const QImage &image) = 0;
    virtual bool setUrls(const QList<QUrl> &urls) = 0;
    /// Puts several formats at once (the first part is the preferred one).
    virtual bool setParts(const QList<MimePart> &parts) = 0;
    [[nodiscard]] virtual ClipboardContent content() const = 0;
    /// Reads drag-and-drop data (QDropEvent::mimeData()) as content().
    [[nodiscard]] virtual ClipboardContent contentOf(const QMimeData &data) const = 0;

signals:
    void changed();
};

} // namespace pm::platform
