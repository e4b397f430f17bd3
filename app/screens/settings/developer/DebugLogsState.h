// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/Log.h"
#include "core/RecordListModel.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace pm {

class LogEntryModel : public RecordListModel<LogEntry> {
public:
    enum Role { TimeRole = Qt::UserRole + 1, LevelRole, LevelNameRole, MessageRole, ErrorRole, StackRole };
    explicit LogEntryModel(QObject *parent = nullptr);
};

/// One entry as a line: time, level, message and, when there are, its error and stack.
[[nodiscard]] QString logEntryLine(const LogEntry &entry);

/// The debug log page: the logger's recent entries (already redacted), newest last, filtered by a
/// lowest level and a text, and followed live while the page is shown.
class DebugLogsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(pm::ListModelBase *entries READ entries CONSTANT)
    /// 0: every level; 1 info and above, 2 warnings and errors, 3 errors.
    Q_PROPERTY(int minimumLevel READ minimumLevel WRITE setMinimumLevel NOTIFY filterChanged)
    Q_PROPERTY(QString filterText READ filterText WRITE setFilterText NOTIFY filterChanged)
    Q_PROPERTY(QStringList levelNames READ levelNames NOTIFY textsChanged)

public:
    explicit DebugLogsState(QObject *parent = nullptr);

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] LogEntryModel *entries() { return &m_entries; }
    [[nodiscard]] int minimumLevel() const { return m_minimumLevel; }
    void setMinimumLevel(int level);
    [[nodiscard]] QString filterText() const { return m_filterText; }
    void setFilterText(const QString &text);
    [[nodiscard]] QStringList levelNames() const;

    /// The shown entries, one line each, to the clipboard.
    Q_INVOKABLE void copyShown();
    [[nodiscard]] QString shownText() const;
    /// Empties the logger's history and the list.
    Q_INVOKABLE void clear();
    Q_INVOKABLE void reload();

signals:
    void textsChanged();
    void filterChanged();

private:
    [[nodiscard]] bool accepts(const LogEntry &entry) const;

    LogEntryModel m_entries;
    int m_minimumLevel = 0;
    QString m_filterText;
};

} // namespace pm
