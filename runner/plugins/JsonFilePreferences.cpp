// SPDX-License-Identifier: GPL-3.0-or-later
#include "JsonFilePreferences.h"

#include "core/Json.h"
#include "core/Log.h"
#include "core/Paths.h"

#include <QFile>
#include <QSaveFile>

namespace pm::runner {

JsonFilePreferences::JsonFilePreferences(QString name, QString path)
    : PreferencesChannel(std::move(name)), m_path(std::move(path))
{}

QString JsonFilePreferences::filePath() const
{
    return m_path.isEmpty() ? paths::supportFile(QString::fromLatin1(kFileName)) : m_path;
}

void JsonFilePreferences::ensureLoaded() const
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_data = Json::object();
    QFile file(filePath());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        appLogger().error(QStringLiteral("JsonFilePreferences.load failed"), file.errorString());
        return;
    }
    const QByteArray text = file.readAll();
    if (text.trimmed().isEmpty())
        return;
    QString error;
    auto parsed = json::parse(QByteArrayView(text), &error);
    if (!parsed || !parsed->is_object()) {
        // The start-up repair rewrites such a file; until then nothing is read from it.
        appLogger().warning(QStringLiteral("JsonFilePreferences.load: file is not a JSON object"), error);
        return;
    }
    m_data = std::move(*parsed);
}

void JsonFilePreferences::reload()
{
    m_loaded = false;
    ensureLoaded();
}

QVariant JsonFilePreferences::value(const QString &key) const
{
    ensureLoaded();
    auto it = m_data.find(json::toStd(key));
    if (it == m_data.end())
        return {};
    return json::toVariant(*it);
}

bool JsonFilePreferences::contains(const QString &key) const
{
    ensureLoaded();
    return m_data.contains(json::toStd(key));
}

QStringList JsonFilePreferences::keys() const
{
    ensureLoaded();
    QStringList out;
    for (auto it = m_data.begin(); it != m_data.end(); ++it)
        out.append(json::toQt(it.key()));
    return out;
}

bool JsonFilePreferences::setValue(const QString &key, const QVariant &value)
{
    ensureLoaded();
    if (!value.isValid())
        return remove(key);
    Json encoded = json::fromVariant(value);
    const std::string k = json::toStd(key);
    auto it = m_data.find(k);
    if (it != m_data.end() && *it == encoded)
        return true;
    m_data[k] = std::move(encoded);
    const bool ok = save();
    emit valueChanged(key);
    return ok;
}

bool JsonFilePreferences::remove(const QString &key)
{
    ensureLoaded();
    if (m_data.erase(json::toStd(key)) == 0)
        return true;
    const bool ok = save();
    emit valueChanged(key);
    return ok;
}

bool JsonFilePreferences::clear()
{
    ensureLoaded();
    const QStringList old = keys();
    m_data = Json::object();
    const bool ok = save();
    for (const auto &k : old)
        emit valueChanged(k);
    return ok;
}

bool JsonFilePreferences::save()
{
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        appLogger().error(QStringLiteral("JsonFilePreferences.save failed"), file.errorString());
        return false;
    }
    file.write(json::dump(m_data));
    if (!file.commit()) {
        appLogger().error(QStringLiteral("JsonFilePreferences.save failed"), file.errorString());
        return false;
    }
    return true;
}

} // namespace pm::runner
