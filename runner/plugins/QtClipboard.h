// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ClipboardChannel.h"

namespace pm::runner {

/// The system clipboard through QClipboard (GUI thread only).
class QtClipboard final : public platform::ClipboardChannel {
    Q_OBJECT
public:
    explicit QtClipboard(QString name);

    bool isAvailable() const override;
    QString unavailableReason() const override;

    std::optional<QString> text() const override;
    bool setText(const QString &text) override;
    bool setImage(const QImage &image) override;
    bool setUrls(const QList<QUrl> &urls) override;
    bool setParts(const QList<platform::MimePart> &parts) override;
    platform::ClipboardContent content() const override;
    platform::ClipboardContent contentOf(const QMimeData &data) const override;
};

} // namespace pm::runner
