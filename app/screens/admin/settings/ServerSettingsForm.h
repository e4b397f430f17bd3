// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ServerSettingRows.h"
#include "core/JsonType.h"
#include "services/api/info/ServerInfo.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <optional>
#include <variant>

namespace pm {

/// A whole number at or above the minimum, or -1 where unlimited is allowed; none otherwise.
[[nodiscard]] std::optional<qint64> parseLimitField(const QString &text, qint64 minimum, bool allowUnlimited = false);
/// The U and G targets of the text in first-seen order, upper case, each once; none when a piece
/// is neither "U" nor "G" followed by a number without a leading zero.
[[nodiscard]] std::optional<QStringList> parseDefaultJoinTargets(const QString &text);

/// The requests one save sends, in the order they go out.
struct ServerSettingsSavePlan {
    struct EmailStep {
        bool enable = false;
        std::optional<QString> verifyEmail;
        std::optional<QString> emailPassword;
    };
    std::optional<EmailStep> email;
    Json updateBody;
    bool captchaEnabled = false;
    QString captchaProvider;
    std::optional<QString> captchaSiteKey;
    std::optional<QString> captchaSecret;
    std::optional<Json> rateLimits; // none clears them
    ServerFeatures features;
};

/// Why a form cannot be saved; `row` is the first row that does not read.
struct ServerSettingsFormProblem {
    enum Kind { invalidField, invalidRateLimits, emailNeedsCredentials };
    Kind kind = invalidField;
    QString row;
};

/// The values the server settings rows edit, the snapshot they are compared with, and the
/// Unlimited switches of the limit rows. Holds no view and calls no server.
class ServerSettingsForm {
public:
    /// The 37 text fields, in the order their changes are tracked.
    static const std::array<const char *, 37> kTextKeys;
    /// The 15 limit rows, whose -1 means unlimited.
    static const std::array<const char *, 15> kLimitKeys;
    /// The 12 other values, in the order the unsaved-changes check compares them.
    static const std::array<const char *, 12> kNonTextKeys;

    ServerSettingsForm();

    [[nodiscard]] static bool isTextKey(const QString &key);
    [[nodiscard]] static bool isLimitKey(const QString &key);

    /// A text field, a switch, a choice or a feature switch by its row key; invalid for others.
    [[nodiscard]] QVariant value(const QString &key) const;
    /// Stores the value; false when the key is unknown or the value is the same.
    bool setValue(const QString &key, const QVariant &value);
    [[nodiscard]] QString text(const QString &key) const { return m_texts.value(key); }

    [[nodiscard]] bool isVisible(const ServerSettingDescriptor &row, bool infoLoaded) const;

    [[nodiscard]] const QSet<QString> &unlimitedKeys() const { return m_unlimited; }
    [[nodiscard]] bool isUnlimited(const QString &key) const { return m_unlimited.contains(key); }
    /// Switches a limit row to or from unlimited; false for another key.
    bool toggleUnlimited(const QString &key, bool on);
    [[nodiscard]] std::optional<QString> previousValue(const QString &key) const { return m_previous.value(key); }

    /// The 12 other values as comparable texts.
    [[nodiscard]] QStringList nonTextValues() const;
    [[nodiscard]] bool hasBaseline() const { return m_baseline.has_value(); }
    [[nodiscard]] bool computeDirty() const;
    void takeBaseline();
    void clearBaseline();
    /// Fills every value from the server's answer (secrets empty) and takes a new baseline.
    void apply(const ServerInfo &info);

    [[nodiscard]] const ServerFeatures &features() const { return m_features; }
    [[nodiscard]] bool platformAuthTokenSet() const { return m_platformAuthTokenSet; }

    /// What a save sends, or why it cannot; `loaded` is the configuration the form was filled from.
    [[nodiscard]] std::variant<ServerSettingsSavePlan, ServerSettingsFormProblem>
    savePlan(const ServerInfo *loaded) const;

private:
    struct Baseline {
        QHash<QString, QString> texts;
        QSet<QString> unlimited;
        QStringList nonText;
    };
    [[nodiscard]] bool flag(const char *key) const { return m_flags.value(QLatin1String(key)); }

    QHash<QString, QString> m_texts;
    QHash<QString, bool> m_flags; // the boolean ones of the 12
    QString m_captchaProvider = QStringLiteral("image");
    QString m_fileDownloadMode = QStringLiteral("redirect");
    ServerFeatures m_features;
    bool m_platformAuthTokenSet = false;
    QSet<QString> m_unlimited;
    QHash<QString, std::optional<QString>> m_previous;
    std::optional<Baseline> m_baseline;
};

} // namespace pm
