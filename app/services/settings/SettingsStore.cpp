// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsStore.h"

#include "core/Detached.h"
#include "core/Json.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"

#include <QJSEngine>

#include <limits>
#include <stdexcept>

namespace pm {

namespace {

// Settings are read from and written to the platform's preferences channel, with their types
// checked on the way out. ensureLoaded must have found the channel before reads see anything;
// until then they yield the fallback or nothing. Reads go through typedValue, which sorts stored
// and wanted types into the coarse kinds below and converts between them. Writes of every type end
// in write, which loads the store if needed, stores or removes the value, and only then tells
// listeners through the key's change counter and the changed signal.
enum class Kind { None, Bool, Text, Integer, Float };

// Folds the integer widths and both signs into one kind, so a value stored as int still matches a
// reader asking for qint64. Anything unlisted, such as a list or an invalid type, is None and can
// be neither read nor written as a plain setting.
Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool: return Kind::Bool;
    case QMetaType::QString: return Kind::Text;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return Kind::Integer;
    case QMetaType::Float:
    case QMetaType::Double: return Kind::Float;
    default: return Kind::None;
    }
}

// The stored value as the wanted kind, or invalid when it is of another kind. The JSON
// file reads non-negative integers back as unsigned; those beyond qint64 are not integers here.
QVariant convert(const QVariant &stored, Kind wanted)
{
    const Kind have = kindOf(stored.metaType());
    switch (wanted) {
    case Kind::Bool:
    case Kind::Text: return have == wanted ? stored : QVariant();
    case Kind::Integer:
        if (have != Kind::Integer)
            return {};
        // Only the wide unsigned types can exceed qint64. Without this check 2^63 would come out
        // of the cast below as a negative number.
        if (stored.metaType().id() == QMetaType::ULongLong || stored.metaType().id() == QMetaType::ULong) {
            const quint64 u = stored.toULongLong();
            if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
                return {};
        }
        // Whatever width was stored, the result is a qint64, so callers have one integer type to
        // deal with.
        return QVariant::fromValue<qint64>(stored.toLongLong());
    case Kind::Float:
        // Integers are welcome here, so a stored 1 serves a double setting as 1.0. The reverse is
        // refused above, as it could lose a fraction.
        if (have == Kind::Float || have == Kind::Integer)
            return QVariant::fromValue<double>(stored.toDouble());
        return {};
    case Kind::None: break;
    }
    return {};
}

QString kindName(Kind k)
{
    switch (k) {
    case Kind::Bool: return QStringLiteral("boolean");
    case Kind::Text: return QStringLiteral("text");
    case Kind::Integer: return QStringLiteral("integer");
    case Kind::Float: return QStringLiteral("floating point");
    case Kind::None: break;
    }
    return QStringLiteral("other");
}

} // namespace

SettingsStore *SettingsStore::create(QQmlEngine *, QJSEngine *)
{
    SettingsStore *store = &instance();
    // The store is the C++ singleton, which C++ code uses too. Without this call the QML engine
    // would take ownership of the returned object and delete it.
    QJSEngine::setObjectOwnership(store, QJSEngine::CppOwnership);
    return store;
}

QCoro::Task<void> SettingsStore::ensureLoaded()
{
    // Makes repeated calls cheap, which matters because every write comes through here.
    if (m_loaded && m_preferences)
        co_return;
    auto *prefs = platform::PlatformRegistry::instance().get<platform::PreferencesChannel>(
        platform::names::kPreferences);
    if (!prefs)
        throw std::runtime_error("SettingsStore.ensureLoaded: no preferences store is registered");
    if (!prefs->isAvailable())
        throw std::runtime_error("SettingsStore.ensureLoaded: preferences store unavailable: "
                                 + prefs->unavailableReason().toStdString());
    m_preferences = prefs;
    // loadedChanged is sent only on the first successful load. Both members are set before it, so
    // a handler can read settings at once.
    const bool was = m_loaded;
    m_loaded = true;
    if (!was)
        emit loadedChanged();
}

QVariant SettingsStore::typedValue(const QString &key, QMetaType type) const
{
    if (!m_loaded || !m_preferences)
        return {};
    const QVariant stored = m_preferences->value(key);
    if (!stored.isValid() || stored.isNull())
        return {};
    const Kind wanted = kindOf(type);
    QVariant out = convert(stored, wanted);
    // convert also returns invalid for integers beyond qint64, so those are reported here as well.
    // The key stays marked until afterWrite clears it.
    if (!out.isValid() && !m_reportedMismatches.contains(key)) {
        // Once per key: views read settings at every build.
        m_reportedMismatches.insert(key);
        appLogger().warning(QStringLiteral("SettingsStore.get: stored value of key %1 is not %2; using the default")
                                .arg(key, kindName(wanted)));
    }
    return out;
}

QVariant SettingsStore::value(const QString &key, const QVariant &fallback) const
{
    const Kind wanted = kindOf(fallback.metaType());
    // The fallback's type decides what to look for. A fallback of no known kind, such as an
    // invalid QVariant from QML, is returned without a lookup.
    if (wanted == Kind::None)
        return fallback;
    const QVariant v = typedValue(key, fallback.metaType());
    if (!v.isValid())
        return fallback;
    // Hand back the fallback's own type, so QML sees an int where it passed one.
    QVariant out = v;
    // For example, with an int fallback of 5 and a stored 7, typedValue gives a qint64 7, which
    // becomes an int here.
    if (out.metaType() != fallback.metaType() && out.canConvert(fallback.metaType()))
        out.convert(fallback.metaType());
    return out;
}

