// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/RecordListModel.h"
#include "models/RoomRecords.h"
#include "shell/router/AppRouter.h"

#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// One thing the palette can jump to: a main page or a chat room.
struct CommandPaletteEntry {
    QString icon;
    QString title;
    std::optional<QString> subtitle;
    QString route;
    bool push = false; // on top of the current page, else in place of it (a tab switch)
    bool operator==(const CommandPaletteEntry &) const = default;
};

namespace command_palette {
/// What decides which pages are offered.
struct Context {
    bool announcement = false;
    bool forum = false;
    bool admin = false;
    QList<ChatRoomSummary> rooms;
};
/// The pages in their fixed order, then one entry per room in the room list's order.
[[nodiscard]] QList<CommandPaletteEntry> buildEntries(const Context &context);
/// 120 equal title, 100 title prefix, 80 title contains, 40 subtitle contains, 20 subsequence
/// of the title, 0 no match; `query` already trimmed and lower-cased.
[[nodiscard]] int score(const CommandPaletteEntry &entry, const QString &query);
/// The matching entries, best first, equal scores by title; none for a blank query.
[[nodiscard]] QList<CommandPaletteEntry> filter(const QList<CommandPaletteEntry> &entries, const QString &query);
[[nodiscard]] QVariantMap texts();
} // namespace command_palette

class CommandPaletteModel : public RecordListModel<CommandPaletteEntry> {
public:
    explicit CommandPaletteModel(QObject *parent = nullptr);
};

/// The Ctrl+K jump list of the main shell: entries made once per opening, filtered as typed, the
/// selection moved by the arrow keys without wrapping.
class CommandPaletteState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::router::AppRouter *router READ router WRITE setRouter NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(int selectedIndex READ selectedIndex NOTIFY changed)
    Q_PROPERTY(bool showNoResults READ showNoResults NOTIFY changed)
    Q_PROPERTY(pm::ListModelBase *results READ results CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit CommandPaletteState(QObject *parent = nullptr);

    [[nodiscard]] router::AppRouter *router() const { return m_router; }
    void setRouter(router::AppRouter *router);
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool isOpen() const { return m_open; }
    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    /// The selection clamped to the listed rows; -1 when none is listed.
    [[nodiscard]] int selectedIndex() const;
    [[nodiscard]] bool showNoResults() const { return m_results.rowCount() == 0 && !m_query.trimmed().isEmpty(); }
    [[nodiscard]] CommandPaletteModel *results() { return &m_results; }
    [[nodiscard]] QVariantMap texts() const { return command_palette::texts(); }

    /// Opens with fresh entries; does nothing while the setting is off. False when it did not open.
    Q_INVOKABLE bool open();
    Q_INVOKABLE void close();
    Q_INVOKABLE void moveSelection(int delta);
    Q_INVOKABLE void select(int row);
    /// Enter in the field: the selected entry.
    Q_INVOKABLE void submit();
    /// Closes first, then goes where the entry leads.
    Q_INVOKABLE void activate(int row);

signals:
    void changed();
    void enabledChanged();
    void textsChanged();

private:
    QPointer<router::AppRouter> m_router;
    QList<CommandPaletteEntry> m_entries;
    QString m_query;
    int m_selected = 0;
    bool m_open = false;
    CommandPaletteModel m_results;
};

} // namespace pm
