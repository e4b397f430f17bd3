// SPDX-License-Identifier: GPL-3.0-or-later
// Sealing one request and opening its reply, against the same work done the bare way: the JSON
// written and scanned with plain memory operations, OpenSSL's RSA-OAEP, AES-256-CBC and base64,
// and the UTF-8 check, into buffers made once. The "overhead" counter is the ratio of the two
// minus one; the layer's own work should stay under 0.10 of the bare cost.
#include "FakeCrypto.h"
#include "core/Allocator.h"
#include "core/Json.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/api/PmApiClient.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <chrono>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Fixture {
    pm::fake::ServerKeyPair server = pm::fake::ServerKeyPair::shared();
    pm::RsaPublicKey key = pm::parseRsaPublicKeyPem(server.publicKeyPem());
    EVP_PKEY *bareKey = nullptr;

    Fixture()
    {
        const QByteArray pem = server.publicKeyPem().toLatin1();
        BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
        bareKey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
    }
    ~Fixture() { EVP_PKEY_free(bareKey); }
};

Fixture &fixture()
{
    static Fixture f;
    return f;
}

pm::Json fieldsOfSize(int bytes)
{
    pm::Json fields = pm::Json::object();
    fields["room"] = "U10002";
    fields["text"] = std::string(size_t(std::max(0, bytes - 60)), 'x');
    return fields;
}

// The same work done the bare way, into buffers made once: the request's JSON written with
// memcpy, AES-256-CBC over it, RSA-OAEP-SHA-256 of the key, OpenSSL base64 into the envelope;
// then the reply's members found with memmem, base64-decoded by OpenSSL, its real ciphertext
// decrypted and the plaintext checked as UTF-8.
struct Bare {
    std::vector<unsigned char> json, cipher, body, plain, ivRaw, contentRaw;

    void reserve(qsizetype request, qsizetype reply)
    {
        const size_t n = size_t(std::max(request, reply)) + 256;
        json.resize(n);
        cipher.resize(n + 32);
        body.resize(n * 2 + 1024);
        plain.resize(n + 32);
        ivRaw.resize(64);
        contentRaw.resize(size_t(reply) + 64);
    }
};

bool utf8Valid(const unsigned char *p, size_t n)
{
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        unsigned char lo = 0x80;
        unsigned char hi = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            lo = c == 0xE0 ? 0xA0 : 0x80;
            hi = c == 0xED ? 0x9F : 0xBF;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            lo = c == 0xF0 ? 0x90 : 0x80;
            hi = c == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (i + extra >= n)
            return false;
        if (p[i + 1] < lo || p[i + 1] > hi)
            return false;
        for (size_t k = 2; k <= extra; ++k)
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
        i += extra + 1;
    }
    return true;
}

size_t put(std::vector<unsigned char> &out, size_t at, std::string_view text)
{
    std::memcpy(out.data() + at, text.data(), text.size());
    return at + text.size();
}

size_t putBase64(std::vector<unsigned char> &out, size_t at, const unsigned char *data, size_t n)
{
    return at + size_t(EVP_EncodeBlock(out.data() + at, data, int(n)));
}

// Decoded length of base64 text, its '=' padding taken off.
size_t decodeBase64(const char *text, size_t n, unsigned char *out)
{
    const int len = EVP_DecodeBlock(out, reinterpret_cast<const unsigned char *>(text), int(n));
    size_t pad = 0;
    while (pad < 2 && n > pad && text[n - 1 - pad] == '=')
        ++pad;
    return len < 0 ? 0 : size_t(len) - pad;
}

std::string_view member(const QByteArray &reply, std::string_view name)
{
    const char *p = static_cast<const char *>(
        memmem(reply.constData(), size_t(reply.size()), name.data(), name.size()));
    if (!p)
        return {};
    p += name.size();
    const char *end = static_cast<const char *>(std::memchr(p, '"', size_t(reply.constData() + reply.size() - p)));
    return end ? std::string_view(p, size_t(end - p)) : std::string_view{};
}

