// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QImage>
#include <QQuickPaintedItem>
#include <QSize>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The size an image of `original` pixels decodes to so that it still covers `box` (device pixels),
/// never enlarged; an empty box keeps the original size.
[[nodiscard]] QSize coverDecodeSize(QSize original, QSize box);

/// An image drawn inside a disc, the same under every scene-graph backend (the software renderer
/// cannot clip to a rounded shape, and layers with shader masks are not drawn there). The image
/// (a file, a resource or an http(s) address) is decoded off the UI thread at `sourceSize` and
/// painted to cover the disc, centred; until it is ready the disc shows `color`.
/// A web address goes through the image pipeline: only the signed-in server's own origin, read
/// through the file cache, and under data saving only a copy the cache already holds (withheld
/// otherwise). An address the server refused is not asked again while the cache lives.
class RoundImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QSize sourceSize READ sourceSize WRITE setSourceSize NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY statusChanged)
    Q_PROPERTY(bool withheld READ withheld NOTIFY statusChanged)
    // Set: a failed load is logged as "Avatar load failed for <label>: <error>".
    Q_PROPERTY(QString failureLabel READ failureLabel WRITE setFailureLabel NOTIFY failureLabelChanged)
public:
    enum Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)

    explicit RoundImage(QQuickItem *parent = nullptr);

    [[nodiscard]] QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    [[nodiscard]] QSize sourceSize() const { return m_sourceSize; }
    void setSourceSize(const QSize &size);
    [[nodiscard]] QColor color() const { return m_color; }
    void setColor(const QColor &color);
    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] QString errorString() const { return m_error; }
    [[nodiscard]] bool withheld() const { return m_withheld; }
    [[nodiscard]] QString failureLabel() const { return m_failureLabel; }
    void setFailureLabel(const QString &label);

    /// Forgets the addresses the server refused (a test starts from a fresh cache).
    static void forgetRefusedAddresses();

    void paint(QPainter *painter) override;

protected:
    void componentComplete() override;

signals:
    void sourceChanged();
    void colorChanged();
    void statusChanged();
    void failureLabelChanged();

private:
    void reload();
    QCoro::Task<void> load(QUrl source, QSize box, quint64 generation);
    void setStatus(Status status, const QString &error = {});

    QUrl m_source;
    QSize m_sourceSize;
    QColor m_color = Qt::transparent;
    QImage m_image;
    Status m_status = Null;
    QString m_error;
    QString m_failureLabel;
    bool m_withheld = false;
    quint64 m_generation = 0;
};

} // namespace pm
