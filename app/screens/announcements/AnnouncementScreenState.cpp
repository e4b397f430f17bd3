// SPDX-License-Identifier: GPL-3.0-or-later
#include "AnnouncementScreenState.h"

#include "core/Clock.h"
#include "core/Detached.h"
#include "core/Errors.h"
#include "core/Log.h"
#include "models/DateTimeFormat.h"
#include "screens/notifications/NotificationFormat.h"
#include "services/api/info/AccountLookups.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "services/l10n/LocalizedText.h"
#include "services/notifications/NotificationService.h"
#include "services/settings/SettingsKeys.h"
#include "services/settings/SettingsStore.h"
#include "shell/alerts/AlertService.h"
#include "shell/alerts/SnackbarService.h"
#include "shell/navigation/ShellLayout.h"
#include "shell/theme/IconNames.h"

#include <QUrl>

namespace pm {

namespace {

const LocalizedText kTexts[] = {
    {"title", "Announcements", "公告", "告示"},
    {"notifications", "Notifications", "通知", "通知"},
    {"loadFailed", "Failed to load announcements", "加载公告失败", "載告示未成"},
    {"empty", "No announcements yet", "暂无公告", "暫無告示"},
    {"noNotifications", "No notifications", "暂无通知", "暫無通知"},
    {"user", "User <uid>", "用户 <uid>", "用戶 <uid>"},
    {"edit", "Edit Announcement", "编辑公告", "改告示"},
    {"delete", "Delete announcement", "删除公告", "刪告示"},
    {"create", "New Announcement", "新建公告", "貼告示"},
    {"createHint", "Write announcement content...", "输入公告内容...", "書告示之內容…"},
    {"editHint", "Edit announcement content...", "编辑公告内容...", "改告示之內容…"},
    {"cancel", "Cancel", "取消", "罷"},
    {"confirm", "Confirm", "确认", "確認"},
    {"deleteQuestion", "Delete this announcement?", "确认删除此公告？", "確欲除此告示乎？"},
    {"created", "Announcement created", "公告已发布", "告示已發"},
    {"updated", "Announcement updated", "公告已更新", "告示已更"},
    {"deleted", "Announcement deleted", "公告已删除", "告示已刪"},
    {"emptyContent", "Content cannot be empty", "内容不能为空", "內容不可無"},
    {"createFailed", "Failed to create announcement", "发布公告失败", "發告示未成"},
    {"updateFailed", "Failed to update announcement", "更新公告失败", "改告示未成"},
    {"deleteFailed", "Failed to delete announcement", "删除公告失败", "刪告示未成"},
    {"retry", "Retry", "重试", "重試"},
    {"close", "Close", "关闭", "閉"},
};

QString text(const QString &key) { return lookupText(kTexts, key, L10n::instance().language()); }

QString authorLine(const Announcement &a)
{
    if (a.authorName)
        return *a.authorName;
    return text(QStringLiteral("user")).replace(QStringLiteral("<uid>"), QString::number(a.senderUid));
}

QString noticeKind(const ServerNotification &n)
{
    if (n.event == QLatin1String("announcement.edited"))
        return QStringLiteral("edited");
    if (n.event == QLatin1String("announcement.deleted"))
        return QStringLiteral("deleted");
    return QStringLiteral("created");
}

/// The signed-in uid and credential, none while either is missing.
struct Signer {
    qint64 uid = 0;
    QString credential;
};
std::optional<Signer> signer()
{
    const AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> credential = auth.password();
    if (!uid || !credential)
        return std::nullopt;
    return Signer{*uid, *credential};
}

} // namespace

AnnouncementPorts AnnouncementPorts::live()
{
    return {[](QString base) { return api::getAnnouncements(std::move(base)); },
            [](QString base, qint64 uid) { return api::getUserByUid(std::move(base), uid); }};
}

AnnouncementRows::AnnouncementRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "aid", [](const Announcement &a) { return QVariant(a.id); }},
            {Qt::UserRole + 2, "author", [](const Announcement &a) { return QVariant(authorLine(a)); }},
            {Qt::UserRole + 3, "time",
             [](const Announcement &a) {
                 return QVariant(formatDateTime(QDateTime::fromMSecsSinceEpoch(announcementTimeMs(a)).toLocalTime()));
             }},
            {Qt::UserRole + 4, "content", [](const Announcement &a) { return QVariant(a.content); }},
        },
        [](const Announcement &a) { return a.id; }, parent)
{}

AnnouncementNoticeRows::AnnouncementNoticeRows(QObject *parent)
    : RecordListModel(
        {
            {Qt::UserRole + 1, "title", [](const ServerNotification &n) { return QVariant(n.title); }},
            {Qt::UserRole + 2, "content", [](const ServerNotification &n) { return QVariant(n.content); }},
            {Qt::UserRole + 3, "time",
             [](const ServerNotification &n) {
                 return QVariant(formatDateTime(QDateTime::fromMSecsSinceEpoch(notificationTimeMs(n)).toLocalTime()));
             }},
            {Qt::UserRole + 4, "kind", [](const ServerNotification &n) { return QVariant(noticeKind(n)); }},
        },
        [](const ServerNotification &n) { return n.dedupeKey(); }, parent)
{}

