// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerFilesState.h"

#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/FileAttachmentInfo.h"
#include "screens/admin/common/AdminSession.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/AppLocalizations.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/theme/IconNames.h"
#include "views/file/FileCardRules.h"

#include <numeric>

namespace pm {

namespace {

// Keeps the list of files stored on the server for an admin page: it loads the list, narrows it by
// owner, sums it up and deletes single files after a confirmation. A reply becomes an immutable
// list shared by the state and its model, and what is shown is a vector of positions into that
// list, so filtering copies no entries. A load puts a new list in place of the old one, and a
// position has meaning only in the list it was taken from. The coroutines check after a wait that
// the page still exists and is open before they touch it.
const LocalizedText kTexts[] = {
    {"title", "File Management", "文件管理", "文件管理"},
    {"refresh", "Refresh", "刷新", "刷新"},
    {"filterHint", "Filter by User ID...", "按用户ID筛选...", "按用戶 ID 篩選..."},
    {"filter", "Filter", "筛选", "篩選"},
    {"summary", "Files: %1 · Users: %2 · Total: %3", "文件：%1 · 用户：%2 · 总计：%3",
     "文件：%1 · 用戶：%2 · 總計：%3"},
    {"loadFailed", "Failed to load files", "加载文件失败", "載文件未成"},
    {"empty", "No files on server", "服务器上暂无文件", "服務器上暫無文件"},
    {"emptyFiltered", "No files found for UID %1", "未找到 UID %1 的文件", "未找到 UID %1 的文件"},
    {"unknown", "Unknown", "未知", "未知"},
    {"subtitle", "Owner: %1 (UID: %2) · %3 · Refs: %4 · Uploads: %5", "所有者：%1（UID：%2）· %3 · 引用 %4 · 上传者 %5",
     "所有者：%1（編號 %2）· %3 · 引 %4 · 傳 %5"},
    {"preview", "Preview", "预览", "預觀"},
    {"forceDelete", "Force Delete", "强制删除", "強制刪除"},
    {"confirmTitle", "Force Delete File", "强制删除文件", "強制刪除文件"},
    {"confirmMessage",
     "Permanently delete \"%1\" (owner: %2)?\n\nThis removes the file from disk and database regardless of references.",
     "永久删除 \"%1\"（所有者：%2）？\n\n此操作将从磁盘和数据库中移除该文件，忽略所有引用。",
     "永久刪除 \"%1\"（主人：%2）？\n\n此操作將從磁盤和庫中移除該文件，忽略所有引用。"},
    {"deleted", "Force deleted: %1", "已强制删除：%1", "已強制刪除：%1"},
    {"deleteFailed", "Force delete failed", "强制删除失败", "強制刪除未成"},
    {"notANumber", "Enter a user ID made of digits only", "请输入纯数字的用户 ID", "請書純數之用戶 ID"},
    {"noAccess", "You do not have administrator access.", "您当前没有管理员权限。", "君今無管理之權。"},
    {"retry", "Retry", "重试", "重試"},
    {"cancel", "Cancel", "取消", "罷"},
};

// The limit of 18 digits keeps the conversion from overflowing: the largest text accepted,
// 999999999999999999, fits in a qint64, while some 19-digit numbers do not. Leading zeros pass, so
// "007" gives 7.
std::optional<qint64> decimalUid(const QString &text)
{
    // Digits only, as the numeric keyboard would allow: no sign, no blanks inside, no decimal point.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (const QChar c : text) {
        // The plain range check also refuses digits of other scripts, which QChar::isDigit would
        // let through.
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    return text.toLongLong();
}

} // namespace

// Owners 5, none, 5, 7 with uid 5 give the positions {0, 2}. An entry without an owner matches no
// uid.
std::vector<qsizetype> filesOfOwner(const std::vector<api::ServerFileEntry> &files, qint64 uid)
{
    std::vector<qsizetype> out;
    const qsizetype n = qsizetype(files.size());
    for (qsizetype i = 0; i < n; ++i) {
        const std::optional<qint64> &owner = files[size_t(i)].uid;
        if (owner && *owner == uid)
            out.push_back(i);
    }
    return out;
}

ServerFileModel::ServerFileModel(std::function<QString(const api::ServerFileEntry &)> subtitle, QObject *parent)
    : QAbstractListModel(parent), m_subtitle(std::move(subtitle))
{}

// Reports the rows handed out so far, not all that are shown. The list is flat, so a valid parent
// has no children.
int ServerFileModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_loaded; }

