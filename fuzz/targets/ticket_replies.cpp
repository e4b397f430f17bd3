// SPDX-License-Identifier: GPL-3.0-or-later
// The ticket replies through their readers; the first byte picks the reader, the rest is the
// reply. Each gives its records or its neutral result, never a crash; a ticket reads its own
// written form back as the same ticket.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/tickets/TicketApi.h"

using namespace pm;

namespace {

void checkTicket(const Ticket &ticket, const QByteArray &input)
{
    const std::optional<Ticket> back = Ticket::fromJson(ticket.toJson());
    if (!back)
        fuzz::fail("a ticket does not read its own form", input);
    if (*back != ticket)
        fuzz::fail("a ticket reads its own form back as another ticket", input);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body = fuzz::bytes(data + 1, size - 1).toByteArray();
    const QString text = QString::fromUtf8(body);
    switch (data[0] % 5) {
    case 0:
        for (const Ticket &t : api::parseTicketList(text, QStringLiteral("listTicketQueue")))
            checkTicket(t, body);
        break;
    case 1:
        if (const std::optional<Ticket> t = api::parseTicketDetail(text))
            checkTicket(*t, body);
        break;
    case 2: {
        const api::CreateReading r = api::parseCreateReply(text);
        if (r.ticketId && !r.replied)
            fuzz::fail("a ticket id without a reply", body);
        break;
    }
    case 3: {
        const std::optional<QString> code = api::parseChangeReply(text, QStringLiteral("handleTicket"));
        if (code && code->isEmpty())
            fuzz::fail("an empty error code", body);
        break;
    }
    default:
        (void)api::parseCountReply(text, "count", QStringLiteral("getTicketPendingCount"));
        (void)api::parseCountReply(text, "unread", QStringLiteral("getTicketUnreadCount"));
        break;
    }
    return 0;
}
