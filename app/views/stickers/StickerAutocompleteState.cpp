// SPDX-License-Identifier: GPL-3.0-or-later
#include "StickerAutocompleteState.h"

#include "core/Clock.h"
#include "services/stickers/StickerCollections.h"

namespace pm {

// Turns the text before the caret into a sticker query and the query into rows of suggestions.
// Text changes reach setQuery through update, and hide is the same path with no query. Setting the
// query and a change of the user's packs both end in refresh, which fills the model and reports
// when the list opens or closes.
StickerMatchModel::StickerMatchModel(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "code", [](const StickerMatch &m) { return QVariant(m.code()); }},
            {Qt::UserRole + 2, "title",
             [](const StickerMatch &m) { return QVariant(m.sticker.name.value_or(QString())); }},
            {Qt::UserRole + 3, "fileHash", [](const StickerMatch &m) { return QVariant(m.sticker.fileHash); }},
            {Qt::UserRole + 4, "fileType", [](const StickerMatch &m) { return QVariant(m.sticker.fileType); }},
        },
        {}, parent)
{}

// Connected before loading is requested, so a change reported during the load is not missed.
StickerAutocompleteState::StickerAutocompleteState(QObject *parent) : QObject(parent), m_matches(this)
{
    auto &mine = MyStickerPacksNotifier::instance();
    connect(&mine, &MyStickerPacksNotifier::changed, this, &StickerAutocompleteState::refresh);
    mine.ensureLoaded();
}

StickerAutocompleteState::~StickerAutocompleteState() { *m_alive = false; }

void StickerAutocompleteState::update(const QString &text, int caret, bool focused)
{
    if (m_disposed)
        return;
    if (caret < 0 || !focused) {
        hide();
        return;
    }
    // Only the text up to the caret counts: for "hi :smi there" with the caret at 7, "hi :smi" is
    // examined.
    const std::optional<QString> query = stickerTriggerQuery(text.left(caret));
    if (query) {
        // A caret move that leaves the query as it was does not search again.
        if (query != m_query)
            setQuery(query);
    } else if (m_query) {
        hide();
    }
}

void StickerAutocompleteState::focusChanged(bool focused)
{
    if (focused || m_disposed)
        return;
    // The timer holds only a weak reference, so a callback that fires after the destructor finds
    // the flag gone and does not touch this.
    std::weak_ptr<bool> alive = m_alive;
    Timer::singleShot(kHideAfterFocusLossMs, this, [this, alive] {
        const std::shared_ptr<bool> still = alive.lock();
        if (still && *still && !m_disposed)
            hide();
    });
}

QVariantMap StickerAutocompleteState::choose(int row, const QString &text, int caret)
{
    if (m_disposed || row < 0 || row >= m_matches.rowCount())
        return {};
    // Must be a copy: hide() below empties the model the row comes from.
    const StickerMatch match = m_matches.at(row);
    RecentStickersNotifier::instance().add(match.pack, match.sticker);
    const std::optional<StickerTextEdit> edit = insertStickerCompletion(text, caret, match.code());
    hide();
    if (!edit)
        return {};
    return {{QStringLiteral("text"), edit->text},
            {QStringLiteral("caret"), edit->caret},
            {QStringLiteral("code"), match.code()}};
}

void StickerAutocompleteState::hide() { setQuery(std::nullopt); }

// Clearing the query first also keeps the list empty later, when a pack change still calls
// refresh.
void StickerAutocompleteState::dispose()
{
    hide();
    m_disposed = true;
}

// The rows are renewed before queryChanged goes out, so its receivers see suggestions that fit the
// new query.
void StickerAutocompleteState::setQuery(const std::optional<QString> &query)
{
    const bool changed = query != m_query;
    m_query = query;
    refresh();
    if (changed)
        emit queryChanged();
}

void StickerAutocompleteState::refresh()
{
    const auto &mine = MyStickerPacksNotifier::instance();
    if (!m_query || mine.status() != MyStickerPacksNotifier::Status::ready)
        m_matches.setRows({});
    else
        m_matches.setRows(findStickerSuggestions(mine.packs(), *m_query));
    // Compares with the last reported state, so going from three matches to two emits nothing,
    // while going to none emits openChanged once.
    if (open() != m_wasOpen) {
        m_wasOpen = open();
        emit openChanged();
    }
}

} // namespace pm
