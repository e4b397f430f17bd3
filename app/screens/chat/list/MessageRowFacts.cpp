// SPDX-License-Identifier: GPL-3.0-or-later
#include "MessageRowFacts.h"

#include "MessageListState.h"
#include "screens/chat/ChatDetailState.h"

#include <QMetaProperty>

namespace pm {

// Holds one row's facts as a map and mirrors them as properties. A new key, a new list state or a
// raised revision leads to refresh(), which fetches the map again and signals just the properties
// whose value differs.
MessageRowFacts::MessageRowFacts(QObject *parent) : QObject(parent) {}

void MessageRowFacts::setListState(MessageListState *listState)
{
    if (m_listState == listState)
        return;
    disconnect(m_revision);
    m_listState = listState;
    if (listState)
        m_revision = connect(listState, &MessageListState::revisionChanged, this, &MessageRowFacts::refresh);
    emit listStateChanged();
    refresh();
}

void MessageRowFacts::setKey(const QString &key)
{
    if (m_key == key)
        return;
    m_key = key;
    emit keyChanged();
    refresh();
}

void MessageRowFacts::refresh()
{
    QVariantMap next = m_listState ? m_listState->facts(m_key) : QVariantMap();
    if (next == m_values)
        return;
    // The new map is in place before the first signal, so a handler that reads a property gets the
    // new value.
    const QVariantMap previous = std::exchange(m_values, std::move(next));
    // Each fact is a property of its own name: tell those whose value differs.
    const QMetaObject *meta = metaObject();
    // Starts past QObject's own properties. listState and key are skipped below, as neither map
    // contains them.
    for (int i = staticMetaObject.propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QString name = QString::fromLatin1(property.name());
        if (!m_values.contains(name) && !previous.contains(name))
            continue;
        if (m_values.value(name) != previous.value(name))
            property.notifySignal().invoke(this);
    }
}

} // namespace pm
