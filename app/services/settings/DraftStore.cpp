// SPDX-License-Identifier: GPL-3.0-or-later
#include "DraftStore.h"

#include "core/Clock.h"
#include "core/Json.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/settings/PrefsKeys.h"
#include "services/settings/SettingsStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

#include <algorithm>
#include <stdexcept>

namespace pm {

namespace {

// Stores drafts and acknowledged group hints in the platform's preferences, under keys that name
// the kind, account, scope and encoded id. attach sets the account and detach drops it; without
// one, keyFor and draftPrefix return nullopt and the operations do nothing or report nothing. Each
// draft has a second entry with its save time, written and removed along with it. Listing and
// clearing have no index: they scan all keys by prefix and read scope and id back out of the key
// text. A missing or refusing preferences store raises an exception.
const QString kDraftKind = QStringLiteral("draft");
const QString kAckKind = QStringLiteral("ack");
const QString kEnterHintScope = QStringLiteral("group_enter_hint");
// Must stay equal to what keyFor writes for kDraftKind, since draftPrefix and timeKeyOf depend on
// it.
const QString kDraftKeyStart = QStringLiteral("pellmar_draft_");
// "draftmeta_" does not begin with "draft_", so scans for drafts pass over the time entries.
const QString kTimeKeyStart = QStringLiteral("pellmar_draftmeta_");

QString base64Url(const QString &text)
{
    // This alphabet includes "_", the separator of the keys, and the "=" padding is kept, so a
    // code's length is a multiple of four. "1" becomes "MQ==".
    return QString::fromLatin1(text.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

/// The id a code stands for, only when encoding that id gives the code back: a key that was
/// not written from an id would not be found again by it.
std::optional<QString> exactId(const QString &code)
{
    const QString id = DraftStore::decodeId(code);
    // decodeId returns an unreadable code unchanged; encoding that makes it longer, so it fails
    // this test too.
    if (base64Url(id) != code)
        return std::nullopt;
    return id;
}

// Swaps the key's start and keeps the rest, so a draft and its time share account, scope and id.
QString timeKeyOf(const QString &draftKey) { return kTimeKeyStart + draftKey.mid(kDraftKeyStart.size()); }

platform::PreferencesChannel &preferences()
{
    auto *prefs = platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
    if (!prefs || !prefs->isAvailable())
        throw std::runtime_error("DraftStore: no preferences store");
    return *prefs;
}

void store(platform::PreferencesChannel &prefs, const QString &key, const QVariant &value)
{
    // A refused write becomes an exception, so a caller cannot take an unsaved draft for a saved
    // one.
    if (!prefs.setValue(key, value))
        throw std::runtime_error("DraftStore: the preferences store refused to write " + key.toStdString());
}

void removeKey(platform::PreferencesChannel &prefs, const QString &key)
{
    if (!prefs.remove(key))
        throw std::runtime_error("DraftStore: the preferences store refused to remove " + key.toStdString());
}

void removeDraftAndTime(platform::PreferencesChannel &prefs, const QString &draftKey)
{
    removeKey(prefs, draftKey);
    removeKey(prefs, timeKeyOf(draftKey));
}

std::optional<QJsonObject> readObject(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

/// The family by the first "_"-separated part of what follows the account prefix.
QString familyOfRest(const QString &rest) { return DraftStore::familyOf(rest.section(QLatin1Char('_'), 0, 0)); }

} // namespace

// A missing or non-string title reads as empty text.
QString SavedDraft::title() const { return meta.value(QStringLiteral("title")).toString().trimmed(); }

QString SavedDraft::content() const { return meta.value(QStringLiteral("content")).toString().trimmed(); }

QList<FileAttachmentInfo> SavedDraft::attachments() const
{
    QList<FileAttachmentInfo> out;
    const QJsonValue list = meta.value(QStringLiteral("attachments"));
    if (!list.isArray())
        return out;
    for (const QJsonValue &entry : list.toArray()) {
        if (!entry.isObject())
            continue;
        // The entry goes through compact text because FileAttachmentInfo reads the other JSON
        // type, Json, not QJsonObject.
        const std::optional<Json> value = json::parse(
            QByteArrayView(QJsonDocument(entry.toObject()).toJson(QJsonDocument::Compact)));
        if (value)
            out.append(FileAttachmentInfo::fromJson(*value));
    }
    return out;
}

void DraftStore::attach(const SessionContext &context) { m_account = accountText(context.baseUrl, context.uid); }

void DraftStore::detach() { m_account.reset(); }

QString DraftStore::accountText(const QString &baseUrl, qint64 uid)
{
    // The server address is part of the account, so the same uid on two servers has separate
    // drafts.
    return base64Url(baseUrl + QLatin1Char(':') + QString::number(uid));
}

std::optional<QString> DraftStore::keyFor(const QString &kind, const QString &scope, const QString &id) const
{
    if (!m_account)
        return std::nullopt;
    // For scope "a_7" and id "1" the key ends in "_a_7_MQ==".
    return QStringLiteral("pellmar_") + kind + QLatin1Char('_') + *m_account + QLatin1Char('_') + scope
        + QLatin1Char('_') + base64Url(id);
}

bool DraftStore::isEnabled(const QString &scope)
{
    // Every scope outside the chat family follows the forum setting.
    const auto &setting = familyOf(scope) == kChatFamily ? settings::saveChatDrafts : settings::saveForumDrafts;
    return SettingsStore::instance().get(setting);
}

QString DraftStore::familyOf(const QString &scope) { return scope == kChatScope ? kChatFamily : kForumFamily; }

QCoro::Task<void> DraftStore::saveDraft(QString scope, QString id, QJsonObject values)
{
    // With saving switched off, a draft stored earlier is neither replaced nor removed.
    if (!isEnabled(scope))
        co_return;
    const std::optional<QString> key = keyFor(kDraftKind, scope, id);
    if (!key)
        co_return;
    platform::PreferencesChannel &prefs = preferences();
    bool anyContent = false;
    for (auto it = values.constBegin(); it != values.constEnd() && !anyContent; ++it)
        anyContent = hasContent(it.value());
    // Saving values that are all empty deletes the stored draft, so an emptied editor leaves
    // nothing behind.
    if (!anyContent) {
        removeDraftAndTime(prefs, *key);
        co_return;
    }
    // The text is written before its time: if the second write throws, the draft itself is already
    // stored.
    store(prefs, *key, QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact)));
    store(prefs, timeKeyOf(*key), QVariant::fromValue<qint64>(nowMs()));
}

QCoro::Task<std::optional<QJsonObject>> DraftStore::loadDraft(QString scope, QString id)
{
    // Switching the setting off hides a stored draft without deleting it.
    if (!isEnabled(scope))
        co_return std::nullopt;
    const std::optional<QString> key = keyFor(kDraftKind, scope, id);
    if (!key)
        co_return std::nullopt;
    const std::optional<QString> text = prefs::get(preferences(), prefs::Pref<QString>{*key});
    if (!text)
        co_return std::nullopt;
    co_return readObject(*text);
}

QCoro::Task<void> DraftStore::deleteDraft(QString scope, QString id)
{
    // Does not ask isEnabled, so a draft can be deleted while saving is switched off.
    const std::optional<QString> key = keyFor(kDraftKind, scope, id);
    if (!key)
        co_return;
    removeDraftAndTime(preferences(), *key);
}

std::optional<QString> DraftStore::draftPrefix() const
{
    if (!m_account)
        return std::nullopt;
    return kDraftKeyStart + *m_account + QLatin1Char('_');
}

QCoro::Task<void> DraftStore::clear(QString family)
{
    const std::optional<QString> prefix = draftPrefix();
    if (!prefix)
        co_return;
    platform::PreferencesChannel &prefs = preferences();
    // Keys are gathered first and removed afterwards, so the store does not change during the
    // scan.
    QStringList doomed;
    for (const QString &key : prefs.keys()) {
        if (key.startsWith(*prefix) && familyOfRest(key.mid(prefix->size())) == family)
            doomed.append(key);
    }
    // The time entries go with their drafts, so nothing of a cleared draft stays behind.
    for (const QString &key : doomed)
        removeDraftAndTime(prefs, key);
}

std::optional<std::pair<QString, QString>> DraftStore::splitScopeAndId(const QString &rest)
{
    // Scopes and id codes may both hold "_". The first split whose code is an id's exact code is
    // the one: a shorter split of a forum scope leaves "post_..." or "create_...", whose lengths
    // no code has, or "comment_...", which is no UTF-8.
    for (qsizetype i = rest.indexOf(QLatin1Char('_')); i > 0; i = rest.indexOf(QLatin1Char('_'), i + 1)) {
        // For "a_7_MQ==" the first split leaves "7_MQ==", six characters and so no code; the next
        // leaves "MQ==", giving scope "a_7" and id "1".
        if (const std::optional<QString> id = exactId(rest.mid(i + 1)))
            return std::pair(rest.left(i), *id);
    }
    return std::nullopt;
}

QCoro::Task<QList<SavedDraft>> DraftStore::listForumDrafts()
{
    QList<SavedDraft> drafts;
    const std::optional<QString> prefix = draftPrefix();
    if (!prefix)
        co_return drafts;
    platform::PreferencesChannel &prefs = preferences();
    for (const QString &key : prefs.keys()) {
        if (!key.startsWith(*prefix))
            continue;
        const QString rest = key.mid(prefix->size());
        // The first part of the scope is enough to tell the family, so other drafts are skipped
        // before the costlier split.
        if (familyOfRest(rest) != kForumFamily)
            continue;
        const auto scopeAndId = splitScopeAndId(rest);
        if (!scopeAndId)
            continue;
        const std::optional<QString> text = prefs::get(prefs, prefs::Pref<QString>{key});
        // A draft whose text is missing or is no JSON object is left out of the list; the others
        // still appear.
        std::optional<QJsonObject> values = text ? readObject(*text) : std::nullopt;
        if (!values)
            continue;
        const QString timeKey = timeKeyOf(key);
        // A missing save time does not drop the draft; compareSaved puts it after the dated ones.
        drafts.append(SavedDraft{scopeAndId->first, scopeAndId->second, std::move(*values),
                                 prefs::get(prefs, prefs::Pref<qint64>{timeKey})});
    }
    std::sort(drafts.begin(), drafts.end(), compareSaved);
    co_return drafts;
}

QCoro::Task<bool> DraftStore::isEnterHintAcked(qint64 gid, QString hint)
{
    const std::optional<QString> key = keyFor(kAckKind, kEnterHintScope, QString::number(gid));
    if (!key)
        co_return false;
    const std::optional<QString> acked = prefs::get(preferences(), prefs::Pref<QString>{*key});
    // The whole hint text is compared, so a group whose hint has changed counts as not
    // acknowledged.
    co_return acked &&*acked == hint;
}

QCoro::Task<void> DraftStore::ackEnterHint(qint64 gid, QString hint)
{
    const std::optional<QString> key = keyFor(kAckKind, kEnterHintScope, QString::number(gid));
    if (!key)
        co_return;
    // One entry per group: acknowledging a new hint overwrites the previous one.
    store(preferences(), *key, hint);
}

QString DraftStore::decodeId(const QString &code)
{
    const QByteArray ascii = code.toUtf8();
    // Any non-ASCII character takes more UTF-8 bytes than UTF-16 units, so equal sizes mean pure
    // ASCII.
    if (ascii.size() != code.size())
        return code;
    const QByteArray::FromBase64Result bytes = QByteArray::fromBase64Encoding(
        ascii, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!bytes)
        return code;
    // Stateless makes a sequence cut off at the end an error instead of being held for more input.
    // ConvertInitialBom keeps a leading byte order mark, without which such an id would not encode
    // back to its code.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString runs the decoder, so hasError means something only after this
    // line.
    const QString id = utf8(*bytes);
    if (utf8.hasError())
        return code;
    return id;
}

bool DraftStore::hasContent(const QJsonValue &value)
{
    // Whitespace, false and 0 all count as content; only null, undefined and empty strings, arrays
    // or objects do not.
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return false;
    case QJsonValue::String: return !value.toString().isEmpty();
    case QJsonValue::Array: return !value.toArray().isEmpty();
    case QJsonValue::Object: return !value.toObject().isEmpty();
    case QJsonValue::Bool:
    case QJsonValue::Double: return true;
    }
    return true;
}

bool DraftStore::compareSaved(const SavedDraft &a, const SavedDraft &b)
{
    // Dated drafts come before undated ones. Past this test both have a time or neither has, so
    // checking a alone is enough below.
    if (a.updatedAt.has_value() != b.updatedAt.has_value())
        return a.updatedAt.has_value();
    if (a.updatedAt && *a.updatedAt != *b.updatedAt)
        return *a.updatedAt > *b.updatedAt;
    // Equal times fall back to key and then kind, which keeps the order steady between listings.
    if (a.key != b.key)
        return a.key < b.key;
    return a.kind < b.kind;
}

} // namespace pm
