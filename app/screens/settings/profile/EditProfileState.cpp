// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditProfileState.h"

#include "core/Log.h"
#include "models/UserProfile.h"
#include "platform/FileDialogChannels.h"
#include "services/api/PmApiClient.h"
#include "services/api/ProfileEditApi.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/session/AuthState.h"
#include "services/l10n/L10n.h"
#include "shell/alerts/SnackbarService.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace pm {

namespace {

// Backs a form for editing the user's own profile. The form is compared with a baseline, the
// values last known from the server, and saving sends only the differences, one request after
// another. Accepted values move into the baseline, while refused ones stay different and go out
// with the next save. Changes to the signed-in profile also reach the form, but never overwrite
// what the user has typed. The coroutines hold a shared alive flag, which they check after a wait
// before using members.
const LocalizedText kTexts[] = {
    {"title", "Edit Profile", "编辑资料", "纂資料"},
    {"heading", "Basic Information", "基本信息", "基本之資"},
    {"username", "Username", "用户名", "名號"},
    {"usernameNote", "Username cannot be changed", "用户名不可更改", "名號不可更"},
    {"email", "Email", "邮箱", "郵箱"},
    {"publicEmail", "Public Email", "公开邮箱", "公開郵箱"},
    {"publicEmailNote", "Others cannot see your email when disabled (public by default)",
     "关闭后其他人将看不到你的邮箱（默认公开）", "閉之則他人不見君之郵箱（預設公開）"},
    {"readStatus", "Show Read Status", "展示已读状态", "顯示已讀狀態"},
    {"readStatusNote", "Others can see when you have read their messages (shown by default)",
     "关闭后其他人将看不到你是否已读（默认展示）", "閉之則他人不見君之已讀（預設顯示）"},
    {"onlineStatus", "Show Online Status", "展示在线状态", "顯示在線狀態"},
    {"onlineStatusNote", "Friends can see when you are online (shown by default)",
     "关闭后好友将看不到你是否在线（默认展示）", "閉之則友人不見君之在線（預設顯示）"},
    {"bio", "Bio", "个性签名", "個性簽名"},
    {"bioHint", "Tell us about yourself...", "介绍一下自己...", "略介自己…"},
    {"introduction", "Introduction", "个人简介", "個人之介"},
    {"introductionHint", "Write something about yourself...", "写一段关于你自己的介绍...", "書一段關於己身之介…"},
    {"changePassword", "Change Password", "修改密码", "修改密碼"},
    {"save", "Save Changes", "保存更改", "存更"},
    {"avatar", "Avatar", "头像", "頭像"},
    {"changeAvatar", "Change Avatar", "更改头像", "更頭像"},
    {"removeAvatar", "Remove Avatar", "移除头像", "去頭像"},
    {"updated", "Profile updated", "资料已更新", "資料已更"},
    {"failed", "Failed to save some changes", "部分修改保存失败", "部分修改存未成"},
    {"close", "Close", "关闭", "閉"},
    // A picture over the server's limit is refused before it is read.
    {"avatarTooLarge", "This picture is larger than the server allows", "图片超过服务器允许的大小",
     "此圖逾伺服器所許之大小"},
};

// Looked up at the moment of use, so a message shown after a long save is in the language current
// by then.
QString text(const char *key) { return lookupText(kTexts, QLatin1String(key), L10n::instance().language()); }

// Without a limit from the server the picture is still read whole into memory: keep it bounded.
constexpr qint64 kAvatarBytesWithoutLimit = 20 * 1024 * 1024;

// Used both to find the changes and to send them, so the value compared is the value sent. The
// switches pass through untouched.
ProfileFields trimmed(ProfileFields f)
{
    f.email = f.email.trimmed();
    f.sign = f.sign.trimmed();
    f.introduction = f.introduction.trimmed();
    return f;
}

} // namespace

// A missing sign or introduction becomes an empty string, so a user who never set one and leaves
// the field empty has no change to save. The values must stay in the field order of ProfileFields.
ProfileFields ProfileFields::of(const UserProfile &p)
{
    return {p.email,
            p.personalSign.value_or(QString()),
            p.introduction.value_or(QString()),
            p.publicEmail,
            p.showReadStatus,
            p.showOnlineStatus};
}

// Lists what a save has to send, in the order it is sent. With a baseline sign of "hi", a form
// value of " hi " is no change. An emptied email gives no entry, as it is not sent, and the two
// status switches share one privacy entry even when both were moved.
QList<ProfileChange> pendingProfileChanges(const ProfileFields &baseline, const ProfileFields &form, bool avatarPending)
{
    const ProfileFields f = trimmed(form);
    QList<ProfileChange> changes;
    if (f.sign != baseline.sign)
        changes << ProfileChange::sign;
    if (f.introduction != baseline.introduction)
        changes << ProfileChange::introduction;
    if (f.email != baseline.email && !f.email.isEmpty())
        changes << ProfileChange::email;
    if (f.publicEmail != baseline.publicEmail)
        changes << ProfileChange::publicEmail;
    if (f.showReadStatus != baseline.showReadStatus || f.showOnlineStatus != baseline.showOnlineStatus)
        changes << ProfileChange::privacy;
    if (avatarPending)
        changes << ProfileChange::avatar;
    return changes;
}

