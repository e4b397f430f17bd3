// SPDX-License-Identifier: GPL-3.0-or-later
#include "Log.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <cstdio>
#include <mutex>

namespace pm {

Logger &Logger::instance()
{
    // Never freed: log calls may come from destructors of other singletons.
    static Logger *logger = new Logger();
    return *logger;
}

void Logger::debug(const QString &m, const QString &e, const QString &s) { log(LogLevel::Debug, m, e, s); }
void Logger::info(const QString &m, const QString &e, const QString &s) { log(LogLevel::Info, m, e, s); }
void Logger::warning(const QString &m, const QString &e, const QString &s) { log(LogLevel::Warning, m, e, s); }
void Logger::error(const QString &m, const QString &e, const QString &s) { log(LogLevel::Error, m, e, s); }

QString Logger::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
    }
    return QStringLiteral("INFO");
}

void Logger::log(LogLevel level, const QString &message, const QString &error, const QString &stack)
{
    LogEntry entry{QDateTime::currentMSecsSinceEpoch(), level, redactSecrets(message), redactSecrets(error),
                   redactSecrets(stack)};
    bool echo = false;
    {
        QMutexLocker lock(&m_mutex);
        if (level < m_minimum)
            return;
        m_ring.append(entry);
        if (m_ring.size() > kRingCapacity)
            m_ring.removeFirst();
        echo = m_echo;
    }
    if (echo) {
        QString line = QDateTime::fromMSecsSinceEpoch(entry.timeMs).toString(QStringLiteral("HH:mm:ss.zzz")) + u' '
            + levelName(level) + u' ' + entry.message;
        if (!entry.error.isEmpty())
            line += QStringLiteral(": ") + entry.error;
        if (!entry.stack.isEmpty())
            line += u'\n' + entry.stack;
        std::fprintf(stderr, "%s\n", line.toUtf8().constData());
        std::fflush(stderr);
    }
    emit entryAdded(entry);
}

QList<LogEntry> Logger::recent() const
{
    QMutexLocker lock(&m_mutex);
    return m_ring;
}

void Logger::clearRecent()
{
    QMutexLocker lock(&m_mutex);
    m_ring.clear();
}

void Logger::setMinimumLevel(LogLevel level)
{
    QMutexLocker lock(&m_mutex);
    m_minimum = level;
}

void Logger::setEchoToStderr(bool on)
{
    QMutexLocker lock(&m_mutex);
    m_echo = on;
}

QString Logger::redactSecrets(const QString &text)
{
    if (text.isEmpty())
        return text;
    static const QString kNames = QStringLiteral(
        "password|passwd|pwd|pass|token|access_token|refresh_token|accessToken|refreshToken|secret|"
        "aes_key|aesKey|private_key|privateKey|key|ticket|code_verifier|authorization");
    // "name": "value" in JSON text
    static const QRegularExpression jsonPair(
        QStringLiteral("(\"(?:%1)\"\\s*:\\s*)\"(?:[^\"\\\\]|\\\\.)*\"").arg(kNames),
        QRegularExpression::CaseInsensitiveOption);
    // name=value in query strings and key=value dumps
    static const QRegularExpression kvPair(QStringLiteral("\\b((?:%1)=)[^&\\s,;]+").arg(kNames),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bearer(QStringLiteral("\\b(Bearer\\s+)\\S+"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pem(
        QStringLiteral("-----BEGIN ([A-Z ]*)PRIVATE KEY-----[\\s\\S]*?-----END [A-Z ]*PRIVATE KEY-----"));
    QString out = text;
    out.replace(pem, QStringLiteral("[redacted private key]"));
    out.replace(jsonPair, QStringLiteral("\\1\"***\""));
    out.replace(kvPair, QStringLiteral("\\1***"));
    out.replace(bearer, QStringLiteral("\\1***"));
    return out;
}

namespace {
void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &msg)
{
    LogLevel level = LogLevel::Debug;
    switch (type) {
    case QtDebugMsg: level = LogLevel::Debug; break;
    case QtInfoMsg: level = LogLevel::Info; break;
    case QtWarningMsg: level = LogLevel::Warning; break;
    case QtCriticalMsg:
    case QtFatalMsg: level = LogLevel::Error; break;
    }
    const QString category = context.category ? QString::fromUtf8(context.category) : QString();
    const QString text = (category.isEmpty() || category == QLatin1String("default"))
        ? msg
        : QStringLiteral("[%1] %2").arg(category, msg);
    Logger::instance().log(level, text);
}
} // namespace

void Logger::installQtMessageHandler() { qInstallMessageHandler(qtMessageHandler); }

namespace {
QLoggingCategory::CategoryFilter g_previousFilter = nullptr;
void withoutCompilerHints(QLoggingCategory *category)
{
    if (g_previousFilter)
        g_previousFilter(category);
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
}
} // namespace

void quietScriptCompilerHints()
{
    static std::once_flag once;
    std::call_once(once, [] { g_previousFilter = QLoggingCategory::installFilter(withoutCompilerHints); });
}

} // namespace pm
