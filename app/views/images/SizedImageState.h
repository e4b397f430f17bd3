// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services/media/ImageProvider.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSizeF>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// What a SizedNetworkImage shows: the decode size from the layout, whether the file cache has
/// answered, and the source its Image loads. Network images go through the file cache, and only
/// the signed-in server's own addresses load without a tap; a local file only for a message made
/// on this device.
class SizedImageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY imageChanged)
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY imageChanged)
    Q_PROPERTY(QByteArray bytes READ bytes WRITE setBytes NOTIFY imageChanged)
    Q_PROPERTY(bool madeHere READ madeHere WRITE setMadeHere NOTIFY imageChanged)
    // The caller's own rule (the domain trust of a markdown image) has let the address through:
    // it loads without asking again.
    Q_PROPERTY(bool cleared READ cleared WRITE setCleared NOTIFY imageChanged)
    Q_PROPERTY(bool isNetwork READ isNetwork NOTIFY imageChanged)
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(bool needsTap READ needsTap NOTIFY readyChanged)
    Q_PROPERTY(QUrl source READ source NOTIFY readyChanged)
    Q_PROPERTY(int decodeWidth READ decodeWidth NOTIFY decodeSizeChanged)
    Q_PROPERTY(int decodeHeight READ decodeHeight NOTIFY decodeSizeChanged)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit SizedImageState(QObject *parent = nullptr);

    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString &url);
    [[nodiscard]] QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);
    [[nodiscard]] QByteArray bytes() const { return m_bytes; }
    void setBytes(const QByteArray &bytes);
    [[nodiscard]] bool madeHere() const { return m_madeHere; }
    void setMadeHere(bool on);
    [[nodiscard]] bool cleared() const { return m_cleared; }
    void setCleared(bool on);

    [[nodiscard]] bool isNetwork() const { return !m_url.isEmpty() && m_bytes.isEmpty(); }
    [[nodiscard]] bool ready() const { return m_ready; }
    [[nodiscard]] bool needsTap() const { return m_needsTap; }
    [[nodiscard]] QUrl source() const;
    [[nodiscard]] int decodeWidth() const { return m_decode.width(); }
    [[nodiscard]] int decodeHeight() const { return m_decode.height(); }
    [[nodiscard]] QVariantMap texts() const;

    /// The largest size the layout offers (a side may be infinite) at the screen's pixel ratio;
    /// the decode size is worked out again only when the offer changes.
    Q_INVOKABLE void offer(qreal width, qreal height, qreal devicePixelRatio);
    /// The user asked for an address outside the server's own.
    Q_INVOKABLE void load();

signals:
    void imageChanged();
    void readyChanged();
    void decodeSizeChanged();
    void textsChanged();

private:
    void reset();
    void resolveCached();
    QCoro::Task<void> awaitManager(quint64 generation);

    QString m_url;
    QString m_filePath;
    QByteArray m_bytes;
    media::ImageBytes m_held;
    bool m_madeHere = false;
    bool m_cleared = false;
    bool m_ready = false;
    bool m_needsTap = false;
    bool m_tapped = false;
    std::optional<QSizeF> m_lastOffer;
    qreal m_lastRatio = 0;
    QSize m_decode{0, 0};
    quint64 m_generation = 0;
};

} // namespace pm
