// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonType.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace pm {

/// An identity provider that the server offers for external sign-in.
struct ExternalAuthProvider {
    QString id;
    QString name;

    /// Tolerant: anything that is not a list gives none; unusable entries are skipped.
    [[nodiscard]] static QList<ExternalAuthProvider> listFromJson(const Json &value);
    friend bool operator==(const ExternalAuthProvider &, const ExternalAuthProvider &) = default;
};

/// One of the server's setting descriptions; only the key is kept.
struct ServerSettingSpec {
    QString key;

    /// nullopt (reason in *error) when a described member has the wrong type.
    [[nodiscard]] static std::optional<ServerSettingSpec> fromJson(const Json &object, QString *error = nullptr);
};

/// The nine feature switches a server announces; every switch defaults to on.
struct ServerFeatures {
    bool privateChat = true;
    bool groupChat = true;
    bool groupCreate = true;
    bool friendRequest = true;
    bool readReceipt = true;
    bool forum = true;
    bool sticker = true;
    bool announcement = true;
    bool presence = true;

    /// Never fails: a missing or mistyped switch stays on.
    [[nodiscard]] static ServerFeatures fromJson(const Json &value);
    [[nodiscard]] Json toJson() const;
    friend bool operator==(const ServerFeatures &, const ServerFeatures &) = default;
};

/// The server's self-description from GET /info, read tolerantly with defaults. Members
/// carry the wire names so they can be matched against the reply at a glance.
struct ServerInfo {
    bool captcha = false;
    QString captcha_provider = QStringLiteral("image");
    QString captcha_site_key;
    bool email_activate = false;
    qint64 port_api = 7001;
    qint64 port_tcp = 21474;
    QString server_name = QStringLiteral("Pellmar");
    std::optional<qint64> file_last_time;
    std::optional<qint64> groups_limit;
    std::optional<qint64> single_group_max_people;
    std::optional<qint64> max_file_size;
    std::optional<qint64> max_message_length;
    qint64 min_search_length = 2;
    qint64 min_group_name_length = 1;
    qint64 max_group_name_length = 50;
    std::optional<QString> verify_email;
    std::optional<Json> rate_limits;
    QMap<QString, QString> default_asset_urls;
    qint64 min_username_length = 4;
    qint64 min_password_length = 1;
    qint64 max_sticker_packs_per_user = 24;
    qint64 max_stickers_per_pack = 24;
    qint64 daily_sticker_pack_creation_limit = -1; // -1: no limit
    qint64 max_sticker_size = -1;                  // -1: no limit
    std::optional<QString> smtp_host;
    std::optional<qint64> smtp_port;
    std::optional<bool> smtp_use_ssl;
    std::optional<bool> reverse_proxy_enabled;
    std::optional<qint64> proxy_count;
    QStringList default_join_targets;
    std::optional<bool> legacy_auth_enabled;
    std::optional<qint64> jwt_expires_seconds;
    std::optional<qint64> jwt_refresh_expires_seconds;
    std::optional<qint64> jwt_max_per_user;
    std::optional<QString> external_auth_url;
    bool allow_register = true;
    bool platform_auth_enabled = false;
    QList<ExternalAuthProvider> external_auth_providers;
    QString platform_auth_issuer;
    QString platform_auth_allow_ips;
    bool platform_auth_shared_token_set = false;
    std::optional<qint64> max_avatar_size;
    std::optional<qint64> user_storage_quota;
    std::optional<qint64> max_user_storage_quota;
    std::optional<qint64> max_sticker_storage_quota;
    std::optional<qint64> max_sign_length;
    std::optional<qint64> max_introduction_length;
    std::optional<qint64> max_post_content_length;
    std::optional<QString> file_download_mode;
    bool media_features = true;
    QList<Json> ice_servers; // {urls, username?, credential?}, handed to the call service as they are
    ServerFeatures features;
    QList<ServerSettingSpec> settings_spec;

    /// nullopt (reason in *error) when a strictly typed member has another type or the
    /// value is not an object; everything else falls back to its default.
    [[nodiscard]] static std::optional<ServerInfo> fromJson(const Json &object, QString *error = nullptr);
};

} // namespace pm
