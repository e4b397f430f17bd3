// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/FileTask.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace pm {

/// Tells the peers of the open room how far the user's own uploads into it are: "typing.start"
/// with the scope "uploading" and the progress at most once a second and only on a 1 % step, and
/// one "typing.stop" when an upload is over. That last one always goes out at once, so a peer
/// never keeps showing an upload that has ended.
class UploadProgressReporter {
public:
    /// How the packets leave: ChatWsService::sendTyping's shape.
    using TypingSender =
        std::function<void(const QString &roomKey, bool started, const QString &scope, std::optional<double> progress)>;

    static constexpr qint64 kMinIntervalUs = 1'000'000;
    static constexpr double kMinStep = 0.01;

    /// Sends through the realtime socket unless told otherwise.
    explicit UploadProgressReporter(TypingSender send = {});

    /// One pass over the transfer list after a change of it, for the room shown.
    void report(const QList<FileTask> &tasks, const QString &roomKey, qint64 nowUs);
    /// Forgets what was reported (the screen's listeners went).
    void reset();

    [[nodiscard]] std::optional<qint64> lastReportedAtUs() const { return m_lastReportedAt; }
    /// The last progress reported for a room, 0 to 1.
    [[nodiscard]] std::optional<double> progressFor(const QString &roomKey) const;

private:
    void send(const QString &roomKey, double progress, bool started, qint64 nowUs);

    TypingSender m_send;
    std::optional<qint64> m_lastReportedAt;
    QHash<QString, double> m_progressByRoom;
    QSet<QString> m_endSent; // tasks whose "typing.stop" went out
};

} // namespace pm
