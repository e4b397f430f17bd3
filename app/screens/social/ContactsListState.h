// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "SocialSupport.h"

#include "services/realtime/ChatDataListeners.h"

#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace pm {

/// The Contacts tab: the chat store's contacts in its order. It loads nothing; presence reaches
/// each row's avatar by itself, so an online change repaints that avatar and no row.
class ContactsListState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pm::ListModelBase *contacts READ contacts CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts NOTIFY textsChanged)
public:
    explicit ContactsListState(QObject *parent = nullptr);
    ~ContactsListState() override;

    [[nodiscard]] social::FriendRows *contacts() { return &m_rows; }
    [[nodiscard]] QVariantMap texts() const { return social::texts(); }

signals:
    void textsChanged();

private:
    void rebuild();

    social::FriendRows m_rows;
    std::optional<ListenerId> m_listener;
};

} // namespace pm
