// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerSettingsForm.h"
#include "core/Json.h"

#include <QRegularExpression>

#include <algorithm>

namespace pm {

// Holds the edited server settings between loading and saving: text fields in m_texts, switches in
// m_flags, with the feature flags and two choices kept apart. apply() fills them from a
// ServerInfo, works out which limits are unlimited and then takes a baseline, which computeDirty()
// compares with the current state. The editor reads and writes by key through value(), setValue()
// and toggleUnlimited(). savePlan() validates the texts against the row table and returns either a
// plan of what to send or the problem that blocks it; it changes nothing in the form.
const std::array<const char *, 37> ServerSettingsForm::kTextKeys{"serverName",
                                                                 "fileLastTime",
                                                                 "groupsLimit",
                                                                 "singleGroupMaxPeople",
                                                                 "maxFileSize",
                                                                 "maxMessageLength",
                                                                 "maxStickerPacks",
                                                                 "maxStickersPerPack",
                                                                 "dailyStickerPackLimit",
                                                                 "maxStickerSize",
                                                                 "smtpHost",
                                                                 "smtpPort",
                                                                 "verifyEmail",
                                                                 "emailPassword",
                                                                 "proxyCount",
                                                                 "defaultJoinTargets",
                                                                 "jwtExpiresSeconds",
                                                                 "jwtRefreshExpiresSeconds",
                                                                 "jwtMaxPerUser",
                                                                 "externalAuthUrl",
                                                                 "platformAuthIssuer",
                                                                 "platformAuthAllowIps",
                                                                 "platformAuthSharedToken",
                                                                 "captchaSiteKey",
                                                                 "captchaSecret",
                                                                 "rateLimits",
                                                                 "minGroupNameLength",
                                                                 "maxGroupNameLength",
                                                                 "minUsernameLength",
                                                                 "minPasswordLength",
                                                                 "maxSignLength",
                                                                 "maxIntroductionLength",
                                                                 "maxPostContentLength",
                                                                 "maxAvatarSize",
                                                                 "userStorageQuota",
                                                                 "maxUserStorageQuota",
                                                                 "maxStickerStorageQuota"};

// The text keys that can hold "-1" for unlimited. savePlan() accepts "-1" on the strength of the
// row's limit editor, not of this list, so a key added here also needs that editor in the table,
// or a field switched to unlimited can be refused on save. The declared size must match too: too
// few names would leave null pointers at the end of the array.
const std::array<const char *, 15> ServerSettingsForm::kLimitKeys{
    "groupsLimit",        "singleGroupMaxPeople",  "maxFileSize",           "maxStickerPacks",
    "maxStickersPerPack", "dailyStickerPackLimit", "maxStickerSize",        "jwtMaxPerUser",
    "maxSignLength",      "maxIntroductionLength", "maxPostContentLength",  "maxAvatarSize",
    "userStorageQuota",   "maxUserStorageQuota",   "maxStickerStorageQuota"};

// Same order as the list nonTextValues() builds, so an index into one names the value at that
// index in the other. The nine feature switches count as the single entry "features".
const std::array<const char *, 12> ServerSettingsForm::kNonTextKeys{
    "captcha",           "features",      "captchaProvider",     "fileDownloadMode",
    "mediaFeatures",     "emailEnabled",  "smtpUseSsl",          "reverseProxyEnabled",
    "legacyAuthEnabled", "allowRegister", "platformAuthEnabled", "platformAuthTokenClear"};

namespace {

// Ties a row key to the ServerFeatures member it edits, so that value() and setValue() reach the
// nine switches through one lookup instead of a branch for each.
struct FeatureSwitch {
    const char *key;
    bool ServerFeatures::*member;
};
constexpr FeatureSwitch kFeatureSwitches[] = {
    {"featurePrivateChat", &ServerFeatures::privateChat}, {"featureGroupChat", &ServerFeatures::groupChat},
    {"featureGroupCreate", &ServerFeatures::groupCreate}, {"featureFriendRequest", &ServerFeatures::friendRequest},
    {"featureReadReceipt", &ServerFeatures::readReceipt}, {"featureForum", &ServerFeatures::forum},
    {"featureSticker", &ServerFeatures::sticker},         {"featureAnnouncement", &ServerFeatures::announcement},
    {"featurePresence", &ServerFeatures::presence}};

// Returns nullptr for a key that is not a feature switch; value() and setValue() use that to fall
// through to their final return.
const FeatureSwitch *featureSwitch(const QString &key)
{
    for (const FeatureSwitch &f : kFeatureSwitches) {
        if (key == QLatin1String(f.key))
            return &f;
    }
    return nullptr;
}

// A linear search that compares text, not pointers. N is deduced, so the same function serves the
// key arrays of different lengths.
template <std::size_t N>
bool listed(const std::array<const char *, N> &keys, const QString &key)
{
    return std::any_of(keys.begin(), keys.end(), [&key](const char *k) { return key == QLatin1String(k); });
}

QString number(const std::optional<qint64> &value, qint64 missing) { return QString::number(value.value_or(missing)); }

// The boolean members of the 12 other values, with what they hold before the first load.
constexpr std::pair<const char *, bool> kFlagDefaults[] = {
    {"captcha", false},      {"mediaFeatures", true},        {"emailEnabled", false},
    {"smtpUseSsl", true},    {"reverseProxyEnabled", false}, {"legacyAuthEnabled", true},
    {"allowRegister", true}, {"platformAuthEnabled", false}, {"platformAuthTokenClear", false}};

// Covers nine of the 12 keys in kNonTextKeys; "features", "captchaProvider" and "fileDownloadMode"
// are not booleans and have their own storage.
bool isFlag(const QString &key)
{
    return std::any_of(std::begin(kFlagDefaults), std::end(kFlagDefaults),
                       [&key](const auto &f) { return key == QLatin1String(f.first); });
}

} // namespace

// Gives the number in a field, or nothing when it can't be used. With minimum 1, " 20 " gives 20
// and "0" gives nothing, while "-1" gives -1 if allowUnlimited is set and nothing otherwise.
std::optional<qint64> parseLimitField(const QString &text, qint64 minimum, bool allowUnlimited)
{
    // Demands a whole number with an optional sign, so an empty field, "1.5" and "1e3" are turned
    // away before the conversion.
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // The pattern puts no bound on the digit count, so this is where a number too large for 64
    // bits is refused.
    if (!ok)
        return std::nullopt;
    // -1 is tested apart from the minimum because it marks "unlimited" and lies below a minimum of
    // 0 or more. Other negative numbers still have to pass the minimum.
    if ((value == -1 && allowUnlimited) || value >= minimum)
        return value;
    return std::nullopt;
}

// Splits on runs of blanks and commas: "u12, g7 U12" gives U12 and G7. Empty text gives an empty
// list, which is valid and distinct from the nullopt that reports a bad entry.
std::optional<QStringList> parseDefaultJoinTargets(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s,]+"));
    static const QRegularExpression target(QStringLiteral("^[UG][1-9][0-9]*$"));
    QStringList out;
    for (const QString &piece : text.split(separators, Qt::SkipEmptyParts)) {
        // Upper case comes before both the pattern and the duplicate check, so "u12" is accepted
        // and counts as the same target as "U12".
        const QString t = piece.trimmed().toUpper();
        if (t.isEmpty())
            continue;
        // One bad piece rejects the whole text, so no entry is dropped silently. "U0", "U07" and a
        // bare "12" all fail, since the number must follow U or G and may not start with zero.
        if (!target.match(t).hasMatch())
            return std::nullopt;
        // Keeps the first occurrence, so the order typed is the order sent.
        if (!out.contains(t))
            out.append(t);
    }
    return out;
}

