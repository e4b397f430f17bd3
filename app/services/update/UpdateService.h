// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UpdateAsset.h"
#include "UpdateChecker.h"
#include "UpdateDownload.h"

#include "core/Service.h"

#include <QCoro/QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>

class QQmlEngine;
class QJSEngine;

namespace pm::update {

/// The height limit of a change-log view in a window this high: 45 %, within 160 to 440.
[[nodiscard]] double changelogMaxHeight(double windowHeight);

/// The update prompt, the download and the hand-over. One prompt at a time (`busy`); the context is
/// the view that asked: once it is gone, the flow stops at its next step without a message.
class UpdateService : public QObject, public Service<UpdateService> {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    friend class Service<UpdateService>;

public:
    static UpdateService *create(QQmlEngine *, QJSEngine *);

    [[nodiscard]] bool busy() const { return m_busy; }
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] QString text(const QString &key) const;

    /// The start's check: when the setting allows it, checks once and offers a newer release.
    QCoro::Task<void> runAutomaticCheck(QPointer<QObject> context);
    /// The prompt; completes when it, and any download it started, is over.
    QCoro::Task<void> showUpdateDialog(QPointer<QObject> context, QString notes, std::optional<QString> current,
                                       std::optional<QString> latest, bool force = false);
    QCoro::Task<void> startUpdate(QPointer<QObject> context, QString version);
    /// The debug entry: the prompt even when no newer version exists.
    QCoro::Task<void> runForcedUpdateFlow(QPointer<QObject> context);
    [[nodiscard]] UpdateAsset assetForThisHost(const QString &version) const;
    /// The update tile's "View full changelog": the latest status and the whole notes.
    QCoro::Task<void> showChangelogDialog(QPointer<QObject> context, QString title, QString status, QString notes);
    /// The verified download into the private update folder.
    QCoro::Task<DownloadResult> download(QString url);
    /// Hands the file to the system; false when it was refused.
    bool revealFile(const QString &path);

    /// QML: the prompt's and the progress dialog's views read their data by id.
    Q_INVOKABLE [[nodiscard]] QVariantMap prompt(int id) const { return m_prompts.value(id); }
    Q_INVOKABLE [[nodiscard]] bool progressOpen(int id) const { return m_progress.contains(id); }
    Q_INVOKABLE [[nodiscard]] double changelogHeightFor(double windowHeight) const
    {
        return changelogMaxHeight(windowHeight);
    }

    /// The end of the process after a handed-over update (tests record it).
    void setExitForTests(std::function<void(int)> exit) { m_exit = std::move(exit); }

signals:
    void textsChanged();
    void progressEnded(int id);

private:
    UpdateService();
    QCoro::Task<void> runWithProgress(QPointer<QObject> context, QString url);
    QCoro::Task<void> finishDiskImageUpdate(QPointer<QObject> context, QString path);
    QCoro::Task<void> openReleasePage(QPointer<QObject> context, UpdateAsset asset);
    QCoro::Task<void> showAlert(QString title, QString message, bool error);

    bool m_busy = false;
    QHash<int, QVariantMap> m_prompts;
    QSet<int> m_progress;
    int m_nextId = 0;
    std::function<void(int)> m_exit;
};

} // namespace pm::update
