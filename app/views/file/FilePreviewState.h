// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FileAttachmentInfo.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace pm {

/// The state of one FilePreview: which view shows the file, where the image or media comes from
/// (the cached copy, the bytes given, the server's thumbnail or the file itself) and the switch
/// from a failing thumbnail to the full image, which never goes back.
class FilePreviewState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap attachment READ attachment WRITE setAttachment NOTIFY changed)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY changed)
    /// The file's bytes when the caller has them. Taken here, not read in QML, as an empty
    /// buffer's byteLength throws there.
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY changed)
    Q_PROPERTY(bool hasBytes READ hasBytes NOTIFY changed)
    /// "image", "video", "audio", "text" or "none".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(QString cachedFile READ cachedFile NOTIFY changed)
    Q_PROPERTY(bool remote READ remote NOTIFY changed)
    /// The thumbnail address when the image shows the thumbnail, else "".
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY changed)
    Q_PROPERTY(bool useThumbnail READ useThumbnail NOTIFY changed)
    /// The address the image or media loads from the network; "" when it comes from elsewhere.
    Q_PROPERTY(QString networkUrl READ networkUrl NOTIFY changed)
    Q_PROPERTY(QString posterUrl READ posterUrl NOTIFY changed)
    Q_PROPERTY(QString mediaSource READ mediaSource NOTIFY changed)
    Q_PROPERTY(double aspectRatio READ aspectRatio NOTIFY changed)
    Q_PROPERTY(QString heroTag READ heroTag CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    using CachedFile = std::function<QCoro::Task<std::optional<QString>>(QString url)>;

    explicit FilePreviewState(QObject *parent = nullptr);
    FilePreviewState(CachedFile cachedFile, std::function<bool()> thumbnailsOn, QObject *parent = nullptr);

    [[nodiscard]] QVariantMap attachment() const;
    void setAttachment(const QVariantMap &map);
    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString &url);
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    [[nodiscard]] bool hasBytes() const { return !m_bytes.isEmpty(); }

    [[nodiscard]] QString kind() const;
    [[nodiscard]] QString cachedFile() const { return m_cachedFile.value_or(QString()); }
    [[nodiscard]] bool remote() const { return !m_cachedFile && !hasBytes(); }
    [[nodiscard]] QString thumbnailUrl() const;
    [[nodiscard]] bool useThumbnail() const;
    [[nodiscard]] QString networkUrl() const;
    [[nodiscard]] QString posterUrl() const;
    [[nodiscard]] QString mediaSource() const;
    [[nodiscard]] double aspectRatio() const;
    [[nodiscard]] QString heroTag() const { return m_heroTag; }
    [[nodiscard]] QVariantMap texts() const;

    /// The thumbnail did not load: the next frame shows the full image, for good.
    Q_INVOKABLE void thumbnailFailed();
    /// The video started playing: a copy found later in the cache does not replace its source.
    Q_INVOKABLE void videoStarted() { m_videoStarted = true; }

signals:
    void changed();
    void textsChanged();

private:
    void resetSource();
    void resolveCachedFile();
    QCoro::Task<void> lookUp(QString url);
    [[nodiscard]] std::optional<QString> thumbnailCandidate() const;

    CachedFile m_lookUp;
    std::function<bool()> m_thumbnailsOn;
    FileAttachmentInfo m_info;
    QString m_url;
    QByteArray m_bytes;
    QString m_heroTag;
    std::optional<QString> m_lastResolved;
    std::optional<QString> m_cachedFile;
    bool m_videoStarted = false;
    bool m_thumbnailFailed = false;
    bool m_fullImageChosen = false;
};

} // namespace pm
