// SPDX-License-Identifier: GPL-3.0-or-later
#include "UpdateService.h"

#include "UpdateSettings.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "core/Paths.h"
#include "platform/Channels.h"
#include "platform/LauncherChannels.h"
#include "platform/PlatformRegistry.h"
#include "platform/WindowChannels.h"
#include "services/api/PmHttpClient.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/links/LinkOpener.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "services/transfer/FileCacheFolder.h"
#include "shell/alerts/AlertService.h"
#include "shell/theme/IconNames.h"
#include "shell/window/TrayService.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>

#include <algorithm>

namespace pm::update {

namespace {

// Leads the user from an update check to the installation: it prompts, downloads with a progress
// alert, and hands the disk image to the system or points to the release page. showUpdateDialog is
// the centre, reached from the automatic and the forced check, and passes an accepted offer to
// startUpdate, which chooses the path by delivery kind. The alert views find their data through
// ids filed in m_prompts and m_progress. Context or service can vanish while a coroutine waits, so
// both are held in QPointers and tested again after waits. This table holds the wording, looked up
// by key.
const LocalizedText kTexts[] = {
    {"promptTitle", "New version available", "发现新版本", "發現新版本"},
    {"changelog", "Changelog", "更新日志", "更新銘文"},
    {"later", "Later", "稍后", "稍後"},
    {"updateNow", "Update now", "立即更新", "即時更新"},
    {"downloading", "Downloading update...", "正在下载更新...", "正在下載更新..."},
    {"currentLine", "Current version: ", "当前版本：", "現行版本："},
    {"latestLine", "Latest version: ", "最新版本：", "新版本："},
    {"question", "Update now?", "是否立即更新？", "即時更新否？"},
    {"failedTitle", "Download failed", "下载失败", "下載未成"},
    {"failedText", "Update download failed. Please check your network and try again.",
     "更新下载失败，请检查网络后重试。", "更新下載未成，請查網絡後再試。"},
    {"completeTitle", "Download complete", "下载完成", "下載已成"},
    {"completeText",
     "The disk image has been downloaded and mounted. Drag the app into the Applications folder to replace the old "
     "version, then reopen it.",
     "更新包已下载并已挂载，请把应用拖到「应用程序」文件夹覆盖旧版本，然后重新打开。",
     "更新包已下載並已掛載，請將應用程式拖到「應用程式」資料夾覆蓋舊版本，然後重新開啟。"},
    {"ok", "OK", "确定", "確定"},
    {"savedTitle", "Update downloaded", "更新已下载", "更新已下載"},
    {"savedText", "The system did not open the update. It was saved and checked here:\n",
     "系统未能打开更新文件。文件已保存并校验，位置：\n", "系統未能開啟更新檔。檔已存且驗，其處：\n"},
    {"manualTitle", "Get the update manually", "请手动获取更新", "請手動取得更新"},
    {"manualText",
     "On this platform the installation is managed by the package manager or the system, so the app will not "
     "overwrite its own files.\n\nPlease get the new version from:\n",
     "当前平台的安装由包管理器或系统负责，应用不会自行覆盖安装文件。\n\n请到发布页获取新版本：\n",
     "此平台的安裝由套件管理員或系統負責，應用不會自行覆蓋安裝檔案。\n\n請至發佈頁取得新版本：\n"},
    {"openReleasePage", "Open release page", "打开发布页", "開啟發佈頁"},
};

// There is no default case, so a compiler can warn when a new DownloadFailure value lacks a text.
// The wording goes to the log, not to the user.
QString describe(DownloadFailure failure)
{
    switch (failure) {
    case DownloadFailure::insecureAddress: return QStringLiteral("not an https address");
    case DownloadFailure::badFileName: return QStringLiteral("no usable file name");
    case DownloadFailure::httpStatus: return QStringLiteral("HTTP status");
    case DownloadFailure::network: return QStringLiteral("network");
    case DownloadFailure::tooLarge: return QStringLiteral("larger than allowed");
    case DownloadFailure::noDigest: return QStringLiteral("no digest published");
    case DownloadFailure::mismatch: return QStringLiteral("digest mismatch");
    case DownloadFailure::badSignature: return QStringLiteral("signature check failed");
    case DownloadFailure::storage: return QStringLiteral("cannot write the file");
    }
    return {};
}

// Prefers the engine the context object belongs to and falls back to that of the main window. The
// result is null when there is no window channel or its window is not a QQuickView.
QQmlEngine *engineFor(QObject *context)
{
    if (QQmlEngine *engine = context ? qmlEngine(context) : nullptr)
        return engine;
    auto *wm = platform::channel<platform::WindowManagerChannel>(platform::names::kWindowManager);
    auto *view = wm ? qobject_cast<QQuickView *>(wm->window()) : nullptr;
    return view ? view->engine() : nullptr;
}

// Compiles a tiny QML document that creates the named view with its id; type "UpdatePromptContent"
// and id 3 give "UpdatePromptContent { viewId: 3 }". The component belongs to owner, and callers
// release it once their alert has closed. Null means no view could be made, and callers then show
// plain text instead.
QQmlComponent *contentView(QObject *context, QObject *owner, const QByteArray &type, int id)
{
    QQmlEngine *engine = engineFor(context);
    if (!engine)
        return nullptr;
    auto *component = new QQmlComponent(engine, owner);
    // The text is compiled from memory; the URL serves as the base for relative references and as
    // the name in error messages.
    component->setData(
        "import Pellmar.services.update\n" + type + " { viewId: " + QByteArray::number(id) + " }\n",
        QUrl(QStringLiteral("qrc:/Pellmar/services/update/") + QString::fromLatin1(type) + QStringLiteral("Host.qml")));
    // Asked directly after setData, so a component that is still loading counts as a failure too.
    if (component->isReady())
        return component;
    appLogger().warning(QStringLiteral("UpdateService: no view for ") + QString::fromLatin1(type),
                        component->errorString());
    delete component;
    return nullptr;
}

} // namespace

// Takes 45 percent of the window within fixed bounds: a height of 600 gives 270, while 300 would
// give 135 and is raised to 160, and 1200 would give 540 and is cut to 440.
double changelogMaxHeight(double windowHeight) { return std::clamp(windowHeight * 0.45, 160.0, 440.0); }

UpdateService::UpdateService()
{
    m_exit = [](int code) {
        // The window's frame is saved as at any quit; settings are written as they change and the
        // message database commits each write, so nothing else is pending.
        if (TrayService::exists())
            runDetached(TrayService::instance().quit(), QStringLiteral("TrayService.quit"));
        QCoreApplication::exit(code);
    };
    // text() and texts() go through L10n at each call, so a change of language has to be announced
    // for shown texts to be read again.
    connect(&L10n::instance(), &L10n::languageChanged, this, &UpdateService::textsChanged);
}

UpdateService *UpdateService::create(QQmlEngine *, QJSEngine *)
{
    UpdateService *service = &instance();
    // The service is a process-wide instance that the QML engine did not create; without this mark
    // the engine could take ownership and delete it.
    QJSEngine::setObjectOwnership(service, QJSEngine::CppOwnership);
    return service;
}

QVariantMap UpdateService::texts() const { return L10n::instance().texts(kTexts); }

QString UpdateService::text(const QString &key) const { return L10n::instance().text(kTexts, key); }

QCoro::Task<void> UpdateService::runAutomaticCheck(QPointer<QObject> context)
{
    // Nothing is sent before the user has answered the update opt-in page, nor without a server.
    if (!SettingsStore::instance().get(settings::appUpdateAutoCheckEnabled)
        || !SettingsStore::instance().get(settings::appUpdateSetupHandled) || !UpdateSettings::current().configured())
        co_return;
    const UpdateCheckResult result = co_await UpdateChecker::instance().checkLatest();
    // A failed check ends here without a word to the user, since an unforced result without a
    // release has hasUpdate false.
    if (!result.hasUpdate || !context)
        co_return;
    co_await showUpdateDialog(context, result.notes, result.currentVersion, result.latestVersion);
}

QCoro::Task<void> UpdateService::showUpdateDialog(QPointer<QObject> context, QString notes,
                                                  std::optional<QString> current, std::optional<QString> latest,
                                                  bool force)
{
    // One update flow runs at a time: a second call, forced or not, returns at once instead of
    // stacking another prompt. Without force a latest version is required.
    if (m_busy || !context || (!force && !latest))
        co_return;
    m_busy = true;
    QPointer self(this);
    // The destructor resets m_busy at whichever co_return ends the coroutine. As the flow awaits
    // startUpdate before it ends, the flag also stays set during the download. The QPointer keeps
    // the reset from touching a service that was deleted meanwhile.
    struct ClearBusy {
        QPointer<UpdateService> service;
        ~ClearBusy()
        {
            if (service)
                service->m_busy = false;
        }
    } clear{self};

    // Falls back from the latest to the current version; if both are missing this is empty, and
    // startUpdate then does nothing.
    const QString offered = latest.value_or(current.value_or(QString()));
    notes = notes.trimmed();
    if (notes.isEmpty()) {
        // The change log is requested just when the release brought no notes; if that fails too,
        // the prompt appears with empty notes.
        const std::optional<QString> log = co_await UpdateChecker::instance().fetchChangelog();
        notes = log.value_or(QString()).trimmed();
    }
    if (!self || !context)
        co_return;
    const QString message = text(QStringLiteral("currentLine")) + current.value_or(QString()) + u'\n'
        + text(QStringLiteral("latestLine")) + offered + u'\n' + text(QStringLiteral("question"));

    const int id = ++m_nextId;
    // Filed before the view is created, so the id the view receives already has its entry.
    m_prompts.insert(id, {{QStringLiteral("message"), message}, {QStringLiteral("notes"), notes}});
    AlertOptions options;
    options.tone = PellmarAlertTone::Info;
    options.title = text(QStringLiteral("promptTitle"));
    options.icon = icons::glyph(icons::update);
    options.actions = {AlertAction{text(QStringLiteral("later")), false},
                       AlertAction{text(QStringLiteral("updateNow")), true, true}};
    options.content = contentView(context, this, "UpdatePromptContent", id);
    // Without a view the alert shows the version lines and the question, but not the notes.
    if (!options.content)
        options.message = message;
    const QVariant answer = co_await AlertService::instance().showPellmarAlert(options);
    // m_prompts is a member and the content component is a child of this service, so neither may
    // be touched once the service is gone.
    if (!self)
        co_return;
    m_prompts.remove(id);
    if (options.content)
        options.content->deleteLater();
    // Just a real boolean true counts as consent. The type is tested because toBool() would also
    // convert other values, such as the number 1, and an alert may close without a button's value.
    if (answer.metaType().id() != QMetaType::Bool || !answer.toBool() || !context)
        co_return;
    co_await startUpdate(context, offered);
}

// Shows a status line and notes with no choice to make. It leaves m_busy alone, so it neither
// blocks an update prompt nor is blocked by one.
QCoro::Task<void> UpdateService::showChangelogDialog(QPointer<QObject> context, QString title, QString status,
                                                     QString notes)
{
    if (!context)
        co_return;
    QPointer self(this);
    const int id = ++m_nextId;
    m_prompts.insert(id, {{QStringLiteral("message"), status}, {QStringLiteral("notes"), notes.trimmed()}});
    AlertOptions options;
    options.title = std::move(title);
    options.icon = icons::glyph(icons::history);
    options.content = contentView(context, this, "UpdateChangelogContent", id);
    if (!options.content)
        options.message = status + QStringLiteral("\n\n") + notes;
    const QVariant closed = co_await AlertService::instance().showPellmarAlert(options);
    Q_UNUSED(closed);
    if (!self)
        co_return;
    m_prompts.remove(id);
    if (options.content)
        options.content->deleteLater();
}

// The host comes from the settings rather than from runningHost(). No ABI is passed, so an Android
// host would get the arm64-v8a package name.
UpdateAsset UpdateService::assetForThisHost(const QString &version) const
{
    const UpdateSettings &s = UpdateSettings::current();
    return selectUpdateAsset(version, s.host, std::nullopt, s.releases);
}

// Downloads just for disk images; the other delivery kinds end at the release page, where the user
// fetches the file. An empty version is refused because no release address could be built from it.
QCoro::Task<void> UpdateService::startUpdate(QPointer<QObject> context, QString version)
{
    if (version.isEmpty() || !context)
        co_return;
    const UpdateAsset asset = assetForThisHost(version);
    switch (asset.delivery) {
    case UpdateDelivery::diskImage: co_await runWithProgress(context, asset.downloadUrl.value_or(QString())); break;
    case UpdateDelivery::external: co_await openReleasePage(context, asset); break;
    case UpdateDelivery::installer:
    case UpdateDelivery::apk:
        // This client is built for desktops whose releases are disk images or managed by the system.
        appLogger().warning(QStringLiteral("UpdateService.startUpdate: no hand-over for this platform's asset"));
        co_await openReleasePage(context, asset);
        break;
    }
}

QCoro::Task<DownloadResult> UpdateService::download(QString url)
{
    // A copy, not a reference, so the limits and the key stay the same across the waits below even
    // if the current settings change.
    const UpdateSettings s = UpdateSettings::current();
    const auto folder = privateCacheFolder(QStringLiteral("updates"));
    // The variant holds either the folder path or a refusal with its reason; a refusal is reported
    // as a storage failure before any request is made.
    if (const auto *refused = std::get_if<FolderRefused>(&folder)) {
        appLogger().error(QStringLiteral("Update download failed"), refused->reason);
        co_return DownloadResult{std::nullopt, DownloadFailure::storage, refused->reason};
    }
    // Each download has its own client, because the one in UpdateChecker carries the small body
    // cap meant for short texts. It lives in this coroutine's frame, which outlasts the awaited
    // downloadVerified.
    HttpClient client(AppHttpOverrides::current(), QSslConfiguration::defaultConfiguration(),
                      HttpTimeouts{30'000, s.downloadIdleMs});
    client.setMaxBodyBytes(s.maxDownloadBytes);
    DownloadLimits limits;
    // Size and total time come from the settings; the digest size and the redirect count keep the
    // defaults of DownloadLimits.
    limits.maxBytes = s.maxDownloadBytes;
    limits.totalTimeoutMs = s.downloadTimeoutMs;
    DownloadResult result = co_await downloadVerified(client, QUrl(url), std::get<QString>(folder), limits,
                                                      s.signingKeyPem);
    if (result.failure)
        appLogger().warning(QStringLiteral("Update download failed: ") + describe(*result.failure), result.detail);
    co_return result;
}

QCoro::Task<void> UpdateService::runWithProgress(QPointer<QObject> context, QString url)
{
    QPointer self(this);
    const int id = ++m_nextId;
    m_progress.insert(id);
    AlertOptions options;
    options.tone = PellmarAlertTone::Info;
    // A click beside the alert must not close it, since the download would go on without any sign
    // of it.
    options.barrierDismissible = false;
    options.content = contentView(context, this, "UpdateProgressContent", id);
    if (!options.content)
        options.message = text(QStringLiteral("downloading"));
    // The task is kept and not awaited yet: QCoro tasks start at once, so the alert is up while
    // the download runs. Awaiting it here would hold back the download until the alert closed.
    QCoro::Task<QVariant> progress = AlertService::instance().showPellmarAlert(options);

    const DownloadResult result = co_await download(url);
    if (!self)
        co_return;
    // The end is announced before the alert is awaited; in the other order this signal would not
    // be sent until the alert had closed by other means.
    m_progress.remove(id);
    emit progressEnded(id);
    (void)co_await progress;
    if (options.content)
        options.content->deleteLater();
    if (!self || !context)
        co_return; // a finished download is neither opened nor followed by the exit
    // The user gets one general text whatever went wrong; download() has already logged the exact
    // reason.
    if (!result.path) {
        co_await showAlert(text(QStringLiteral("failedTitle")), text(QStringLiteral("failedText")), true);
        co_return;
    }
    co_await finishDiskImageUpdate(context, *result.path);
}

// Hands the file to the system's default handler and reduces each outcome to one bool. A missing
// launcher is thrown as an exception, so that it shares the handler below with failures of the
// channel itself.
bool UpdateService::revealFile(const QString &path)
{
    try {
        auto *launcher = platform::channel<platform::UrlLauncherChannel>(platform::names::kUrlLauncher);
        if (!launcher || !launcher->isAvailable())
            throw std::runtime_error("no URL launcher");
        const bool opened = launcher->launch(QUrl::fromLocalFile(path), platform::LaunchMode::PlatformDefault);
        if (!opened)
            appLogger().warning(QStringLiteral("Failed to reveal update file at ") + path);
        return opened;
    } catch (...) {
        appLogger().error(QStringLiteral("Failed to reveal update file"), currentFailureText());
        return false;
    }
}

QCoro::Task<void> UpdateService::finishDiskImageUpdate(QPointer<QObject> context, QString path)
{
    QPointer self(this);
    const bool handedOver = revealFile(path);
    // Tested after the hand-over: with the context gone the image may be open already, but no
    // alert appears and the program is not ended.
    if (!context)
        co_return;
    if (!handedOver) {
        // Without the system's hand-over the user installs it; the program keeps running.
        co_await showAlert(text(QStringLiteral("savedTitle")), text(QStringLiteral("savedText")) + path, false);
        co_return;
    }
    // Awaited before the exit, so the user can read the instructions; ending the program then lets
    // its old copy be replaced.
    co_await showAlert(text(QStringLiteral("completeTitle")), text(QStringLiteral("completeText")), false);
    if (!self)
        co_return;
    appLogger().info(QStringLiteral("UpdateService: update handed over, ending the program"));
    m_exit(0);
}

// Takes the asset by value, since a reference could dangle while the coroutine waits for the user.
QCoro::Task<void> UpdateService::openReleasePage(QPointer<QObject> context, UpdateAsset asset)
{
    if (!context)
        co_return;
    // Full encoding keeps escapes in the tag, such as "%2B" for "+", so the address shown is the
    // same text that is opened.
    const QString page = asset.releasePageUrl.toString(QUrl::FullyEncoded);
    QList<AlertAction> actions = {AlertAction{text(QStringLiteral("later")), false},
                                  AlertAction{text(QStringLiteral("openReleasePage")), true, true}};
    const QVariant answer = co_await AlertService::instance().showInfoAlert(
        text(QStringLiteral("manualText")) + page, text(QStringLiteral("manualTitle")), std::move(actions));
    if (answer.metaType().id() != QMetaType::Bool || !answer.toBool() || !context)
        co_return;
    co_await LinkOpener::instance().open(context, page);
}

// The single button carries an empty QVariant and the answer is dropped; the wait matters just for
// when the caller goes on.
QCoro::Task<void> UpdateService::showAlert(QString title, QString message, bool error)
{
    QList<AlertAction> actions = {AlertAction{text(QStringLiteral("ok")), QVariant(), true}};
    QVariant closed;
    if (error)
        closed = co_await AlertService::instance().showErrorAlert(std::move(message), std::move(title), actions);
    else
        closed = co_await AlertService::instance().showInfoAlert(std::move(message), std::move(title), actions);
    Q_UNUSED(closed);
}

// Skips the settings that hold back the automatic check and does not look at hasUpdate. With the
// server unreachable and "1.2.0" installed, decideUpdate returns "1.2.0" as the latest version, so
// the prompt offers the installed version again.
QCoro::Task<void> UpdateService::runForcedUpdateFlow(QPointer<QObject> context)
{
    if (!context)
        co_return;
    const UpdateCheckResult result = co_await UpdateChecker::instance().forceCheck();
    if (!context)
        co_return;
    std::optional<QString> offered = result.latestVersion;
    // Reached when neither the release nor the local version was known; the local version is read
    // once more, and without it the flow ends without a prompt.
    if (!offered)
        offered = co_await UpdateChecker::instance().readLocalVersion();
    if (!offered || !context)
        co_return;
    co_await showUpdateDialog(context, result.notes, result.currentVersion, offered, true);
}

} // namespace pm::update
