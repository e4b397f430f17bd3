// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Service.h"

#include <QObject>
#include <QString>

namespace pm::media {

/// Short messages of the media views for the app's snackbar (the shell wires it there).
class MediaNotices : public QObject, public Service<MediaNotices> {
    Q_OBJECT
    friend class Service<MediaNotices>;
    MediaNotices() = default;

public:
    void show(const QString &text, bool isError) { emit notice(text, isError); }

signals:
    void notice(const QString &text, bool isError);
};

} // namespace pm::media