// Every text key gets an entry here because setValue() recognises a text field by its presence in
// m_texts. No baseline is taken, so the form does not count as changed before the first load.
ServerSettingsForm::ServerSettingsForm()
{
    for (const char *key : kTextKeys)
        m_texts.insert(QLatin1String(key), QString());
    for (const auto &[key, on] : kFlagDefaults)
        m_flags.insert(QLatin1String(key), on);
}

bool ServerSettingsForm::isTextKey(const QString &key) { return listed(kTextKeys, key); }

bool ServerSettingsForm::isLimitKey(const QString &key) { return listed(kLimitKeys, key); }

// Looks through each store in turn and returns an invalid QVariant for an unknown key.
// "platformAuthTokenSet" can be read here but has no branch in setValue(), as it reports the
// server's state and is not an edit.
QVariant ServerSettingsForm::value(const QString &key) const
{
    if (const auto it = m_texts.constFind(key); it != m_texts.constEnd())
        return *it;
    if (const auto it = m_flags.constFind(key); it != m_flags.constEnd())
        return *it;
    if (key == QLatin1String("captchaProvider"))
        return m_captchaProvider;
    if (key == QLatin1String("fileDownloadMode"))
        return m_fileDownloadMode;
    if (key == QLatin1String("platformAuthTokenSet"))
        return m_platformAuthTokenSet;
    if (const FeatureSwitch *f = featureSwitch(key))
        return m_features.*(f->member);
    return {};
}

