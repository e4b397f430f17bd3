// SPDX-License-Identifier: GPL-3.0-or-later
// The reply envelope as the server hands it over: the flat scan and the full parse, strict
// base64, AES-CBC padding and strict UTF-8, through PmApiClient::decryptResponse itself.
#include "FuzzSupport.h"

#include "core/Json.h"
#include "services/api/EnvelopeCodec.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/api/PmApiClient.h"

using namespace pm;

namespace {

const QByteArray kKey(kAesKeyBytes, '\x5a');
const QByteArray kIv(kAesIvBytes, '\x3c');

// The fast scan must never read a reply apart from what the full parser reads.
void checkScanAgreesWithParse(QByteArrayView text)
{
    const auto parts = envelope::scanFlatReply(text);
    if (!parts)
        return;
    const auto parsed = json::parse(text);
    if (!parsed || !parsed->is_object())
        fuzz::fail("flat scan accepted what the parser rejects");
    auto same = [&](const std::optional<QByteArrayView> &scanned, const char *key) {
        const auto it = parsed->find(key);
        const bool present = it != parsed->end() && it->is_string();
        if (present != scanned.has_value())
            fuzz::fail("flat scan and parser disagree on a member", key);
        if (present && QByteArrayView(it->get_ref<const std::string &>()) != *scanned)
            fuzz::fail("flat scan and parser read a member apart", key);
    };
    same(parts->iv, "iv");
    same(parts->content, "content");
}

void checkBase64(QByteArrayView text)
{
    try {
        const QByteArray decoded = base64Decode(text);
        if (decoded.size() != text.size() / 4 * 3 - (text.endsWith("==") ? 2 : text.endsWith("=") ? 1 : 0))
            fuzz::fail("base64 decoded to a wrong length");
    } catch (const CryptoError &) {}
    // Whatever the bytes, they come back from their own encoding.
    if (base64Decode(base64Encode(text)) != text)
        fuzz::fail("base64 round trip lost bytes");
}

void checkUtf8(QByteArrayView bytes)
{
    try {
        const QString text = decodeUtf8Strict(bytes);
        // Accepted text is exactly the bytes, a leading byte-order mark included.
        if (text.toUtf8() != bytes)
            fuzz::fail("strict UTF-8 accepted bytes it does not give back");
    } catch (const CryptoError &) {}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    fuzz::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView input = fuzz::bytes(data, size);
    checkScanAgreesWithParse(input);
    try {
        (void)PmApiClient::decryptResponse(input, kKey);
    } catch (const CryptoError &) {}
    checkBase64(input);
    checkUtf8(input);
    // The input as a plaintext: sealed under the fixed key it opens to the same text or is
    // refused as not UTF-8, never anything in between.
    const QByteArray sealed = "{\"iv\":\"" + base64Encode(kIv) + "\",\"content\":\""
        + base64Encode(aesCbcEncrypt(input, kKey, kIv)) + "\"}";
    try {
        const QString opened = PmApiClient::decryptResponse(sealed, kKey);
        if (opened != decodeUtf8Strict(input))
            fuzz::fail("a sealed reply opened to another text");
    } catch (const CryptoError &) {
        try {
            (void)decodeUtf8Strict(input);
            fuzz::fail("a sealed reply of valid UTF-8 did not open");
        } catch (const CryptoError &) {}
    }
    return 0;
}
