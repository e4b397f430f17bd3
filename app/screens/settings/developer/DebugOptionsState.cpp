// SPDX-License-Identifier: GPL-3.0-or-later
#include "DebugOptionsState.h"

#include "DebugTexts.h"

#include "core/Detached.h"
#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"
#include "services/update/UpdateService.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QPointer>

namespace pm {

DebugOptionsState::DebugOptionsState(QObject *parent) : QObject(parent)
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &DebugOptionsState::textsChanged);
}

QVariantMap DebugOptionsState::texts() const { return debugTexts(); }

void DebugOptionsState::showSelectedAction(const QString &label)
{
    SnackbarService::instance().show(debugText("selectedAction") + label, SnackbarService::Info);
}

QCoro::Task<void> DebugOptionsState::runServerProfileUpdatedDialog()
{
    QPointer<DebugOptionsState> self(this);
    const QString close = debugText("close");
    const QString settings = debugText("settings");
    // Built before the co_await: GCC 12 cannot take an initializer list inside one.
    QList<AlertAction> actions;
    actions << AlertAction{close, close} << AlertAction{settings, settings, true};
    const QVariant chosen = co_await AlertService::instance().showInfoAlert(
        debugText("serverProfileMessage"), debugText("serverProfileTitle"), actions, true);
    if (self && chosen.isValid() && !chosen.isNull())
        showSelectedAction(chosen.toString());
}

QCoro::Task<void> DebugOptionsState::runSyncFailedDialog()
{
    QPointer<DebugOptionsState> self(this);
    const QString cancel = debugText("cancel");
    const QString settings = debugText("settings");
    const QString retry = debugText("retry");
    QList<AlertAction> actions;
    actions << AlertAction{cancel, cancel} << AlertAction{settings, settings} << AlertAction{retry, retry, true};
    const QVariant chosen = co_await AlertService::instance().showErrorAlert(
        debugText("syncFailedMessage"), debugText("syncFailedTitle"), actions, false);
    if (self && chosen.isValid() && !chosen.isNull())
        showSelectedAction(chosen.toString());
}

QCoro::Task<void> DebugOptionsState::runClearMessageDatabase()
{
    QPointer<DebugOptionsState> self(this);
    QList<AlertAction> actions;
    actions << AlertAction{debugText("cancel"), false} << AlertAction{debugText("clear"), true, true};
    const QVariant chosen = co_await AlertService::instance().showInfoAlert(
        debugText("clearQuestion"), debugText("clearQuestionTitle"), actions, true);
    if (!self || chosen.toBool() != true)
        co_return;
    co_await ChatDataService::instance().clearAllMessages();
    if (self)
        SnackbarService::instance().show(debugText("cleared"), SnackbarService::Info);
}

void DebugOptionsState::showServerProfileUpdatedDialog()
{
    runDetached(runServerProfileUpdatedDialog(), QStringLiteral("DebugOptionsPage.showServerProfileUpdatedDialog"));
}

void DebugOptionsState::showSyncFailedDialog()
{
    runDetached(runSyncFailedDialog(), QStringLiteral("DebugOptionsPage.showSyncFailedDialog"));
}

void DebugOptionsState::confirmClearMessageDatabase()
{
    runDetached(runClearMessageDatabase(), QStringLiteral("DebugOptionsPage.confirmClearMessageDatabase"));
}

void DebugOptionsState::forceUpdateFlow()
{
    runDetached(update::UpdateService::instance().runForcedUpdateFlow(QPointer<QObject>(this)),
                QStringLiteral("DebugOptionsPage.forceUpdateFlow"));
}

MarkdownTestState::MarkdownTestState(QObject *parent) : QObject(parent), m_source(markdownTestSample())
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &MarkdownTestState::textsChanged);
}

QVariantMap MarkdownTestState::texts() const { return debugTexts(); }

void MarkdownTestState::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    emit sourceChanged();
}

} // namespace pm
