// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "models/ChatMessage.h"
#include "services/realtime/ChatPreferencesApi.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QQmlParserStatus>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// The chat info page of one room: its local settings (pin, notify level, alias, description),
/// saved at the server and then locally, and the export of its stored history. Set up once from
/// the room's summary and stored settings; later changes of the room do not reach it. Work that
/// ends after the page went changes nothing and says nothing.
class ChatInfoState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The room's summary as the chat screen knows it.
    Q_PROPERTY(QString roomKey READ roomKey WRITE setRoomKey NOTIFY changed)
    Q_PROPERTY(QString roomName READ roomName WRITE setRoomName NOTIFY changed)
    Q_PROPERTY(bool roomPinned READ roomPinned WRITE setRoomPinned NOTIFY changed)
    Q_PROPERTY(bool isGroup READ isGroup NOTIFY changed)
    Q_PROPERTY(bool isPinned READ isPinned NOTIFY changed)
    Q_PROPERTY(int notifyLevel READ notifyLevel NOTIFY changed)
    Q_PROPERTY(QString levelLabel READ levelLabel NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString alias READ alias NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    /// 0 outside a group, and outside a direct chat.
    Q_PROPERTY(double groupId READ groupIdOrZero NOTIFY changed)
    Q_PROPERTY(double peerUid READ peerUidOrZero NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ChatInfoState(QObject *parent = nullptr);
    ~ChatInfoState() override;

    void classBegin() override {}
    void componentComplete() override { initialise(); }
    /// Reads the room's stored settings; once.
    Q_INVOKABLE void initialise();
    /// The page goes.
    Q_INVOKABLE void dispose() { m_disposed = true; }

    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    void setRoomKey(const QString &key);
    [[nodiscard]] const QString &roomName() const { return m_roomName; }
    void setRoomName(const QString &name);
    [[nodiscard]] bool roomPinned() const { return m_roomPinned; }
    void setRoomPinned(bool pinned);
    [[nodiscard]] bool isGroup() const { return m_roomKey.startsWith(u'G'); }
    [[nodiscard]] std::optional<qint64> groupId() const;
    [[nodiscard]] std::optional<qint64> peerUid() const;
    [[nodiscard]] double groupIdOrZero() const { return double(groupId().value_or(0)); }
    [[nodiscard]] double peerUidOrZero() const { return double(peerUid().value_or(0)); }

    [[nodiscard]] bool isPinned() const { return m_isPinned; }
    [[nodiscard]] int notifyLevel() const { return m_notifyLevel; }
    [[nodiscard]] QString levelLabel() const;
    [[nodiscard]] const QString &title() const { return m_title; }
    /// What the alias field opens with: the stored alias, empty when there is none.
    [[nodiscard]] const QString &alias() const { return m_alias; }
    [[nodiscard]] const QString &description() const { return m_description; }
    [[nodiscard]] bool saving() const { return m_saving; }
    [[nodiscard]] QVariantMap texts() const;
    /// The label of a notify level; "All Messages" for any unknown one.
    [[nodiscard]] static QString levelText(int level);

    // --- Actions (the view calls these) ---------------------------------------------------------
    /// The switch shows the new value at once; a refusal puts the old one back.
    Q_INVOKABLE void setPinned(bool on);
    Q_INVOKABLE void chooseLevel(int level);
    /// Saves both texts, trimmed; editSaved() follows success, and the sheet stays open otherwise.
    Q_INVOKABLE void saveEdit(const QString &alias, const QString &description);
    /// Loads the room's stored history; exportFormatRequested() asks for the format unless it is empty.
    Q_INVOKABLE void exportHistory();
    /// "json" or "csv": the file through the save dialog.
    Q_INVOKABLE void exportAs(const QString &format);

    QCoro::Task<void> togglePin(bool on);
    QCoro::Task<void> updateLevel(int level);
    QCoro::Task<bool> save(QString alias, QString description);
    /// True when the history was loaded and holds messages (exportFormatRequested was emitted).
    QCoro::Task<bool> loadExport();
    /// True when the file was written.
    QCoro::Task<bool> writeExport(QString format);
    [[nodiscard]] const ChatMessageList &exportMessages() const { return m_exportMessages; }

signals:
    void changed();
    void textsChanged();
    void editSaved();
    void exportFormatRequested();

private:
    [[nodiscard]] bool gone() const { return m_disposed; }
    /// The page shows the new value at once; a refusal puts the old one back and says so.
    template <typename T>
    QCoro::Task<bool> applyAtOnce(T ChatInfoState::*field, T value, api::RoomPreferenceChanges changes);
    static void toast(const QString &key);

    QString m_roomKey;
    QString m_roomName;
    bool m_roomPinned = false;
    bool m_initialised = false;
    bool m_disposed = false;
    bool m_isPinned = false;
    int m_notifyLevel = 0;
    QString m_title;
    QString m_alias;
    QString m_description;
    bool m_saving = false;
    ChatMessageList m_exportMessages;
};

} // namespace pm