// Returns true when the stored value really changed. The same value again, an unknown key or an
// empty choice gives false and leaves the form as it was.
bool ServerSettingsForm::setValue(const QString &key, const QVariant &value)
{
    const auto replace = [](auto &slot, const auto &next) {
        if (slot == next)
            return false;
        slot = next;
        return true;
    };
    if (m_texts.contains(key))
        return replace(m_texts[key], value.toString());
    if (isFlag(key))
        return replace(m_flags[key], value.toBool());
    // An empty provider or download mode is refused, so an edit cannot leave either choice without
    // a value.
    if (key == QLatin1String("captchaProvider"))
        return !value.toString().isEmpty() && replace(m_captchaProvider, value.toString());
    if (key == QLatin1String("fileDownloadMode"))
        return !value.toString().isEmpty() && replace(m_fileDownloadMode, value.toString());
    if (const FeatureSwitch *f = featureSwitch(key))
        return replace(m_features.*(f->member), value.toBool());
    return false;
}

// Depends on the current edits, not on the loaded values: switching email on shows its rows before
// anything is saved. The return after the switch is reached only by a value outside the enum.
bool ServerSettingsForm::isVisible(const ServerSettingDescriptor &row, bool infoLoaded) const
{
    switch (row.visibleWhen) {
    case SettingVisibility::always: return true;
    case SettingVisibility::thirdPartyCaptcha: return m_captchaProvider != QLatin1String("image");
    case SettingVisibility::emailEnabled: return flag("emailEnabled");
    case SettingVisibility::reverseProxyEnabled: return flag("reverseProxyEnabled");
    case SettingVisibility::infoLoaded: return infoLoaded;
    }
    return true;
}

// Switches a limit to "-1" and back. "20" switched on becomes "-1", and switched off again becomes
// "20". Returns false, with nothing changed, for a key outside kLimitKeys.
bool ServerSettingsForm::toggleUnlimited(const QString &key, bool on)
{
    if (!isLimitKey(key))
        return false;
    if (on) {
        // The text must be remembered before it is overwritten with "-1" below, or there would be
        // nothing to restore.
        m_previous.insert(key, m_texts.value(key).trimmed());
        m_unlimited.insert(key);
        m_texts[key] = QStringLiteral("-1");
    } else {
        m_unlimited.remove(key);
        const std::optional<QString> before = m_previous.value(key);
        // Without a usable earlier number, as when the limit was loaded as unlimited, the field is
        // left empty. savePlan() refuses an empty limit, so the user has to type one before
        // saving.
        m_texts[key] = before && !before->isEmpty() && *before != QLatin1String("-1") ? *before : QString();
    }
    return true;
}

