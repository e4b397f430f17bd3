// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// A blurhash painted over its place: decoded to 32 x 32 off the UI thread, stretched to cover
/// (or fit) the item, the background colour until then and when the hash does not decode.
class BlurhashImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString hash READ hash WRITE setHash NOTIFY hashChanged)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor NOTIFY backgroundColorChanged)
    /// Image.PreserveAspectCrop (cover, the default), Image.PreserveAspectFit or Image.Stretch.
    Q_PROPERTY(int fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(bool decoded READ decoded NOTIFY decodedChanged)

public:
    static constexpr int kDecodeSize = 32;
    explicit BlurhashImage(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    [[nodiscard]] QString hash() const { return m_hash; }
    void setHash(const QString &hash);
    [[nodiscard]] QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor &colour);
    [[nodiscard]] int fillMode() const { return m_fillMode; }
    void setFillMode(int mode);
    [[nodiscard]] bool decoded() const { return !m_image.isNull(); }

signals:
    void hashChanged();
    void backgroundColorChanged();
    void fillModeChanged();
    void decodedChanged();

private:
    QString m_hash;
    QColor m_background = QColor(0x60, 0x7D, 0x8B);
    int m_fillMode = 2; // Image.PreserveAspectCrop
    QImage m_image;
    quint64 m_generation = 0;
};

/// For QML: the blurhash test and the status code of an image error.
class MediaErrorInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE [[nodiscard]] bool isBlurhash(const QVariant &text) const;
    /// The status code in the error's text form, or -1.
    Q_INVOKABLE [[nodiscard]] int statusCode(const QVariant &error) const;
    /// "access" (401, 403), "server" (500, 502, 503) or "generic" (every other code, and none).
    Q_INVOKABLE [[nodiscard]] QString iconKind(int statusCode) const;
};

} // namespace pm
