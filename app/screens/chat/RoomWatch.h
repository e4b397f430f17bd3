// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ChatRoomStateNotifier.h"
#include "HolderFamily.h"
#include "ImageGalleryNotifier.h"
#include "RoomMessagesNotifier.h"
#include "UnreadCountHolder.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

namespace pm {

/// How a view holds a room's member of one family: set roomKey, read the holder. The member
/// stays alive while the element does (or until the key changes), so destroying the view that
/// declared it lets the member go.
class RoomWatch : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ANONYMOUS
    Q_PROPERTY(QString roomKey READ roomKey WRITE setRoomKey NOTIFY roomKeyChanged)
public:
    explicit RoomWatch(QObject *parent = nullptr) : QObject(parent) {}

    [[nodiscard]] const QString &roomKey() const { return m_roomKey; }
    void setRoomKey(const QString &key);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void roomKeyChanged();
    void holderChanged();

protected:
    /// Holds the key's member, or none for "".
    virtual void hold(const QString &key) = 0;

private:
    void rehold();

    QString m_roomKey;
    bool m_complete = false;
};

// The bases are named with their namespace: the QML type registrar links a prototype only by its
// qualified name, and QML tools would not see roomKey on the watches.
class ChatRoomStateWatch : public pm::RoomWatch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ChatRoomStateNotifier *state READ state NOTIFY holderChanged)
public:
    using RoomWatch::RoomWatch;
    [[nodiscard]] ChatRoomStateNotifier *state() const { return m_holder.get(); }

protected:
    void hold(const QString &key) override;

private:
    HolderHandle<ChatRoomStateNotifier> m_holder;
};

class RoomMessagesWatch : public pm::RoomWatch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::RoomMessagesNotifier *messages READ messages NOTIFY holderChanged)
public:
    using RoomWatch::RoomWatch;
    [[nodiscard]] RoomMessagesNotifier *messages() const { return m_holder.get(); }

protected:
    void hold(const QString &key) override;

private:
    HolderHandle<RoomMessagesNotifier> m_holder;
};

class UnreadCountWatch : public pm::RoomWatch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using RoomWatch::RoomWatch;
    [[nodiscard]] int count() const { return m_holder ? m_holder->count() : 0; }

signals:
    void countChanged();

protected:
    void hold(const QString &key) override;

private:
    HolderHandle<UnreadCountHolder> m_holder;
};

class ImageGalleryWatch : public pm::RoomWatch {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ImageGalleryNotifier *gallery READ gallery NOTIFY holderChanged)
public:
    using RoomWatch::RoomWatch;
    [[nodiscard]] ImageGalleryNotifier *gallery() const { return m_holder.get(); }

protected:
    void hold(const QString &key) override;

private:
    HolderHandle<ImageGalleryNotifier> m_holder;
};

} // namespace pm