// A row leads to a position through m_shown, and the position to the entry in m_files. The pointer
// belongs to the shared list, so it is good only while somebody holds that list. Rows not yet
// handed out give null, as do rows out of range.
const api::ServerFileEntry *ServerFileModel::entryAt(int row) const
{
    if (row < 0 || row >= m_loaded || !m_files)
        return nullptr;
    return &(*m_files)[size_t(m_shown[size_t(row)])];
}

QVariant ServerFileModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const api::ServerFileEntry *e = entryAt(index.row());
    if (!e)
        return {};
    switch (role) {
    case HashRole: return e->hash().value_or(QString());
    case NameRole: return e->fileName().value_or(QString());
    case SubtitleRole: return m_subtitle(*e);
    // The same condition as in forceDeleteNow, which refuses an entry without a hash.
    case CanDeleteRole: return !e->hash().value_or(QString()).isEmpty();
    // Marks are kept by position in the list, not by row, so the row is translated first.
    case DeletingRole: return m_deleting.contains(m_shown[size_t(index.row())]);
    default: return {};
    }
}

QHash<int, QByteArray> ServerFileModel::roleNames() const
{
    return {{HashRole, "hash"},
            {NameRole, "fileName"},
            {SubtitleRole, "subtitle"},
            {CanDeleteRole, "canDelete"},
            {DeletingRole, "deleting"}};
}

// While a chunk is on its way the answer is no, so repeated requests from the view do not queue a
// second one.
bool ServerFileModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && !m_pending && m_loaded < int(m_shown.size());
}

void ServerFileModel::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // The rows go in on the next turn, as a fetched page does: a view asks from inside its own
    // layout, and a list shown meanwhile takes the chunk's place.
    m_pending = true;
    // The number of the list this chunk is meant for. show() raises it, which turns a chunk still
    // queued for the former list into a no-op.
    const quint64 generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, generation] {
            if (generation != m_generation)
                return;
            m_pending = false;
            // With 450 shown entries the row count goes 200, 400, 450, and then canFetchMore says
            // no.
            const int next = std::min(int(m_shown.size()), m_loaded + kChunk);
            if (next <= m_loaded)
                return;
            // The last row is inclusive: growing from 200 to 400 announces rows 200 to 399.
            // m_loaded may change only between the begin and end calls, since rowCount reports it.
            beginInsertRows({}, m_loaded, next - 1);
            m_loaded = next;
            endInsertRows();
        },
        Qt::QueuedConnection);
}

void ServerFileModel::show(ServerFileList files, std::vector<qsizetype> shown)
{
    beginResetModel();
    ++m_generation;
    // A chunk queued for the former list returns before it clears this flag, so it has to be
    // cleared here or the new list could not grow.
    m_pending = false;
    m_files = std::move(files);
    m_shown = std::move(shown);
    m_loaded = std::min(int(m_shown.size()), kChunk);
    // The marks are positions in the former list and would point at other files in the new one.
    m_deleting.clear();
    endResetModel();
}

void ServerFileModel::setDeleting(qsizetype entry, bool on)
{
    // Nothing to change, so no signal is sent.
    if (m_deleting.contains(entry) == on)
        return;
    if (on)
        m_deleting.insert(entry);
    else
        m_deleting.remove(entry);
    // Only rows already handed out may be announced. A later row reads its mark from m_deleting
    // when it comes in.
    for (int row = 0; row < m_loaded; ++row) {
        if (m_shown[size_t(row)] == entry)
            emit dataChanged(index(row), index(row), {DeletingRole});
    }
}

ServerFilesPorts ServerFilesPorts::live()
{
    ServerFilesPorts p;
    p.isStaff = &admin::canUseAdminFeatures;
    p.signer = &admin::signedInCredentials;
    p.confirm = admin::liveConfirm();
    p.notify = [](QString text) { SnackbarService::instance().show(text); };
    return p;
}

