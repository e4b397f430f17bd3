// SPDX-License-Identifier: GPL-3.0-or-later
// Inside the envelope: /message/read_receipt, the receipts a test put in the receipt table.
#include "ReadReceiptEndpoints.h"

namespace pm::fake {

namespace {
// Answers read-receipt lookups from a table in the server's state that tests fill through
// setReadReceipt. Setter and route build their key with the same helper, so room r1 and mid 12
// meet at "r1/12"; a change to the key format must go through that helper.
const QString kReceiptTable = QStringLiteral("read_receipts");

std::string receiptKey(const std::string &room, const std::string &mid) { return room + '/' + mid; }

// Takes a string or an integer, so mid 12 and "12" find the same receipt. An absent member or
// another type gives empty text.
std::string text(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    if (it->is_number_integer())
        return std::to_string(it->get<qint64>());
    return {};
}
} // namespace

void setReadReceipt(FakeServer &server, const QString &roomKey, qint64 mid, const Json &receipt)
{
    Json &table = server.state().table(kReceiptTable);
    if (!table.is_object())
        table = Json::object();
    // Replaces the whole receipt, so nothing of an earlier one for this room and mid remains.
    table[receiptKey(roomKey.toStdString(), std::to_string(mid))] = receipt;
}

} // namespace pm::fake

PM_FAKE_ENDPOINTS(read_receipt)
{
    using namespace pm::fake;
    // {"room_id": key, "mid": n}: the stored receipt with success true, else success false.
    server.secretRoute(QStringLiteral("/message/read_receipt"), [](const SecretCall &call) {
        const Caller caller = call.server.authenticate(call.inner);
        if (!caller.account)
            return *caller.refusal;
        const Json &table = call.server.state().table(kReceiptTable);
        const std::string key = receiptKey(text(call.inner, "room_id"), text(call.inner, "mid"));
        Json reply = Json::object();
        if (table.is_object() && table.contains(key)) {
            reply = table[key];
            // Set on the copy after the receipt is loaded, so it overrides a stored success and
            // leaves the table as it was.
            reply["success"] = true;
        } else {
            reply["success"] = false;
        }
        return SecretReply::json(reply);
    });
}
