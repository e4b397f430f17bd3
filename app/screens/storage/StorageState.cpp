// SPDX-License-Identifier: GPL-3.0-or-later
#include "StorageState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/JsonType.h"
#include "core/Log.h"
#include "platform/Channels.h"
#include "platform/FileDialogChannels.h"
#include "platform/PlatformRegistry.h"
#include "services/api/PmApiClient.h"
#include "services/api/StorageApi.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/transfer/AttachmentUpload.h"
#include "services/transfer/FileService.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cmath>

namespace pm {

namespace {
// Runs the cloud storage page: it loads the quota and the uploads, deletes or releases files, and
// uploads a new one. Server calls, dialogs and notices go through CloudStoragePorts, so other
// functions can stand in for the live services. The invokable methods start coroutines detached,
// and a successful removal or upload ends in a fresh loadNow. The page may be destroyed while a
// coroutine waits, so each one holds a QPointer and tests it before touching members again.
// m_loadGeneration tells overlapping loads apart, and m_progress doubles as the mark of a running
// upload.
const LocalizedText kTexts[] = {
    {"title", "Storage Management", "存储管理", "存儲管理"},
    {"upload", "Upload File", "上传文件", "上傳文件"},
    {"refresh", "Refresh", "刷新", "刷新"},
    {"notLoggedIn", "Not logged in", "未登录", "未登錄"},
    {"loadFailed", "Failed to load", "加载失败", "載入失敗"},
    {"retry", "Retry", "重试", "重試"},
    {"empty", "No files uploaded", "暂无文件", "暫無文件"},
    {"used", "Used", "已用", "已用"},
    {"unlimited", "Unlimited", "无限制", "無限制"},
    {"preview", "Preview", "预览", "預觀"},
    {"release", "Release Reference", "释放引用", "釋引用"},
    {"delete", "Delete File", "删除文件", "刪除文件"},
    {"deleteQuestion", "Delete \"%1\"? This action cannot be undone.", "确定删除 \"%1\"？此操作不可撤销。",
     "確要刪除 \"%1\"？此操作不可撤銷。"},
    {"releaseQuestion", "Release your reference to \"%1\"? The file is removed only after no references remain.",
     "确定释放你对“%1”的引用吗？仅当没有任何引用后文件才会被删除。", "確釋汝對「%1」之引用乎？必待無引用後乃除其檔。"},
    {"cancel", "Cancel", "取消", "罷"},
    {"deleted", "Deleted: ", "已删除：", "已刪除："},
    {"deleteFailed", "Delete failed", "删除失败", "刪除未成"},
    {"released", "Reference released: ", "已释放引用：", "已釋引用："},
    {"releaseFailed", "Failed to release reference", "释放引用失败", "釋引用未成"},
    {"unreadable", "Could not read file", "无法读取文件", "無法讀取文件"},
    {"uploadFailed", "Upload failed", "上传失败", "上傳未成"},
    {"uploaded", "Uploaded: ", "已上传：", "已上傳："},
    {"uploadError", "Upload error", "上传错误", "上傳錯誤"},
};
} // namespace

CloudStoragePorts CloudStoragePorts::live()
{
    CloudStoragePorts p;
    p.signedIn = [] {
        const AuthState &auth = AuthState::instance();
        // Both are needed, because the upload below sends the uid together with the password.
        return auth.uid().has_value() && auth.password().has_value();
    };
    p.userFiles = [] { return api::getUserFiles(); };
    p.storageInfo = [] { return api::getStorageInfo(); };
    p.deleteFile = [](QString hash) { return api::deleteFile(std::move(hash)); };
    p.dereferenceFile = [](QString hash) { return api::dereferenceFile(std::move(hash)); };
    // The strings are taken by value, so they live in the coroutine's frame while the alert is
    // open. The lambda captures nothing, as captures would stay in the lambda object instead of
    // the frame.
    p.confirm = [](QString title, QString message, QString confirm, bool destructive) -> QCoro::Task<bool> {
        const QString cancel = lookupText(kTexts, QStringLiteral("cancel"), L10n::instance().language());
        QList<AlertAction> actions{{cancel, false, false, false}, {confirm, true, true, destructive}};
        QCoro::Task<QVariant> asking = AlertService::instance().showErrorAlert(std::move(message), std::move(title),
                                                                               std::move(actions));
        const QVariant answer = co_await std::move(asking);
        // Only a true bool confirms; an answer of another type, such as an empty QVariant, counts
        // as no.
        co_return answer.typeId() == QMetaType::Bool &&answer.toBool();
    };
    p.pickFile = []() -> QCoro::Task<std::optional<StoragePick>> {
        auto *picker = platform::channel<platform::FilePickerChannel>(platform::names::kFilePicker);
        if (!picker || !picker->isAvailable()) {
            appLogger().warning(QStringLiteral("StorageManagement.uploadFile: no file picker"));
            co_return std::nullopt;
        }
        platform::FilePickOptions options;
        // Asks for the content along with the name, since the pick is passed on as bytes and not
        // as a path.
        options.withData = true;
        QCoro::Task<std::optional<QList<platform::PickedFile>>> picking = picker->pickFiles(options);
        const std::optional<QList<platform::PickedFile>> picked = co_await std::move(picking);
        if (!picked || picked->isEmpty())
            co_return std::nullopt;
        const platform::PickedFile &file = picked->first();
        // Missing content becomes an empty array, which uploadNow reports as unreadable.
        co_return StoragePick{file.name, file.bytes.value_or(QByteArray())};
    };
    p.maxUploadSize = []() -> QCoro::Task<std::optional<qint64>> {
        const QString base = co_await PmApiClient::instance().baseUrl();
        // The pm:: is needed: inside this struct the bare name would find the member
        // maxUploadSize, not the function.
        QCoro::Task<std::optional<qint64>> asking = pm::maxUploadSize(base);
        co_return co_await std::move(asking);
    };
    p.upload = [](QByteArray bytes, QString name,
                  std::function<void(qint64)> sent) -> QCoro::Task<std::optional<QString>> {
        const AuthState &auth = AuthState::instance();
        // Read again here because the user may have signed out while the file dialog was open; the
        // missing hash then shows as a failed upload.
        const std::optional<qint64> uid = auth.uid();
        const std::optional<QString> password = auth.password();
        if (!uid || !password)
            co_return std::nullopt;
        QCoro::Task<std::optional<QString>> uploading = FileService::instance().uploadBytes(
            std::move(bytes), std::move(name), *password, *uid, std::move(sent));
        co_return co_await std::move(uploading);
    };
    p.notify = [](QString message) { SnackbarService::instance().show(message, SnackbarService::Info); };
    return p;
}

StorageState::StorageState(QObject *parent) : StorageState(CloudStoragePorts::live(), parent) {}

StorageState::StorageState(CloudStoragePorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    // The usage line and the title are put together from translated words when read, so all three
    // signals are needed to make QML read them again.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
        emit progressChanged();
    });
}