ServerFilesState::ServerFilesState(QObject *parent) : ServerFilesState(ServerFilesPorts::live(), parent) {}

// The model calls back into this object for the subtitle each time the role is read, so the text
// follows the language in force then.
ServerFilesState::ServerFilesState(ServerFilesPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_model([this](const api::ServerFileEntry &e) { return subtitle(e); })
{
    // The summary and the empty text are translated too but notify through changed, so a new
    // language needs both signals.
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        emit changed();
    });
    // Whether the user is staff depends on the session, so bindings on it must be read again when
    // that changes.
    connect(&AuthState::instance(), &AuthState::changed, this, &ServerFilesState::changed);
}

ServerFilesState::~ServerFilesState() { m_closed = true; }

QString ServerFilesState::text(const char *key) const
{
    return lookupText(kTexts, QLatin1String(key), L10n::instance().language());
}

QVariantMap ServerFilesState::texts() const { return L10n::instance().texts(kTexts); }

QString ServerFilesState::subtitle(const api::ServerFileEntry &e) const
{
    // All five values go in with one arg call. Chained calls would also replace a "%3" that
    // happens to stand in a username.
    return text("subtitle")
        .arg(e.username().value_or(text("unknown")), e.uid ? QString::number(*e.uid) : QStringLiteral("?"),
             formatBytes(e.size), QString::number(e.refCount), QString::number(e.uploadUserCount));
}

QString ServerFilesState::summary() const
{
    return text("summary").arg(QString::number(m_summary.files), QString::number(m_summary.users),
                               formatBytes(m_summary.totalBytes));
}

QString ServerFilesState::emptyText() const
{
    return m_filterUid ? text("emptyFiltered").arg(*m_filterUid) : text("empty");
}

void ServerFilesState::showEntries(std::vector<qsizetype> shown)
{
    // The summary covers all the shown entries, not just the rows handed out, and is taken before
    // the vector is moved into the model.
    m_summary = api::summarizeServerFiles(*m_all, shown);
    m_model.show(m_all, std::move(shown));
    emit changed();
}

void ServerFilesState::showAll()
{
    // The positions 0 to n-1 in order; an empty list gives no positions. m_all starts as an empty
    // list and is only ever replaced by a new one, so it is not null here.
    std::vector<qsizetype> all(m_all->size());
    std::iota(all.begin(), all.end(), qsizetype(0));
    showEntries(std::move(all));
}

void ServerFilesState::setUidText(const QString &text)
{
    // Stops a two-way binding from writing the same text back and forth.
    if (text == m_uidText)
        return;
    m_uidText = text;
    emit uidTextChanged();
    // The message was about the former text, so it goes with the first edit.
    if (!m_filterError.isEmpty()) {
        m_filterError.clear();
        emit changed();
    }
    // Cleared by hand or by the clear button while a filter stands: the whole list again.
    if (m_uidText.trimmed().isEmpty() && m_filterUid) {
        m_uidText.clear();
        // This must come before load(), which sends m_filterUid with its request. The list at hand
        // may be the reply to a filtered request, so showing it whole is not enough, and the full
        // list has to be fetched.
        applyUidFilter();
        load();
    }
}

void ServerFilesState::applyUidFilter()
{
    const QString typed = m_uidText.trimmed();
    if (typed.isEmpty()) {
        m_filterUid.reset();
        m_filterError.clear();
        showAll();
        return;
    }
    const std::optional<qint64> uid = decimalUid(typed);
    if (!uid) {
        // The filter in force and the list it shows stay as they were.
        m_filterError = text("notANumber");
        emit changed();
        return;
    }
    m_filterError.clear();
    m_filterUid = uid;
    // Narrows the list already in memory and sends no request.
    showEntries(filesOfOwner(*m_all, *uid));
}

void ServerFilesState::load() { runDetached(loadNow(), QStringLiteral("AdminFileManagementScreen.load")); }

