// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerInfo.h"
#include "core/Json.h"

namespace pm {

namespace {

// Parses the server's info reply into ServerInfo and its nested features, sign-in providers,
// setting descriptions and ICE servers. Reader offers strict accessors, which record a wrong type
// as an error, and loose ones, which fall back quietly. ServerInfo::fromJson() checks the recorded
// error at the end, so a reply that breaks a strict rule yields no result at all. renderText()
// gives a string's own text and other values as JSON, so 5 and "5" read alike. ServerFeatures can
// also be written back, for the cache of switches.
QString renderText(const Json &value)
{
    if (value.is_string())
        return json::toQt(value.get_ref<const std::string &>());
    return json::dumpString(value);
}

// The whole text must be a number that fits 64 bits: "12" gives 12, while "1.5", "12px", an empty
// text and an overflowing value give nothing.
std::optional<qint64> parseDecimal(const QString &text)
{
    bool ok = false;
    const qint64 n = text.toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

/// Reads members by the strict and loose rules; the first strict violation is kept and
/// turns the whole parse into a failure.
class Reader {
public:
    explicit Reader(const Json &object) : m_object(object) {}

    [[nodiscard]] bool failed() const { return !m_error.isEmpty(); }
    [[nodiscard]] const QString &error() const { return m_error; }
    // Only the first violation is kept. If captcha is "yes" and smtp_use_ssl is 1, the error reads
    // "member captcha is not a boolean", because captcha is read first.
    void fail(const char *key, const char *expected)
    {
        if (m_error.isEmpty())
            m_error = QStringLiteral("member %1 is not %2").arg(QLatin1String(key), QLatin1String(expected));
    }
    // Takes a finished message, for errors from nested parsers. It must not be empty, since
    // failed() recognises a failure by the error text.
    void failWith(const QString &why)
    {
        if (m_error.isEmpty())
            m_error = why;
    }

    /// nullptr for a missing or null member.
    [[nodiscard]] const Json *present(const char *key) const
    {
        const Json *v = json::member(m_object, key);
        return (v && !v->is_null()) ? v : nullptr;
    }

    // Returns nothing both for an absent member and for a wrong type, but only the wrong type
    // records an error. Callers can therefore read on and ask failed() once at the end.
    std::optional<bool> strictBool(const char *key)
    {
        const Json *v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean()) {
            fail(key, "a boolean");
            return std::nullopt;
        }
        return v->get<bool>();
    }
    // The fallback also comes back for a wrong type, but by then the error is recorded and the
    // parse is bound to fail.
    bool strictBool(const char *key, bool fallback) { return strictBool(key).value_or(fallback); }

    // An empty string counts as a value here, unlike in trimmedText().
    std::optional<QString> strictText(const char *key)
    {
        const Json *v = present(key);
        if (!v)
            return std::nullopt;
        if (!v->is_string()) {
            fail(key, "a text");
            return std::nullopt;
        }
        return json::toQt(v->get_ref<const std::string &>());
    }
    QString strictText(const char *key, const QString &fallback) { return strictText(key).value_or(fallback); }

    // Takes integers and decimal texts, so 8080 and "8080" give the same port. Null needs no case
    // of its own: it renders as "null", which is not a decimal, and ends in the fallback like
    // "abc". No error is recorded.
    [[nodiscard]] qint64 looseInt(const char *key, qint64 fallback) const
    {
        const Json *v = json::member(m_object, key);
        if (!v)
            return fallback;
        if (auto n = json::exactInteger(*v))
            return *n;
        return parseDecimal(renderText(*v)).value_or(fallback);
    }

    // A value that cannot be read as an integer looks the same as a missing one: max_file_size
    // "big" gives nothing and does not fail the parse.
    [[nodiscard]] std::optional<qint64> optionalInt(const char *key) const
    {
        const Json *v = present(key);
        if (!v)
            return std::nullopt;
        if (auto n = json::exactInteger(*v))
            return n;
        return parseDecimal(renderText(*v));
    }

    // Any number other than 0 is true. Texts are compared without case or surrounding blanks, so "
    // YES " is true; unknown words such as "on", and null, lists or objects, give the fallback.
    [[nodiscard]] bool looseBool(const char *key, bool fallback) const
    {
        const Json *v = json::member(m_object, key);
        if (!v)
            return fallback;
        if (v->is_boolean())
            return v->get<bool>();
        if (v->is_number())
            return v->get<double>() != 0.0;
        if (v->is_string()) {
            const QString t = renderText(*v).trimmed().toLower();
            if (t == u"true" || t == u"1" || t == u"yes")
                return true;
            if (t == u"false" || t == u"0" || t == u"no")
                return false;
        }
        return fallback;
    }

    // Blank counts as absent: "  " gives nothing, and so does a value that is not a string. No
    // error is recorded.
    [[nodiscard]] std::optional<QString> trimmedText(const char *key) const
    {
        const Json *v = json::member(m_object, key);
        if (!v || !v->is_string())
            return std::nullopt;
        const QString t = renderText(*v).trimmed();
        return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
    }

    /// The member when it is a list; nullptr when missing or null; a failure for any other type.
    const Json *strictList(const char *key)
    {
        const Json *v = present(key);
        if (v && !v->is_array()) {
            fail(key, "a list");
            return nullptr;
        }
        return v;
    }

private:
    // A reference, not a copy: the object must outlive the reader. Both parsers here keep the
    // reader local and build it on their own parameter.
    const Json &m_object;
    QString m_error;
};

// Brings each entry into one shape, with urls always a list: {"urls": "stun:a"} becomes {"urls":
// ["stun:a"]}. A value that is not a list, and entries that are not objects, are skipped quietly,
// but an item in a urls list that is not a text fails the whole server info.
QList<Json> readIceServers(const Json *value, Reader &reader)
{
    QList<Json> servers;
    if (!value || !value->is_array())
        return servers;
    for (const Json &entry : *value) {
        if (!entry.is_object())
            continue;
        Json urls = Json::array();
        const Json *u = json::member(entry, "urls");
        if (u && u->is_string()) {
            if (!u->get_ref<const std::string &>().empty())
                urls.push_back(*u);
        } else if (u && u->is_array()) {
            for (const Json &item : *u) {
                if (!item.is_string()) {
                    reader.fail("ice_servers", "a list of texts in urls");
                    // Dropping the servers gathered so far loses nothing, as the recorded error
                    // already rejects the whole reply.
                    return {};
                }
                if (!item.get_ref<const std::string &>().empty())
                    urls.push_back(item);
            }
        }
        // Entries whose urls are missing, of another type, "" or [""] all arrive here with an
        // empty list and are left out.
        if (urls.empty())
            continue;
        Json server = Json::object();
        server["urls"] = std::move(urls);
        // Only these two members are carried over, and only as texts; an entry without them is
        // still kept.
        for (const char *key : {"username", "credential"}) {
            const Json *m = json::member(entry, key);
            if (m && m->is_string())
                server[key] = *m;
        }
        servers.append(std::move(server));
    }
    return servers;
}

// Only a literal false turns a feature off. A missing switch, null or another type such as 0 reads
// as on, so a reply that does not mention a feature leaves it enabled.
bool featureSwitch(const Json &object, const char *key)
{
    const Json *v = json::member(object, key);
    return (v && v->is_boolean()) ? v->get<bool>() : true;
}

} // namespace

// Never fails: a value that is not a list gives no providers, and entries without an id are
// skipped. A blank name is replaced by the id, so {"id": "a", "name": " "} becomes a provider
// named "a". The id itself is not trimmed.
QList<ExternalAuthProvider> ExternalAuthProvider::listFromJson(const Json &value)
{
    QList<ExternalAuthProvider> providers;
    if (!value.is_array())
        return providers;
    for (const Json &entry : value) {
        const auto id = json::string(entry, "id");
        if (!id || id->isEmpty())
            continue;
        const QString name = json::string(entry, "name").value_or(QString()).trimmed();
        providers.append({*id, name.isEmpty() ? *id : name});
    }
    return providers;
}

// Checks the types of a description but keeps only its key; a missing key gives an empty one, not
// a failure. The error pointer may be null.
std::optional<ServerSettingSpec> ServerSettingSpec::fromJson(const Json &object, QString *error)
{
    auto failWith = [error](const QString &why) -> std::optional<ServerSettingSpec> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (!object.is_object())
        return failWith(QStringLiteral("setting description is not an object"));
    Reader r(object);
    ServerSettingSpec spec;
    spec.key = r.strictText("key", QString());
    // The results are dropped because these calls serve only to record a wrong type.
    r.strictText("type");
    r.strictText("category");
    for (const char *key : {"min", "max"}) {
        // present() hides null, so a null limit passes like a missing one.
        const Json *v = r.present(key);
        if (v && !v->is_number())
            r.fail(key, "a number");
    }
    r.strictList("options");
    if (r.failed())
        return failWith(QStringLiteral("setting description: ") + r.error());
    return spec;
}

ServerFeatures ServerFeatures::fromJson(const Json &value)
{
    ServerFeatures f;
    if (!value.is_object())
        return f;
    const Json *chatMember = json::member(value, "chat");
    // Without a chat object an empty one stands in, so all five chat switches read as on. {"chat":
    // {"group_chat": false}} turns off groupChat alone.
    const Json chat = (chatMember && chatMember->is_object()) ? *chatMember : Json::object();
    f.privateChat = featureSwitch(chat, "private_chat");
    f.groupChat = featureSwitch(chat, "group_chat");
    f.groupCreate = featureSwitch(chat, "group_create");
    f.friendRequest = featureSwitch(chat, "friend_request");
    f.readReceipt = featureSwitch(chat, "read_receipt");
    f.forum = featureSwitch(value, "forum");
    f.sticker = featureSwitch(value, "sticker");
    f.announcement = featureSwitch(value, "announcement");
    f.presence = featureSwitch(value, "presence");
    return f;
}

// Must use the same names and nesting as fromJson(), because FeatureFlags caches this text and
// reads it back. A name changed on one side only would make a disabled feature read as on after a
// restart.
Json ServerFeatures::toJson() const
{
    Json chat = Json::object();
    chat["private_chat"] = privateChat;
    chat["group_chat"] = groupChat;
    chat["group_create"] = groupCreate;
    chat["friend_request"] = friendRequest;
    chat["read_receipt"] = readReceipt;
    Json out = Json::object();
    out["chat"] = std::move(chat);
    out["forum"] = forum;
    out["sticker"] = sticker;
    out["announcement"] = announcement;
    out["presence"] = presence;
    return out;
}

// Fills the result member by member and decides about failure at the end. As the first error wins,
// the order of the reads settles which one is reported.
std::optional<ServerInfo> ServerInfo::fromJson(const Json &object, QString *error)
{
    if (!object.is_object()) {
        if (error)
            *error = QStringLiteral("server info is not an object");
        return std::nullopt;
    }
    Reader r(object);
    ServerInfo i;
    // Passing the member's own value as the fallback keeps the defaults in the struct's
    // declaration alone; the reads below do the same.
    i.captcha = r.strictBool("captcha", i.captcha);
    i.captcha_provider = r.strictText("captcha_provider", i.captcha_provider);
    i.captcha_site_key = r.strictText("captcha_site_key", i.captcha_site_key);
    i.email_activate = r.strictBool("email_activate", i.email_activate);
    i.port_api = r.looseInt("port_api", i.port_api);
    i.port_tcp = r.looseInt("port_tcp", i.port_tcp);
    i.server_name = r.strictText("server_name", i.server_name);
    i.file_last_time = r.optionalInt("file_last_time");
    i.groups_limit = r.optionalInt("groups_limit");
    i.single_group_max_people = r.optionalInt("single_group_max_people");
    i.max_file_size = r.optionalInt("max_file_size");
    i.max_message_length = r.optionalInt("max_message_length");
    i.min_search_length = r.looseInt("min_search_length", i.min_search_length);
    i.min_group_name_length = r.looseInt("min_group_name_length", i.min_group_name_length);
    i.max_group_name_length = r.looseInt("max_group_name_length", i.max_group_name_length);
    i.verify_email = r.strictText("verify_email");
    // Another type is ignored here and the default stays, unlike with the strict members.
    if (const Json *v = json::member(object, "rate_limits"); v && v->is_object())
        i.rate_limits = *v;
    if (const Json *v = json::member(object, "default_asset_urls"); v && v->is_object()) {
        // Values that are not strings are kept as their JSON text.
        for (auto it = v->begin(); it != v->end(); ++it)
            i.default_asset_urls.insert(json::toQt(it.key()), renderText(it.value()));
    }
    i.min_username_length = r.looseInt("min_username_length", i.min_username_length);
    i.min_password_length = r.looseInt("min_password_length", i.min_password_length);
    i.max_sticker_packs_per_user = r.looseInt("max_sticker_packs_per_user", i.max_sticker_packs_per_user);
    i.max_stickers_per_pack = r.looseInt("max_stickers_per_pack", i.max_stickers_per_pack);
    i.daily_sticker_pack_creation_limit = r.looseInt("daily_sticker_pack_creation_limit",
                                                     i.daily_sticker_pack_creation_limit);
    i.max_sticker_size = r.looseInt("max_sticker_size", i.max_sticker_size);
    i.smtp_host = r.strictText("smtp_host");
    i.smtp_port = r.optionalInt("smtp_port");
    i.smtp_use_ssl = r.strictBool("smtp_use_ssl");
    i.reverse_proxy_enabled = r.strictBool("reverse_proxy_enabled");
    i.proxy_count = r.optionalInt("proxy_count");
    if (const Json *list = r.strictList("default_join_targets")) {
        // Targets may come as numbers or texts: 12 and "12" both end up as "12".
        for (const Json &item : *list)
            i.default_join_targets.append(renderText(item));
    }
    i.legacy_auth_enabled = r.strictBool("legacy_auth_enabled");
    i.jwt_expires_seconds = r.optionalInt("jwt_expires_seconds");
    i.jwt_refresh_expires_seconds = r.optionalInt("jwt_refresh_expires_seconds");
    i.jwt_max_per_user = r.optionalInt("jwt_max_per_user");
    i.external_auth_url = r.trimmedText("external_auth_url");
    i.allow_register = r.looseBool("allow_register", i.allow_register);
    i.platform_auth_enabled = r.looseBool("platform_auth_enabled", i.platform_auth_enabled);
    if (const Json *v = json::member(object, "external_auth_providers"))
        i.external_auth_providers = ExternalAuthProvider::listFromJson(*v);
    i.platform_auth_issuer = r.trimmedText("platform_auth_issuer").value_or(QString());
    i.platform_auth_allow_ips = r.trimmedText("platform_auth_allow_ips").value_or(QString());
    i.platform_auth_shared_token_set = r.looseBool("platform_auth_shared_token_set", i.platform_auth_shared_token_set);
    i.max_avatar_size = r.optionalInt("max_avatar_size");
    i.user_storage_quota = r.optionalInt("user_storage_quota");
    i.max_user_storage_quota = r.optionalInt("max_user_storage_quota");
    i.max_sticker_storage_quota = r.optionalInt("max_sticker_storage_quota");
    i.max_sign_length = r.optionalInt("max_sign_length");
    i.max_introduction_length = r.optionalInt("max_introduction_length");
    i.max_post_content_length = r.optionalInt("max_post_content_length");
    i.file_download_mode = r.strictText("file_download_mode");
    i.media_features = r.strictBool("media_features", i.media_features);
    // The reader is passed along so that a bad urls list can fail the whole reply.
    i.ice_servers = readIceServers(json::member(object, "ice_servers"), r);
    if (const Json *v = json::member(object, "features"); v && v->is_object())
        i.features = ServerFeatures::fromJson(*v);
    if (const Json *list = r.strictList("settings_spec")) {
        for (const Json &item : *list) {
            QString why;
            auto spec = ServerSettingSpec::fromJson(item, &why);
            if (!spec) {
                // One bad description rejects the entire reply, with nested prefixes such as
                // "settings_spec: setting description: member min is not a number". An error
                // recorded earlier still takes precedence.
                r.failWith(QStringLiteral("settings_spec: ") + why);
                break;
            }
            i.settings_spec.append(*spec);
        }
    }
    // The strict reads above only recorded their errors; this check keeps a partly defaulted
    // result from getting out.
    if (r.failed()) {
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    return i;
}

} // namespace pm