// Flattens the values outside m_texts into strings, so that one list comparison finds a change in
// them. The baseline is compared by position, so both sides must come from this function.
QStringList ServerSettingsForm::nonTextValues() const
{
    const auto b = [](bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); };
    return {b(flag("captcha")),
            json::dumpString(m_features.toJson()),
            m_captchaProvider,
            m_fileDownloadMode,
            b(flag("mediaFeatures")),
            b(flag("emailEnabled")),
            b(flag("smtpUseSsl")),
            b(flag("reverseProxyEnabled")),
            b(flag("legacyAuthEnabled")),
            b(flag("allowRegister")),
            b(flag("platformAuthEnabled")),
            b(flag("platformAuthTokenClear"))};
}

// Compares values and keeps no record of edits, so typing a change and undoing it makes the form
// unchanged again. Texts are compared untrimmed: an added trailing space counts as a change even
// where savePlan() trims it away.
bool ServerSettingsForm::computeDirty() const
{
    if (!m_baseline)
        return false;
    for (const char *key : kTextKeys) {
        const QString k = QLatin1String(key);
        if (m_texts.value(k) != m_baseline->texts.value(k))
            return true;
    }
    if (m_unlimited != m_baseline->unlimited)
        return true;
    return nonTextValues() != m_baseline->nonText;
}

// Makes the current state the one that computeDirty() measures against and resets what
// toggleUnlimited() restores. Call it after m_texts and m_unlimited are settled, since it copies
// both.
void ServerSettingsForm::takeBaseline()
{
    m_baseline = Baseline{m_texts, m_unlimited, nonTextValues()};
    for (const char *key : kLimitKeys) {
        const QString k = QLatin1String(key);
        // An unlimited field has no number to go back to; storing "no value" makes switching it
        // off yield an empty field.
        if (m_unlimited.contains(k))
            m_previous.insert(k, std::nullopt);
        else
            m_previous.insert(k, m_texts.value(k).trimmed());
    }
}

// Drops the comparison state but leaves the field values in place. computeDirty() then returns
// false whatever is edited, until the next takeBaseline().
void ServerSettingsForm::clearBaseline()
{
    m_baseline.reset();
    m_unlimited.clear();
    m_previous.clear();
}