QCoro::Task<void> ServerFilesState::loadNow()
{
    // The page may be destroyed during a wait. The QPointer turns null then, so it is tested
    // before any member, m_closed included, is read.
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    if (!signer || !staff())
        co_return;
    m_loading = true;
    m_error.clear();
    emit changed();
    try {
        QCoro::Task<std::optional<std::vector<api::ServerFileEntry>>> fetching = api::adminGetAllFiles(
            signer->first, signer->second, m_filterUid);
        std::optional<std::vector<api::ServerFileEntry>> files = co_await std::move(fetching);
        if (!self || m_closed)
            co_return;
        m_loading = false;
        if (!files) {
            // A key rather than a translated text. The list from the last good load stays in
            // place, here as well as after an exception.
            m_error = QStringLiteral("loadFailed");
            emit changed();
            co_return;
        }
        // Each load makes a new shared list, even when its content is the same, so comparing
        // pointers tells whether a reload has happened.
        m_all = std::make_shared<const std::vector<api::ServerFileEntry>>(std::move(*files));
        // The uid was already part of the request, so the reply is shown as a whole.
        showAll();
    } catch (...) {
        // Logged before the check below because it uses no member, so the failure is recorded even
        // when the page is gone.
        appLogger().error(QStringLiteral("AdminFileManagementScreen: load failed"), currentFailureText());
        if (!self || m_closed)
            co_return;
        m_loading = false;
        m_error = QStringLiteral("loadFailed");
        emit changed();
    }
}

// A row that is not there gives an empty map.
QVariantMap ServerFilesState::preview(int row) const
{
    const api::ServerFileEntry *e = m_model.entryAt(row);
    if (!e)
        return {};
    const FileAttachmentInfo info = FileAttachmentInfo::fromJson(e->raw);
    return {{QStringLiteral("title"), info.fileName}, {QStringLiteral("attachment"), attachmentToVariant(info)}};
}

void ServerFilesState::forceDelete(int row)
{
    runDetached(forceDeleteNow(row), QStringLiteral("AdminFileManagementScreen.forceDelete"));
}

QCoro::Task<void> ServerFilesState::forceDeleteNow(int row)
{
    QPointer self(this);
    const std::optional<std::pair<qint64, QString>> signer = m_ports.signer();
    const api::ServerFileEntry *e = m_model.entryAt(row);
    // Without a hash the server cannot tell which file is meant.
    if (!signer || !staff() || !e || e->hash().value_or(QString()).isEmpty())
        co_return;
    // Position, hash and names are taken before the first wait, because the same row may stand for
    // another file once the dialog closes.
    const qsizetype entry = m_model.entryIndex(row);
    const QString hash = *e->hash();
    const QString name = e->fileName().value_or(text("unknown"));
    const std::optional<QString> username = e->username();
    // The name if there is one, else the uid as text, else the word for unknown.
    const QString owner = username ? *username : e->uid ? QString::number(*e->uid) : text("unknown");
    // Holding the list keeps its address from being reused, so the pointer comparisons below
    // cannot mistake a new list for this one.
    const ServerFileList list = m_all;
    QCoro::Task<bool> asking = m_ports.confirm(text("confirmTitle"), text("confirmMessage").arg(name, owner),
                                               text("forceDelete"), icons::glyph(icons::deleteForever), true);
    const bool confirmed = co_await std::move(asking);
    if (!confirmed || !self || m_closed)
        co_return;
    // A reload while the dialog was open makes the position stale. The deletion still goes ahead,
    // since it is sent by hash, but no row is marked.
    const bool sameList = list == m_all;
    if (sameList)
        m_model.setDeleting(entry, true);
    QCoro::Task<bool> sending = api::adminForceDeleteFile(signer->first, signer->second, hash);
    const bool ok = co_await std::move(sending);
    if (!self || m_closed)
        co_return;
    // Checked anew, as a reload may also have come in while the request was running.
    if (list == m_all)
        m_model.setDeleting(entry, false);
    if (!ok) {
        m_ports.notify(text("deleteFailed"));
        co_return;
    }
    m_ports.notify(text("deleted").arg(name));
    // Fetches the list again with the filter in force, so the rows and the summary come from the
    // server rather than from a local removal.
    QCoro::Task<void> reloading = loadNow();
    co_await std::move(reloading);
}

void ServerFilesState::close() { m_closed = true; }

} // namespace pm
