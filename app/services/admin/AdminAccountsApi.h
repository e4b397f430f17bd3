// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"
#include "models/UserProfile.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

// The staff calls on accounts, their punishments and the server's files. Every call is an
// encrypted POST signed with the signed-in uid and password; nothing is cached or retried here.
namespace pm::api {

// --- Records ---------------------------------------------------------------------------------------

struct Pagination {
    qint64 page = 0;
    qint64 total = 0;
    qint64 totalPages = 0;
    bool hasMore = false;
    bool operator==(const Pagination &) const = default;
};

/// One page of /auth/manage/list.
struct UserPage {
    QList<UserProfile> users;
    std::optional<Pagination> pagination;
};

enum class PunishmentKind { warn, mute, ban };
/// The first kind whose wire text is exactly `text`; warn for any other text.
[[nodiscard]] PunishmentKind punishmentKindFromWire(const QString &text);
[[nodiscard]] QString punishmentKindWire(PunishmentKind kind);

struct Punishment {
    qint64 id = 0;
    PunishmentKind kind = PunishmentKind::warn;
    QString reason;
    /// None: permanent.
    std::optional<QDateTime> expiresAt;
    bool active = false;
    bool operator==(const Punishment &) const = default;
};

/// One file of /file/admin_get_all_files: the members the page reads, and the object itself
/// for the preview card.
struct ServerFileEntry {
    std::optional<qint64> uid;
    qint64 size = 0;
    qint64 refCount = 0;
    qint64 uploadUserCount = 0;
    Json raw;

    // The texts are read from the object when a row shows them, not for every entry of the list.
    [[nodiscard]] std::optional<QString> hash() const;
    [[nodiscard]] std::optional<QString> fileName() const;
    [[nodiscard]] std::optional<QString> username() const;
};

/// What the file page's summary line counts over the shown entries.
struct ServerFileSummary {
    qint64 files = 0;
    /// Distinct "uid" values; the entries without one count as one value together.
    qint64 users = 0;
    qint64 totalBytes = 0;
    bool operator==(const ServerFileSummary &) const = default;
};

// --- Reply readers (pure; the fuzz target drives these) ----------------------------------------

/// A number as an integer: integers as they are, finite reals in range truncated; none otherwise.
[[nodiscard]] std::optional<qint64> truncatedInteger(const Json &value);
/// Seconds since the epoch as a local time rounded to the millisecond; none when the value is
/// not a finite number inside the range QDateTime can hold.
[[nodiscard]] std::optional<QDateTime> timeFromSeconds(const Json &value);

/// None for no reply, a text that is no JSON object, "users" missing or not a list, "pagination"
/// present but not a map, or an account map whose "username" or "stat" is not a text.
[[nodiscard]] std::optional<UserPage> readUserPage(const std::optional<QString> &text, const QString &baseUrl);
/// None for no reply or a reply that is no array (a refusal is an error object); throws when an
/// element is no object.
[[nodiscard]] std::optional<std::vector<ServerFileEntry>> readServerFiles(const std::optional<QString> &text);
[[nodiscard]] ServerFileSummary summarizeServerFiles(const std::vector<ServerFileEntry> &files,
                                                     const std::vector<qsizetype> &shown);
/// None on any failure, so a refusal is not shown as an empty record (logged when the reply
/// could not be read).
[[nodiscard]] std::optional<QList<Punishment>> readPunishments(const std::optional<QString> &text);
/// None on success, else "network", "invalid_response", the server's code or "unknown".
[[nodiscard]] std::optional<QString> readPunishmentCreated(const std::optional<QString> &text);

// --- Calls by POST ---------------------------------------------------------------------------------

QCoro::Task<std::optional<UserPage>> manageListUsers(qint64 uid, QString password, QString baseUrl, qint64 page);

struct NewAccount {
    QString username;
    QString password;
    QString role;
    QString email;
    QString sign;
    QString introduction;
};
/// The optional members travel only when not empty.
QCoro::Task<bool> manageCreateUser(qint64 uid, QString password, NewAccount account);

/// What an edit changes; a member left none is not sent, so the server keeps its value.
struct AccountChanges {
    std::optional<QString> username;
    std::optional<QString> password;
    std::optional<QString> email;
    std::optional<QString> sign;
    std::optional<QString> introduction;
};
QCoro::Task<bool> manageUpdateUser(qint64 uid, QString password, qint64 target, AccountChanges changes);
QCoro::Task<bool> changeAuth(qint64 uid, QString password, qint64 target, QString role);
QCoro::Task<bool> manageBanUser(qint64 uid, QString password, qint64 target);
QCoro::Task<bool> manageDeleteUser(qint64 uid, QString password, qint64 target);

/// None when the list could not be had.
QCoro::Task<std::optional<std::vector<ServerFileEntry>>> adminGetAllFiles(qint64 uid, QString password,
                                                                          std::optional<qint64> target);
QCoro::Task<bool> adminForceDeleteFile(qint64 uid, QString password, QString hash);

QCoro::Task<std::optional<QList<Punishment>>> listPunishments(qint64 uid, QString password, qint64 target);
/// None on success, else the error code; a duration of none is permanent.
QCoro::Task<std::optional<QString>> createPunishment(qint64 uid, QString password, qint64 target, PunishmentKind kind,
                                                     QString reason, std::optional<qint64> durationSeconds);
QCoro::Task<bool> revokePunishment(qint64 uid, QString password, qint64 punishmentId);

} // namespace pm::api
