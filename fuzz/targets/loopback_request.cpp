// SPDX-License-Identifier: GPL-3.0-or-later
// What a browser (or anything on the machine) sends the sign-in's loopback receiver: the request
// head is read and answered as the receiver does. Whatever arrives, only a whole well-formed
// request line is read, the answer is one of the receiver's own pages, and only the expected
// state ends the wait: with a non-empty ticket (200) or without one (400).
#include "FuzzSupport.h"

#include "screens/auth/external/LoopbackReceiver.h"

#include <QUrl>

using namespace pm;

namespace {
const QString kState = QStringLiteral("S1-expected_state");
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size).toByteArray();
    const loopback::ParsedHead parsed = loopback::parseHead(bytes);
    if (parsed.status != loopback::HeadStatus::complete) {
        if (!parsed.head.target.isEmpty() || !parsed.head.method.isEmpty())
            fuzz::fail("an unread head left a request line");
        return 0;
    }
    const QByteArray &target = parsed.head.target;
    if (!target.startsWith('/') || parsed.head.method.isEmpty())
        fuzz::fail("a request line without a method or an origin-form target", target);
    for (char c : target)
        if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f)
            fuzz::fail("a target with a blank or control byte", target);

    const loopback::Answer answer = loopback::answerFor(parsed.head, kState);
    switch (answer.status) {
    case 404:
        if (answer.outcome)
            fuzz::fail("a page that is not the callback ended the wait", target);
        break;
    case 200:
        if (answer.outcome && (!*answer.outcome || answer.outcome->value().isEmpty()))
            fuzz::fail("a success without a ticket", target);
        break;
    case 400:
        if (!answer.outcome || answer.outcome->has_value())
            fuzz::fail("a refused callback that did not end the wait with none", target);
        break;
    default: fuzz::fail("an answer the receiver never gives", QByteArray::number(answer.status));
    }
    if (answer.outcome && !QUrl::fromEncoded(target).query().contains(QStringLiteral("state=")))
        fuzz::fail("the wait ended without a state in the query", target);
    const QByteArray response = loopback::htmlResponse(answer.status, answer.message);
    if (!response.startsWith("HTTP/1.1 " + QByteArray::number(answer.status) + ' '))
        fuzz::fail("a malformed status line");
    return 0;
}
