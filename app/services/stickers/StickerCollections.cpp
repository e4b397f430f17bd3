// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerCollections.h"

#include "StickerApi.h"
#include "StickerEditing.h"
#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "models/RecordReaders.h"
#include "platform/Channels.h"
#include "platform/PlatformRegistry.h"
#include "platform/PreferencesChannel.h"
#include "services/api/session/AuthState.h"
#include "services/settings/PrefsKeys.h"

#include <QDateTime>
#include <QPointer>

#include <algorithm>

namespace pm {

namespace {
// Keeps the recently used stickers, stored on the device as a JSON array, and the signed-in user's
// own packs, which come from the server. The recent list is loaded once into m_value; add()
// changes that copy, announces it and then writes it through save(). The pack list moves through a
// status: ensureLoaded() or a session change calls reload(), which starts fetch(), which awaits
// build() and publishes the outcome. A generation counter lets just the newest fetch publish.
const QString kDateFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
// The members an entry must carry as strings. fromJson() later reads the same names with at(), so
// a name missing here would reach at() unchecked.
constexpr const char *kRecentKeys[] = {"packId",   "packPrefix", "stickerId", "stickerSlug",
                                       "fileHash", "fileType",   "lastUsed"};

platform::PreferencesChannel *preferences()
{
    return platform::channel<platform::PreferencesChannel>(platform::names::kPreferences);
}
} // namespace

std::optional<RecentSticker> RecentSticker::fromJson(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    for (const char *key : kRecentKeys) {
        const auto it = value.find(key);
        if (it == value.end() || !it->is_string())
            return std::nullopt;
    }
    const auto text = [&](const char *key) { return json::toQt(value.at(key).get<std::string>()); };
    const std::optional<qint64> used = tryParseDateTime(text("lastUsed"));
    if (!used)
        return std::nullopt;
    return RecentSticker{
        text("packId"), text("packPrefix"), text("stickerId"), text("stickerSlug"), text("fileHash"), text("fileType"),
        *used};
}

Json RecentSticker::toJson() const
{
    // Each value is written as a string, the time included, because fromJson() refuses any other
    // kind.
    return Json{{"packId", json::toStd(packId)},
                {"packPrefix", json::toStd(packPrefix)},
                {"stickerId", json::toStd(stickerId)},
                {"stickerSlug", json::toStd(stickerSlug)},
                {"fileHash", json::toStd(fileHash)},
                {"fileType", json::toStd(fileType)},
                {"lastUsed", json::toStd(localDateTime(lastUsedMs).toString(kDateFormat))}};
}

const QList<RecentSticker> &RecentStickersNotifier::recent()
{
    if (!m_value)
        m_value = load();
    return *m_value;
}

QList<RecentSticker> RecentStickersNotifier::load()
{
    platform::PreferencesChannel *store = preferences();
    if (!store || !store->isAvailable())
        return {};
    const std::optional<QString> stored = prefs::get(*store, prefs::recentStickers);
    if (!stored)
        return {};
    const std::optional<Json> value = json::parse(*stored);
    if (!value || !value->is_array())
        return {};
    QList<RecentSticker> list;
    for (const Json &entry : *value) {
        std::optional<RecentSticker> recent = RecentSticker::fromJson(entry);
        if (!recent)
            return {}; // one bad entry empties the list
        list.append(std::move(*recent));
    }
    return list;
}

void RecentStickersNotifier::add(const StickerPack &pack, const Sticker &sticker)
{
    const RecentSticker entry{pack.id,          pack.prefix,      sticker.id, sticker.slug,
                              sticker.fileHash, sticker.fileType, nowMs()};
    QList<RecentSticker> next{entry};
    // recent() loads the stored list if nothing has yet, so a first add() does not overwrite
    // earlier entries. With 30 entries and the same pair at index 12, the 29 others follow the new
    // entry; with 30 other pairs, the last one falls off.
    for (const RecentSticker &old : recent()) {
        if (next.size() >= kMaxRecent)
            break;
        if (old.packId != entry.packId || old.stickerId != entry.stickerId)
            next.append(old);
    }
    m_value = next;
    emit changed();
    save(next);
}

void RecentStickersNotifier::save(const QList<RecentSticker> &list)
{
    platform::PreferencesChannel *store = preferences();
    if (!store || !store->isAvailable())
        return;
    Json array = Json::array();
    for (const RecentSticker &r : list)
        array.push_back(r.toJson());
    prefs::set(*store, prefs::recentStickers, QString::fromUtf8(json::dump(array)));
}

void RecentStickersNotifier::reload()
{
    m_value = load();
    emit changed();
}

MyStickerPacksNotifier::MyStickerPacksNotifier()
{
    // A list nobody has asked for is not fetched on a session change. It goes back to idle, so the
    // next ensureLoaded() fetches for the new session.
    connect(&AuthState::instance(), &AuthState::changed, this, [this] {
        if (m_used)
            reload();
        else
            m_status = Status::idle;
    });
}

void MyStickerPacksNotifier::ensureLoaded()
{
    m_used = true;
    // A failed fetch leaves the status at failed, not idle, so this does not retry; reload() does.
    if (m_status == Status::idle)
        reload();
}

void MyStickerPacksNotifier::reload()
{
    m_used = true;
    m_status = Status::loading;
    emit changed();
    runDetached(fetch(), QStringLiteral("MyStickerPacksNotifier.fetch"));
}

QCoro::Task<QList<OwnedStickerPack>> MyStickerPacksNotifier::build()
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return {};
    QList<OwnedStickerPack> packs = co_await api::getMyStickerPacks(signedIn->uid, signedIn->password);
    // Stable, so packs with equal order keep the sequence of the reply.
    std::stable_sort(packs.begin(), packs.end(),
                     [](const OwnedStickerPack &a, const OwnedStickerPack &b) { return a.order < b.order; });
    co_return packs;
}

QCoro::Task<void> MyStickerPacksNotifier::fetch()
{
    // Taken before the first co_await. If fetch 1 is still waiting when a session change starts
    // fetch 2, the member becomes 2 and the late outcome of fetch 1 is dropped without touching
    // the list.
    const quint64 generation = ++m_generation;
    QPointer self(this);
    std::optional<QList<OwnedStickerPack>> packs;
    QString failure;
    try {
        packs = co_await build();
    } catch (...) {
        failure = currentFailureText();
    }
    // self is tested first, because reading m_generation needs a living object.
    if (!self || generation != m_generation)
        co_return; // the session changed meanwhile: a newer fetch answers
    // An empty list still counts as success, which is how the signed-out case ends as ready.
    if (packs) {
        m_packs = std::move(*packs);
        m_error.clear();
        m_status = Status::ready;
    } else {
        appLogger().warning(QStringLiteral("MyStickerPacksNotifier.build failed"), failure);
        m_error = failure;
        m_status = Status::failed;
    }
    emit changed();
}

} // namespace pm
