// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace pm {

class DecodedSticker;

/// The picture of one sticker file, by its hash: loaded through the sticker cache (or waiting for
/// a tap while auto-loading is off), decoded and rendered on workers, fitted inside the item.
/// An animation plays only while the item is visible inside its window and clipping parents and
/// the window is shown; it resumes where it stopped.
class StickerImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString fileHash READ fileHash WRITE setFileHash NOTIFY sourceChanged)
    Q_PROPERTY(QString fileType READ fileType WRITE setFileType NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(bool animated READ animated NOTIFY statusChanged)
    Q_PROPERTY(bool playing READ playing NOTIFY playingChanged)
    Q_PROPERTY(int frameIndex READ frameIndex NOTIFY frameIndexChanged)
    /// A frame is being rendered on a worker.
    Q_PROPERTY(bool rendering READ rendering NOTIFY renderingChanged)

public:
    enum class Status { Placeholder, Loading, Ready, Failed };
    Q_ENUM(Status)

    explicit StickerImage(QQuickItem *parent = nullptr);
    ~StickerImage() override;

    void paint(QPainter *painter) override;

    [[nodiscard]] QString fileHash() const { return m_hash; }
    void setFileHash(const QString &hash);
    [[nodiscard]] QString fileType() const { return m_type; }
    void setFileType(const QString &type);
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] bool animated() const;
    [[nodiscard]] bool playing() const { return m_playing; }
    [[nodiscard]] int frameIndex() const { return m_frameIndex; }
    [[nodiscard]] bool rendering() const { return m_rendering; }

    /// The placeholder's tap: loads when auto-loading is off and no load exists yet.
    Q_INVOKABLE void tapLoad();
    /// Whether the item shows any of itself inside its window and clipping parents.
    [[nodiscard]] bool isOnScreen() const;

signals:
    void sourceChanged();
    void statusChanged();
    void playingChanged();
    void frameIndexChanged();
    void renderingChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    void sourceEdited();
    void decide();
    void startLoad();
    void setStatus(Status status);
    void show(std::shared_ptr<DecodedSticker> sticker);
    void tick();
    void setPlaying(bool playing);
    void watchWindow(QQuickWindow *window);
    [[nodiscard]] QSize decodeSize() const;

    QString m_hash;
    QString m_type;
    Status m_status = Status::Placeholder;
    bool m_hasLoad = false;
    quint64 m_generation = 0;
    std::shared_ptr<DecodedSticker> m_sticker;
    QImage m_frame;
    int m_frameIndex = 0;
    bool m_playing = false;
    bool m_rendering = false;
    qint64 m_playheadMs = 0;
    qint64 m_lastTickMs = -1;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frameTick;
    QMetaObject::Connection m_settingWatch;
};

} // namespace pm
