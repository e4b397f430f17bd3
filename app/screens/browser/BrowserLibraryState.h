// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TimedMessage.h"
#include "core/JsonType.h"
#include "core/RecordListModel.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace pm {

class Timer;

/// One row of the library list: a day header (history only) or an entry.
struct LibraryRow {
    bool isHeader = false;
    QString header;
    QString title; // the entry's title, else its address
    QString url;
    bool operator==(const LibraryRow &) const = default;
};

class LibraryListModel : public RecordListModel<LibraryRow> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("from BrowserLibraryState.rows")
public:
    enum Role { HeaderRole = Qt::UserRole + 1, IsHeaderRole, TitleRole, UrlRole };
    explicit LibraryListModel(QObject *parent = nullptr);
};

/// The browser's history or bookmarks page: the list (newest first, with day headers in the
/// history), a filter applied half a second after typing stops, deletes and clearing.
class BrowserLibraryState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(pm::ListModelBase *rows READ rows CONSTANT)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY rowsChanged)
    Q_PROPERTY(QString query READ query NOTIFY rowsChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)

public:
    static constexpr qint64 kFilterDelayMs = 500;

    explicit BrowserLibraryState(QObject *parent = nullptr);
    ~BrowserLibraryState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString mode() const { return m_bookmarks ? QStringLiteral("bookmarks") : QStringLiteral("history"); }
    void setMode(const QString &mode);
    [[nodiscard]] ListModelBase *rows() { return &m_rows; }
    [[nodiscard]] const QList<LibraryRow> &shownRows() const { return m_rows.rows(); }
    [[nodiscard]] int entryCount() const;
    [[nodiscard]] QString query() const { return m_query; }
    [[nodiscard]] QString message() const { return m_message.text(); }

    Q_INVOKABLE void load();
    Q_INVOKABLE void onSearchTextChanged(const QString &text);
    Q_INVOKABLE void closeSearch();
    Q_INVOKABLE void remove(const QString &url);
    Q_INVOKABLE void clearHistory();
    /// The picked entry goes back to the browser screen, which opens it in a new tab.
    Q_INVOKABLE void pick(const QString &url);

    /// "Today", "Yesterday" or y/M/d, by local calendar days.
    [[nodiscard]] static QString historyDayLabel(qint64 visitedAtMs, qint64 nowMs);

signals:
    void textsChanged();
    void modeChanged();
    void rowsChanged();
    void messageChanged();

private:
    void relist();

    bool m_bookmarks = false;
    std::vector<Json> m_items;
    QString m_query;
    QString m_pendingText;
    QPointer<Timer> m_filter;
    TimedMessage m_message{4000};
    LibraryListModel m_rows;
};

} // namespace pm
