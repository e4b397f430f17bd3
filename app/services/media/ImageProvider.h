// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QQuickAsyncImageProvider>
#include <QString>
#include <QUrl>

class QQmlEngine;

namespace pm::media {

/// "image://pmimage/...": pictures decoded on a worker at the size the view asks for (its
/// sourceSize), never at full resolution. Three kinds of source:
///   net  - an http(s) address, read through the file cache (downloaded once, kept on disk);
///   file - a local regular file;
///   mem  - bytes held in memory, put there with ImageBytes.
class ImageProvider : public QQuickAsyncImageProvider {
public:
    static constexpr char kId[] = "pmimage";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    /// Adds the provider to the engine unless it has one already.
    static void install(QQmlEngine &engine);

    [[nodiscard]] static QUrl networkSource(const QString &url);
    [[nodiscard]] static QUrl fileSource(const QString &path);
    [[nodiscard]] static QUrl bytesSource(quint64 key);

    /// Why the last load of a source failed (QML's Image does not say); empty when it did not.
    [[nodiscard]] static QString failureOf(const QUrl &source);
    /// Whether the last load of a source was refused for its size.
    [[nodiscard]] static bool refusedAsOversized(const QUrl &source);
};

/// Bytes that views show, held under a key while their owner lives.
class ImageBytes {
public:
    ImageBytes() = default;
    explicit ImageBytes(QByteArray bytes);
    ~ImageBytes();
    ImageBytes(const ImageBytes &) = delete;
    ImageBytes &operator=(const ImageBytes &) = delete;
    ImageBytes(ImageBytes &&other) noexcept;
    ImageBytes &operator=(ImageBytes &&other) noexcept;

    [[nodiscard]] quint64 key() const { return m_key; }
    [[nodiscard]] QUrl source() const { return m_key ? ImageProvider::bytesSource(m_key) : QUrl(); }

    /// The bytes under key, empty when none are held.
    [[nodiscard]] static QByteArray lookUp(quint64 key);
    [[nodiscard]] static qsizetype heldCount();

private:
    void release();
    quint64 m_key = 0;
};

} // namespace pm::media