// Key and value are taken by copy because the coroutine can outlive its caller's arguments. The
// set overloads take references but are plain functions, so the copies are made before they
// return.
QCoro::Task<void> SettingsStore::write(QString key, QVariant value)
{
    co_await ensureLoaded();
    bool ok = false;
    // An invalid value means removal; remove and setJson without a value rely on this.
    if (value.isValid())
        ok = m_preferences->setValue(key, value);
    else
        ok = m_preferences->remove(key);
    // Throwing before afterWrite means listeners never hear of a change that was not stored.
    if (!ok)
        throw std::runtime_error("SettingsStore: writing key " + key.toStdString() + " failed");
    afterWrite(key);
}

void SettingsStore::afterWrite(const QString &key)
{
    // The new value may be of the wrong kind as well, and then deserves its own warning.
    m_reportedMismatches.remove(key);
    // Keys nobody asked a counter for yield null here. The counter moves before the signal, so
    // handlers of changed already see it bumped.
    if (auto *counter = m_changeCounters.value(key))
        counter->bump();
    emit changed(key);
}

QCoro::Task<void> SettingsStore::set(const QString &key, bool value) { return write(key, QVariant(value)); }
QCoro::Task<void> SettingsStore::set(const QString &key, const QString &value) { return write(key, QVariant(value)); }
QCoro::Task<void> SettingsStore::set(const QString &key, qint64 value)
{
    return write(key, QVariant::fromValue<qint64>(value));
}
QCoro::Task<void> SettingsStore::set(const QString &key, double value) { return write(key, QVariant(value)); }

// False means only that the type is unsupported and nothing was written; a store that refuses the
// value makes write throw instead. Values are first brought to the four types the set overloads
// use, so an int from QML is stored as qint64.
QCoro::Task<bool> SettingsStore::setVariant(QString key, QVariant value)
{
    QVariant v;
    switch (kindOf(value.metaType())) {
    case Kind::Bool: v = value.toBool(); break;
    case Kind::Text: v = value.toString(); break;
    case Kind::Integer: v = QVariant::fromValue<qint64>(value.toLongLong()); break;
    case Kind::Float: v = value.toDouble(); break;
    case Kind::None:
        appLogger().error(QStringLiteral("SettingsStore.set: unsupported value type %1 for key %2; not written")
                              .arg(QString::fromUtf8(value.metaType().name() ? value.metaType().name() : "none"), key));
        co_return false;
    }
    co_await write(key, v);
    co_return true;
}

// For callers that cannot await, such as QML bindings. It returns before the outcome is known, and
// the false for an unsupported type is dropped after being logged.
void SettingsStore::setValue(const QString &key, const QVariant &value)
{
    runDetached(setVariant(key, value), QStringLiteral("SettingsStore.setValue"));
}

// A missing value, an empty text or a store not yet loaded gives nullopt silently; a value that is
// not text, does not parse or is no object is logged on each call.
std::optional<Json> SettingsStore::getJson(const QString &key) const
{
    if (!m_loaded || !m_preferences)
        return std::nullopt;
    const QVariant stored = m_preferences->value(key);
    if (!stored.isValid() || stored.isNull())
        return std::nullopt;
    if (stored.metaType().id() != QMetaType::QString) {
        appLogger().error(QStringLiteral("Failed to decode JSON setting for key: ") + key,
                          QStringLiteral("stored value is not a text"));
        return std::nullopt;
    }
    const QString text = stored.toString();
    if (text.isEmpty())
        return std::nullopt;
    QString error;
    auto parsed = json::parse(text, &error);
    if (!parsed) {
        appLogger().error(QStringLiteral("Failed to decode JSON setting for key: ") + key, error);
        return std::nullopt;
    }
    if (!parsed->is_object()) {
        appLogger().error(QStringLiteral("Failed to decode JSON setting for key: ") + key,
                          QStringLiteral("top-level value is not an object"));
        return std::nullopt;
    }
    return parsed;
}

QCoro::Task<void> SettingsStore::setJson(const QString &key, const std::optional<Json> &value)
{
    // No value removes the key, after which getJson gives nullopt again.
    if (!value)
        return write(key, QVariant());
    return write(key, QVariant(json::dumpString(*value)));
}

QCoro::Task<void> SettingsStore::remove(const QString &key) { return write(key, QVariant()); }

// Creates the counter on first request and returns the same one for that key from then on, so
// everyone watching a key shares it.
SettingChangeCounter *SettingsStore::changeCounter(const QString &key)
{
    auto it = m_changeCounters.find(key);
    if (it == m_changeCounters.end())
        it = m_changeCounters.insert(key, new SettingChangeCounter(this));
    // The map keeps the pointer and afterWrite uses it later, so the QML engine must not delete
    // the object when a script lets go of it.
    QJSEngine::setObjectOwnership(it.value(), QJSEngine::CppOwnership);
    return it.value();
}

} // namespace pm
