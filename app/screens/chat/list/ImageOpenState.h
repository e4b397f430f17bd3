// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// The open action of a picture in a chat bubble: its EXIF fields are read first (from the bytes
/// the bubble holds, else from a local copy made here; never from the network), then the viewer
/// opens with them.
class ImageOpenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool reading READ reading NOTIFY readingChanged)
public:
    using QObject::QObject;

    [[nodiscard]] bool reading() const { return m_reading; }

    /// Reads the fields and answers with exifRead; a second call while one reads is ignored.
    /// localPath counts only when the bubble has no bytes and the message was made here.
    Q_INVOKABLE void open(const QByteArray &bytes, const QString &localPath);

signals:
    /// The fields found (empty when none); the viewer opens on it.
    void exifRead(const QVariantMap &exif);
    void readingChanged();

private:
    bool m_reading = false;
};

} // namespace pm
