// SPDX-License-Identifier: GPL-3.0-or-later
// Every record read from the server, the socket or the local store: one JSON value handed to
// each reader. A reader answers a record or nullopt; an exception escaping it is a finding.
// Records that write themselves back must read their own output as the same record.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "models/ChatMessage.h"
#include "models/FileAttachmentInfo.h"
#include "models/MessageParts.h"
#include "models/RoomRecords.h"
#include "models/ServerNotification.h"
#include "models/UserProfile.h"
#include "services/api/ServerEntry.h"
#include "services/api/authconfig/AuthConfig.h"
#include "services/api/info/ServerInfo.h"
#include "services/api/info/SignInCalls.h"

using namespace pm;

namespace {

constexpr qint64 kUid = 42;

// fromJson(toJson()) gives back a record that writes itself the same way.
template <typename Read>
void checkRoundTrip(const char *what, const Json &written, Read read)
{
    const auto again = read(written);
    if (!again)
        fuzz::fail(what, "its own output does not read back: " + json::dump(written));
    if (again->toJson() != written)
        fuzz::fail(what, "its own output reads back as another record: " + json::dump(written));
}

void readAll(const Json &v)
{
    const auto local = [](const Json &j) { return ChatMessage::fromJson(j, kUid); };
    if (const auto m = local(v))
        checkRoundTrip("ChatMessage", m->toJson(), local);
    if (const auto m = ChatMessage::fromServerJson(v, kUid))
        checkRoundTrip("ChatMessage from the server", m->toJson(), local);
    if (const auto m = ChatMessage::fromSocketPacket(v, kUid, QStringLiteral("avatar.png"), QStringLiteral("Ann")))
        checkRoundTrip("ChatMessage from the socket", m->toJson(), local);
    if (const auto m = MessageMedia::fromJson(v))
        checkRoundTrip("MessageMedia", m->toJson(), &MessageMedia::fromJson);
    if (const auto p = MessagePreview::fromJson(v))
        checkRoundTrip("MessagePreview", p->toJson(), &MessagePreview::fromJson);
    (void)MessagePreview::fromServerJson(v, 7);
    (void)MessagePreview::fromServerValue(&v, std::nullopt);
    if (const auto i = MergedForwardItem::fromJson(v))
        checkRoundTrip("MergedForwardItem", i->toJson(), &MergedForwardItem::fromJson);
    if (const auto b = MergedForwardBundle::fromJson(v))
        checkRoundTrip("MergedForwardBundle", b->toJson(), &MergedForwardBundle::fromJson);
    if (v.is_string())
        (void)MergedForwardBundle::tryParse(json::toQt(v.get_ref<const std::string &>()));
    (void)FileAttachmentInfo::fromJson(v);
    if (const auto r = RoomMeta::fromJson(v))
        checkRoundTrip("RoomMeta", r->toJson(), &RoomMeta::fromJson);
    (void)ChatListEntry::fromJson(v);
    (void)ReadReceipt::fromJson(v);
    (void)PinnedMessage::fromJson(v);
    (void)ServerNotification::fromMessagePacket(v);
    const auto profile = [](const Json &j) { return UserProfile::fromJson(j); };
    if (const auto u = profile(v))
        checkRoundTrip("UserProfile", u->toJson(), profile);
    if (const auto e = ServerEntry::fromJson(v))
        checkRoundTrip("ServerEntry", e->toJson(), &ServerEntry::fromJson);
    const ServerFeatures features = ServerFeatures::fromJson(v);
    if (ServerFeatures::fromJson(features.toJson()) != features)
        fuzz::fail("ServerFeatures", "its own output reads back as other switches");
    QString error;
    (void)ServerInfo::fromJson(v, &error);
    (void)ServerSettingSpec::fromJson(v, &error);
    (void)ExternalAuthProvider::listFromJson(v);
    (void)LoginResult::fromTokenReply(v);
    (void)LoginResult::errorCodeFor(v);
    try {
        (void)AuthMethod::fromJson(v);
        if (const auto config = AuthConfig::fromJson(v)) {
            (void)config->buildAuthorizeUrl(QStringLiteral("st"), QStringLiteral("t"),
                                            QStringLiteral("http://127.0.0.1:1/cb"), QStringLiteral("cc"));
            for (const auto &method : config->methods)
                (void)config->buildStartUrl(QStringLiteral("https://chat.example.com"), method.id, QStringLiteral("st"),
                                            QStringLiteral("t"));
        }
    } catch (const AuthConfigFormatError &) {}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const auto parsed = json::parse(fuzz::bytes(data, size));
    if (!parsed)
        return 0;
    readAll(*parsed);
    // Readers meet records nested in replies: the members of an object and the items of a list
    // get the same treatment, one level down.
    if (parsed->is_object() || parsed->is_array())
        for (const auto &element : *parsed)
            readAll(element);
    return 0;
}
