// SPDX-License-Identifier: GPL-3.0-or-later
#include "OneShotBody.h"

#include <cstring>

namespace pm {

// Hands out a byte array once, front to back; opening it unbuffered keeps m_pos, and so started(),
// in step with what the reader really took.
OneShotBody::OneShotBody(QByteArray data, QObject *parent) : QIODevice(parent), m_data(std::move(data))
{
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 OneShotBody::readData(char *data, qint64 maxSize)
{
    const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_pos);
    if (n <= 0)
        return m_pos >= m_data.size() ? -1 : 0;
    std::memcpy(data, m_data.constData() + m_pos, size_t(n));
    m_pos += n;
    return n;
}

} // namespace pm
