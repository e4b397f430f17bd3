// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/JsonFwd.h"
#include "core/Service.h"
#include "services/settings/SettingsKeys.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <type_traits>

class QQmlEngine;
class QJSEngine;

namespace pm::platform {
class PreferencesChannel;
}

namespace pm {

/// Counts the writes to one settings key, for views that rebuild when that key changes.
class SettingChangeCounter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Obtained from SettingsStore.changeCounter")
    Q_PROPERTY(int value READ value NOTIFY valueChanged)
public:
    using QObject::QObject;
    [[nodiscard]] int value() const { return m_value; }
    void bump()
    {
        ++m_value;
        emit valueChanged(m_value);
    }

signals:
    void valueChanged(int value);

private:
    int m_value = 0;
};

/// The one way the program reads and writes user settings, on top of the platform's
/// preferences store. Defaults live at each call; the store holds none.
///
///   co_await SettingsStore::instance().ensureLoaded();
///   const QString theme = SettingsStore::instance().get<QString>("theme", "system");
///   co_await SettingsStore::instance().set("theme", QStringLiteral("dark"));
class SettingsStore : public QObject, public Service<SettingsStore> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool loaded READ isLoaded NOTIFY loadedChanged)
    friend class Service<SettingsStore>;

public:
    static SettingsStore *create(QQmlEngine *, QJSEngine *);

    /// Opens the preferences store once; later calls return at once. Throws when the
    /// platform has no usable preferences store.
    QCoro::Task<void> ensureLoaded();
    [[nodiscard]] bool isLoaded() const { return m_loaded; }

    /// The stored value of type T, or fallback when not loaded, absent, or stored with
    /// another type. T is one of bool, QString, qint64 and double (an integer stored
    /// under a floating-point setting reads as that number).
    template <typename T>
    [[nodiscard]] T get(const QString &key, const T &fallback) const
    {
        static_assert(
            std::is_same_v<
                T, bool> || std::is_same_v<T, QString> || std::is_same_v<T, qint64> || std::is_same_v<T, double>,
            "settings are bool, QString, qint64 or double");
        const QVariant v = typedValue(key, QMetaType::fromType<T>());
        return v.isValid() ? v.value<T>() : fallback;
    }
    [[nodiscard]] QString get(const QString &key, const char *fallback) const
    {
        return get<QString>(key, QString::fromUtf8(fallback));
    }
    [[nodiscard]] qint64 get(const QString &key, int fallback) const { return get<qint64>(key, fallback); }
    /// A setting of the table in SettingsKeys.h, with its one default.
    template <typename T>
    [[nodiscard]] T get(const settings::Setting<T> &setting) const
    {
        return get<T>(setting.key.toString(), setting.fallback);
    }
    [[nodiscard]] QString get(const settings::Setting<QStringView> &setting) const
    {
        return get<QString>(setting.key.toString(), setting.fallback.toString());
    }

    /// The stored value when it has the type of fallback; otherwise (also for a fallback
    /// of none of the four types) fallback. For QML and generic readers such as the settings screen.
    Q_INVOKABLE [[nodiscard]] QVariant value(const QString &key, const QVariant &fallback) const;

    QCoro::Task<void> set(const QString &key, bool value);
    QCoro::Task<void> set(const QString &key, const QString &value);
    QCoro::Task<void> set(const QString &key, const char *value) { return set(key, QString::fromUtf8(value)); }
    QCoro::Task<void> set(const QString &key, qint64 value);
    QCoro::Task<void> set(const QString &key, int value) { return set(key, static_cast<qint64>(value)); }
    QCoro::Task<void> set(const QString &key, double value);
    /// Writes by the value's type; a value of none of the four types is logged and not written (false).
    QCoro::Task<bool> setVariant(QString key, QVariant value);
    /// Fire-and-forget form of setVariant for QML.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);

    /// The stored text decoded as a JSON object, or nullopt (not loaded, absent, empty, or not an object).
    [[nodiscard]] std::optional<Json> getJson(const QString &key) const;
    /// nullopt removes the key; otherwise stores the compact JSON text of the object.
    QCoro::Task<void> setJson(const QString &key, const std::optional<Json> &value);

    QCoro::Task<void> remove(const QString &key);

    /// The counter of key, created at 0 on first request and kept for the life of the store.
    Q_INVOKABLE pm::SettingChangeCounter *changeCounter(const QString &key);

signals:
    /// After every set, setJson and remove, once its write has completed.
    void changed(const QString &key);
    void loadedChanged();

private:
    SettingsStore() = default;
    [[nodiscard]] QVariant typedValue(const QString &key, QMetaType type) const;
    QCoro::Task<void> write(QString key, QVariant value);
    void afterWrite(const QString &key);

    QPointer<platform::PreferencesChannel> m_preferences;
    bool m_loaded = false;
    QHash<QString, SettingChangeCounter *> m_changeCounters;
    mutable QSet<QString> m_reportedMismatches;
};

} // namespace pm
