// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/MessageParts.h"

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace pm {

/// One image the viewer pages through: a chat's image message, or a single picture.
struct GalleryImage {
    QString positionKey; // "m" + the server id, else "id:" + the local id; empty outside a chat
    QString localId;
    std::optional<qint64> mid;
    MessageMedia media;
    /// Bytes already in memory (a bubble's loaded picture); preferred over every other source.
    std::optional<QByteArray> bytes;
    /// Made on this device and not yet sent: only then may its local path be read.
    bool madeHere = false;
};

using GalleryImageList = QList<GalleryImage>;

} // namespace pm

Q_DECLARE_METATYPE(pm::GalleryImageList)
