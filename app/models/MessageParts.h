// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace pm {

struct MessageMediaChanges;

/// The file part of a message.
struct MessageMedia {
    QString path; // a local path for a file picked here; the file hash for files on the server
    std::optional<QString> fileName;
    std::optional<qint64> fileSize;
    std::optional<QString> mimeType;
    std::optional<double> aspectRatio; // width / height
    std::optional<QByteArray> bytes;   // picked file held in memory; never written
    std::optional<QString> fileHash;
    std::optional<qint64> width;
    std::optional<qint64> height;
    std::optional<QString> blurhash;
    bool hasThumb = false;
    std::optional<qint64> durationMs;

    /// Local form; nullopt when a member has the wrong type.
    [[nodiscard]] static std::optional<MessageMedia> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    [[nodiscard]] MessageMedia copyWith(const MessageMediaChanges &changes) const;
    /// Equality as message updates see it (bytes held in memory stand in for path and size).
    [[nodiscard]] bool matches(const MessageMedia &other) const;
    [[nodiscard]] bool hasBytes() const { return bytes && !bytes->isEmpty(); }
};

struct MessageMediaChanges {
    std::optional<QString> path = std::nullopt;
    std::optional<double> aspectRatio = std::nullopt;
    std::optional<QByteArray> bytes = std::nullopt;
    std::optional<QString> fileHash = std::nullopt;
    std::optional<qint64> width = std::nullopt;
    std::optional<qint64> height = std::nullopt;
    std::optional<QString> blurhash = std::nullopt;
    std::optional<bool> hasThumb = std::nullopt;
};

/// A quoted or forwarded message as shown above a message.
struct MessagePreview {
    std::optional<qint64> mid;
    std::optional<qint64> senderUid;
    std::optional<QString> senderName;
    QString content;
    QString contentType = QStringLiteral("plain");
    std::optional<QString> fileHash;
    std::optional<QString> fileName;
    bool isDeleted = false;
    bool isMissing = false; // the message could not be found; empty content makes it a placeholder

    /// Local form; nullopt when a member has the wrong type.
    [[nodiscard]] static std::optional<MessagePreview> fromJson(const Json &json);
    [[nodiscard]] Json toJson() const;
    /// Server form: never fails; values of other types are read as text.
    [[nodiscard]] static MessagePreview fromServerJson(const Json &json, std::optional<qint64> fallbackMid);
    /// An object reads as a preview; otherwise a non-negative mid gives a missing placeholder.
    [[nodiscard]] static std::optional<MessagePreview> fromServerValue(const Json *value, std::optional<qint64> mid);
    [[nodiscard]] static MessagePreview missingPlaceholder(qint64 mid);
    [[nodiscard]] MessagePreview withSenderName(const std::optional<QString> &name) const;

    bool operator==(const MessagePreview &) const = default;
};

/// One message of a forwarded history segment.
struct MergedForwardItem {
    std::optional<qint64> mid;
    std::optional<qint64> senderUid;
    std::optional<QString> senderName;
    QString content;
    QString contentType = QStringLiteral("plain");
    std::optional<QString> fileHash;
    std::optional<QString> fileName;
    double sendTime = 0; // seconds since the epoch

    /// Either key style (server snake_case, local camelCase).
    [[nodiscard]] static std::optional<MergedForwardItem> fromJson(const Json &json);
    /// snake_case.
    [[nodiscard]] Json toJson() const;

    bool operator==(const MergedForwardItem &) const = default;
};

/// A forwarded history segment: the content of a "redirect" message.
struct MergedForwardBundle {
    qint64 version = 2;
    QString kind = QStringLiteral("history_segment");
    std::optional<QString> sourceRoomId;
    std::optional<QString> sourceRoomName;
    bool sourceIsGroup = false;
    qint64 messageCount = 0;
    std::optional<qint64> redirectedBy;
    QList<MergedForwardItem> messages;

    /// Either key style; nullopt when an item is not an object or a member has the wrong type.
    [[nodiscard]] static std::optional<MergedForwardBundle> fromJson(const Json &json);
    /// The bundle in camelCase with its items in snake_case; reads back to the same bundle.
    [[nodiscard]] Json toJson() const;
    /// Decodes message content; nullopt for empty or undecodable text and for bundles without items.
    [[nodiscard]] static std::optional<MergedForwardBundle> tryParse(const QString &text);
    /// Equality as message updates see it: source, count and the items' identity and content.
    [[nodiscard]] bool matches(const MergedForwardBundle &other) const;

    bool operator==(const MergedForwardBundle &) const = default;
};

} // namespace pm
