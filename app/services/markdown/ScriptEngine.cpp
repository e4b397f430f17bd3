// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScriptEngine.h"

#include "core/Log.h"

#include <QFile>
#include <QJSEngine>
#include <QPointer>

namespace pm::markdown {

// Runs one global function of a script file in a QJSEngine, either directly or on a worker thread.
// load() builds the engine at the first call and remembers success or failure, and call() converts
// arguments and answer between QVariant and script values. ScriptThread queues work to its thread
// and queues the result back to the receiver. The engine belongs to the thread that makes the
// first call, so later calls must come from there too.
ScriptFunction::ScriptFunction(QString bundlePath, QString functionName)
    : m_bundle(std::move(bundlePath)), m_name(std::move(functionName))
{}

ScriptFunction::~ScriptFunction() = default;

bool ScriptFunction::load()
{
    if (m_engine)
        return true;
    // A failure is final: the file is not read again, and later calls answer with the stored
    // m_loadError.
    if (m_failed)
        return false;
    QFile file(m_bundle);
    if (!file.open(QIODevice::ReadOnly)) {
        m_loadError = QStringLiteral("bundle missing: ") + m_bundle;
        m_failed = true;
        return false;
    }
    auto engine = std::make_unique<QJSEngine>();
    quietScriptCompilerHints();
    const QJSValue result = engine->evaluate(QString::fromUtf8(file.readAll()), m_bundle);
    const QJSValue fn = engine->globalObject().property(m_name);
    // A script can evaluate without error and still not define the function, so both are checked
    // before m_engine is set.
    if (result.isError() || !fn.isCallable()) {
        m_loadError = m_bundle + u' ' + result.toString();
        m_failed = true;
        return false;
    }
    m_engine = std::move(engine);
    return true;
}

QVariant ScriptFunction::call(const QVariantList &args, QString *error)
{
    if (!load()) {
        if (error)
            *error = m_loadError;
        return {};
    }
    QJSValueList values;
    values.reserve(args.size());
    for (const QVariant &arg : args)
        values.append(m_engine->toScriptValue(arg));
    QJSValue fn = m_engine->globalObject().property(m_name);
    const QJSValue answer = fn.call(values);
    if (answer.isError()) {
        if (error)
            *error = answer.toString();
        return {};
    }
    // Null and undefined also become an invalid variant, but leave `error` untouched.
    if (answer.isNull() || answer.isUndefined())
        return {};
    return answer.toVariant();
}

ScriptThread::ScriptThread(QString bundlePath, QString functionName)
    : m_function(std::make_shared<ScriptFunction>(std::move(bundlePath), std::move(functionName)))
{
    // No parent, because moveToThread refuses an object that has one.
    m_worker = new QObject;
    m_worker->moveToThread(&m_thread);
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.setObjectName(QStringLiteral("pm-script"));
    m_thread.start(QThread::LowPriority);
}

ScriptThread::~ScriptThread()
{
    // The engine belongs to the worker thread: it goes there, before the thread ends.
    std::shared_ptr<ScriptFunction> function = std::move(m_function);
    QMetaObject::invokeMethod(
        m_worker, [function]() mutable { function.reset(); }, Qt::QueuedConnection);
    // Without this, the local reference would outlive wait() and the engine could be destroyed on
    // the calling thread.
    function.reset();
    m_thread.quit();
    m_thread.wait();
}

void ScriptThread::post(Work work, QObject *receiver, std::function<void(QVariant)> done)
{
    QPointer<QObject> target(receiver);
    // Queued work holds its own reference, since the destructor empties m_function.
    std::shared_ptr<ScriptFunction> function = m_function;
    QMetaObject::invokeMethod(
        m_worker,
        [function, work = std::move(work), target, done = std::move(done)] {
            QVariant result = work(*function);
            if (!target)
                return;
            QMetaObject::invokeMethod(
                target.data(),
                [target, done, result] {
                    if (target)
                        done(result);
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

} // namespace pm::markdown
