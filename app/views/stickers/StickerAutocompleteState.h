// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "services/stickers/StickerSuggest.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace pm {

/// Suggestions as the completion list shows them: code, title (the name, maybe empty),
/// fileHash, fileType.
class StickerMatchModel : public RecordListModel<StickerMatch> {
public:
    explicit StickerMatchModel(QObject *parent = nullptr);
};

/// Sticker code completion for a text field: a colon and a code fragment just before the caret
/// open a list of the owned packs' matching stickers; a choice replaces the fragment with the
/// whole code. The list goes on a text without a fragment, a choice, or 150 ms after the field
/// loses its focus (so a click on a suggestion lands first).
class StickerAutocompleteState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query NOTIFY queryChanged)
    /// A query stands and it has suggestions.
    Q_PROPERTY(bool open READ open NOTIFY openChanged)
    Q_PROPERTY(pm::ListModelBase *suggestions READ suggestions CONSTANT)
public:
    static constexpr qint64 kHideAfterFocusLossMs = 150;

    explicit StickerAutocompleteState(QObject *parent = nullptr);
    ~StickerAutocompleteState() override;

    [[nodiscard]] QString query() const { return m_query.value_or(QString()); }
    [[nodiscard]] bool open() const { return m_query.has_value() && m_matches.rowCount() > 0; }
    [[nodiscard]] ListModelBase *suggestions() { return &m_matches; }

    /// Every change of the text or the caret (caret < 0: no selection).
    Q_INVOKABLE void update(const QString &text, int caret, bool focused);
    Q_INVOKABLE void focusChanged(bool focused);
    /// The chosen row put into the text: {"text", "caret", "code"}, empty when it cannot be.
    Q_INVOKABLE QVariantMap choose(int row, const QString &text, int caret);
    Q_INVOKABLE void hide();
    /// The field goes: nothing is shown or scheduled any more.
    Q_INVOKABLE void dispose();

signals:
    void queryChanged();
    void openChanged();

private:
    void setQuery(const std::optional<QString> &query);
    void refresh();

    std::optional<QString> m_query;
    StickerMatchModel m_matches;
    bool m_disposed = false;
    bool m_wasOpen = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