AnnouncementScreenState::AnnouncementScreenState(QObject *parent)
    : AnnouncementScreenState(AnnouncementPorts::live(), parent)
{}

AnnouncementScreenState::AnnouncementScreenState(AnnouncementPorts ports, QObject *parent)
    : QObject(parent), m_ports(std::move(ports)), m_reload(new Timer(this)), m_rows(this), m_notices(this)
{
    m_reload->setSingleShot(true);
    connect(m_reload, &Timer::timeout, this, [this] { load(false); });
    connect(&L10n::instance(), &L10n::languageChanged, this, [this] {
        emit textsChanged();
        m_rows.setRows(QList<Announcement>(m_rows.rows()));
    });
    connect(&AuthState::instance(), &AuthState::changed, this, &AnnouncementScreenState::changed);
    connect(&SettingsStore::instance(), &SettingsStore::changed, this, [this](const QString &key) {
        if (key == settings::enableMarkdownRendering.key)
            emit changed();
    });
    showNotices();
}

AnnouncementScreenState::~AnnouncementScreenState() { *m_alive = false; }

QVariantMap AnnouncementScreenState::texts() const { return L10n::instance().texts(kTexts); }

bool AnnouncementScreenState::canManage() const
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    return profile && profile->isAdminRole();
}

QString AnnouncementScreenState::badge() const
{
    return shell::badgeText(NotificationService::instance().unreadAnnouncementCount());
}

bool AnnouncementScreenState::inboxLoading() const { return NotificationService::instance().isLoading(); }

bool AnnouncementScreenState::markdown() const
{
    return SettingsStore::instance().get(settings::enableMarkdownRendering);
}

bool AnnouncementScreenState::reloadPending() const { return m_reload->isActive(); }

void AnnouncementScreenState::start()
{
    if (m_started)
        return;
    m_started = true;
    connect(&NotificationService::instance(), &NotificationService::changed, this,
            &AnnouncementScreenState::onInboxChanged);
    load(true);
}

void AnnouncementScreenState::showNotices()
{
    m_notices.setRows(NotificationService::instance().announcementNotifications());
}

void AnnouncementScreenState::rememberSeen()
{
    for (const ServerNotification &n : NotificationService::instance().announcementNotifications())
        m_seen.insert(n.dedupeKey());
}

void AnnouncementScreenState::onInboxChanged()
{
    bool fresh = false;
    for (const ServerNotification &n : NotificationService::instance().announcementNotifications()) {
        QString key = n.dedupeKey();
        if (!m_seen.contains(key)) {
            fresh = true;
            m_seen.insert(std::move(key));
        }
    }
    // A burst of new entries gives one reload, 2 s after the last; before the first list the
    // first load takes them in itself.
    if (fresh && m_loaded)
        m_reload->start(kReloadDelayMs);
    showNotices();
    emit changed();
}

void AnnouncementScreenState::locationChanged(const QString &location)
{
    const QString path = QUrl(location).path();
    const bool back = path == QLatin1String("/announcement") && m_lastPath
        && *m_lastPath != QLatin1String("/announcement");
    m_lastPath = path;
    if (back && m_started)
        load(false);
}

void AnnouncementScreenState::load(bool showLoading)
{
    runDetached(runLoad(showLoading), QStringLiteral("AnnouncementScreen.load"));
}

QCoro::Task<void> AnnouncementScreenState::runLoad(bool showLoading)
{
    const quint64 generation = ++m_generation;
    if (showLoading)
        m_loading = true;
    m_error.reset();
    emit changed();
    const std::shared_ptr<bool> alive = m_alive;
    try {
        const std::optional<SessionContext> session = AuthState::instance().sessionContext();
        const QString base = session ? session->baseUrl : QString();
        QList<Announcement> list;
        if (session) {
            list = co_await m_ports.fetch(base);
            if (!*alive)
                co_return;
            const QHash<qint64, QString> names = co_await resolveAuthors(base, list);
            if (!*alive)
                co_return;
            for (Announcement &a : list) {
                if (const auto name = names.constFind(a.senderUid); name != names.cend())
                    a.authorName = *name;
            }
        }
        // A load started earlier never replaces what a later one showed.
        if (generation < m_shownGeneration)
            co_return;
        m_shownGeneration = generation;
        m_rows.setRows(std::move(list));
        m_loaded = true;
        if (generation == m_generation)
            m_loading = false;
        rememberSeen();
        emit changed();
    } catch (...) {
        appLogger().error(QStringLiteral("AnnouncementScreen: load failed"), currentFailureText());
        if (!*alive)
            co_return;
        if (generation == m_generation)
            m_loading = false;
        if (!m_loaded)
            m_error = QStringLiteral("loadFailed");
        emit changed();
    }
}

