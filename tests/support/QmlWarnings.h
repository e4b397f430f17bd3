// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace pm::test {

/// Collects every QML and JavaScript warning while it lives: errors of bindings and scripts
/// (TypeError, ReferenceError, "Cannot assign ..."), binding loops, failed components and
/// console.warn / console.error. Each message still reaches the handler that was there before
/// (the app's logger). One watch at a time.
class QmlWarningWatch {
public:
    QmlWarningWatch()
    {
        QMutexLocker lock(&mutex());
        Q_ASSERT(!active());
        active() = this;
        m_previous = qInstallMessageHandler(&QmlWarningWatch::handle);
    }
    ~QmlWarningWatch()
    {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&mutex());
        active() = nullptr;
    }
    QmlWarningWatch(const QmlWarningWatch &) = delete;
    QmlWarningWatch &operator=(const QmlWarningWatch &) = delete;

    /// What was collected since the last take(), and forgets it.
    QStringList take()
    {
        QMutexLocker lock(&mutex());
        QStringList out;
        out.swap(m_seen);
        return out;
    }

    /// A warning of the QML engine or of a script, as against one of the C++ code's own.
    static bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type == QtDebugMsg || type == QtInfoMsg)
            return false;
        // Qt 6.4's own web engine module says this of three of its types each time it loads; it is
        // no warning about our QML.
        if (message.startsWith(QLatin1String("QWebEngine"))
            && message.contains(QLatin1String("is neither a QObject, nor default- and copy-constructible")))
            return false;
        const QString category = context.category ? QString::fromUtf8(context.category) : QString();
        if (category == QLatin1String("qml") || category == QLatin1String("js")
            || category.startsWith(QLatin1String("qt.qml")))
            return true;
        const QString file = context.file ? QString::fromUtf8(context.file) : QString();
        if (file.endsWith(QLatin1String(".qml")) || file.endsWith(QLatin1String(".js")))
            return true;
        static const char *const marks[] = {".qml:",        ".js:",          "TypeError", "ReferenceError",
                                            "Binding loop", "Cannot assign", "QML ",      "Required property",
                                            "PageHost:",    "QQmlComponent:"};
        for (const char *mark : marks)
            if (message.contains(QLatin1String(mark)))
                return true;
        return false;
    }

private:
    static QmlWarningWatch *&active()
    {
        static QmlWarningWatch *watch = nullptr;
        return watch;
    }
    static QMutex &mutex()
    {
        static QMutex m;
        return m;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        QtMessageHandler previous = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (QmlWarningWatch *watch = active()) {
                previous = watch->m_previous;
                if (isQmlWarning(type, context, message))
                    watch->m_seen.append(message);
            }
        }
        if (previous)
            previous(type, context, message);
    }

    QtMessageHandler m_previous = nullptr;
    QStringList m_seen;
};

} // namespace pm::test
