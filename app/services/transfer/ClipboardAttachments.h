// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm::platform {
class ClipboardChannel;
}

namespace pm {

/// One file the user pasted: data the clipboard held, or a file on disk that was copied.
struct ClipboardAttachment {
    QString name;     // a safe file name whose extension fits the content
    qint64 size = 0;  // what the file system or the clipboard reports, else bytes' count
    QByteArray bytes; // the content; empty for a file on disk, which is read when it is sent
    QString path;     // a copied (or picked) file on disk, else empty

    [[nodiscard]] bool onDisk() const { return !path.isEmpty(); }
    friend bool operator==(const ClipboardAttachment &, const ClipboardAttachment &) = default;
};

/// Reads what the user copied so a composer can paste it: files when there are any, else text.
/// Keeps nothing between calls.
class ClipboardAttachmentService : public Service<ClipboardAttachmentService> {
    friend class Service<ClipboardAttachmentService>;
    ClipboardAttachmentService() = default;

public:
    /// The name of data that comes without one.
    static inline const QString kUnnamed = QStringLiteral("clipboard_file");
    /// The formats read as files, in the order they are tried; the first one with usable content wins.
    static const QStringList &fileFormats();

    /// The clipboard's plain text; none when it holds none or cannot be read.
    QCoro::Task<std::optional<QString>> readText() const;
    /// The files on the clipboard: every copied file on disk, else the one picture (or SVG text) it
    /// holds. Empty when there are none or the clipboard cannot be read; never fails.
    QCoro::Task<QList<ClipboardAttachment>> readFiles() const;

    /// The same over any clipboard channel (a test's, or dropped data wrapped as one).
    [[nodiscard]] static QList<ClipboardAttachment> filesOf(const platform::ClipboardChannel &clipboard);
    /// The absolute local file paths of text/uri-list or x-special/gnome-copied-files data, in order.
    [[nodiscard]] static QStringList localPathsOf(const QString &mimeType, const QByteArray &data);
};

} // namespace pm
