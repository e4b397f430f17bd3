// SPDX-License-Identifier: GPL-3.0-or-later
#include "MyStickerPacksState.h"

#include "StickerScreenTexts.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/l10n/L10n.h"
#include "services/stickers/StickerApi.h"
#include "services/stickers/StickerEditing.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>
#include <QSet>

#include <algorithm>

namespace pm {

// Backs the page of the user's own sticker packs: it fetches them into a list model and can make a
// new pack. The invokable calls start detached coroutines, which announce progress through
// stateChanged. Making a pack ends in the same load as opening the page, and comparing the listed
// ids before and after decides whether it worked. After a wait, the coroutines check that the
// object still exists and has not been disposed before they touch it.
MyStickerPacksState::MyStickerPacksState(QObject *parent) : QObject(parent), m_packs(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &MyStickerPacksState::textsChanged);
}

MyStickerPacksState::~MyStickerPacksState() { m_disposed = true; }

QVariantMap MyStickerPacksState::texts() const { return stickerEditingTexts(); }

QString MyStickerPacksState::subtitle(int count, const QString &prefix) const
{
    return stickerCountText(count) + QStringLiteral("  :") + prefix + u':';
}

QVariantMap MyStickerPacksState::packRecord(int row) const
{
    // A row outside the list gives an empty map instead of reading past the end of the model.
    if (row < 0 || row >= m_packs.rowCount())
        return {};
    return json::toVariant(m_packs.at(row).pack.toJson()).toMap();
}

void MyStickerPacksState::load()
{
    if (!m_disposed)
        runDetached(loadNow(), QStringLiteral("MyStickerPacks.load"));
}

void MyStickerPacksState::create(const QString &name, const QString &prefix, const QString &description)
{
    // The trimmed texts are temporaries; createNow takes its parameters by value, so the coroutine
    // keeps its own copies across its waits.
    if (!m_disposed)
        runDetached(createNow(name.trimmed(), prefix.trimmed(), description.trimmed()),
                    QStringLiteral("MyStickerPacks.create"));
}

void MyStickerPacksState::dispose() { m_disposed = true; }

QCoro::Task<void> MyStickerPacksState::loadNow()
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    // Without a sign-in nothing is requested and the page goes straight to failed.
    if (!signedIn) {
        m_loading = false;
        m_failed = true;
        emit stateChanged();
        co_return;
    }
    m_loading = true;
    m_failed = false;
    emit stateChanged();
    QPointer self(this);
    std::optional<QList<StickerPack>> packs;
    try {
        packs = co_await api::getCreatedStickerPacks(signedIn->uid, signedIn->password);
    } catch (...) {
        appLogger().error(QStringLiteral("My sticker packs load failed"), currentFailureText());
    }
    // The object may be gone after the wait, so self has to be tested before the member is read.
    if (!self || m_disposed)
        co_return;
    m_loading = false;
    m_failed = !packs;
    // A failed load leaves the rows of the last good one in the model.
    if (packs) {
        QList<StickerPackRow> rows;
        for (const StickerPack &p : std::as_const(*packs))
            rows.append({p.id, p, false});
        m_packs.setRows(rows);
    }
    emit stateChanged();
}

QCoro::Task<void> MyStickerPacksState::createNow(QString name, QString prefix, QString description)
{
    const std::optional<StickerCredentials> signedIn = stickerCredentials();
    if (!signedIn)
        co_return;
    QPointer self(this);
    // The ids listed before the request: with a and b here, a reloaded list of a, b and c means
    // the pack was made.
    QSet<QString> before;
    for (const StickerPackRow &row : m_packs.rows())
        before.insert(row.pack.id);
    try {
        (void)co_await api::createStickerPack(signedIn->uid, signedIn->password, name, prefix, description);
    } catch (...) {
        appLogger().warning(QStringLiteral("MyStickerPacks.create failed"), currentFailureText());
    }
    if (!self || m_disposed)
        co_return;
    // The server's reply promises no shape: the reloaded list tells whether the pack was made.
    co_await loadNow();
    // When the reload itself failed, the list proves nothing either way, so no message is shown.
    if (!self || m_disposed || m_failed)
        co_return;
    const bool created = std::any_of(m_packs.rows().cbegin(), m_packs.rows().cend(),
                                     [&](const StickerPackRow &row) { return !before.contains(row.pack.id); });
    if (!created)
        SnackbarService::instance().show(stickerEditingText("createPackFailed"), SnackbarService::Error);
}

} // namespace pm
