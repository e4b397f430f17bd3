// SPDX-License-Identifier: GPL-3.0-or-later
// The sticker family.
// Inside the envelope (signed):
//   /sticker/mine                 the caller's packs: [{pack_id, order, pack}] by their order
//   /sticker/created              {"items": packs the caller made}
//   /sticker/ownership {pack_id, owned}        {"success": true}; an unknown pack is refused
//   /sticker/ownership/reorder {pack_ids}      new orders 0, 1, ...
//   /sticker/pack/create {name, prefix, description}   {"success", "pack"}; at most
//                                              max_sticker_packs_per_user, and the daily limit
//   /sticker/pack/delete {pack_id}             the creator only
//   /sticker/upload {filename, file_b64}       {"success", "hash"} (SHA-256 of the bytes), at
//                                              most max_sticker_size bytes
//   /sticker/item/create {pack_id, slug, name, file_hash, size, mode}   the creator only, at
//                                              most max_stickers_per_pack
//   /sticker/item/reorder {pack_id, sticker_ids}, /sticker/item/delete {pack_id, sticker_id}:
//                                              the creator only
// A test's `refuse` may turn any change down.
// Plain GET:
//   /sticker/market?offset&limit&order(usage|date)&query   {"items", "total"}
//   /sticker/pack/<id>, /sticker/lookup/<prefix+slug>       the record, or 404
//   /sticker/get/<hash>                                     the file, counted in downloads
#include "StickerEndpoints.h"
#include "SignedRoute.h"

#include <QCryptographicHash>
#include <QFile>
#include <QUuid>

#include <algorithm>
#include <memory>

namespace pm::fake {

namespace {

// Plays the sticker service on a store kept per server, which tests can also fill and inspect
// directly. Signed reads go through signedRoute; changes go through changeRoute, which adds the
// test's refusal and a count before and after the handler. A sticker is made in order: create a
// pack, upload the bytes, then create the item with the hash the upload returned. Packs hold their
// stickers inside their own JSON, while ownership is a separate list per account that refers to
// packs by id. The plain GET routes at the end read the same store without a signed caller.
QString textOf(const Json &inner, const char *key)
{
    const auto it = inner.find(key);
    if (it == inner.end() || !it->is_string())
        return {};
    return QString::fromStdString(it->get<std::string>());
}

// A refusal here is an ordinary JSON reply with success false and a reason, not a
// SecretReply::error.
SecretReply refused(const char *why) { return SecretReply::json(Json{{"success", false}, {"error", why}}); }
SecretReply confirmed() { return SecretReply::json(Json{{"success", true}}); }

// The pointer leads into the pack's own array and holds until that array is changed or replaced.
// Sticker ids must be strings, since value() throws on a member of another type.
Json *stickerOf(Json &pack, const QString &id)
{
    for (Json &s : pack["stickers"]) {
        if (QString::fromStdString(s.value("id", std::string())) == id)
            return &s;
    }
    return nullptr;
}

} // namespace

StickerStore &StickerStore::of(FakeServer &server)
{
    // The shared_ptr keeps each store at a fixed address while the hash grows, so references from
    // of stay usable. The entry is dropped when the server is destroyed, so a later server at the
    // same address gets a fresh store.
    static QHash<const FakeServer *, std::shared_ptr<StickerStore>> all;
    auto it = all.find(&server);
    if (it == all.end()) {
        it = all.insert(&server, std::make_shared<StickerStore>());
        (*it)->clock.start();
        const FakeServer *key = &server;
        QObject::connect(&server, &QObject::destroyed, [key] { all.remove(key); });
    }
    return **it;
}

// Keeps an id the caller set and otherwise draws one from nextId, the counter stickers use too.
// Appending can move the array's elements, so pointers obtained from pack() earlier must be looked
// up again.
QString StickerStore::addPack(Json pack)
{
    if (!pack.contains("id"))
        pack["id"] = std::to_string(nextId++);
    if (!pack.contains("stickers"))
        pack["stickers"] = Json::array();
    // A numeric id is returned as its text, 12 as "12", which is the form pack() compares.
    const QString id = QString::fromStdString(pack["id"].is_string() ? pack["id"].get<std::string>()
                                                                     : pack["id"].dump());
    packs.push_back(std::move(pack));
    return id;
}

QString StickerStore::addSticker(const QString &packId, Json sticker)
{
    Json *p = pack(packId);
    // Ends the test program, because an unknown pack here is a mistake in the test; the item route
    // checks the pack before it calls this.
    if (!p)
        qFatal("fake server: no sticker pack %s", qPrintable(packId));
    if (!sticker.contains("id"))
        sticker["id"] = std::to_string(nextId++);
    sticker["pack_id"] = packId.toStdString();
    // Read before the sticker is moved into the pack. An id set by the caller must be a string, or
    // get throws.
    const QString id = QString::fromStdString(sticker["id"].get<std::string>());
    (*p)["stickers"].push_back(std::move(sticker));
    return id;
}

// Any earlier entry for the pack is removed first, so an account holds a pack once and owning it
// again only changes its order and place in the list.
void StickerStore::own(qint64 uid, const QString &packId, qint64 order)
{
    auto &list = owned[uid];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &e) { return e.first == packId; }), list.end());
    list.append({packId, order});
}

