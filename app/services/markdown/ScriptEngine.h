// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QThread>
#include <QVariant>

#include <functional>
#include <memory>

class QJSEngine;

namespace pm::markdown {

/// One global function of a bundled script, in a QJSEngine of the calling thread. Loaded at the
/// first call; a bundle that fails to load makes every call answer an invalid value.
class ScriptFunction {
public:
    ScriptFunction(QString bundlePath, QString functionName);
    ~ScriptFunction();
    ScriptFunction(const ScriptFunction &) = delete;
    ScriptFunction &operator=(const ScriptFunction &) = delete;

    /// The function's answer as a variant; invalid when the script threw or is not there, with
    /// the error text in `error`.
    QVariant call(const QVariantList &args, QString *error = nullptr);

private:
    bool load();
    QString m_bundle;
    QString m_name;
    std::unique_ptr<QJSEngine> m_engine;
    bool m_failed = false;
    QString m_loadError;
};

/// A ScriptFunction on a thread of its own, so that slow scripts never hold the window up.
/// Answers come back on the thread of `receiver`, only while it lives.
class ScriptThread {
public:
    ScriptThread(QString bundlePath, QString functionName);
    ~ScriptThread();
    ScriptThread(const ScriptThread &) = delete;
    ScriptThread &operator=(const ScriptThread &) = delete;

    using Work = std::function<QVariant(ScriptFunction &)>;
    void post(Work work, QObject *receiver, std::function<void(QVariant)> done);

private:
    QThread m_thread;
    QObject *m_worker = nullptr;
    std::shared_ptr<ScriptFunction> m_function;
};

} // namespace pm::markdown
