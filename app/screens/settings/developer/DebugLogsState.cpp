// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugLogsState.h"

#include "DebugTexts.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"
#include "views/common/SmallViewSupport.h"

#include <QDateTime>
#include <QPointer>

namespace pm {

LogEntryModel::LogEntryModel(QObject *parent)
    : RecordListModel<LogEntry>(
        {
            {TimeRole, "time",
             [](const LogEntry &e) {
                 return QVariant(QDateTime::fromMSecsSinceEpoch(e.timeMs).toString(QStringLiteral("HH:mm:ss.zzz")));
             }},
            {LevelRole, "level", [](const LogEntry &e) { return QVariant(int(e.level)); }},
            {LevelNameRole, "levelName", [](const LogEntry &e) { return QVariant(Logger::levelName(e.level)); }},
            {MessageRole, "message", [](const LogEntry &e) { return QVariant(e.message); }},
            {ErrorRole, "error", [](const LogEntry &e) { return QVariant(e.error); }},
            {StackRole, "stack", [](const LogEntry &e) { return QVariant(e.stack); }},
        },
        {}, parent)
{}

QString logEntryLine(const LogEntry &entry)
{
    QString line = QDateTime::fromMSecsSinceEpoch(entry.timeMs).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + u' ' + Logger::levelName(entry.level) + u' ' + entry.message;
    if (!entry.error.isEmpty())
        line += QStringLiteral(": ") + entry.error;
    if (!entry.stack.isEmpty())
        line += u'\n' + entry.stack;
    return line;
}

DebugLogsState::DebugLogsState(QObject *parent) : QObject(parent), m_entries(this)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &DebugLogsState::textsChanged);
    // Lines may be logged on any thread; they arrive here on ours, in order.
    connect(
        &Logger::instance(), &Logger::entryAdded, this,
        [this](const LogEntry &entry) {
            if (!accepts(entry))
                return;
            QList<LogEntry> rows = m_entries.rows();
            rows.append(entry);
            if (rows.size() > Logger::kRingCapacity)
                rows.remove(0, rows.size() - Logger::kRingCapacity);
            m_entries.setRows(rows);
        },
        Qt::QueuedConnection);
    reload();
}

QVariantMap DebugLogsState::texts() const { return debugTexts(); }

QStringList DebugLogsState::levelNames() const
{
    return {debugText("logsLevelAll"), Logger::levelName(LogLevel::Info), Logger::levelName(LogLevel::Warning),
            Logger::levelName(LogLevel::Error)};
}

bool DebugLogsState::accepts(const LogEntry &entry) const
{
    if (int(entry.level) < m_minimumLevel)
        return false;
    if (m_filterText.trimmed().isEmpty())
        return true;
    const QString needle = m_filterText.trimmed();
    return entry.message.contains(needle, Qt::CaseInsensitive) || entry.error.contains(needle, Qt::CaseInsensitive);
}

void DebugLogsState::reload()
{
    QList<LogEntry> rows;
    for (const LogEntry &e : Logger::instance().recent()) {
        if (accepts(e))
            rows << e;
    }
    m_entries.setRows(rows);
}

void DebugLogsState::setMinimumLevel(int level)
{
    level = std::clamp(level, 0, int(LogLevel::Error));
    if (level == m_minimumLevel)
        return;
    m_minimumLevel = level;
    emit filterChanged();
    reload();
}

void DebugLogsState::setFilterText(const QString &text)
{
    if (text == m_filterText)
        return;
    m_filterText = text;
    emit filterChanged();
    reload();
}

QString DebugLogsState::shownText() const
{
    QStringList lines;
    for (const LogEntry &e : m_entries.rows())
        lines << logEntryLine(e);
    return lines.join(u'\n');
}

void DebugLogsState::copyShown()
{
    runDetached(
        [](QString text) -> QCoro::Task<void> {
            const bool copied = co_await copyTextToClipboard(std::move(text));
            if (copied)
                SnackbarService::instance().show(debugText("logsCopied"), SnackbarService::Info);
        }(shownText()),
        QStringLiteral("DebugLogsPage.copy"));
}

void DebugLogsState::clear()
{
    Logger::instance().clearRecent();
    m_entries.setRows({});
}

} // namespace pm