StorageState::~StorageState() = default;

QString StorageState::text(const char *key) const
{
    return lookupText(kTexts, QString::fromLatin1(key), L10n::instance().language());
}

QVariantMap StorageState::texts() const { return L10n::instance().texts(kTexts); }

QString StorageState::status() const
{
    // Tested before the errors. As m_loading starts out true, a new page reports "loading" even
    // before load() is called.
    if (m_loading)
        return QStringLiteral("loading");
    if (m_error == StorageError::notLoggedIn)
        return QStringLiteral("notLoggedIn");
    if (m_error == StorageError::loadFailed)
        return QStringLiteral("loadFailed");
    return QStringLiteral("ready");
}

QString StorageState::usageText() const
{
    return text("used") + QStringLiteral(": ") + formatBytes(m_quota.used) + QStringLiteral(" / ")
        + (m_quota.unlimited() ? text("unlimited") : formatBytes(m_quota.quota));
}

// The ratio passes 1 when more is used than the quota allows, and the bar must stay within 0..1.
double StorageState::barValue() const { return std::clamp(m_quota.ratio(), 0.0, 1.0); }

QString StorageState::title() const
{
    if (!m_progress)
        return text("title");
    // A progress of 0.426 adds " · 43%".
    return text("title") + QStringLiteral(" · ") + QString::number(std::lround(*m_progress * 100)) + QLatin1Char('%');
}