// Replaces every edit with the loaded values, giving absent numbers a default. The three secrets,
// captchaSecret, emailPassword and platformAuthSharedToken, are blanked instead of filled;
// savePlan() takes a blank one to mean that nothing new was typed.
void ServerSettingsForm::apply(const ServerInfo &info)
{
    const auto set = [this](const char *key, const QString &text) { m_texts[QLatin1String(key)] = text; };
    set("serverName", info.server_name);
    set("fileLastTime", number(info.file_last_time, 0));
    set("groupsLimit", number(info.groups_limit, -1));
    set("singleGroupMaxPeople", number(info.single_group_max_people, -1));
    set("maxFileSize", number(info.max_file_size, -1));
    set("maxMessageLength", number(info.max_message_length, 10000));
    set("maxStickerPacks", QString::number(info.max_sticker_packs_per_user));
    set("maxStickersPerPack", QString::number(info.max_stickers_per_pack));
    set("dailyStickerPackLimit", QString::number(info.daily_sticker_pack_creation_limit));
    set("maxStickerSize", QString::number(info.max_sticker_size));
    m_flags["captcha"] = info.captcha;
    m_features = info.features;
    // An empty provider becomes "image", the value for which isVisible() hides the third-party
    // captcha rows.
    m_captchaProvider = info.captcha_provider.isEmpty() ? QStringLiteral("image") : info.captcha_provider;
    set("captchaSiteKey", info.captcha_site_key);
    set("captchaSecret", QString());
    // Null, a non-object and an empty object all show as an empty field. Anything else is written
    // out as JSON indented by two, which savePlan() parses back.
    const bool limits = info.rate_limits && info.rate_limits->is_object() && !info.rate_limits->empty();
    set("rateLimits", limits ? QString::fromStdString(info.rate_limits->dump(2)) : QString());
    set("minGroupNameLength", QString::number(info.min_group_name_length));
    set("maxGroupNameLength", QString::number(info.max_group_name_length));
    set("minUsernameLength", QString::number(info.min_username_length));
    set("minPasswordLength", QString::number(info.min_password_length));
    set("maxSignLength", number(info.max_sign_length, -1));
    set("maxIntroductionLength", number(info.max_introduction_length, -1));
    set("maxPostContentLength", number(info.max_post_content_length, -1));
    set("maxAvatarSize", number(info.max_avatar_size, -1));
    set("userStorageQuota", number(info.user_storage_quota, -1));
    set("maxUserStorageQuota", number(info.max_user_storage_quota, -1));
    set("maxStickerStorageQuota", number(info.max_sticker_storage_quota, -1));
    set("jwtRefreshExpiresSeconds", number(info.jwt_refresh_expires_seconds, 604800));
    m_fileDownloadMode = info.file_download_mode.value_or(QStringLiteral("redirect"));
    m_flags["mediaFeatures"] = info.media_features;
    m_flags["emailEnabled"] = info.email_activate;
    set("smtpHost", info.smtp_host.value_or(QString()));
    set("smtpPort", number(info.smtp_port, 465));
    m_flags["smtpUseSsl"] = info.smtp_use_ssl.value_or(true);
    m_flags["reverseProxyEnabled"] = info.reverse_proxy_enabled.value_or(false);
    set("proxyCount", number(info.proxy_count, 1));
    set("verifyEmail", info.verify_email.value_or(QString()));
    set("emailPassword", QString());
    set("defaultJoinTargets", info.default_join_targets.join(u' '));
    m_flags["legacyAuthEnabled"] = info.legacy_auth_enabled.value_or(true);
    set("jwtExpiresSeconds", number(info.jwt_expires_seconds, 604800));
    set("jwtMaxPerUser", number(info.jwt_max_per_user, 5));
    set("externalAuthUrl", info.external_auth_url.value_or(QString()));
    set("platformAuthIssuer", info.platform_auth_issuer);
    set("platformAuthAllowIps", info.platform_auth_allow_ips);
    set("platformAuthSharedToken", QString());
    // A request to clear the token holds for one round of editing; loading again withdraws it.
    m_flags["platformAuthTokenClear"] = false;
    m_flags["allowRegister"] = info.allow_register;
    m_flags["platformAuthEnabled"] = info.platform_auth_enabled;
    m_platformAuthTokenSet = info.platform_auth_shared_token_set;
    // Rebuilt from the texts just set, so this must follow them. An absent groups_limit, for
    // example, was written as "-1" and so enters the set here.
    m_unlimited.clear();
    for (const char *key : kLimitKeys) {
        if (parseLimitField(m_texts.value(QLatin1String(key)), -1, true) == -1)
            m_unlimited.insert(QLatin1String(key));
    }
    // Comes last, so the freshly loaded form starts out unchanged.
    takeBaseline();
}

