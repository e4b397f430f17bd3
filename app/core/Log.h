// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

namespace pm {

enum class LogLevel { Debug, Info, Warning, Error };

struct LogEntry {
    qint64 timeMs = 0;
    LogLevel level = LogLevel::Info;
    QString message;
    QString error;
    QString stack;
};

/// The one process-wide logger. Every line passes through redactSecrets() first,
/// so a password, token or key that reaches a log call never reaches a sink.
class Logger : public QObject {
    Q_OBJECT
public:
    static Logger &instance();

    void debug(const QString &message, const QString &error = {}, const QString &stack = {});
    void info(const QString &message, const QString &error = {}, const QString &stack = {});
    void warning(const QString &message, const QString &error = {}, const QString &stack = {});
    void error(const QString &message, const QString &error = {}, const QString &stack = {});
    void log(LogLevel level, const QString &message, const QString &error = {}, const QString &stack = {});

    /// Newest last; bounded so a chatty session cannot grow memory.
    [[nodiscard]] QList<LogEntry> recent() const;
    void clearRecent();

    void setMinimumLevel(LogLevel level);
    /// Whether lines are also written to stderr (off in tests that log on purpose).
    void setEchoToStderr(bool on);

    /// Masks passwords, tokens, keys and PEM private keys in free text.
    [[nodiscard]] static QString redactSecrets(const QString &text);
    [[nodiscard]] static QString levelName(LogLevel level);

    /// Routes Qt's own messages (QML warnings included) into this logger.
    static void installQtMessageHandler();

    static constexpr int kRingCapacity = 2000;

signals:
    void entryAdded(const pm::LogEntry &entry);

private:
    Logger() = default;
    mutable QMutex m_mutex;
    QList<LogEntry> m_ring;
    LogLevel m_minimum = LogLevel::Debug;
    bool m_echo = true;
};

inline Logger &appLogger() { return Logger::instance(); }

/// The bundled scripts (the colour generator, highlight.js, MathJax) trip the script compiler's hints
/// ("used before its declaration"), which say nothing about the program: they stay out of the log
/// for the whole run. Installed once, early: swapping log filters while another thread compiles
/// lets such a hint through in the moment the filter is reset.
void quietScriptCompilerHints();

} // namespace pm
