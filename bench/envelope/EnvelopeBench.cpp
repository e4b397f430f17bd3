// SPDX-License-Identifier: GPL-3.0-or-later
// Sealing one request and opening its reply, against the bare OpenSSL operations they are made
// of: one RSA-OAEP encryption and two AES-256-CBC passes. The "overhead" counter is the ratio
// of the two minus one; the layer's own work should stay under 0.10 of the bare cost.
#include "FakeCrypto.h"
#include "core/Json.h"
#include "services/api/EnvelopeCrypto.h"
#include "services/api/PmApiClient.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>

#include <chrono>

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

// The bare operations: RSA-OAEP-SHA-256 of 32 bytes, AES-256-CBC over the request and the reply.
void bareOperations(const QByteArray &request, const QByteArray &reply)
{
    unsigned char key[32];
    unsigned char iv[16];
    RAND_bytes(key, 32);
    RAND_bytes(iv, 16);
    EVP_PKEY_CTX *pctx = EVP_PKEY_CTX_new_from_pkey(nullptr, fixture().bareKey, nullptr);
    EVP_PKEY_encrypt_init(pctx);
    EVP_PKEY_CTX_set_rsa_padding(pctx, RSA_PKCS1_OAEP_PADDING);
    EVP_PKEY_CTX_set_rsa_oaep_md(pctx, EVP_sha256());
    EVP_PKEY_CTX_set_rsa_mgf1_md(pctx, EVP_sha256());
    unsigned char wrapped[512];
    size_t wrappedLen = sizeof wrapped;
    EVP_PKEY_encrypt(pctx, wrapped, &wrappedLen, key, 32);
    EVP_PKEY_CTX_free(pctx);
    benchmark::DoNotOptimize(wrapped);

    std::vector<unsigned char> out(size_t(std::max(request.size(), reply.size()) + 32));
    for (const QByteArray *data : {&request, &reply}) {
        EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
        int n1 = 0;
        int n2 = 0;
        EVP_CipherInit_ex2(c, EVP_aes_256_cbc(), key, iv, data == &request ? 1 : 0, nullptr);
        EVP_CipherUpdate(c, out.data(), &n1, reinterpret_cast<const unsigned char *>(data->constData()),
                         int(data->size()));
        EVP_CipherFinal_ex(c, out.data() + n1, &n2);
        EVP_CIPHER_CTX_free(c);
        benchmark::DoNotOptimize(out.data());
    }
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

    double layerSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        layer(fields, sealedReply, replyKey);
        auto t1 = Clock::now();
        bareOperations(requestText, replyText);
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

BENCHMARK_MAIN();
