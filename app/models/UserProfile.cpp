// SPDX-License-Identifier: GPL-3.0-or-later
#include "UserProfile.h"

#include "RecordReaders.h"
#include "core/JsonType.h"

#include <QUrl>
#include <QUrlQuery>

namespace pm {

using namespace rec;

namespace {

// "uid" and "create_time" arrive as numbers or texts; a missing one reads as "null".
QString textOrNull(const Json &json, std::string_view key)
{
    // The key is tested first because at() throws on a missing one. The result is the four-letter
    // text "null", not an empty string, so isEmpty() doesn't reveal a missing uid or creation
    // time.
    if (!json.contains(key))
        return QStringLiteral("null");
    const Json &v = json.at(key);
    return v.is_null() ? QStringLiteral("null") : looseText(v);
}

} // namespace

std::optional<UserProfile> UserProfile::fromJson(const Json &json, const std::optional<QString> &avatarUrl,
                                                 qint64 avatarVersion)
{
    if (!json.is_object())
        return std::nullopt;
    try {
        UserProfile p;
        p.uid = textOrNull(json, "uid");
        p.username = rec::text(json, "username").value_or(QString());
        p.email = rec::text(json, "email").value_or(QString());
        p.stat = rec::text(json, "stat").value_or(QString());
        p.createTime = textOrNull(json, "create_time");
        // These two stay optional so that an absent text differs from an empty one: toJson leaves
        // the key out for the first and writes "" for the second. An absent username, by contrast,
        // becomes "" and is written back as such.
        p.personalSign = rec::text(json, "personal_sign");
        p.introduction = rec::text(json, "introduction");
        // A missing flag reads as true, matching the defaults of the struct's members.
        p.publicEmail = boolean(json, "public_email").value_or(true);
        p.showReadStatus = boolean(json, "show_read_status").value_or(true);
        p.showOnlineStatus = boolean(json, "show_online_status").value_or(true);
        // Any "avatar" key in the map is ignored, though toJson writes one. Restoring a profile
        // from toJson's output needs the URL and the version passed in again, or the avatar is
        // lost.
        p.avatar = avatarUrl;
        p.avatarVersion = avatarVersion;
        return p;
    } catch (const ReadError &) {
        return std::nullopt;
    }
}

Json UserProfile::toJson() const
{
    Json j = Json::object();
    j["uid"] = str(uid);
    j["username"] = str(username);
    j["email"] = str(email);
    j["stat"] = str(stat);
    j["create_time"] = str(createTime);
    if (personalSign)
        j["personal_sign"] = str(*personalSign);
    if (introduction)
        j["introduction"] = str(*introduction);
    // The flags are written even when they were absent on reading, so a default of true becomes
    // explicit. The avatar version is not written at all.
    j["public_email"] = publicEmail;
    j["show_read_status"] = showReadStatus;
    j["show_online_status"] = showOnlineStatus;
    if (avatar)
        j["avatar"] = str(*avatar);
    return j;
}

std::optional<QString> UserProfile::avatarUrl() const
{
    if (!avatar)
        return std::nullopt;
    // The version makes a changed picture a new address, so no cache shows the old one.
    QUrl url(*avatar);
    // Starting from the URL's own query keeps its items: "/a.png?size=2" with version 3 becomes
    // "/a.png?size=2&v=3". The item is appended, so an existing "v" would stay beside the new one.
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("v"), QString::number(avatarVersion));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QString UserProfile::effectiveRole() const
{
    // A stat of " Admin " gives "admin", and one of blanks only gives "user". The stored stat
    // keeps its original spelling, which toJson writes out.
    const QString role = stat.trimmed().toLower();
    return role.isEmpty() ? QStringLiteral("user") : role;
}

bool UserProfile::isAdminRole() const
{
    // Comparing the normalised role lets "ROOT " count as well. The match is on the whole word, so
    // "administrator" does not.
    const QString role = effectiveRole();
    return role == QLatin1String("admin") || role == QLatin1String("root");
}

} // namespace pm