void StickerStore::putFile(const QString &hash, const QByteArray &bytes)
{
    // Each call writes a file under a fresh name, so storing a hash again never overwrites a file
    // that a response may still be reading.
    const QString path = files.path() + QStringLiteral("/") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        qFatal("fake server: cannot write a sticker file");
    // Points the hash at the newest file and makes it known to item creation and to the download
    // route.
    filePaths.insert(hash, path);
}

Json StickerStore::limits() const
{
    return Json{{"max_sticker_packs_per_user", maxPacksPerUser},
                {"max_stickers_per_pack", maxStickersPerPack},
                {"max_sticker_size", maxStickerSize},
                {"daily_sticker_pack_creation_limit", dailyCreationLimit}};
}

// Sorts a copy, leaving the stored list alone. Equal orders keep the sequence in which the packs
// were added.
QStringList StickerStore::ownedIds(qint64 uid) const
{
    QList<QPair<QString, qint64>> list = owned.value(uid);
    std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
    QStringList ids;
    for (const auto &e : list)
        ids.append(e.first);
    return ids;
}

// An unknown pack gives an empty list, the same as a pack without stickers.
QStringList StickerStore::stickerIds(const QString &packId)
{
    QStringList ids;
    if (Json *p = pack(packId)) {
        for (const Json &st : (*p)["stickers"])
            ids.append(QString::fromStdString(st.value("id", std::string())));
    }
    return ids;
}

// Compares ids as text, so a pack stored with the number 7 is found by "7". The pointer leads into
// packs and holds only until packs is changed; null means no such pack.
Json *StickerStore::pack(const QString &id)
{
    for (Json &p : packs) {
        const Json &v = p["id"];
        if (QString::fromStdString(v.is_string() ? v.get<std::string>() : v.dump()) == id)
            return &p;
    }
    return nullptr;
}

// Counts requests, not files delivered: the download route logs each one before it decides on the
// status, so those answered 404 count as well.
int StickerStore::downloadsOf(const QString &hash) const
{
    return int(std::count_if(downloads.begin(), downloads.end(), [&](const Download &d) { return d.hash == hash; }));
}

// The overlap can only rise when a download starts, so checking each start is enough. For spans
// 0-10, 5-15 and 20-30 the counts are 1, 2 and 1, giving 2. A download without delay ends at the
// instant it starts and is not counted, so with fileDelayMs at 0 the result is 0.
int StickerStore::maxConcurrentDownloads() const
{
    int most = 0;
    for (const Download &d : downloads) {
        // Those under way when d arrived: started no later and answered after it came.
        const int at = int(std::count_if(downloads.begin(), downloads.end(), [&](const Download &o) {
            return o.startNs <= d.startNs && o.endNs > d.startNs;
        }));
        most = std::max(most, at);
    }
    return most;
}

} // namespace pm::fake

namespace pm::fake {
namespace {
/// A change: turned down when the test's `refuse` says so, counted when it was taken.
void changeRoute(FakeServer &server, const char *path, SignedAnswer handler)
{
    const QString name = QString::fromLatin1(path);
    // The credentials are checked before this handler runs, so refuse is asked only about signed
    // requests.
    signedRoute(server, path, [name, handler](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        // Asked before the handler, so a change turned down here leaves the store untouched and is
        // not counted.
        if (store.refuse && store.refuse(name))
            return refused("the server is busy");
        SecretReply reply = handler(s, caller, inner);
        // Counts each call the handler answered, including those it refused itself, for example
        // for an unknown pack.
        ++store.changes[name];
        return reply;
    });
}
} // namespace
} // namespace pm::fake

