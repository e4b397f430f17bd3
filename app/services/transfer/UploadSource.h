// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <stdexcept>

namespace pm {

/// An upload that cannot go on for a reason of the client's own (the file, a cancel); what() is
/// the task's error text.
class UploadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// What an upload sends: a file on disk, read piece by piece and never whole, or bytes that exist
/// only in memory. A file is measured once; a read that finds it changed since then throws.
class UploadSource {
public:
    static UploadSource ofBytes(QByteArray bytes);
    /// Throws UploadFailure when the file cannot be read.
    static UploadSource ofFile(const QString &path);

    [[nodiscard]] qint64 size() const { return m_size; }
    [[nodiscard]] bool isFile() const { return !m_path.isEmpty(); }
    /// length bytes from offset. Throws UploadFailure("file_changed") when the file is no longer
    /// the one measured, and when it cannot be read.
    [[nodiscard]] QByteArray read(qint64 offset, qint64 length) const;
    /// SHA-256 of the whole content as 64 lowercase hex digits, worked out on a worker thread in
    /// pieces. Throws as read does.
    [[nodiscard]] QCoro::Task<QString> sha256Hex() const;

    /// Bytes in memory in one piece, for the worker.
    [[nodiscard]] static QString sha256HexOf(const QByteArray &bytes);

private:
    QString m_path;
    QByteArray m_bytes;
    qint64 m_size = 0;
    QDateTime m_modified;
};

} // namespace pm