void bareOperations(Bare &b, const std::string &text, const QByteArray &sealedReply, const QByteArray &replyKey)
{
    // The request: the same members the layer writes, the text needing no escapes.
    size_t j = put(b.json, 0, R"({"room":"U10002","text":")");
    j = put(b.json, j, text);
    j = put(b.json, j, R"(","token":"abcdefghijklmnopqrstuvwx","uid":10001,"detail_error":true})");

    unsigned char key[32];
    unsigned char iv[16];
    RAND_bytes(key, 32);
    RAND_bytes(iv, 16);
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    int n1 = 0;
    int n2 = 0;
    EVP_CipherInit_ex2(c, EVP_aes_256_cbc(), key, iv, 1, nullptr);
    EVP_CipherUpdate(c, b.cipher.data(), &n1, b.json.data(), int(j));
    EVP_CipherFinal_ex(c, b.cipher.data() + n1, &n2);
    const size_t cipherLen = size_t(n1 + n2);

    EVP_PKEY_CTX *pctx = EVP_PKEY_CTX_new_from_pkey(nullptr, fixture().bareKey, nullptr);
    EVP_PKEY_encrypt_init(pctx);
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(pctx, EVP_sha256());
    EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256());
    unsigned char wrapped[512];
    size_t wrappedLen = sizeof wrapped;
    EVP_PKEY_encrypt(pctx, wrapped, &wrappedLen, key, 32);
    EVP_PKEY_CTX_free(pctx);

    size_t o = put(b.body, 0, R"({"iv":")");
    o = putBase64(b.body, o, iv, 16);
    o = put(b.body, o, R"(","key":")");
    o = putBase64(b.body, o, wrapped, wrappedLen);
    o = put(b.body, o, R"(","content":")");
    o = putBase64(b.body, o, b.cipher.data(), cipherLen);
    o = put(b.body, o, R"("})");
    benchmark::DoNotOptimize(b.body.data());
    benchmark::DoNotOptimize(o);

    // The reply, sealed as the server seals it.
    const std::string_view ivText = member(sealedReply, R"("iv":")");
    const std::string_view contentText = member(sealedReply, R"("content":")");
    const size_t ivLen = decodeBase64(ivText.data(), ivText.size(), b.ivRaw.data());
    const size_t contentLen = decodeBase64(contentText.data(), contentText.size(), b.contentRaw.data());
    if (ivLen != 16)
        std::abort();
    EVP_CipherInit_ex2(c, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char *>(replyKey.constData()),
                       b.ivRaw.data(), 0, nullptr);
    EVP_CipherUpdate(c, b.plain.data(), &n1, b.contentRaw.data(), int(contentLen));
    if (EVP_CipherFinal_ex(c, b.plain.data() + n1, &n2) != 1)
        std::abort(); // a real ciphertext must open
    EVP_CIPHER_CTX_free(c);
    if (!utf8Valid(b.plain.data(), size_t(n1 + n2)))
        std::abort();
    benchmark::DoNotOptimize(b.plain.data());
}

// What the client does for one request once base URL and key are known: credentials and
// detail_error into the fields, seal, then open the reply.
void layer(const pm::Json &fields, const QByteArray &sealedReply, const QByteArray &replyKey)
{
    pm::Json inner = fields;
    inner["token"] = "abcdefghijklmnopqrstuvwx";
    inner["uid"] = 10001;
    inner["detail_error"] = true;
    const pm::EncryptedRequest request = pm::PmApiClient::sealEnvelope(inner, fixture().key);
    benchmark::DoNotOptimize(request.body.data());
    const QString opened = pm::PmApiClient::decryptResponse(sealedReply, replyKey);
    benchmark::DoNotOptimize(opened.constData());
}

void Envelope(benchmark::State &state)
{
    const int bytes = int(state.range(0));
    const pm::Json fields = fieldsOfSize(bytes);
    const QByteArray requestText = pm::json::dump(fields);
    const QByteArray replyText = requestText; // replies of the same size
    const QByteArray replyKey = pm::randomAesKey();
    const QByteArray sealedReply = pm::fake::sealReply(replyText, replyKey);
    const std::string text = fields["text"].get<std::string>();
    Bare bare;
    bare.reserve(requestText.size() + 128, sealedReply.size());

    double layerSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer(fields, sealedReply, replyKey);
        auto t1 = Clock::now();
        bareOperations(bare, text, sealedReply, replyKey);
        auto t2 = Clock::now();
        layerSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["layer_us"] = benchmark::Counter(layerSeconds * 1e6 / double(state.iterations()));
    state.counters["bare_us"] = benchmark::Counter(bareSeconds * 1e6 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(layerSeconds / bareSeconds);
    state.counters["overhead"] = benchmark::Counter(layerSeconds / bareSeconds - 1.0);
    state.SetLabel(bytes < 1024 ? "200 B body" : "64 KiB body");
}

} // namespace

BENCHMARK(Envelope)->Arg(200)->Arg(64 * 1024)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

// The allocator set as the client's main sets it, so the layer is measured in the process it runs in.
int main(int argc, char **argv)
{
    pm::keepFreedHeapNearby();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
