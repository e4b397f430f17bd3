// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContactsListState.h"

#include "services/l10n/L10n.h"
#include "services/realtime/ChatDataService.h"

#include <QPointer>

namespace pm {

// Mirrors the chat store's contacts into a row model: it fills the rows once on construction, then
// rebuilds them all whenever the store's listener fires.
ContactsListState::ContactsListState(QObject *parent) : QObject(parent), m_rows(this)
{
    QPointer self(this);
    m_listener = ChatDataService::instance().addListener([self] {
        if (self)
            self->rebuild();
    });
    connect(&L10n::instance(), &L10n::languageChanged, this, &ContactsListState::textsChanged);
    rebuild();
}

ContactsListState::~ContactsListState()
{
    // Unregisters only while the store still exists.
    if (m_listener && ChatDataService::exists())
        ChatDataService::instance().removeListener(*m_listener);
}

void ContactsListState::rebuild()
{
    QList<social::FriendRow> rows;
    const QList<ContactEntry> &contacts = ChatDataService::instance().contacts();
    rows.reserve(contacts.size());
    // The subtitle stays empty, so neither presence nor a language change calls for a rebuild.
    for (const ContactEntry &c : contacts)
        rows.append({c, QString()});
    m_rows.setRows(rows);
}

} // namespace pm