EditProfilePorts EditProfilePorts::live()
{
    EditProfilePorts p;
    p.pickImage = [] { return platform::pickImagePath(QStringLiteral("EditProfileScreen")); };
    // Asked again on each check, so server information that arrives after the page opened still
    // counts. Without it there is no limit from the server, and avatarFits() uses its own.
    p.maxAvatarBytes = []() -> std::optional<qint64> {
        const std::shared_ptr<const ServerInfo> info = PmApiClient::instance().serverInfo();
        return info ? info->max_avatar_size : std::nullopt;
    };
    return p;
}

EditProfileState::EditProfileState(QObject *parent) : EditProfileState(EditProfilePorts::live(), parent) {}

// The ports carry the image picker and the size limit, so a caller can put other functions in
// place of the live ones.
EditProfileState::EditProfileState(EditProfilePorts ports, QObject *parent) : QObject(parent), m_ports(std::move(ports))
{
    connect(&L10n::instance(), &L10n::languageChanged, this, &EditProfileState::textsChanged);
    connect(&AuthState::instance(), &AuthState::changed, this, &EditProfileState::followProfile);
    // Does nothing while there is no profile yet; followProfile() then fills the form on the first
    // change that brings one.
    fillFromProfile();
}

// Coroutines that are still waiting hold their own share of this flag, so they can read it after
// the object is gone and stop.
EditProfileState::~EditProfileState() { *m_alive = false; }

QVariantMap EditProfileState::texts() const { return L10n::instance().texts(kTexts); }

QString EditProfileState::pendingAvatar() const
{
    return m_pendingAvatar ? QUrl::fromLocalFile(*m_pendingAvatar).toString() : QString();
}

// Replaces the whole form, edits included, so it runs only at construction and while no baseline
// exists.
void EditProfileState::fillFromProfile()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    if (!profile)
        return;
    m_baseline = ProfileFields::of(*profile);
    m_form = *m_baseline;
    m_username = profile->username;
    m_avatarUrl = profile->avatarUrl().value_or(QString());
    emit changed();
}

void EditProfileState::followProfile()
{
    const std::optional<UserProfile> &profile = AuthState::instance().profile();
    if (!profile)
        return;
    if (!m_baseline) {
        fillFromProfile();
        return;
    }
    // A switch the user has not moved follows a change made elsewhere; one the user moved stays.
    const ProfileFields now = ProfileFields::of(*profile);
    // The form still equal to the old baseline means the switch was not moved. If both are on and
    // the profile now says off, the form turns off too. If the user had already turned it off, the
    // form stays off and, with the new baseline, nothing is left to save.
    if (m_form.showReadStatus == m_baseline->showReadStatus)
        m_form.showReadStatus = now.showReadStatus;
    if (m_form.showOnlineStatus == m_baseline->showOnlineStatus)
        m_form.showOnlineStatus = now.showOnlineStatus;
    // Must come after both comparisons, which need the old values. The text fields and the public
    // email switch are left out, so their edits and baselines stay as they are.
    m_baseline->showReadStatus = now.showReadStatus;
    m_baseline->showOnlineStatus = now.showOnlineStatus;
    m_avatarUrl = profile->avatarUrl().value_or(QString());
    emit changed();
}

// A limit that is absent, zero or negative falls back to 20971520 bytes. The limit itself is
// allowed: with 5000000, a file of 5000000 bytes fits and one of 5000001 does not. A path that is
// not an existing file never fits.
bool EditProfileState::avatarFits(const QString &path) const
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    const std::optional<qint64> limit = m_ports.maxAvatarBytes ? m_ports.maxAvatarBytes() : std::nullopt;
    return info.size() <= (limit && *limit > 0 ? *limit : kAvatarBytesWithoutLimit);
}

// A refused picture leaves the one chosen before in place. Only the path is kept; the bytes are
// read when saving.
bool EditProfileState::setPendingAvatarPath(const QString &path)
{
    if (!avatarFits(path)) {
        SnackbarService::instance().show(text("avatarTooLarge"), SnackbarService::Error);
        return false;
    }
    m_pendingAvatar = path;
    emit changed();
    return true;
}

void EditProfileState::removePendingAvatar()
{
    if (!m_pendingAvatar)
        return;
    m_pendingAvatar.reset();
    emit changed();
}

