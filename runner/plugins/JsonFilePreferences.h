// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Json.h"
#include "platform/PreferencesChannel.h"

namespace pm::runner {

/// Preferences kept as one JSON object in the application-support folder
/// ("shared_preferences.json"); every write replaces the file atomically.
class JsonFilePreferences final : public platform::PreferencesChannel {
    Q_OBJECT
public:
    static constexpr auto kFileName = "shared_preferences.json";

    explicit JsonFilePreferences(QString name, QString path = {});

    QVariant value(const QString &key) const override;
    bool contains(const QString &key) const override;
    QStringList keys() const override;
    bool setValue(const QString &key, const QVariant &value) override;
    bool remove(const QString &key) override;
    bool clear() override;
    QString filePath() const override;
    void reload() override;

private:
    void ensureLoaded() const;
    bool save();

    QString m_path; // empty: resolved on first use, after the profile folder is known
    mutable bool m_loaded = false;
    mutable Json m_data = Json::object();
};

} // namespace pm::runner
