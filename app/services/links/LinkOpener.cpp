// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkOpener.h"

#include "DomainTrust.h"
#include "LinkTexts.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/ClipboardChannel.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"
#include "services/browser/BrowserPageRules.h"
#include "services/browser/BrowserStore.h"
#include "services/browser/UrlHost.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"

#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

namespace pm {

namespace {

// Opens links for the user and asks first where that is needed. openLink starts open without
// waiting for it, and open logs what openChecked throws. openChecked sorts by scheme: web links go
// through the always-external list and then confirmIfUntrusted, refused schemes stop, and the rest
// go to confirmOtherScheme; an allowed link ends in launch. The context is held as a QPointer
// because it can vanish during a wait. A warning's state is kept in m_warnings under a number that
// its QML view is given.
const QString kCopy = QStringLiteral("copy");
const QString kCancel = QStringLiteral("cancel");
const QString kOpen = QStringLiteral("open");

QString text(const char *key) { return lookupText(linkTexts(), QString::fromLatin1(key)); }

using browser::isRefusedScheme;
using browser::isWebScheme;

/// The address as the dialog shows it and as it is opened: the parsed form, so what the user
/// reads is what the system gets.
QString shownText(const QUrl &url, const QString &raw) { return url.isValid() ? url.toString() : raw; }

void launch(const QUrl &url, platform::LaunchMode mode, const QString &failure)
{
    // A missing or unavailable launcher is thrown as an error too, so it ends in the same log line
    // as a launcher that fails, and the caller sees none of them.
    try {
        auto *launcher = platform::channel<platform::UrlLauncherChannel>(platform::names::kUrlLauncher);
        if (!launcher || !launcher->isAvailable())
            throw std::runtime_error("no URL launcher");
        (void)launcher->launch(url, mode); // its answer is not looked at: nothing to tell the user
    } catch (const std::exception &e) {
        appLogger().error(failure + browser::loggableUrl(url), QString::fromUtf8(e.what()));
    }
}

bool copyToClipboard(const QString &value)
{
    auto *clipboard = platform::channel<platform::ClipboardChannel>(platform::names::kClipboard);
    // False covers a missing channel, an unavailable one and a failed write alike; the warning
    // dialog then shows the failure text.
    return clipboard && clipboard->isAvailable() && clipboard->setText(value);
}

QQmlEngine *engineFor(QObject *context)
{
    // An object that QML did not create has no engine, so the app window's engine stands in if
    // that window is a QQuickView. Null makes the warning fall back to plain text.
    if (QQmlEngine *engine = context ? qmlEngine(context) : nullptr)
        return engine;
    auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    auto *view = wm ? qobject_cast<QQuickView *>(wm->window()) : nullptr;
    return view ? view->engine() : nullptr;
}

} // namespace

// --- LinkWarningState ---------------------------------------------------------------------------

LinkWarningState::LinkWarningState(QString message, bool offerTrust, QPointer<QObject> context, QObject *parent)
    : QObject(parent), m_message(std::move(message)), m_offerTrust(offerTrust), m_context(std::move(context))
{}

QVariantMap LinkWarningState::texts() const { return L10n::instance().texts(linkTexts()); }

void LinkWarningState::setTrustChecked(bool checked)
{
    // Setting the same value again emits nothing, so a control bound in both directions comes to
    // rest.
    if (checked == m_trustChecked)
        return;
    m_trustChecked = checked;
    emit trustCheckedChanged();
}

void LinkWarningState::showProtectionInfo()
{
    // Started on its own, as this plain method cannot wait for a coroutine. If the context is gone
    // by then, no dialog appears.
    runDetached(LinkOpener::showDomainProtectionInfo(m_context), QStringLiteral("LinkOpener.showDomainProtectionInfo"));
}

// --- LinkOpener ---------------------------------------------------------------------------------

LinkOpener *LinkOpener::create(QQmlEngine *, QJSEngine *)
{
    LinkOpener *opener = &instance();
    // Keeps the QML engine from deleting an instance that C++ also uses.
    QJSEngine::setObjectOwnership(opener, QJSEngine::CppOwnership);
    return opener;
}

void LinkOpener::openLink(QObject *context, const QString &uri)
{
    // Wrapped at once, because the coroutine can outlive the object that asked for the link.
    runDetached(open(QPointer<QObject>(context), uri), QStringLiteral("LinkOpener.open"));
}

QCoro::Task<void> LinkOpener::open(QPointer<QObject> context, QString uri)
{
    try {
        // The wait has to stand inside the try: a coroutine's exception comes out where it is
        // awaited.
        co_await openChecked(std::move(context), std::move(uri));
    } catch (...) {
        appLogger().error(QStringLiteral("LinkOpener.open failed"), currentFailureText());
    }
}

QCoro::Task<void> LinkOpener::openChecked(QPointer<QObject> context, QString uri)
{
    const QString raw = uri.trimmed();
    const QUrl url(raw);
    if (!url.isValid()) {
        // Nothing could be opened, and the dialog could not show what would be.
        appLogger().warning(QStringLiteral("LinkOpener.open refused an address that does not parse"));
        co_return;
    }
    const QString scheme = url.scheme().toLower();
    if (isWebScheme(scheme)) {
        const QString host = browser::hostOf(url);
        // Stays false when the list cannot be read, so the link then takes the ordinary path with
        // its trust check.
        bool alwaysExternal = false;
        try {
            alwaysExternal = !host.isEmpty() && BrowserStore::instance().isAlwaysExternal(host);
        } catch (const std::exception &e) {
            appLogger().warning(QStringLiteral("LinkOpener.open: always-external list unreadable"),
                                QString::fromUtf8(e.what()));
        }
        // Comes before the context test: such a host opens without a question, so no view is
        // needed to ask from.
        if (alwaysExternal) {
            launch(url, platform::LaunchMode::ExternalApplication, QStringLiteral("Failed to open URL externally: "));
            co_return;
        }
        if (!context)
            co_return;
        const bool allowed = co_await confirmIfUntrusted(context, url);
        if (allowed)
            launch(url, platform::LaunchMode::ExternalApplication, QStringLiteral("Failed to open URL externally: "));
        co_return;
    }
    // Tested before any dialog, so the user is never offered these. "example.com/page" has no
    // scheme and ends here as well.
    if (scheme.isEmpty() || isRefusedScheme(scheme)) {
        // The scheme only: the rest of such a link may be a script or a local path.
        appLogger().warning(scheme.isEmpty() ? QStringLiteral("LinkOpener.open refused a link without a scheme")
                                             : QStringLiteral("LinkOpener.open refused a %1: link").arg(scheme));
        co_return;
    }
    if (!context)
        co_return;
    // The trusted list and the warning setting play no part for these schemes; the question is put
    // each time.
    const bool confirmed = co_await confirmOtherScheme(context, shownText(url, raw));
    if (confirmed)
        launch(url, platform::LaunchMode::PlatformDefault, QStringLiteral("Failed to open URI: "));
}

QCoro::Task<bool> LinkOpener::confirmIfUntrusted(QPointer<QObject> context, QUrl uri)
{
    DomainTrust &trust = DomainTrust::instance();
    // With the warning switched off every web link is allowed without a look at its host.
    if (!trust.linkWarningEnabled())
        co_return true;
    const bool trusted = co_await trust.isTrustedUri(uri);
    if (trusted)
        co_return true;
    // Tested again because the trust check may have waited; without a context nobody can be asked,
    // so the answer is no.
    if (!context)
        co_return false;
    const bool chosen = co_await showLinkWarningDialog(context, uri);
    co_return chosen;
}

QCoro::Task<bool> LinkOpener::showLinkWarningDialog(QPointer<QObject> context, QUrl uri)
{
    const bool plainHttp = uri.scheme().toLower() == QLatin1String("http");
    const QString host = browser::hostOf(uri);
    // Uses the count from before this opening, since recordConfirm runs only after the user's
    // choice.
    const bool offerTrust = !host.isEmpty() && DomainTrust::instance().isFrequentlyConfirmed(host);
    if (!context)
        co_return false;
    const QString link = shownText(uri, uri.toString());
    QStringList parts = {text("untrusted"), link};
    if (plainHttp)
        parts.append(text("plainHttp"));
    const QString message = parts.join(QStringLiteral("\n\n"));

    // The state is a child of this object and dies with it, so after the dialog self must be
    // tested before state is touched.
    QPointer<LinkOpener> self(this);
    // A fresh number for each warning keeps the states apart when several are open at once.
    const int id = ++m_nextWarning;
    auto *state = new LinkWarningState(message, offerTrust, context, this);
    QJSEngine::setObjectOwnership(state, QJSEngine::CppOwnership); // handed to the view, freed here
    m_warnings.insert(id, state);

    AlertOptions options;
    options.tone = PellmarAlertTone::Info;
    options.title = text("warningTitle");
    options.icon = icons::glyph(plainHttp ? icons::warning : icons::lock);
    options.actions = {AlertAction{text("copyLink"), kCopy}, AlertAction{text("cancel"), kCancel},
                       AlertAction{text("openAnyway"), kOpen, true, plainHttp}};
    if (QQmlEngine *engine = engineFor(context)) {
        // A child of the state, so it is freed along with it. The snippet passes only the number,
        // under which the state was put into m_warnings just before.
        auto *content = new QQmlComponent(engine, state);
        content->setData("import Pellmar.services.links\nLinkWarningContent { warningId: " + QByteArray::number(id)
                             + " }\n",
                         QUrl(QStringLiteral("qrc:/Pellmar/services/links/LinkWarningDialog.qml")));
        // A view that does not compile is logged and left out, and the test below then sets the
        // plain message.
        if (content->isReady())
            options.content = content;
        else
            appLogger().warning(QStringLiteral("LinkOpener.showLinkWarningDialog: no dialog view"),
                                content->errorString());
    }
    if (!options.content)
        options.message = message; // without its view the dialog still warns, only without the extras
    const QVariant value = co_await AlertService::instance().showPellmarAlert(options);
    if (!self)
        co_return false;
    // Read before the state is given up; the tick counts only if the box was offered at all.
    const bool ticked = state->offerTrust() && state->trustChecked();
    m_warnings.remove(id);
    // Deletion waits for the event loop, so a binding or handler still running on the state can
    // finish first.
    state->deleteLater();

    const QString choice = value.toString();
    // Copying is an answer of its own: the link is put on the clipboard and not opened.
    if (choice == kCopy) {
        const bool copied = copyToClipboard(link);
        if (copied)
            SnackbarService::instance().show(text("copied"), SnackbarService::Info);
        else
            SnackbarService::instance().show(text("copyFailed"), SnackbarService::Error);
        co_return false;
    }
    // A dialog closed without a choice has no string to give, which becomes an empty one and
    // counts as a no.
    if (choice != kOpen)
        co_return false;
    DomainTrust &trust = DomainTrust::instance();
    // Both records are awaited before the answer, so the link opens only after they are stored.
    co_await trust.recordConfirm(uri);
    if (ticked)
        co_await trust.addTrustedHost(host);
    co_return true;
}

QCoro::Task<bool> LinkOpener::confirmOtherScheme(QPointer<QObject> context, QString link)
{
    if (!context)
        co_return false;
    QString message = text("otherMessage") + QStringLiteral("\n\n") + link;
    QString title = text("otherTitle");
    // The actions carry true and false here instead of the strings the web warning uses.
    QList<AlertAction> actions = {AlertAction{text("cancel"), false}, AlertAction{text("open"), true, true}};
    const QVariant value = co_await AlertService::instance().showInfoAlert(std::move(message), std::move(title),
                                                                           std::move(actions));
    // The type is tested first because toBool would also turn a text such as "ok" into true; a
    // dialog closed without a value gives false.
    co_return value.metaType().id() == QMetaType::Bool &&value.toBool();
}

QCoro::Task<void> LinkOpener::showDomainProtectionInfo(QPointer<QObject> context)
{
    if (!context)
        co_return;
    QStringList paragraphs;
    // The order of the keys is the order of the paragraphs.
    for (const char *key : {"protection1", "protection2", "protection3", "protection4", "protection5"})
        paragraphs.append(text(key));
    QString message = paragraphs.join(QStringLiteral("\n\n"));
    QString title = text("aboutProtection");
    (void)co_await AlertService::instance().showInfoAlert(std::move(message), std::move(title));
}

} // namespace pm