// Without files the list is emptied, and without info the quota goes back to 0 used and unlimited.
// It emits nothing itself, so the caller has to emit changed().
void StorageState::takeReplies(const std::optional<Json> &files, const std::optional<Json> &info)
{
    m_files.setAll(files ? storageRowsOf(*files) : QList<StorageFileRow>());
    m_quota = StorageQuota::of(info);
}

void StorageState::load() { runDetached(loadNow(), QStringLiteral("StorageManagement.load")); }

QCoro::Task<void> StorageState::loadNow()
{
    QPointer self(this);
    // Marks this load as the newest. If a second load starts while the first waits, the first
    // finds 2 instead of its own 1 and leaves without touching the page; the second one then ends
    // the loading state.
    const int generation = ++m_loadGeneration;
    m_loading = true;
    m_error.reset();
    emit changed();
    if (!m_ports.signedIn()) {
        m_error = StorageError::notLoggedIn;
        m_loading = false;
        emit changed();
        co_return;
    }
    try {
        // Both requests run at once; the page waits for both.
        QCoro::Task<std::optional<Json>> filesTask = m_ports.userFiles();
        // Called before the first co_await, otherwise this request would start only after the file
        // list had arrived.
        QCoro::Task<std::optional<Json>> infoTask = m_ports.storageInfo();
        const std::optional<Json> files = co_await std::move(filesTask);
        const std::optional<Json> info = co_await std::move(infoTask);
        // self is tested first, because the generation is a member and can't be read once the page
        // is gone. A missing info reply isn't an error: the files are still shown.
        if (!self || generation != m_loadGeneration)
            co_return;
        // No reply at all is a failure, not an empty list.
        if (!files)
            throw std::runtime_error("the server did not answer get_user_files");
        takeReplies(files, info);
        m_loading = false;
        emit changed();
    } catch (...) {
        // The failure of an outdated load is dropped here too, so it can't put an error over a
        // newer result. In a current load the earlier rows and quota stay in place and just the
        // status changes.
        if (!self || generation != m_loadGeneration)
            co_return;
        appLogger().error(QStringLiteral("StorageManagement load failed"), currentFailureText());
        m_loading = false;
        m_error = StorageError::loadFailed;
        emit changed();
    }
}

void StorageState::deleteFile(const QString &hash, const QString &name)
{
    runDetached(removeNow(hash, name, true), QStringLiteral("StorageManagement.deleteFile"));
}

void StorageState::releaseReference(const QString &hash, const QString &name)
{
    runDetached(removeNow(hash, name, false), QStringLiteral("StorageManagement.releaseReference"));
}

// Deleting and releasing share this path; `destructive` picks the texts and the server call. The
// strings are taken by value because the coroutine outlives the references its callers were given.
QCoro::Task<void> StorageState::removeNow(QString hash, QString name, bool destructive)
{
    QPointer self(this);
    if (!m_ports.signedIn())
        co_return;
    const QString title = text(destructive ? "delete" : "release");
    const QString question = text(destructive ? "deleteQuestion" : "releaseQuestion").arg(name);
    // The title also serves as the label of the confirm button.
    QCoro::Task<bool> asking = m_ports.confirm(title, question, title, destructive);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self)
        co_return;
    QCoro::Task<bool> removing = destructive ? m_ports.deleteFile(hash) : m_ports.dereferenceFile(hash);
    const bool ok = co_await std::move(removing);
    if (!self)
        co_return;
    // On failure the list stays as it was, with no reload.
    if (!ok) {
        m_ports.notify(text(destructive ? "deleteFailed" : "releaseFailed"));
        co_return;
    }
    m_ports.notify(text(destructive ? "deleted" : "released") + name);
    // The row isn't taken out by hand: a new load brings the list, the reference counts and the
    // quota from the server together.
    QCoro::Task<void> reloading = loadNow();
    co_await std::move(reloading);
}

