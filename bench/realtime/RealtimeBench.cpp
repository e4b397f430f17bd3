// SPDX-License-Identifier: GPL-3.0-or-later
// 10,000 inbound frames of the sizes the socket carries (new messages, receipts, presence,
// typing) through the socket's own inbound path (open, read, type rules, emit to a listener),
// against the bare work inside them: AES-256-CBC decryption and a JSON parse of each packet.
// The "ratio" counter is the first over the second; the goal is 1.3 or less.
#include "FakeCrypto.h"
#include "core/Json.h"
#include "core/Log.h"
#include "services/realtime/ChatWsService.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <openssl/evp.h>

#include <chrono>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

// Sets the frames built, the frames sent per iteration and the divisor of the per-frame figures.
// The label at the end of the benchmark spells the number out by hand, so change both together.
constexpr int kFrames = 10'000;
constexpr qint64 kUid = 10001;

// One encrypted packet in two forms. The socket gets the text and has to unwrap it, while the bare
// side starts from iv and cipher and so pays for neither base64 nor the outer JSON.
struct Frame {
    QByteArray text;   // the frame as it crosses the wire
    QByteArray iv;     // for the bare decryption
    QByteArray cipher; // the same, decoded
};

// The last digit of i picks the kind: 0, 1 and 2 give one small packet each and 3 to 9 a chat
// message, so 7,000 of 10,000 frames are messages. Only messages draw from random.
pm::Json packetNumber(int i, std::mt19937 &random)
{
    pm::Json p = pm::Json::object();
    switch (i % 10) {
    case 0:
        p["type"] = "presence.update";
        p["uid"] = 10000 + i % 97;
        // Only multiples of 10 get here, so offline falls on multiples of 30: i = 10 is online, i
        // = 30 offline.
        p["status"] = i % 3 ? "online" : "offline";
        break;
    case 1:
        p["type"] = "typing.start";
        p["room_id"] = "U10002";
        p["scope"] = "typing";
        p["ts"] = 1767225600000 + i;
        break;
    case 2:
        p["type"] = "message.read_receipt";
        p["room_id"] = "G77";
        p["uid"] = 10003;
        p["last_mid"] = 500000 + i;
        break;
    default: {
        // Chat text of 20 to 400 characters, some of it CJK.
        std::uniform_int_distribution<int> length(20, 400);
        std::string text;
        const int n = length(random);
        // n counts characters, not bytes, since every seventh one takes three bytes in UTF-8. For
        // n = 20, k = 3, 10 and 17 are wide, which gives 17 + 9 = 26 bytes.
        for (int k = 0; k < n; ++k)
            text += (k % 7 == 3) ? "\xe4\xbd\xa0" : std::string(1, char('a' + (k * 31 + i) % 26));
        pm::Json m = pm::Json::object();
        m["mid"] = 900000 + i;
        m["room_id"] = i % 2 ? "U10002" : "G77";
        m["sender"] = 10002;
        m["sender_name"] = "Bob";
        m["type"] = "text";
        m["content"] = text;
        m["time"] = 1767225600.25 + i;
        m["room_seq"] = 4000 + i;
        m["client_mid"] = "c1767225600000" + std::to_string(i);
        m["quote"] = nullptr;
        m["mentions"] = pm::Json::array();
        p["type"] = "MESSAGE.NEW";
        p["message"] = std::move(m);
        break;
    }
    }
    return p;
}

std::vector<Frame> makeFrames(const QByteArray &key)
{
    // The fixed seed repeats the same message lengths on every run with the same standard library,
    // so ratios from different runs compare like with like.
    std::mt19937 random(20261227);
    std::vector<Frame> frames;
    frames.reserve(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        Frame f;
        f.iv = pm::fake::secureRandom(16);
        f.cipher = pm::fake::aes256CbcEncrypt(pm::json::dump(packetNumber(i, random)), key, f.iv);
        // The envelope can be joined by hand because base64 has no character that JSON would need
        // to escape.
        f.text = "{\"iv\":\"" + f.iv.toBase64() + "\",\"content\":\"" + f.cipher.toBase64() + "\"}";
        frames.push_back(std::move(f));
    }
    return frames;
}

