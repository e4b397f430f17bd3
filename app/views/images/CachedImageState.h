// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// CachedFileImage: under data saving a picture loads only once the file cache holds it or the
/// user taps.
class CachedImageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(bool showsPlaceholder READ showsPlaceholder NOTIFY changed)
    Q_PROPERTY(bool loadRequested READ loadRequested NOTIFY changed)
    Q_PROPERTY(bool hasCachedFile READ hasCachedFile NOTIFY changed)
public:
    explicit CachedImageState(QObject *parent = nullptr);

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString &url);
    [[nodiscard]] bool loadRequested() const { return m_loadRequested; }
    [[nodiscard]] bool hasCachedFile() const { return m_hasCachedFile.value_or(false); }
    [[nodiscard]] bool showsPlaceholder() const;

    Q_INVOKABLE void requestLoad();

signals:
    void urlChanged();
    void changed();

private:
    QCoro::Task<void> loadFile(QString url);

    QString m_url;
    bool m_loadRequested = false;
    std::optional<bool> m_hasCachedFile;
};

/// ServerFileThumbnail: the server's small picture of a stored file once its address is known
/// and the file cache is ready; the fallback before, and instead of it on failure.
class ServerThumbnailState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString hash READ hash WRITE setHash NOTIFY hashChanged)
    Q_PROPERTY(QString thumbnailUrl READ thumbnailUrl NOTIFY changed)
    Q_PROPERTY(bool showsThumbnail READ showsThumbnail NOTIFY changed)
    Q_PROPERTY(QUrl source READ source NOTIFY changed)
public:
    explicit ServerThumbnailState(QObject *parent = nullptr);

    [[nodiscard]] QString hash() const { return m_hash; }
    void setHash(const QString &hash);
    [[nodiscard]] QString thumbnailUrl() const { return m_thumbnailUrl.value_or(QString()); }
    [[nodiscard]] bool showsThumbnail() const;
    [[nodiscard]] QUrl source() const;

signals:
    void hashChanged();
    void changed();

private:
    QCoro::Task<void> lookUp(QString hash);

    QString m_hash;
    std::optional<QString> m_thumbnailUrl;
    bool m_managerAtStart = false;
};

} // namespace pm
