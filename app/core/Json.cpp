// SPDX-License-Identifier: GPL-3.0-or-later
#include "Json.h"

#include <QVariantList>
#include <QVariantMap>

namespace pm::json {

std::optional<Json> parse(QByteArrayView text, QString *error)
{
    try {
        return Json::parse(text.begin(), text.end());
    } catch (const Json::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QByteArray dump(const Json &value)
{
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

const Json *member(const Json &object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<QString> string(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return toQt(v->get_ref<const std::string &>());
}

std::optional<qint64> exactInteger(const Json &v)
{
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        if (u > static_cast<quint64>(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return static_cast<qint64>(u);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    return std::nullopt;
}

std::optional<qint64> integer(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    return v ? exactInteger(*v) : std::nullopt;
}

std::optional<double> number(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::optional<bool> boolean(const Json &object, std::string_view key)
{
    const Json *v = member(object, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

QVariant toVariant(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null:
    case Json::value_t::discarded: return QVariant::fromValue(nullptr);
    case Json::value_t::boolean: return value.get<bool>();
    case Json::value_t::number_integer: return QVariant::fromValue<qint64>(value.get<qint64>());
    case Json::value_t::number_unsigned: return QVariant::fromValue<quint64>(value.get<quint64>());
    case Json::value_t::number_float: return value.get<double>();
    case Json::value_t::string: return toQt(value.get_ref<const std::string &>());
    case Json::value_t::binary: return QVariant();
    case Json::value_t::array: {
        QVariantList list;
        list.reserve(static_cast<qsizetype>(value.size()));
        for (const auto &item : value)
            list.append(toVariant(item));
        return list;
    }
    case Json::value_t::object: {
        QVariantMap map;
        for (auto it = value.begin(); it != value.end(); ++it)
            map.insert(toQt(it.key()), toVariant(it.value()));
        return map;
    }
    }
    return QVariant();
}

Json fromVariant(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return nullptr;
    switch (value.metaType().id()) {
    case QMetaType::Bool: return value.toBool();
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: return value.toLongLong();
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar: return value.toULongLong();
    case QMetaType::Float:
    case QMetaType::Double: return value.toDouble();
    case QMetaType::QString: return toStd(value.toString());
    case QMetaType::QByteArray: return value.toByteArray().toStdString();
    case QMetaType::QStringList: {
        Json arr = Json::array();
        for (const auto &s : value.toStringList())
            arr.push_back(toStd(s));
        return arr;
    }
    default: break;
    }
    if (value.canConvert<QVariantMap>() && value.metaType().id() == QMetaType::QVariantMap) {
        Json obj = Json::object();
        const auto map = value.toMap();
        for (auto it = map.begin(); it != map.end(); ++it)
            obj[toStd(it.key())] = fromVariant(it.value());
        return obj;
    }
    if (value.canConvert<QVariantList>()) {
        Json arr = Json::array();
        for (const auto &item : value.toList())
            arr.push_back(fromVariant(item));
        return arr;
    }
    return toStd(value.toString());
}

} // namespace pm::json
