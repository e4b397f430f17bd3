// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ClipboardChannel.h"

#include <functional>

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
    QStringList formats() const override;
    std::optional<QByteArray> data(const QString &mimeType) const override;

private:
    /// How much sooner than kRequestLimitMs an empty answer still counts as the platform's time-out.
    static constexpr int kLimitSlackMs = 1'000;

    /// What the clipboard holds now; none while its owner is silent.
    const QMimeData *current() const;
    /// Runs one request to the owner, and marks the owner silent when it ran out of time.
    template <typename Answer>
    Answer ask(const QString &what, const std::function<Answer()> &request) const;

    mutable bool m_silentOwner = false;
};

} // namespace pm::runner
