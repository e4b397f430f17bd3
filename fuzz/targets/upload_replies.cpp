// SPDX-License-Identifier: GPL-3.0-or-later
// An opened upload reply, read as the three upload paths read it, and the same text as a stored
// upload session. A reply that reads is a JSON object whose "success" is not false; its text
// members are text or throw the reply's own failure; a session that reads writes itself back as
// the same session.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/transfer/UploadApi.h"
#include "services/transfer/UploadSession.h"

using namespace pm;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzz::bytes(data, size).toByteArray();
    const QString text = QString::fromUtf8(input);
    std::optional<Json> reply;
    try {
        reply = upload::readReply(text);
    } catch (const std::runtime_error &) {
        // Text that begins like an object and is not JSON: the caller's failure to report.
    }
    if (reply) {
        if (!reply->is_object())
            fuzz::fail("a reply read as something other than an object", input);
        const Json *success = json::member(*reply, "success");
        if (success && success->is_boolean() && !success->get<bool>())
            fuzz::fail("a refused reply read as accepted", input);
        for (const char *name : {"hash", "file_hash", "file_id"}) {
            try {
                const std::optional<QString> value = upload::replyText(*reply, name);
                const Json *member = json::member(*reply, name);
                if (value && (!member || !member->is_string()))
                    fuzz::fail("a member that is no text read as text", input);
            } catch (const upload::ReplyFailure &) {
                const Json *member = json::member(*reply, name);
                if (!member || member->is_string() || member->is_null())
                    fuzz::fail("a text member was refused", input);
            }
        }
    }

    const std::optional<Json> parsed = json::parse(QByteArrayView(input));
    if (!parsed)
        return 0;
    const std::optional<ChunkedUploadSession> session = ChunkedUploadSession::fromJson(*parsed);
    if (!session)
        return 0;
    const std::optional<ChunkedUploadSession> again = ChunkedUploadSession::fromJson(session->toJson());
    if (!again || !(*again == *session))
        fuzz::fail("a session does not read its own JSON back as itself", input);
    return 0;
}
