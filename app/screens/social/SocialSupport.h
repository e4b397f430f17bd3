// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/RoomRecords.h"

#include <QString>
#include <QVariantMap>

#include <optional>

namespace pm::social {

/// The texts of the friend and profile views, in the window's language.
[[nodiscard]] QString text(const QString &key);
[[nodiscard]] QVariantMap texts();
/// One text with "<n>" or "<name>" put in.
[[nodiscard]] QString textWith(const QString &key, const QString &placeholder, const QString &value);

/// The signed-in account as the friend views use it: both the uid and the credential are there.
struct Account {
    qint64 uid = 0;
    QString password;
    QString baseUrl;
    qint64 generation = 0;
};
/// None while nobody is signed in.
[[nodiscard]] std::optional<Account> signedInAccount();
/// Whether the account a call started under is still the signed-in one (no logout or user switch
/// meanwhile), so a late answer never lands under another account.
[[nodiscard]] bool stillSignedIn(const Account &account);

/// The uid of a friend: the room key without its first "U", read as a whole number; -1 otherwise.
[[nodiscard]] qint64 friendUid(const QString &roomKey);

/// A contact as the friend lists show it: the subtitle says whether presence knows the user.
struct FriendRow {
    ContactEntry contact;
    QString subtitle;
    bool operator==(const FriendRow &) const = default;
};

/// Rows by room key: key, name, avatarUrl, uid (none when the key does not parse), route
/// (the profile's location) and subtitle.
class FriendRows : public RecordListModel<FriendRow> {
public:
    enum Role { KeyRole = Qt::UserRole + 1, NameRole, AvatarRole, UidRole, RouteRole, SubtitleRole };
    explicit FriendRows(QObject *parent = nullptr);
};

/// "Online" or "Offline" when presence has an entry for the uid, else "@" and the room key.
[[nodiscard]] QString presenceSubtitle(const ContactEntry &contact);
/// The route of a contact's profile: "/user/" and the key without its leading "U".
[[nodiscard]] QString profileRoute(const QString &roomKey);

} // namespace pm::social