QCoro::Task<void> EditProfileState::pickAvatarFile()
{
    if (!m_ports.pickImage)
        co_return;
    // Copied before the wait, because the member cannot be read once the object is destroyed. An
    // empty result from the picker changes nothing.
    const std::shared_ptr<bool> alive = m_alive;
    const std::optional<QString> path = co_await m_ports.pickImage();
    if (*alive && path)
        setPendingAvatarPath(*path);
}

QCoro::Task<void> EditProfileState::saveChanges()
{
    AuthState &auth = AuthState::instance();
    const std::optional<qint64> uid = auth.uid();
    const std::optional<QString> password = auth.password();
    // Without a baseline there is nothing to compare with, and without uid and password no request
    // can be made. A second call during a save also ends here.
    if (m_saving || !uid || !password || !m_baseline)
        co_return;
    const std::shared_ptr<bool> alive = m_alive;
    m_saving = true;
    emit changed();

    bool allAccepted = true;
    try {
        // Form and picture are copied before the first wait, so edits made while requests run do
        // not alter what this save sends.
        const ProfileFields form = trimmed(m_form);
        const std::optional<QString> avatar = m_pendingAvatar;
        ProfileFields accepted = *m_baseline;
        bool avatarSent = false;
        // The list is built once, before the first request. A refused change does not stop the
        // loop, but an exception does, and the changes after it are not sent.
        for (const ProfileChange change : pendingProfileChanges(*m_baseline, m_form, avatar.has_value())) {
            bool ok = false;
            switch (change) {
            case ProfileChange::sign:
                ok = co_await api::changeSign(*uid, *password, form.sign);
                if (ok)
                    accepted.sign = form.sign;
                break;
            case ProfileChange::introduction:
                ok = co_await api::changeIntroduction(*uid, *password, form.introduction);
                if (ok)
                    accepted.introduction = form.introduction;
                break;
            case ProfileChange::email:
                ok = co_await api::changeEmail(*uid, *password, form.email);
                if (ok)
                    accepted.email = form.email;
                break;
            case ProfileChange::publicEmail:
                ok = co_await api::changePublicEmail(*uid, *password, form.publicEmail);
                if (ok)
                    accepted.publicEmail = form.publicEmail;
                break;
            case ProfileChange::privacy: {
                // Only a switch that differs is sent. If just the read status was turned off, read
                // holds false and online stays empty.
                const std::optional<bool> read = form.showReadStatus != accepted.showReadStatus
                    ? std::optional<bool>(form.showReadStatus)
                    : std::nullopt;
                const std::optional<bool> online = form.showOnlineStatus != accepted.showOnlineStatus
                    ? std::optional<bool>(form.showOnlineStatus)
                    : std::nullopt;
                ok = co_await api::changePrivacy(*uid, *password, read, online);
                if (ok) {
                    accepted.showReadStatus = form.showReadStatus;
                    accepted.showOnlineStatus = form.showOnlineStatus;
                }
                break;
            }
            case ProfileChange::avatar: {
                // Checked again: the file may have changed since it was picked.
                if (!avatarFits(*avatar))
                    break;
                QFile file(*avatar);
                const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
                // An unreadable or empty file sends nothing and leaves ok false, so the save
                // counts as partly failed.
                if (bytes.isEmpty())
                    break;
                ok = co_await api::uploadUserAvatar(*uid, *password, bytes);
                if (ok) {
                    avatarSent = true;
                    AuthState::instance().bumpProfileRevision();
                }
                break;
            }
            }
            // Tested in each round, because the members may be gone after a request and the avatar
            // step of a later round uses them through avatarFits().
            if (!*alive)
                co_return;
            allAccepted = allAccepted && ok;
        }
        // What the server took is the new baseline: a second save sends only the rest.
        m_baseline = accepted;
        // Another picture may have been chosen during the upload. If a.png was sent and b.png is
        // now pending, b.png stays for the next save.
        if (avatarSent && m_pendingAvatar == avatar)
            m_pendingAvatar.reset();
    } catch (const std::exception &e) {
        appLogger().error(QStringLiteral("_saveProfile failed"), QString::fromUtf8(e.what()));
        allAccepted = false;
    }
    if (!*alive)
        co_return;
    // Reached after success, refusal and exception alike, so a save that failed can be tried
    // again.
    m_saving = false;
    emit changed();
    co_await AuthState::instance().refreshProfile();
    if (!*alive)
        co_return;
    // A save with nothing to send also counts as accepted and closes the page. After any failure
    // the page stays open with the form as it is.
    SnackbarService::instance().show(text(allAccepted ? "updated" : "failed"), SnackbarService::Info);
    if (allAccepted)
        emit closeRequested();
}

} // namespace pm