PM_FAKE_ENDPOINTS(stickers)
{
    using namespace pm::fake;

    signedRoute(server, "/sticker/mine", [](FakeServer &s, const Account &caller, const Json &) {
        StickerStore &store = StickerStore::of(s);
        // Lets a test send a reply that does not parse as JSON.
        if (store.ownedListBroken)
            return SecretReply::plain("not json");
        Json out = Json::array();
        QList<QPair<QString, qint64>> list = store.owned.value(caller.uid);
        std::stable_sort(list.begin(), list.end(), [](const auto &a, const auto &b) { return a.second < b.second; });
        for (const auto &[packId, order] : list) {
            // Deleting a pack leaves it in the owners' lists, so ids that no longer lead to a pack
            // are left out here.
            if (const Json *p = store.pack(packId))
                out.push_back(Json{{"pack_id", packId.toStdString()}, {"order", order}, {"pack", *p}});
        }
        return SecretReply::json(out);
    });
    signedRoute(server, "/sticker/created", [](FakeServer &s, const Account &caller, const Json &) {
        Json items = Json::array();
        for (const Json &p : StickerStore::of(s).packs) {
            // A pack without creator_uid counts as made by uid 0.
            if (p.value("creator_uid", qint64(0)) == caller.uid)
                items.push_back(p);
        }
        return SecretReply::json(Json{{"items", items}});
    });
    changeRoute(server, "/sticker/ownership", [](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        const QString packId = textOf(inner, "pack_id");
        if (!store.pack(packId))
            return refused("pack not found");
        const auto it = inner.find("owned");
        if (it == inner.end() || !it->is_boolean())
            return refused("owned must be a boolean");
        // The list's size is the next order: with packs at 0, 1 and 2 the new one gets 3. The size
        // is taken before own removes an earlier entry.
        if (it->get<bool>())
            store.own(caller.uid, packId, store.owned.value(caller.uid).size());
        else {
            // The other entries keep their orders, so a gap may remain; only the relative order
            // matters to the sorted lists.
            auto &list = store.owned[caller.uid];
            list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &e) { return e.first == packId; }),
                       list.end());
        }
        return confirmed();
    });
    changeRoute(server, "/sticker/ownership/reorder", [](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        const auto ids = inner.find("pack_ids");
        if (ids == inner.end() || !ids->is_array())
            return refused("pack_ids must be a list");
        auto &list = store.owned[caller.uid];
        qint64 order = 0;
        // Each id uses up a number even if the account does not own that pack, and owned packs
        // left out keep their order. With a, b, c at 0, 1, 2, the list c, x, a sets c to 0 and a
        // to 2 while b stays at 1, giving c, b, a.
        for (const Json &id : *ids) {
            const QString packId = QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump());
            for (auto &entry : list) {
                if (entry.first == packId)
                    entry.second = order;
            }
            ++order;
        }
        return confirmed();
    });
    changeRoute(server, "/sticker/pack/create", [](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        const QString prefix = textOf(inner, "prefix");
        if (prefix.isEmpty())
            return refused("prefix required");
        // Counted from the packs that exist now, so deleting one makes room under this limit.
        const qint64 made = std::count_if(store.packs.begin(), store.packs.end(), [&](const Json &p) {
            return p.value("creator_uid", qint64(0)) == caller.uid;
        });
        // A negative limit turns the check off, and 0 refuses every pack. The other limits follow
        // the same rule.
        if (store.maxPacksPerUser >= 0 && made >= store.maxPacksPerUser)
            return refused("sticker pack limit reached");
        QList<QDate> &days = store.creations[caller.uid];
        const QDate today = QDate::currentDate();
        if (store.dailyCreationLimit >= 0 && days.count(today) >= store.dailyCreationLimit)
            return refused("daily sticker pack creation limit reached");
        // One date is noted per pack, after both limits have passed, so refused attempts cost
        // nothing. Deleting a pack does not take its date back. The day is the local one and
        // changes at local midnight.
        days.append(today);
        Json pack{{"creator_uid", caller.uid},
                  {"name", textOf(inner, "name").toStdString()},
                  {"description", textOf(inner, "description").toStdString()},
                  {"prefix", prefix.toStdString()},
                  {"icon_hash", nullptr},
                  {"usage_count", 0}};
        const QString id = store.addPack(std::move(pack));
        // Read back from the store, so the reply shows the id and the empty sticker list that
        // addPack filled in.
        Json reply{{"success", true}, {"pack_id", id.toStdString()}, {"pack", *store.pack(id)}};
        // The pack has been created all the same; only the success member is missing from the
        // reply.
        if (store.createsSayNoSuccess)
            reply.erase("success");
        return SecretReply::json(reply);
    });
    changeRoute(server, "/sticker/pack/delete", [](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        const QString packId = textOf(inner, "pack_id");
        const Json *p = store.pack(packId);
        if (!p)
            return refused("pack not found");
        if (p->value("creator_uid", qint64(0)) != caller.uid)
            return refused("not the creator");
        Json kept = Json::array();
        // Compares addresses, so just the pack found above is left out. Its pointer stays valid
        // through the loop because packs is replaced only afterwards.
        for (Json &each : store.packs) {
            if (&each != p)
                kept.push_back(std::move(each));
        }
        store.packs = std::move(kept);
        return confirmed();
    });
    changeRoute(server, "/sticker/upload", [](FakeServer &s, const Account &, const Json &inner) {
        // fromBase64 skips characters outside the alphabet by default, so text is refused only
        // when nothing can be decoded from it.
        const QByteArray bytes = QByteArray::fromBase64(textOf(inner, "file_b64").toLatin1());
        if (bytes.isEmpty())
            return refused("empty file");
        // Measured on the decoded bytes, not on the longer base64 text; a file of exactly the
        // limit passes.
        if (StickerStore::of(s).maxStickerSize >= 0 && bytes.size() > StickerStore::of(s).maxStickerSize)
            return refused("file too large");
        // The hash depends on the bytes alone, so uploading the same picture twice returns the
        // same hash.
        const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
        StickerStore::of(s).putFile(hash, bytes);
        return SecretReply::json(Json{{"success", true}, {"hash", hash.toStdString()}});
    });
    changeRoute(server, "/sticker/item/create", [](FakeServer &s, const Account &caller, const Json &inner) {
        StickerStore &store = StickerStore::of(s);
        const QString packId = textOf(inner, "pack_id");
        const Json *p = store.pack(packId);
        // Someone else's pack gets the same answer as an unknown one, whereas deleting a pack
        // tells the two apart.
        if (!p || p->value("creator_uid", qint64(0)) != caller.uid)
            return refused("pack not found");
        const QString hash = textOf(inner, "file_hash");
        // The file must already be in the store, through an upload or a test's putFile.
        if (!store.filePaths.contains(hash))
            return refused("file not found");
        // The pack is const here, so a missing stickers member would not be created by the lookup;
        // addPack makes sure it exists.
        if (store.maxStickersPerPack >= 0 && qint64((*p)["stickers"].size()) >= store.maxStickersPerPack)
            return refused("sticker limit of the pack reached");
        const QString id = store.addSticker(packId,
                                            Json{{"slug", textOf(inner, "slug").toStdString()},
                                                 {"name", inner.value("name", Json())},
                                                 {"file_hash", hash.toStdString()},
                                                 {"file_type", "unknown"},
                                                 {"order", 0},
                                                 {"size", 0},
                                                 {"mode", 0}});
        // Looked up again after adding, so the reply includes the id and pack_id that addSticker
        // set.
        Json made{{"success", true}, {"sticker", *stickerOf(*store.pack(packId), id)}};
        if (store.createsSayNoSuccess)
            made.erase("success");
        return SecretReply::json(made);
    });
    changeRoute(server, "/sticker/item/reorder", [](FakeServer &s, const Account &caller, const Json &inner) {
        Json *p = StickerStore::of(s).pack(textOf(inner, "pack_id"));
        if (!p || p->value("creator_uid", qint64(0)) != caller.uid)
            return refused("pack not found");
        const auto ids = inner.find("sticker_ids");
        if (ids == inner.end() || !ids->is_array())
            return refused("sticker_ids must be a list");
        Json ordered = Json::array();
        // The new array holds just what the request names, in that order, and unknown ids are
        // passed over: from a, b, c the list c, a leaves c, a. Stickers are copied, so the old
        // array stays whole for the lookups until it is replaced.
        for (const Json &id : *ids) {
            if (Json *st = stickerOf(*p, QString::fromStdString(id.is_string() ? id.get<std::string>() : id.dump())))
                ordered.push_back(*st);
        }
        (*p)["stickers"] = std::move(ordered);
        return confirmed();
    });
    changeRoute(server, "/sticker/item/delete", [](FakeServer &s, const Account &caller, const Json &inner) {
        Json *p = StickerStore::of(s).pack(textOf(inner, "pack_id"));
        if (!p || p->value("creator_uid", qint64(0)) != caller.uid)
            return refused("pack not found");
        const QString id = textOf(inner, "sticker_id");
        Json kept = Json::array();
        // An id the pack does not hold removes nothing and is still confirmed.
        for (const Json &st : (*p)["stickers"]) {
            if (QString::fromStdString(st.value("id", std::string())) != id)
                kept.push_back(st);
        }
        (*p)["stickers"] = std::move(kept);
        return confirmed();
    });

    server.route("GET", QStringLiteral("/sticker/market"), [](FakeServer &s, const Request &r) {
        const QString order = r.query.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded);
        const QString query = r.query.queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded);
        // The order must be given: without it the value is empty and the answer is 400.
        if (order != u"usage" && order != u"date")
            return Response::json(Json{{"error", "bad order"}}, 400);
        // A missing or unreadable number becomes 0, and a limit of 0 gives no items but still the
        // total.
        const int offset = r.query.queryItemValue(QStringLiteral("offset")).toInt();
        const int limit = r.query.queryItemValue(QStringLiteral("limit")).toInt();
        std::vector<Json> found;
        for (const Json &p : StickerStore::of(s).packs) {
            const QString name = QString::fromStdString(p.value("name", std::string()));
            const QString prefix = QString::fromStdString(p.value("prefix", std::string()));
            if (query.isEmpty() || name.contains(query, Qt::CaseInsensitive)
                || prefix.contains(query, Qt::CaseInsensitive))
                found.push_back(p);
        }
        // Packs with equal usage keep the sequence in which they were added. For date the reversed
        // sequence serves, since addPack appends and no creation time is stored.
        if (order == u"usage")
            std::stable_sort(found.begin(), found.end(), [](const Json &a, const Json &b) {
                return a.value("usage_count", qint64(0)) > b.value("usage_count", qint64(0));
            });
        else
            std::reverse(found.begin(), found.end()); // newest first
        Json items = Json::array();
        for (int i = offset; i < int(found.size()) && int(items.size()) < limit; ++i)
            items.push_back(found[size_t(i)]);
        // The total counts all matches before paging: with 5 matches, offset 4 and limit 2 the
        // reply has one item and total 5.
        Response response = Response::json(Json{{"items", items}, {"total", found.size()}});
        // Chosen by the query text, so a test can make one search answer later than another sent
        // after it.
        response.delayMs = StickerStore::of(s).marketDelayMs.value(query);
        return response;
    });
    server.prefixRoute("GET", QStringLiteral("/sticker/pack/"), [](FakeServer &s, const Request &r) {
        const Json *p = StickerStore::of(s).pack(r.path.mid(int(qstrlen("/sticker/pack/"))));
        return p ? Response::json(*p) : Response::json(Json{{"error", "not found"}}, 404);
    });
    server.prefixRoute("GET", QStringLiteral("/sticker/lookup/"), [](FakeServer &s, const Request &r) {
        const QString code = r.path.mid(int(qstrlen("/sticker/lookup/")));
        // Split at the first plus: "cat+wave" is prefix cat and slug wave. A slug may hold a
        // further plus, a prefix may not, and a code without one matches no pack.
        const qsizetype plus = code.indexOf(u'+');
        for (const Json &p : StickerStore::of(s).packs) {
            if (plus < 0 || QString::fromStdString(p.value("prefix", std::string())) != code.left(plus))
                continue;
            for (const Json &st : p["stickers"]) {
                if (QString::fromStdString(st.value("slug", std::string())) == code.mid(plus + 1))
                    return Response::json(st);
            }
        }
        return Response::json(Json{{"error", "not found"}}, 404);
    });
    server.prefixRoute("GET", QStringLiteral("/sticker/get/"), [](FakeServer &s, const Request &r) {
        StickerStore &store = StickerStore::of(s);
        const QString hash = r.path.mid(int(qstrlen("/sticker/get/")));
        const qint64 now = store.clock.nsecsElapsed();
        // The end is worked out in advance from the delay, in nanoseconds: 50 ms adds 50,000,000.
        // It is logged before the checks below, so failed requests appear in downloads too.
        store.downloads.append({hash, now, now + qint64(store.fileDelayMs) * 1'000'000});
        Response response;
        response.delayMs = store.fileDelayMs;
        // A status set by the test wins even when the file exists; 0, the value for a hash without
        // an entry, means none was set.
        if (const int status = store.fileStatus.value(hash); status != 0) {
            response.status = status;
            response.body = "no such sticker";
            return response;
        }
        const QString path = store.filePaths.value(hash);
        if (path.isEmpty()) {
            response.status = 404;
            response.body = "no such sticker";
            return response;
        }
        response.contentType = "application/octet-stream";
        // The response names the file instead of holding its bytes, so the length is read from the
        // file separately.
        response.bodyFile = path;
        response.bodyLength = QFileInfo(path).size();
        return response;
    });
}