// The context and output buffer are shared by all frames, which keeps setup cost out of the
// baseline.
void bare(const std::vector<Frame> &frames, const QByteArray &key)
{
    EVP_CIPHER_CTX *c = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> out;
    for (const Frame &f : frames) {
        // EVP_DecryptUpdate may write up to one block more than its input, hence the extra 16
        // bytes.
        out.resize(size_t(f.cipher.size()) + 16);
        int n1 = 0;
        int n2 = 0;
        // Each frame has its own IV, so the context is initialised again, which also clears the
        // chaining state of the frame before.
        EVP_DecryptInit_ex2(c, EVP_aes_256_cbc(), reinterpret_cast<const unsigned char *>(key.constData()),
                            reinterpret_cast<const unsigned char *>(f.iv.constData()), nullptr);
        EVP_DecryptUpdate(c, out.data(), &n1, reinterpret_cast<const unsigned char *>(f.cipher.constData()),
                          int(f.cipher.size()));
        // Update holds back the last block until the padding can be checked, and Final writes the
        // rest behind it. A 40-byte packet has 48 bytes of cipher text: n1 = 32, n2 = 8, and the
        // parse reads 40 bytes.
        EVP_DecryptFinal_ex(c, out.data() + n1, &n2);
        pm::Json packet = pm::Json::parse(out.data(), out.data() + n1 + n2);
        benchmark::DoNotOptimize(packet);
    }
    EVP_CIPHER_CTX_free(c);
}

// Frames are built before the loop and stay untimed. Each iteration runs both sides over the same
// frames, so the benchmark's own time column covers the two together; the separate costs are in
// the counters.
void InboundFrames(benchmark::State &state)
{
    const QByteArray key = pm::fake::secureRandom(32);
    const std::vector<Frame> frames = makeFrames(key);
    pm::ChatWsService &socket = pm::ChatWsService::instance();
    // Must be the key the frames were encrypted with, and must be set before the first frame goes
    // in.
    socket.useReplaySession(key, kUid);
    qint64 emitted = 0;
    const QMetaObject::Connection listener = QObject::connect(&socket, &pm::ChatWsService::packetReceived,
                                                              [&emitted](const pm::ChatWsPacket &p) {
                                                                  benchmark::DoNotOptimize(p.data);
                                                                  ++emitted;
                                                              });

    double layerSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        for (const Frame &f : frames)
            socket.receiveFrame(f.text);
        const auto t1 = Clock::now();
        bare(frames, key);
        const auto t2 = Clock::now();
        layerSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    // The lambda holds a reference to the local emitted, while the socket is a shared instance
    // that outlives this call. Left connected, it would write to a dead variable the next time the
    // benchmark function runs.
    QObject::disconnect(listener);
    // A dropped frame would skip work and flatter the ratio, so the count must match exactly: 3
    // iterations need 30,000 packets.
    if (emitted != qint64(state.iterations()) * kFrames)
        state.SkipWithError("not every frame reached the listener");
    // Turns total seconds into microseconds per frame: 0.5 s over 5 iterations is 0.5 * 1e6 /
    // 50,000 = 10.
    const double perFrame = 1e6 / (double(state.iterations()) * kFrames);
    state.counters["socket_us_per_frame"] = benchmark::Counter(layerSeconds * perFrame);
    state.counters["bare_us_per_frame"] = benchmark::Counter(bareSeconds * perFrame);
    state.counters["ratio"] = benchmark::Counter(layerSeconds / bareSeconds);
    state.SetLabel("10,000 frames");
}

} // namespace

// To fill two seconds the library may call the function several times with growing iteration
// counts, and each call makes a new key and new frames.
BENCHMARK(InboundFrames)->Unit(benchmark::kMillisecond)->MinTime(2.0);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    pm::appLogger().setEchoToStderr(false);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