// Validates first and builds afterwards, so a problem returns before any part of a plan exists. A
// null loaded counts as email having been off.
std::variant<ServerSettingsSavePlan, ServerSettingsFormProblem>
ServerSettingsForm::savePlan(const ServerInfo *loaded) const
{
    // Checked in table order, so the problem named is the first row the user would meet.
    QHash<QString, qint64> numbers;
    bool rowsOk = true;
    QString firstBad;
    // Parses one numeric field, then either stores the number for the body or records the key if
    // it is the first failure. Both callers pass a key taken from the table, which the unchecked
    // use of row relies on.
    const auto check = [&](const char *key) {
        const ServerSettingDescriptor *row = settingDescriptor(QLatin1String(key));
        const std::optional<qint64> v = parseLimitField(m_texts.value(QLatin1String(key)), row->minimum,
                                                        row->editor == SettingEditor::limit);
        if (v)
            numbers.insert(QLatin1String(key), *v);
        else if (rowsOk) {
            rowsOk = false;
            firstBad = QLatin1String(key);
        }
    };
    std::optional<QStringList> targets;
    std::optional<Json> rateLimits;
    bool rateLimitsOk = true;
    for (const ServerSettingDescriptor &row : serverSettingTable()) {
        const QString key = QLatin1String(row.key);
        if (key == QLatin1String("serverName")) {
            if (m_texts.value(key).trimmed().isEmpty() && rowsOk) {
                rowsOk = false;
                firstBad = key;
            }
        } else if (key == QLatin1String("proxyCount")) {
            // The count matters only with the reverse proxy on. With it off the body carries 1, so
            // a bad number left in the field does not block the save.
            if (flag("reverseProxyEnabled"))
                check(row.key);
        } else if (key == QLatin1String("defaultJoinTargets")) {
            targets = parseDefaultJoinTargets(m_texts.value(key));
            if (!targets && rowsOk) {
                rowsOk = false;
                firstBad = key;
            }
        } else if (key == QLatin1String("rateLimits")) {
            const QString text = m_texts.value(key).trimmed();
            // Empty text is valid and leaves rateLimits without a value. Other text must parse to
            // an object: "[1]" is valid JSON but is refused.
            if (!text.isEmpty()) {
                rateLimits = json::parse(text);
                rateLimitsOk = rateLimits && rateLimits->is_object();
            }
        } else if (row.editor == SettingEditor::number || row.editor == SettingEditor::limit) {
            check(row.key);
        }
    }
    // Tested before rowsOk, so bad rate limits are reported ahead of an invalid field, wherever
    // that field stands in the table.
    if (!rateLimitsOk)
        return ServerSettingsFormProblem{ServerSettingsFormProblem::invalidRateLimits, QStringLiteral("rateLimits")};
    if (!rowsOk)
        return ServerSettingsFormProblem{ServerSettingsFormProblem::invalidField, firstBad};

    ServerSettingsSavePlan plan;
    const bool emailOn = flag("emailEnabled");
    const bool wasOn = loaded && loaded->email_activate;
    const QString address = m_texts.value(QStringLiteral("verifyEmail")).trimmed();
    const QString emailPassword = m_texts.value(QStringLiteral("emailPassword"));
    // An email step is made when the switch differs from the loaded state, or when email stays on
    // and a password was typed. Switching off needs no credentials; the other cases need both
    // address and password. The password is passed on untrimmed, as blanks may belong to it.
    if (emailOn != wasOn || (emailOn && !emailPassword.isEmpty())) {
        if (!emailOn) {
            plan.email = ServerSettingsSavePlan::EmailStep{false, std::nullopt, std::nullopt};
        } else {
            if (address.isEmpty() || emailPassword.isEmpty())
                return ServerSettingsFormProblem{ServerSettingsFormProblem::emailNeedsCredentials,
                                                 QStringLiteral("verifyEmail")};
            plan.email = ServerSettingsSavePlan::EmailStep{true, address, emailPassword};
        }
    }

    // Yields 0 for a key that was not checked above. A number added to the body therefore needs a
    // table row with a number or limit editor, or it would be sent as 0 without any error.
    const auto n = [&numbers](const char *key) { return numbers.value(QLatin1String(key)); };
    const auto t = [this](const char *key) { return json::toStd(m_texts.value(QLatin1String(key)).trimmed()); };
    Json body = Json::object();
    body["server_name"] = t("serverName");
    body["captcha"] = flag("captcha");
    body["file_last_time"] = n("fileLastTime");
    body["groups_limit"] = n("groupsLimit");
    body["single_group_max_people"] = n("singleGroupMaxPeople");
    body["max_file_size"] = n("maxFileSize");
    body["max_message_length"] = n("maxMessageLength");
    body["max_sticker_packs_per_user"] = n("maxStickerPacks");
    body["max_stickers_per_pack"] = n("maxStickersPerPack");
    body["daily_sticker_pack_creation_limit"] = n("dailyStickerPackLimit");
    body["max_sticker_size"] = n("maxStickerSize");
    body["smtp_host"] = t("smtpHost");
    body["smtp_port"] = n("smtpPort");
    body["smtp_use_ssl"] = flag("smtpUseSsl");
    body["reverse_proxy_enabled"] = flag("reverseProxyEnabled");
    body["proxy_count"] = flag("reverseProxyEnabled") ? n("proxyCount") : qint64(1);
    Json list = Json::array();
    // The dereference holds because a failed parse has already returned through rowsOk; it also
    // relies on the table having a defaultJoinTargets row.
    for (const QString &target : *targets)
        list.push_back(json::toStd(target));
    body["default_join_targets"] = std::move(list);
    body["legacy_auth_enabled"] = flag("legacyAuthEnabled");
    body["jwt_expires_seconds"] = n("jwtExpiresSeconds");
    body["jwt_refresh_expires_seconds"] = n("jwtRefreshExpiresSeconds");
    body["jwt_max_per_user"] = n("jwtMaxPerUser");
    body["min_group_name_length"] = n("minGroupNameLength");
    body["max_group_name_length"] = n("maxGroupNameLength");
    body["min_username_length"] = n("minUsernameLength");
    body["min_password_length"] = n("minPasswordLength");
    body["max_sign_length"] = n("maxSignLength");
    body["max_introduction_length"] = n("maxIntroductionLength");
    body["max_post_content_length"] = n("maxPostContentLength");
    body["max_avatar_size"] = n("maxAvatarSize");
    body["user_storage_quota"] = n("userStorageQuota");
    body["max_user_storage_quota"] = n("maxUserStorageQuota");
    body["max_sticker_storage_quota"] = n("maxStickerStorageQuota");
    body["file_download_mode"] = json::toStd(m_fileDownloadMode);
    body["media_features"] = flag("mediaFeatures");
    body["features"] = m_features.toJson();
    body["allow_register"] = flag("allowRegister");
    body["external_auth_url"] = t("externalAuthUrl");
    body["platform_auth_enabled"] = flag("platformAuthEnabled");
    body["platform_auth_issuer"] = t("platformAuthIssuer");
    body["platform_auth_allow_ips"] = t("platformAuthAllowIps");
    // Clearing wins over a token typed at the same time. With neither, the key is left out of the
    // body altogether.
    const QString token = m_texts.value(QStringLiteral("platformAuthSharedToken")).trimmed();
    if (flag("platformAuthTokenClear"))
        body["platform_auth_shared_token"] = "";
    else if (!token.isEmpty())
        body["platform_auth_shared_token"] = json::toStd(token);
    plan.updateBody = std::move(body);

    plan.captchaEnabled = flag("captcha");
    plan.captchaProvider = m_captchaProvider;
    const QString siteKey = m_texts.value(QStringLiteral("captchaSiteKey")).trimmed();
    // A blank site key or secret is not put into the plan, so the plan shows whether one was
    // entered. The secret, unlike the site key, keeps its surrounding blanks.
    if (!siteKey.isEmpty())
        plan.captchaSiteKey = siteKey;
    const QString secret = m_texts.value(QStringLiteral("captchaSecret"));
    if (!secret.isEmpty())
        plan.captchaSecret = secret;
    // Rate limits travel only in this field and are not part of updateBody, whereas the features
    // and the captcha switch appear in both places.
    plan.rateLimits = rateLimits;
    plan.features = m_features;
    return plan;
}

} // namespace pm
