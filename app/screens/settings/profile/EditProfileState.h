// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

namespace pm {

struct UserProfile;

/// The profile members the editor compares with and sends.
struct ProfileFields {
    QString email;
    QString sign;
    QString introduction;
    bool publicEmail = true;
    bool showReadStatus = true;
    bool showOnlineStatus = true;

    [[nodiscard]] static ProfileFields of(const UserProfile &profile);
    bool operator==(const ProfileFields &) const = default;
};

/// One server call of a save, in the order they are sent.
enum class ProfileChange { sign, introduction, email, publicEmail, privacy, avatar };

/// The calls a save sends for the form against the baseline: texts compared trimmed, an emptied
/// e-mail never sent, both privacy switches in one call.
[[nodiscard]] QList<ProfileChange> pendingProfileChanges(const ProfileFields &baseline, const ProfileFields &form,
                                                         bool avatarPending);

/// What the editor reaches; the defaults are the API calls, the image picker and the profile.
struct EditProfilePorts {
    std::function<QCoro::Task<std::optional<QString>>()> pickImage; // a local path, or none
    std::function<std::optional<qint64>()> maxAvatarBytes;          // the server's limit when known
    [[nodiscard]] static EditProfilePorts live();
};

/// The profile editor ("/profile/edit"): the form filled from the signed-in profile, and a save
/// that sends only what differs, one call per kind of change, one after another. After a partial
/// failure what the server accepted becomes the baseline, so the next save sends only the rest.
class EditProfileState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QString username READ username NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    /// The picked picture, shown in place of the avatar until it is sent; empty without one.
    Q_PROPERTY(QString pendingAvatar READ pendingAvatar NOTIFY changed)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY changed)
    Q_PROPERTY(QString sign READ sign WRITE setSign NOTIFY changed)
    Q_PROPERTY(QString introduction READ introduction WRITE setIntroduction NOTIFY changed)
    Q_PROPERTY(bool publicEmail READ publicEmail WRITE setPublicEmail NOTIFY changed)
    Q_PROPERTY(bool showReadStatus READ showReadStatus WRITE setShowReadStatus NOTIFY changed)
    Q_PROPERTY(bool showOnlineStatus READ showOnlineStatus WRITE setShowOnlineStatus NOTIFY changed)

public:
    explicit EditProfileState(QObject *parent = nullptr);
    explicit EditProfileState(EditProfilePorts ports, QObject *parent = nullptr);
    ~EditProfileState() override;

    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool loaded() const { return m_baseline.has_value(); }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QString username() const { return m_username; }
    [[nodiscard]] QString avatarUrl() const { return m_avatarUrl; }
    [[nodiscard]] QString pendingAvatar() const; // a file URL
    [[nodiscard]] QString email() const { return m_form.email; }
    [[nodiscard]] QString sign() const { return m_form.sign; }
    [[nodiscard]] QString introduction() const { return m_form.introduction; }
    [[nodiscard]] bool publicEmail() const { return m_form.publicEmail; }
    [[nodiscard]] bool showReadStatus() const { return m_form.showReadStatus; }
    [[nodiscard]] bool showOnlineStatus() const { return m_form.showOnlineStatus; }
    void setEmail(const QString &v) { setField(m_form.email, v); }
    void setSign(const QString &v) { setField(m_form.sign, v); }
    void setIntroduction(const QString &v) { setField(m_form.introduction, v); }
    void setPublicEmail(bool v) { setField(m_form.publicEmail, v); }
    void setShowReadStatus(bool v) { setField(m_form.showReadStatus, v); }
    void setShowOnlineStatus(bool v) { setField(m_form.showOnlineStatus, v); }

    [[nodiscard]] const std::optional<ProfileFields> &baseline() const { return m_baseline; }

    Q_INVOKABLE void save() { saveChanges(); }
    Q_INVOKABLE void pickAvatar() { pickAvatarFile(); }
    /// Drops the picked, unsent picture; a picture on the server stays (no call removes it).
    Q_INVOKABLE void removePendingAvatar();

    QCoro::Task<void> saveChanges();
    QCoro::Task<void> pickAvatarFile();
    /// Tests and the picker: this file becomes the picked avatar when the server's limit allows it.
    bool setPendingAvatarPath(const QString &path);

signals:
    void textsChanged();
    void changed();
    void closeRequested();

private:
    template <typename T>
    void setField(T &field, const T &value)
    {
        if (field == value)
            return;
        field = value;
        emit changed();
    }
    void fillFromProfile();
    void followProfile();
    [[nodiscard]] bool avatarFits(const QString &path) const;

    EditProfilePorts m_ports;
    std::optional<ProfileFields> m_baseline;
    ProfileFields m_form;
    QString m_username;
    QString m_avatarUrl;
    std::optional<QString> m_pendingAvatar;
    bool m_saving = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace pm
