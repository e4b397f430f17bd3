// SPDX-License-Identifier: GPL-3.0-or-later
// The admin console's calls, refused by role as the server does:
//   /auth/server_settings/query, /auth/server_settings/update   root only; the /info form
//   /auth/change_email_verify, /auth/change_captcha,
//   /auth/change_rate_limits                                     root only; "True" or "False"
//   /forum/approve_forum, /forum/reject_forum                    admin or root; "True" or "False"
//   /avatar/upload_default_avatar                                admin or root; "True" or "False"
//   GET /avatar/get_default/<slot>                               the uploaded PNG
// A refused settings call answers {"error": "permission_denied"}, the others "False".
#include "AdminEndpoints.h"
#include "ForumEndpoints.h"
#include "SignedRoute.h"

#include <map>

namespace pm::fake {

namespace {

// The length is given explicitly so that exactly these eight bytes are compared. The avatar upload
// requires every decoded picture to start with them.
const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);

// A ban outweighs the role: a banned root account fails here, and so fails isStaff as well.
bool isRoot(const Account &a) { return a.role == QLatin1String("root") && !a.banned; }
// Root passes through isRoot, so staff calls accept both roles. The last test repeats the ban
// check for the admin half, which isRoot doesn't cover.
bool isStaff(const Account &a) { return (a.role == QLatin1String("admin") || isRoot(a)) && !a.banned; }

SecretReply verdict(bool ok) { return SecretReply::plain(ok ? "True" : "False"); }
SecretReply refused() { return SecretReply::error(QStringLiteral("permission_denied")); }

// Uses up one planned refusal. removeOne drops a single matching entry and tells whether there was
// one, so a path listed twice in refuseNext refuses two calls. The routes ask this only after the
// role check has passed: a call from an account without the role is refused anyway and leaves the
// entry for the next permitted caller.
bool takeRefusal(FakeServer &s, const char *path)
{
    return AdminDesk::of(s).refuseNext.removeOne(QString::fromLatin1(path));
}

// The update's members and the JSON type each must have.
enum class Kind { text, boolean, integer, list, object };
// This one table drives the update's validation, the copying into the /info object and the list of
// offered settings. Each entry is mandatory in an update, so adding a row here makes every update
// body without that member fail with "invalid_request".
const std::pair<const char *, Kind> kUpdateFields[] = {
    {"server_name", Kind::text},
    {"captcha", Kind::boolean},
    {"file_last_time", Kind::integer},
    {"groups_limit", Kind::integer},
    {"single_group_max_people", Kind::integer},
    {"max_file_size", Kind::integer},
    {"max_message_length", Kind::integer},
    {"max_sticker_packs_per_user", Kind::integer},
    {"max_stickers_per_pack", Kind::integer},
    {"daily_sticker_pack_creation_limit", Kind::integer},
    {"max_sticker_size", Kind::integer},
    {"smtp_host", Kind::text},
    {"smtp_port", Kind::integer},
    {"smtp_use_ssl", Kind::boolean},
    {"reverse_proxy_enabled", Kind::boolean},
    {"proxy_count", Kind::integer},
    {"default_join_targets", Kind::list},
    {"legacy_auth_enabled", Kind::boolean},
    {"jwt_expires_seconds", Kind::integer},
    {"jwt_refresh_expires_seconds", Kind::integer},
    {"jwt_max_per_user", Kind::integer},
    {"min_group_name_length", Kind::integer},
    {"max_group_name_length", Kind::integer},
    {"min_username_length", Kind::integer},
    {"min_password_length", Kind::integer},
    {"max_sign_length", Kind::integer},
    {"max_introduction_length", Kind::integer},
    {"max_post_content_length", Kind::integer},
    {"max_avatar_size", Kind::integer},
    {"user_storage_quota", Kind::integer},
    {"max_user_storage_quota", Kind::integer},
    {"max_sticker_storage_quota", Kind::integer},
    {"file_download_mode", Kind::text},
    {"media_features", Kind::boolean},
    {"features", Kind::object},
    {"allow_register", Kind::boolean},
    {"external_auth_url", Kind::text},
    {"platform_auth_enabled", Kind::boolean},
    {"platform_auth_issuer", Kind::text},
    {"platform_auth_allow_ips", Kind::text},
};

bool hasKind(const Json &v, Kind kind)
{
    switch (kind) {
    case Kind::text: return v.is_string();
    case Kind::boolean: return v.is_boolean();
    // Accepts signed and unsigned integers but no floating-point value: 25 passes, 25.0 does not.
    case Kind::integer: return v.is_number_integer();
    case Kind::list: return v.is_array();
    case Kind::object: return v.is_object();
    }
    return false;
}

// Completes the live /info object in place and returns a copy of it, so the two members added here
// also show up in later /info replies. Query and update both answer through this, which keeps
// their replies in the same form.
Json settingsReply(FakeServer &s)
{
    Json &info = s.info();
    // The list is built only when none is there, so a settings_spec put into the info beforehand
    // is kept as it is.
    if (!info.contains("settings_spec")) {
        Json spec = Json::array();
        for (const QString &name : AdminDesk::offeredSettings())
            spec.push_back(Json{{"key", name.toStdString()}});
        info["settings_spec"] = std::move(spec);
    }
    // Recomputed on each reply because an update may have set or emptied the token. Only the fact
    // that one exists is told; the token itself stays in the desk.
    info["platform_auth_shared_token_set"] = !AdminDesk::of(s).platformToken.isEmpty();
    return info;
}

// Empty when the member is missing or isn't a string. An empty string still counts as a value, so
// callers that need some content test for that themselves.
std::optional<QString> text(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

void route(FakeServer &server, const char *path, SignedAnswer answer) { signedRoute(server, path, std::move(answer)); }

} // namespace

// One desk per server, keyed by its address and created on first use. References stay valid while
// other servers' desks are added, since a std::map doesn't move its elements.
AdminDesk &AdminDesk::of(FakeServer &server)
{
    static std::map<FakeServer *, AdminDesk> desks;
    return desks[&server];
}

QStringList AdminDesk::offeredSettings()
{
    QStringList out;
    for (const auto &[name, kind] : kUpdateFields)
        out.append(QString::fromLatin1(name));
    // Added by hand because it isn't in kUpdateFields: the update treats it as optional and stores
    // it in the desk, while everything in the table is required and copied into /info.
    out.append(QStringLiteral("platform_auth_shared_token"));
    return out;
}

PM_FAKE_ENDPOINTS(admin)
{
    // The desks are static and outlive their servers. Starting with a fresh one keeps a server
    // created at a reused address from inheriting secrets, refusals or images.
    AdminDesk::of(server) = AdminDesk{};
    route(server, "/auth/server_settings/query", [](FakeServer &s, const Account &me, const Json &) {
        if (!isRoot(me) || takeRefusal(s, "/auth/server_settings/query"))
            return refused();
        return SecretReply::json(settingsReply(s));
    });
    route(server, "/auth/server_settings/update", [](FakeServer &s, const Account &me, const Json &inner) {
        if (!isRoot(me) || takeRefusal(s, "/auth/server_settings/update"))
            return refused();
        // The whole body is checked first: a mistyped member changes nothing.
        for (const auto &[name, kind] : kUpdateFields) {
            const auto it = inner.find(name);
            // The first failing field in table order is named in the error. With a body that is
            // right except for "smtp_port": "25", the loop passes server_name up to smtp_host and
            // then answers "invalid_request" with "smtp_port", because a string is not an integer.
            if (it == inner.end() || !hasKind(*it, kind))
                return SecretReply::error(QStringLiteral("invalid_request"), QString::fromLatin1(name));
        }
        // The loop has already proved that this is a string, so get can't throw here. The test has
        // to stay ahead of the first write for a refused update to leave the settings alone.
        if (inner["server_name"].get<std::string>().empty())
            return SecretReply::error(QStringLiteral("invalid_request"), QStringLiteral("server_name"));
        // Only the names in the table are copied, so unknown members of the body are ignored.
        // inner is const, and its operator[] needs the key to exist; the check above guarantees
        // that.
        Json &info = s.info();
        for (const auto &[name, kind] : kUpdateFields)
            info[name] = inner[name];
        // A missing or mistyped token keeps the stored one. An empty string replaces it, after
        // which the reply reports platform_auth_shared_token_set as false.
        if (const std::optional<QString> token = text(inner, "platform_auth_shared_token"))
            AdminDesk::of(s).platformToken = *token;
        return SecretReply::json(settingsReply(s));
    });
    route(server, "/auth/change_email_verify", [](FakeServer &s, const Account &me, const Json &inner) {
        if (!isRoot(me) || takeRefusal(s, "/auth/change_email_verify"))
            return verdict(false);
        const auto on = inner.find("change_to");
        if (on == inner.end() || !on->is_boolean())
            return verdict(false);
        // Address and password are needed only to switch verification on. Switching it off skips
        // them and leaves the stored ones in place.
        if (on->get<bool>()) {
            const std::optional<QString> address = text(inner, "verify_email");
            const std::optional<QString> password = text(inner, "email_password");
            if (!address || address->isEmpty() || !password || password->isEmpty())
                return verdict(false);
            // The address is public and goes into /info, the password only into the desk.
            s.info()["verify_email"] = address->toStdString();
            AdminDesk::of(s).emailPassword = *password;
        }
        // /auth/register reads this flag to decide whether a new account needs an email and an
        // activation code.
        s.info()["email_activate"] = on->get<bool>();
        return verdict(true);
    });
    route(server, "/auth/change_captcha", [](FakeServer &s, const Account &me, const Json &inner) {
        if (!isRoot(me) || takeRefusal(s, "/auth/change_captcha"))
            return verdict(false);
        const auto on = inner.find("change_to");
        const std::optional<QString> provider = text(inner, "captcha_provider");
        // The provider is required even when the captcha is being switched off; without it nothing
        // is changed.
        if (on == inner.end() || !on->is_boolean() || !provider)
            return verdict(false);
        // captchaPasses reads these two members during registration, so the change applies from
        // the next /auth/register call.
        s.info()["captcha"] = on->get<bool>();
        s.info()["captcha_provider"] = provider->toStdString();
        // Site key and secret are optional, and leaving one out keeps its earlier value. The key
        // is published in /info, the secret is not.
        if (const std::optional<QString> key = text(inner, "captcha_site_key"))
            s.info()["captcha_site_key"] = key->toStdString();
        if (const std::optional<QString> secret = text(inner, "captcha_secret"))
            AdminDesk::of(s).captchaSecret = *secret;
        return verdict(true);
    });
    route(server, "/auth/change_rate_limits", [](FakeServer &s, const Account &me, const Json &inner) {
        if (!isRoot(me) || takeRefusal(s, "/auth/change_rate_limits"))
            return verdict(false);
        const auto limits = inner.find("rate_limits");
        if (limits == inner.end() || !(limits->is_null() || limits->is_object()))
            return verdict(false);
        // An explicit null removes the limits from /info altogether, whereas a body without the
        // member was refused above.
        if (limits->is_null())
            s.info().erase("rate_limits");
        else
            s.info()["rate_limits"] = *limits;
        return verdict(true);
    });
    route(server, "/forum/approve_forum", [](FakeServer &s, const Account &me, const Json &inner) {
        const auto qid = inner.find("qid");
        // The order matters: qid is dereferenced only once it is known to exist, and a planned
        // refusal is used up only by staff.
        if (!isStaff(me) || takeRefusal(s, "/forum/approve_forum") || qid == inner.end() || !qid->is_number_integer())
            return verdict(false);
        const std::optional<Json> request = takeForumRequest(s, qid->get<qint64>());
        if (!request)
            return verdict(false);
        // A request whose creater isn't an integer gives the forum to the approving account. The
        // request is const, so creater, forumname and introduction must all be present in it.
        const qint64 creator = (*request)["creater"].is_number_integer() ? (*request)["creater"].get<qint64>() : me.uid;
        addForum(s, creator, QString::fromStdString((*request)["forumname"].get<std::string>()),
                 QString::fromStdString((*request)["introduction"].get<std::string>()));
        return verdict(true);
    });
    route(server, "/forum/reject_forum", [](FakeServer &s, const Account &me, const Json &inner) {
        const auto qid = inner.find("qid");
        if (!isStaff(me) || takeRefusal(s, "/forum/reject_forum") || qid == inner.end() || !qid->is_number_integer())
            return verdict(false);
        if (!takeForumRequest(s, qid->get<qint64>()))
            return verdict(false);
        // Recorded only when a request with this qid was found. A missing reason is stored as
        // none, which stays distinct from an empty one.
        AdminDesk::of(s).rejections.append({qid->get<qint64>(), text(inner, "reason")});
        return verdict(true);
    });
    route(server, "/avatar/upload_default_avatar", [](FakeServer &s, const Account &me, const Json &inner) {
        const std::optional<QString> slot = text(inner, "type");
        const std::optional<QString> pic = text(inner, "pic");
        static const QStringList kSlots{QStringLiteral("logo"), QStringLiteral("forum"), QStringLiteral("user"),
                                        QStringLiteral("group")};
        if (!isStaff(me) || takeRefusal(s, "/avatar/upload_default_avatar") || !slot || !kSlots.contains(*slot) || !pic)
            return verdict(false);
        // Strict decoding: a character outside the Base64 alphabet makes the result false instead
        // of being skipped, so a damaged upload is refused.
        const auto decoded = QByteArray::fromBase64Encoding(pic->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        // Only the signature is compared; the rest of the picture is stored without being parsed.
        if (!decoded || !(*decoded).startsWith(kPngSignature))
            return verdict(false);
        AdminDesk::of(s).images.insert(*slot, *decoded);
        // The address has to match the prefix route below, which cuts the slot off again: "logo"
        // is published as /avatar/get_default/logo. Indexing creates default_asset_urls if /info
        // has none yet.
        s.info()["default_asset_urls"][slot->toStdString()] = "/avatar/get_default/" + slot->toStdString();
        return verdict(true);
    });
    server.prefixRoute("GET", QStringLiteral("/avatar/get_default/"), [](FakeServer &s, const Request &r) {
        // Everything after the prefix is the slot, so a longer path such as "logo/x" finds no
        // image and gets the 404.
        const QString slot = r.path.mid(QStringLiteral("/avatar/get_default/").size());
        const auto it = AdminDesk::of(s).images.constFind(slot);
        if (it == AdminDesk::of(s).images.constEnd())
            return Response::text("not found", 404);
        Response out = Response::text(*it);
        out.contentType = "image/png";
        return out;
    });
}

} // namespace pm::fake