QCoro::Task<QHash<qint64, QString>> AnnouncementScreenState::resolveAuthors(QString baseUrl, QList<Announcement> list)
{
    QList<qint64> uids;
    for (const Announcement &a : list) {
        if (!uids.contains(a.senderUid))
            uids.append(a.senderUid);
    }
    QHash<qint64, QString> names;
    const std::shared_ptr<bool> alive = m_alive;
    for (qsizetype start = 0; start < uids.size(); start += kProfileBatch) {
        // The whole batch is asked at once; the next waits for all of its answers.
        std::vector<QCoro::Task<std::optional<UserProfile>>> batch;
        for (qsizetype i = start; i < std::min(start + kProfileBatch, uids.size()); ++i)
            batch.push_back(m_ports.profile(baseUrl, uids.at(i)));
        for (auto &lookup : batch) {
            const std::optional<UserProfile> profile = co_await std::move(lookup);
            if (!*alive)
                co_return names;
            bool ok = false;
            const qint64 uid = profile ? profile->uid.toLongLong(&ok) : 0;
            if (ok)
                names.insert(uid, profile->username);
        }
    }
    co_return names;
}

void AnnouncementScreenState::create(const QString &content)
{
    runDetached(runCreate(content), QStringLiteral("AnnouncementScreen.create"));
}

QCoro::Task<void> AnnouncementScreenState::runChange(Change call, QString done, QString failed)
{
    const std::optional<Signer> s = signer();
    if (!s)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    const bool ok = co_await call(s->uid, s->credential);
    if (!*alive)
        co_return;
    SnackbarService::instance().show(text(ok ? done : failed));
    if (ok)
        load(true);
}

QCoro::Task<void> AnnouncementScreenState::runCreate(QString content)
{
    if (content.trimmed().isEmpty()) {
        SnackbarService::instance().show(text(QStringLiteral("emptyContent")));
        co_return;
    }
    // A named local: see the GCC 12 note on lambdas converted inside a co_await.
    Change upload = [content](qint64 uid, QString credential) {
        return api::uploadAnnouncement(uid, std::move(credential), content);
    };
    co_await runChange(std::move(upload), QStringLiteral("created"), QStringLiteral("createFailed"));
}

void AnnouncementScreenState::saveEdit(int row, const QString &content)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    runDetached(runEdit(m_rows.at(row), content), QStringLiteral("AnnouncementScreen.saveEdit"));
}

QCoro::Task<void> AnnouncementScreenState::runEdit(Announcement a, QString content)
{
    if (content.trimmed().isEmpty()) {
        SnackbarService::instance().show(text(QStringLiteral("emptyContent")));
        co_return;
    }
    Change edit = [id = a.id, content](qint64 uid, QString credential) {
        return api::editAnnouncement(uid, std::move(credential), id, content);
    };
    co_await runChange(std::move(edit), QStringLiteral("updated"), QStringLiteral("updateFailed"));
}

void AnnouncementScreenState::confirmDelete(int row, QQmlComponent *preview)
{
    if (row < 0 || row >= m_rows.rowCount())
        return;
    runDetached(
        [](AnnouncementScreenState *self, Announcement a, QQmlComponent *content) -> QCoro::Task<void> {
            const std::shared_ptr<bool> alive = self->m_alive;
            QString title = text(QStringLiteral("delete"));
            QString question = text(QStringLiteral("deleteQuestion"));
            QString confirm = text(QStringLiteral("confirm"));
            QString icon{QChar(icons::trash)};
            const bool confirmed = co_await AlertService::instance().showAdminConfirm(
                std::move(title), std::move(question), std::move(confirm), std::move(icon), content, true);
            if (!confirmed || !*alive)
                co_return;
            co_await self->runDelete(std::move(a));
        }(this, m_rows.at(row), preview),
        QStringLiteral("AnnouncementScreen.confirmDelete"));
}

QCoro::Task<void> AnnouncementScreenState::runDelete(Announcement a)
{
    Change remove = [id = a.id](qint64 uid, QString credential) {
        return api::deleteAnnouncement(uid, std::move(credential), id);
    };
    co_await runChange(std::move(remove), QStringLiteral("deleted"), QStringLiteral("deleteFailed"));
}

void AnnouncementScreenState::noticesClosed()
{
    runDetached(
        [](NotificationService &inbox) -> QCoro::Task<void> {
            const bool marked = co_await inbox.markAnnouncementNotificationsRead();
            Q_UNUSED(marked);
        }(NotificationService::instance()),
        QStringLiteral("AnnouncementScreen.markAnnouncementNotificationsRead"));
}

} // namespace pm