void StorageState::uploadFile() { runDetached(uploadNow(), QStringLiteral("StorageManagement.uploadFile")); }

void StorageState::setProgress(std::optional<double> value)
{
    // An unchanged value emits nothing, so the bindings on progress and title aren't read again
    // for it.
    if (value == m_progress)
        return;
    m_progress = value;
    emit progressChanged();
}

QCoro::Task<void> StorageState::uploadNow()
{
    QPointer self(this);
    // A set m_progress means an upload is running, so the call ends without a notice.
    if (!m_ports.signedIn() || m_progress)
        co_return;
    QCoro::Task<std::optional<StoragePick>> picking = m_ports.pickFile();
    const std::optional<StoragePick> pick = co_await std::move(picking);
    if (!pick || !self)
        co_return;
    // True for a file that couldn't be read and also for one that is really empty.
    if (pick->bytes.isEmpty()) {
        m_ports.notify(text("unreadable"));
        co_return;
    }
    // The limit may be unknown; the size test is then skipped and the upload goes ahead.
    QCoro::Task<std::optional<qint64>> limiting = m_ports.maxUploadSize();
    const std::optional<qint64> limit = co_await std::move(limiting);
    if (!self)
        co_return;
    // Refused before any byte goes out: only a size strictly above the limit.
    if (limit && qint64(pick->bytes.size()) > *limit) {
        m_ports.notify(fileTooLargeText(*limit));
        co_return;
    }
    // From here on the title shows a percentage and uploadNow refuses further calls.
    setProgress(0.0);
    const qint64 total = pick->bytes.size();
    try {
        // Holds the QPointer instead of a bare this, as a report may come after the page is gone.
        // Reports that arrive once m_progress is cleared are dropped, so they can't bring the
        // percentage back.
        std::function<void(qint64)> onSent = [self, total](qint64 sent) {
            if (!self || !self->m_progress || total <= 0)
                return;
            const double fraction = std::clamp(double(sent) / double(total), 0.0, 1.0);
            // Passes on steps of at least one percent: for 1000 bytes, a report of 4 is skipped
            // and one of 12 gives 0.012. The end is let through whatever the step, so the display
            // can reach 100 %.
            if (fraction == 1.0 || std::abs(fraction - *self->m_progress) >= 0.01)
                self->setProgress(fraction);
        };
        QCoro::Task<std::optional<QString>> uploading = m_ports.upload(pick->bytes, pick->name, onSent);
        const std::optional<QString> hash = co_await std::move(uploading);
        if (!self)
            co_return;
        if (!hash) {
            m_ports.notify(text("uploadFailed"));
        } else {
            m_ports.notify(text("uploaded") + pick->name);
            // m_progress is still set during this reload, so the percentage stays in the title
            // until the new list is there.
            QCoro::Task<void> reloading = loadNow();
            co_await std::move(reloading);
        }
    } catch (...) {
        // Logged even when the page is gone; only the notice needs it.
        appLogger().error(QStringLiteral("Storage upload failed"), currentFailureText());
        if (self)
            m_ports.notify(text("uploadError"));
    }
    // Reached after success, failure and exception alike. If the value stayed set, the test at the
    // top would refuse every later upload.
    if (self)
        setProgress(std::nullopt);
}

} // namespace pm
