// SPDX-License-Identifier: GPL-3.0-or-later
#include "RtcPeerSession.h"

#include "core/JsonType.h"
#include "core/Log.h"
#include "services/realtime/OneShot.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTimer>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/sdp/sdp.h>
#include <gst/webrtc/webrtc.h>

#include <atomic>
#include <functional>
#include <stdexcept>

namespace pm::runner {

namespace {

// Runs the media side of a call on GStreamer's webrtcbin and shows it to the UI thread as
// coroutines and signals. The channel checks the needed elements, then create() opens the capture
// devices, builds one pipeline and waits until it wants to negotiate; offers, answers and
// candidates follow on the session. GStreamer's callbacks come from its own threads and reach the
// session only through the shared Pipeline bridge, which queues work to the UI thread or publishes
// frames under its mutex. dispose() cuts that bridge before it stops the pipeline, and the
// destructor does the same if nobody has. The settings below are shared by every session in the
// process.
std::optional<QList<RtcDevice>> g_testDevices;
bool g_enumerationFails = false;
bool g_loopbackOnly = false;
QString g_audioOutput = QStringLiteral("autoaudiosink");
std::atomic<int> g_livePipelines{0};

// The chain has no source: create() links the microphone to "ain" afterwards. The caps before
// "webrtc." tell webrtcbin the codec and payload number before any data flows, which it needs for
// an offer. Audio uses payload 96 and video 97, so the two stay apart on the bundled transport.
constexpr const char *kAudioSend = "audioconvert name=ain ! audioresample ! volume name=mic ! audioconvert ! queue ! "
                                   "opusenc ! rtpopuspay pt=96 ! "
                                   "application/x-rtp,media=audio,encoding-name=OPUS,payload=96 ! webrtc. ";
// The valve sits before the tee, so closing it stops both the encoder and the local preview. The
// preview branch may lose frames (leaky queue, one buffer, drop=true), so that a slow UI never
// holds up the encoder. At 30 frames per second, a key frame distance of 60 means one at least
// every two seconds.
constexpr const char *kVideoSend =
    "input-selector name=camsel ! valve name=camvalve ! tee name=vt "
    "vt. ! queue ! vp8enc deadline=1 keyframe-max-dist=60 ! rtpvp8pay pt=97 ! "
    "application/x-rtp,media=video,encoding-name=VP8,payload=97 ! webrtc. "
    "vt. ! queue leaky=downstream max-size-buffers=1 ! videoconvert ! video/x-raw,format=RGBx ! "
    "appsink name=preview emit-signals=true sync=false drop=true max-buffers=1 ";
// Every camera is brought to the same size and rate, so the encoder sees unchanged caps when
// switchCamera() swaps the source.
constexpr const char *kCameraConvert = "videoconvert ! videoscale ! videorate ! "
                                       "video/x-raw,width=320,height=240,framerate=30/1";
// Half a second of the peer's audio, since the tap delivers one channel at kAudioRate.
constexpr int kAudioKeep = RtcPeerSession::kAudioRate / 2;

// Owns a GError filled in through its address and frees it on every way out, also when an
// exception is thrown. text() copies the message, so the result outlives the error.
struct GErrorText {
    GError *error = nullptr;
    ~GErrorText()
    {
        if (error)
            g_error_free(error);
    }
    [[nodiscard]] std::string text() const { return error ? std::string(error->message) : std::string("unknown"); }
};

/// A capture device's source element, floating; throws when it cannot be made.
GstElement *makeSource(const RtcDevice &device)
{
    // A device with its own source text is built from that text; the others are looked up through
    // the device monitor. TRUE gives the bin ghost pads for its unlinked ends, so that it can be
    // linked like a single element.
    if (!device.source.isEmpty()) {
        GErrorText err;
        GstElement *bin = gst_parse_bin_from_description(device.source.toUtf8().constData(), TRUE, &err.error);
        if (!bin)
            throw std::runtime_error("cannot open " + device.kind.toStdString() + ": " + err.text());
        // The parser can return a bin and an error together, for a description it could only
        // partly follow. That counts as a failure, and the bin is dropped.
        if (err.error) {
            gst_object_unref(bin);
            throw std::runtime_error("cannot open " + device.kind.toStdString() + ": " + err.text());
        }
        return bin;
    }
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, device.kind == QLatin1String("audioinput") ? "Audio/Source" : "Video/Source",
                                  nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    GstElement *element = nullptr;
    for (GList *l = devices; l && !element; l = l->next) {
        auto *d = GST_DEVICE(l->data);
        gchar *name = gst_device_get_display_name(d);
        // The display name serves as the id, as systemDevices() hands it out. If two devices of
        // the kind share a name, the first one found is opened.
        if (QString::fromUtf8(name) == device.deviceId)
            element = gst_device_create_element(d, nullptr);
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    // The list is read anew here, so a device unplugged since it was enumerated ends up in this
    // branch.
    if (!element)
        throw std::runtime_error("the device is gone");
    return element;
}

QList<RtcDevice> systemDevices()
{
    GstDeviceMonitor *monitor = gst_device_monitor_new();
    gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
    gst_device_monitor_add_filter(monitor, "Video/Source", nullptr);
    GList *devices = gst_device_monitor_get_devices(monitor);
    QList<RtcDevice> out;
    for (GList *l = devices; l; l = l->next) {
        auto *d = GST_DEVICE(l->data);
        gchar *name = gst_device_get_display_name(d);
        const bool audio = gst_device_has_classes(d, "Audio/Source");
        // The display name is both id and label. The empty source makes makeSource() look the
        // device up again by that name.
        out.append({audio ? QStringLiteral("audioinput") : QStringLiteral("videoinput"), QString::fromUtf8(name),
                    QString::fromUtf8(name), QString()});
        g_free(name);
    }
    g_list_free_full(devices, gst_object_unref);
    gst_object_unref(monitor);
    return out;
}

// An empty id matches any device of the kind; a given id that is not in the list yields nothing
// and never falls back to another device.
std::optional<RtcDevice> firstOfKind(const QList<RtcDevice> &devices, const QString &kind, const QString &id = {})
{
    for (const RtcDevice &d : devices)
        if (d.kind == kind && (id.isEmpty() || d.deviceId == id))
            return d;
    return std::nullopt;
}

QString enumNick(GType type, int value)
{
    auto *klass = static_cast<GEnumClass *>(g_type_class_ref(type));
    const GEnumValue *v = g_enum_get_value(klass, value);
    // The nick belongs to the enum class, so it is copied before the class is released. A value
    // the class does not know is shown as its number.
    QString nick = v ? QString::fromUtf8(v->value_nick) : QString::number(value);
    g_type_class_unref(klass);
    return nick;
}

/// The texts the call service reacts to, from the library's state name.
QString iceStateText(QString name)
{
    name = name.toLower();
    if (name.endsWith(QLatin1String("completed")))
        return QStringLiteral("completed");
    // Has to come before the test for "connected": "disconnected" ends with that word too and
    // would be reported as a working connection.
    if (name.endsWith(QLatin1String("disconnected")))
        return QStringLiteral("disconnected");
    if (name.endsWith(QLatin1String("connected")))
        return QStringLiteral("connected");
    if (name.endsWith(QLatin1String("failed")))
        return QStringLiteral("failed");
    return name;
}

// The position in the list is the media line's index, so a line without a mid gets an empty entry.
// Leaving it out would shift all later lines.
QStringList midsOf(const GstSDPMessage *sdp)
{
    QStringList mids;
    for (guint i = 0; i < gst_sdp_message_medias_len(sdp); ++i) {
        const gchar *mid = gst_sdp_media_get_attribute_val(gst_sdp_message_get_media(sdp, i), "mid");
        mids.append(mid ? QString::fromUtf8(mid) : QString());
    }
    return mids;
}

// Appends the samples and cuts the oldest from the front, so the ring holds at most kAudioKeep of
// them. When it is full, 480 new samples push out the 480 oldest. The caller holds the bridge's
// mutex.
void appendAudio(QVector<qint16> &ring, const qint16 *samples, int count)
{
    ring.append(QVector<qint16>(samples, samples + count));
    if (ring.size() > kAudioKeep)
        ring.remove(0, ring.size() - kAudioKeep);
}

} // namespace

// --- Devices -----------------------------------------------------------------------------------

QList<RtcDevice> RtcDevices::enumerate()
{
    // The forced failure wins over the test list, and the test list over the real devices. A test
    // list that is set but empty means a machine without devices, not a return to the real ones.
    if (g_enumerationFails)
        throw std::runtime_error("the device list cannot be read");
    if (g_testDevices)
        return *g_testDevices;
    return systemDevices();
}

void RtcDevices::setForTests(std::optional<QList<RtcDevice>> devices) { g_testDevices = std::move(devices); }
void RtcDevices::setEnumerationFailsForTests(bool fails) { g_enumerationFails = fails; }

// --- The pipeline and its thread bridge --------------------------------------------------------

/// What the media threads reach: the owner (cleared at disposal), the pipeline's elements and
/// the tap of the peer's audio.
struct RtcPeerSession::Pipeline {
    // Guards the owner, the feeds' use and the audio ring, which media threads and the UI thread
    // share. It must not be held while the pipeline stops, because the media threads take it too.
    QMutex mutex;
    RtcPeerSession *owner = nullptr;
    platform::RtcVideoFeed *localFeed = nullptr;
    platform::RtcVideoFeed *remoteFeed = nullptr;
    QVector<qint16> remoteAudio;

    // The one reference to the whole pipeline; dispose() gives it up. The element pointers below
    // are borrowed from it and are cleared together with it.
    GstElement *pipeline = nullptr;
    GstElement *webrtc = nullptr;
    GstElement *mic = nullptr;
    GstElement *camSelector = nullptr;
    GstElement *camValve = nullptr;
    GstElement *cameraSource = nullptr;
    GstElement *cameraConvert = nullptr;
    // Unlike the elements, this request pad is a reference of our own. switchCamera() and
    // dispose() have to give it back.
    GstPad *cameraPad = nullptr;
    // Completed when webrtcbin first asks to negotiate, or by dispose(), so that a waiting
    // create() cannot hang.
    std::optional<realtime::OneShot<bool>> negotiationReady;

    /// Runs fn on the UI thread with the session, unless it was disposed meanwhile.
    void post(std::function<void(RtcPeerSession &)> fn)
    {
        // The lock is held until the call is queued, so dispose() cannot clear the owner between
        // the check and the use of the target. The queued call checks m_disposed once more,
        // because the session may be disposed while the call waits. If the session is deleted, Qt
        // drops the call, as the session is its context object.
        QMutexLocker lock(&mutex);
        if (!owner)
            return;
        RtcPeerSession *target = owner;
        QMetaObject::invokeMethod(
            target,
            [target, fn = std::move(fn)] {
                if (!target->m_disposed)
                    fn(*target);
            },
            Qt::QueuedConnection);
    }
    // Called on a media thread. The feeds are children of the session, and holding the lock while
    // publishing keeps dispose(), and with it the destructor, from getting past this frame.
    void publish(bool remote, QImage frame)
    {
        QMutexLocker lock(&mutex);
        if (!owner)
            return;
        (remote ? remoteFeed : localFeed)->publish(std::move(frame));
    }
};

namespace {

using PipelinePtr = std::shared_ptr<RtcPeerSession::Pipeline>;

/// Connects a signal whose user data keeps the bridge alive until the handler goes.
template <typename Fn>
void connectBridge(gpointer instance, const char *signal, Fn fn, const PipelinePtr &pipe)
{
    // Each handler gets its own heap copy of the shared pointer, and the closure's notifier
    // deletes it. The bridge therefore outlives the session for as long as a handler could still
    // run.
    g_signal_connect_data(
        instance, signal, G_CALLBACK(fn), new PipelinePtr(pipe),
        [](gpointer data, GClosure *) { delete static_cast<PipelinePtr *>(data); }, GConnectFlags(0));
}

// Shared by the local preview and the peer's video. A missing sample or an unexpected format skips
// the frame and still returns OK, because an error here would stop the stream.
GstFlowReturn onVideoSample(GstAppSink *sink, gpointer data, bool remote)
{
    auto &pipe = **static_cast<PipelinePtr *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstCaps *caps = gst_sample_get_caps(sample);
    const GstStructure *s = caps ? gst_caps_get_structure(caps, 0) : nullptr;
    int width = 0;
    int height = 0;
    GstMapInfo map;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (s && gst_structure_get_int(s, "width", &width) && gst_structure_get_int(s, "height", &height) && buffer
        && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        // The row length is derived from the buffer: 320x240 in RGBx is 307200 bytes, and divided
        // by 240 that is 1280, exactly the 320 * 4 needed. The max() avoids a division by zero,
        // and a row that is too short is rejected below. The QImage only wraps the mapped memory,
        // so it is copied before the unmap.
        const int stride = int(map.size) / std::max(height, 1);
        if (width > 0 && height > 0 && stride >= width * 4)
            pipe.publish(remote, QImage(map.data, width, height, stride, QImage::Format_RGBX8888).copy());
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

GstFlowReturn onLocalSample(GstAppSink *sink, gpointer data) { return onVideoSample(sink, data, false); }
GstFlowReturn onRemoteSample(GstAppSink *sink, gpointer data) { return onVideoSample(sink, data, true); }

GstFlowReturn onAudioSample(GstAppSink *sink, gpointer data)
{
    auto &pipe = **static_cast<PipelinePtr *>(data);
    GstSample *sample = gst_app_sink_pull_sample(sink);
    if (!sample)
        return GST_FLOW_OK;
    GstMapInfo map;
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
        QMutexLocker lock(&pipe.mutex);
        // The tap's caps fix 16-bit samples on one channel, so half the byte count is the number
        // of samples.
        appendAudio(pipe.remoteAudio, reinterpret_cast<const qint16 *>(map.data), int(map.size / 2));
        gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
    return GST_FLOW_OK;
}

// Builds the playing end for one decoded stream and links it while the pipeline runs. Audio is
// split by a tee between the output and the tap that fills remoteAudio; video goes to a sink that
// keeps only the newest frame; any other kind is left unlinked.
void onDecodedPad(GstElement *, GstPad *pad, gpointer data)
{
    const PipelinePtr &pipe = *static_cast<PipelinePtr *>(data);
    GstCaps *caps = gst_pad_get_current_caps(pad);
    // The pad may not have negotiated its caps yet; the query then tells what it can deliver.
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const QString name = QString::fromUtf8(gst_structure_get_name(gst_caps_get_structure(caps, 0)));
    gst_caps_unref(caps);
    QString description;
    if (name.startsWith(QLatin1String("audio")))
        description = QStringLiteral("queue ! audioconvert ! audioresample ! tee name=t t. ! queue ! %1 "
                                     "t. ! queue ! audioconvert ! audioresample ! "
                                     "audio/x-raw,format=S16LE,channels=1,rate=%2 ! "
                                     "appsink name=tap emit-signals=true sync=false")
                          .arg(g_audioOutput)
                          .arg(RtcPeerSession::kAudioRate);
    else if (name.startsWith(QLatin1String("video")))
        description = QStringLiteral("queue ! videoconvert ! videoscale ! video/x-raw,format=RGBx ! "
                                     "appsink name=remote emit-signals=true sync=false drop=true max-buffers=1");
    else
        return;
    GErrorText err;
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &err.error);
    if (!bin)
        return;
    // The handlers are connected before the bin joins the pipeline, so no sample passes unseen.
    // Only the audio bin has a "tap" and only the video bin a "remote"; the other lookup returns
    // null.
    if (GstElement *tap = gst_bin_get_by_name(GST_BIN(bin), "tap")) {
        connectBridge(tap, "new-sample", onAudioSample, pipe);
        gst_object_unref(tap);
    }
    if (GstElement *remote = gst_bin_get_by_name(GST_BIN(bin), "remote")) {
        connectBridge(remote, "new-sample", onRemoteSample, pipe);
        gst_object_unref(remote);
    }
    gst_bin_add(GST_BIN(pipe->pipeline), bin);
    // The pipeline is already running, and an added element does not follow it by itself. Without
    // this the bin would stay stopped and block the stream.
    gst_element_sync_state_with_parent(bin);
    GstPad *sinkPad = gst_element_get_static_pad(bin, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
}

// One decodebin is made for each incoming stream; its own "pad-added" leads on to onDecodedPad()
// once the codec is known.
void onWebrtcPad(GstElement *, GstPad *pad, gpointer data)
{
    const PipelinePtr &pipe = *static_cast<PipelinePtr *>(data);
    // webrtcbin also announces its sink pads, which carry our own media. Only source pads bring
    // the peer's.
    if (GST_PAD_DIRECTION(pad) != GST_PAD_SRC)
        return;
    GstElement *decode = gst_element_factory_make("decodebin", nullptr);
    if (!decode)
        return;
    connectBridge(decode, "pad-added", onDecodedPad, pipe);
    gst_bin_add(GST_BIN(pipe->pipeline), decode);
    gst_element_sync_state_with_parent(decode);
    GstPad *sinkPad = gst_element_get_static_pad(decode, "sink");
    gst_pad_link(pad, sinkPad);
    gst_object_unref(sinkPad);
    pipe->post([](RtcPeerSession &s) { s.onRemoteTrack(); });
}

void onIceCandidateSignal(GstElement *, guint mline, gchar *candidate, gpointer data)
{
    const PipelinePtr &pipe = *static_cast<PipelinePtr *>(data);
    // The text belongs to the signal and is gone when the handler returns, so the queued call
    // carries a copy.
    const QString text = QString::fromUtf8(candidate);
    pipe->post([mline, text](RtcPeerSession &s) { s.onIceCandidate(mline, text); });
}

void onIceStateSignal(GstElement *webrtc, GParamSpec *, gpointer data)
{
    const PipelinePtr &pipe = *static_cast<PipelinePtr *>(data);
    int state = 0;
    g_object_get(webrtc, "ice-connection-state", &state, nullptr);
    const QString name = enumNick(GST_TYPE_WEBRTC_ICE_CONNECTION_STATE, state);
    pipe->post([name](RtcPeerSession &s) { s.onIceState(name); });
}

void onNegotiationNeeded(GstElement *, gpointer data)
{
    const PipelinePtr &pipe = *static_cast<PipelinePtr *>(data);
    // Goes through post() so that negotiationReady is completed on the UI thread, where create()
    // waits for it. The captured pointer keeps the bridge alive until then.
    pipe->post([pipe](RtcPeerSession &) {
        if (pipe->negotiationReady)
            pipe->negotiationReady->complete(true);
    });
}

/// The reply of a webrtcbin promise, on the UI thread; throws its error.
using Reply = std::shared_ptr<GstStructure>;
// Turns a GstPromise into something a coroutine can wait for. start() hands the promise to
// webrtcbin; the change function may run on a GStreamer thread, copies the reply and queues its
// completion to the application's thread. A null reply stands for a promise that was interrupted
// or expired.
QCoro::Task<Reply> awaitPromise(const std::function<void(GstPromise *)> &start)
{
    realtime::OneShot<Reply> answer;
    // The callback needs its own handle on the answer, because the coroutine's frame may be gone
    // when it runs. The promise's destroy notifier frees it.
    auto *holder = new realtime::OneShot<Reply>(answer);
    GstPromise *promise = gst_promise_new_with_change_func(
        [](GstPromise *p, gpointer data) {
            auto *shot = static_cast<realtime::OneShot<Reply> *>(data);
            // Does not block: the change function runs once the promise has left its pending
            // state, so this only reads the outcome.
            const bool replied = gst_promise_wait(p) == GST_PROMISE_RESULT_REPLIED;
            const GstStructure *reply = replied ? gst_promise_get_reply(p) : nullptr;
            // A description is set with an empty reply.
            GstStructure *kept = reply ? gst_structure_copy(reply)
                : replied              ? gst_structure_new_empty("done")
                                       : nullptr;
            Reply copy(kept, [](GstStructure *s) {
                if (s)
                    gst_structure_free(s);
            });
            realtime::OneShot<Reply> target = *shot;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [target, copy] { target.complete(copy); }, Qt::QueuedConnection);
        },
        holder, [](gpointer data) { delete static_cast<realtime::OneShot<Reply> *>(data); });
    start(promise);
    // Gives up our reference only; webrtcbin keeps its own while the operation runs.
    gst_promise_unref(promise);
    Reply reply = co_await answer.wait();
    if (!reply)
        throw std::runtime_error("the connection did not answer");
    // An operation that failed still counts as replied and carries the reason in an "error" field.
    // Reading it makes a copy, which GErrorText frees.
    if (gst_structure_has_field(reply.get(), "error")) {
        GErrorText err;
        gst_structure_get(reply.get(), "error", G_TYPE_ERROR, &err.error, nullptr);
        throw std::runtime_error(err.text());
    }
    co_return reply;
}

// Lets a user name or password stand inside a TURN address: "a:b@c" becomes "a%3Ab%40c" and can no
// longer be taken for the separators around it.
QString percent(const std::string &s) { return QString::fromUtf8(QUrl::toPercentEncoding(QString::fromStdString(s))); }

} // namespace

// --- The session -------------------------------------------------------------------------------

RtcPeerSession::RtcPeerSession()
    : m_pipe(std::make_shared<Pipeline>()), m_localFeed(new platform::RtcVideoFeed(this)),
      m_remoteFeed(new platform::RtcVideoFeed(this))
{
    m_pipe->owner = this;
    m_pipe->localFeed = m_localFeed;
    m_pipe->remoteFeed = m_remoteFeed;
}

RtcPeerSession::~RtcPeerSession()
{
    // dispose() never suspends, so the call has done all its work when it returns and the task can
    // be dropped. It has to run before the feeds, which are children of this object, are deleted.
    if (!m_disposed) {
        // Nobody disposed it: release at least the devices and the pipeline.
        QCoro::Task<void> ignored = dispose();
        Q_UNUSED(ignored);
    }
}

void RtcPeerSession::setLoopbackOnly(bool on) { g_loopbackOnly = on; }
// The text becomes part of a pipeline description when the next audio stream arrives; streams that
// already play keep their output. An empty text brings back the default.
void RtcPeerSession::setAudioOutput(QString description)
{
    g_audioOutput = description.isEmpty() ? QStringLiteral("autoaudiosink") : std::move(description);
}
int RtcPeerSession::livePipelines() { return g_livePipelines.load(); }

// Returns a copy made under the lock, because a media thread may be appending. It still answers
// after dispose(), since the bridge and its ring stay with the session.
QVector<qint16> RtcPeerSession::remoteAudio() const
{
    QMutexLocker lock(&m_pipe->mutex);
    return m_pipe->remoteAudio;
}

QCoro::Task<std::unique_ptr<RtcPeerSession>> RtcPeerSession::create(bool video, QList<Json> iceServers)
{
    // 1. Devices: audio unless the list says there is no microphone.
    QList<RtcDevice> devices;
    // If the list cannot be read, audio stays wanted while the list is empty, so the capture below
    // fails with "no microphone". A list that was read and has no microphone allows a call with
    // video alone.
    bool audio = true;
    try {
        devices = RtcDevices::enumerate();
        audio = firstOfKind(devices, QStringLiteral("audioinput")).has_value();
    } catch (...) {
        audio = true;
    }
    // 2. Capture: with video the same request twice, then audio alone.
    GstElement *audioSource = nullptr;
    GstElement *videoSource = nullptr;
    std::optional<RtcDevice> camera;
    // Opens everything or nothing: the outer variables are set only after both sources exist, so a
    // failed try leaves nothing for the next one to clean up.
    const auto capture = [&](bool withVideo) {
        GstElement *a = nullptr;
        GstElement *v = nullptr;
        try {
            if (audio) {
                const std::optional<RtcDevice> mic = firstOfKind(devices, QStringLiteral("audioinput"));
                if (!mic)
                    throw std::runtime_error("no microphone");
                a = makeSource(*mic);
            }
            if (withVideo) {
                camera = firstOfKind(devices, QStringLiteral("videoinput"));
                if (!camera)
                    throw std::runtime_error("no camera");
                v = makeSource(*camera);
            }
            if (!a && !v)
                throw std::runtime_error("neither audio nor video was requested");
        } catch (...) {
            // The source is still floating, as no bin has taken it. Sinking it first makes the
            // reference ours, and dropping that one frees it.
            if (a)
                gst_object_unref(gst_object_ref_sink(a));
            throw;
        }
        audioSource = a;
        videoSource = v;
    };
    if (video) {
        try {
            capture(true);
        } catch (const std::exception &first) {
            appLogger().warning(QStringLiteral("Video capture failed; falling back to audio"),
                                QString::fromUtf8(first.what()));
            appLogger().error(QStringLiteral("Video capture details"), QString::fromUtf8(first.what()));
            try {
                capture(true);
            } catch (const std::exception &second) {
                appLogger().error(QStringLiteral("Generic video capture retry failed; using audio only"),
                                  QString::fromUtf8(second.what()));
                // The last resort is not guarded: without a microphone it throws as well, and
                // create() fails as a whole.
                capture(false);
            }
        }
    } else {
        capture(false);
    }
    // 3.
    std::unique_ptr<RtcPeerSession> session(new RtcPeerSession());
    // The session exists before the pipeline is built, so an exception from here on runs its
    // destructor and with it dispose().
    session->m_hasAudio = audioSource != nullptr;
    session->m_hasVideo = video && videoSource != nullptr;
    if (video && !videoSource)
        appLogger().warning(QStringLiteral("Video capture returned no video tracks; continuing with audio only"));
    // 4. The connection with its ICE servers.
    Pipeline &pipe = *session->m_pipe;
    QString description = QStringLiteral("webrtcbin name=webrtc bundle-policy=max-bundle ");
    if (audioSource)
        description += QLatin1String(kAudioSend);
    if (videoSource)
        description += QLatin1String(kVideoSend);
    GErrorText err;
    pipe.pipeline = gst_parse_launch(description.toUtf8().constData(), &err.error);
    // A pipeline that was only partly built is refused as well. The sources have not been added to
    // it yet and must be released separately.
    if (!pipe.pipeline || err.error) {
        if (audioSource)
            gst_object_unref(gst_object_ref_sink(audioSource));
        if (videoSource)
            gst_object_unref(gst_object_ref_sink(videoSource));
        if (pipe.pipeline)
            gst_object_unref(std::exchange(pipe.pipeline, nullptr));
        throw std::runtime_error("the connection cannot be built: " + err.text());
    }
    // Counted down when the pipeline object itself goes, not when dispose() is called, so a leaked
    // reference shows up in livePipelines().
    ++g_livePipelines;
    g_object_weak_ref(
        G_OBJECT(pipe.pipeline), [](gpointer, GObject *) { --g_livePipelines; }, nullptr);
    GstBin *bin = GST_BIN(pipe.pipeline);
    pipe.webrtc = gst_bin_get_by_name(bin, "webrtc");
    gst_object_unref(pipe.webrtc); // the pipeline keeps it
    if (audioSource) {
        // The bin takes over the floating source; from here on it is freed with the pipeline.
        gst_bin_add(bin, audioSource);
        GstElement *ain = gst_bin_get_by_name(bin, "ain");
        gst_element_link(audioSource, ain);
        gst_object_unref(ain);
        pipe.mic = gst_bin_get_by_name(bin, "mic");
        // The lookup returned a new reference. It is dropped at once, and the pointer stays valid
        // because the pipeline holds the element.
        gst_object_unref(pipe.mic);
    }
    if (videoSource) {
        pipe.camSelector = gst_bin_get_by_name(bin, "camsel");
        gst_object_unref(pipe.camSelector);
        pipe.camValve = gst_bin_get_by_name(bin, "camvalve");
        gst_object_unref(pipe.camValve);
        GstElement *convert = gst_parse_bin_from_description(kCameraConvert, TRUE, nullptr);
        gst_bin_add_many(bin, videoSource, convert, nullptr);
        gst_element_link(videoSource, convert);
        GstPad *src = gst_element_get_static_pad(convert, "src");
        // Each camera gets its own input on the selector, so that switchCamera() can attach a
        // second one before it detaches the first. The returned reference is kept in cameraPad.
        pipe.cameraPad = gst_element_request_pad_simple(pipe.camSelector, "sink_%u");
        gst_pad_link(src, pipe.cameraPad);
        gst_object_unref(src);
        g_object_set(pipe.camSelector, "active-pad", pipe.cameraPad, nullptr);
        pipe.cameraSource = videoSource;
        pipe.cameraConvert = convert;
        session->m_cameraSource = camera ? camera->source : QString();
        GstElement *preview = gst_bin_get_by_name(bin, "preview");
        connectBridge(preview, "new-sample", onLocalSample, session->m_pipe);
        gst_object_unref(preview);
    }
    QStringList stun;
    QList<QString> turn;
    // Without servers from the caller, the built-in comma-separated list is put into the same JSON
    // shape, so that the loop below handles both cases.
    const QList<Json> servers = iceServers.isEmpty()
        ? QList<Json>{Json{{"urls",
                            [] {
                                Json urls = Json::array();
                                for (const QString &u : QStringLiteral(PM_RTC_DEFAULT_STUN).split(u','))
                                    urls.push_back(u.trimmed().toStdString());
                                return urls;
                            }()}}}
        : iceServers;
    for (const Json &server : servers) {
        if (!server.is_object())
            continue;
        const auto urls = server.find("urls");
        QStringList list;
        if (urls != server.end() && urls->is_string())
            list << QString::fromStdString(urls->get<std::string>());
        else if (urls != server.end() && urls->is_array())
            for (const Json &u : *urls)
                if (u.is_string())
                    list << QString::fromStdString(u.get<std::string>());
        const std::string user = server.value("username", std::string());
        const std::string credential = server.value("credential", std::string());
        for (const QString &url : list) {
            if (url.startsWith(QLatin1String("stun:")) || url.startsWith(QLatin1String("stuns:")))
                stun << QStringLiteral("stun://") + url.section(u':', 1);
            else if (url.startsWith(QLatin1String("turn:")) || url.startsWith(QLatin1String("turns:")))
                turn << url.section(u':', 0, 0) + QStringLiteral("://") + percent(user) + u':' + percent(credential)
                        + u'@' + url.section(u':', 1);
        }
    }
    if (!stun.isEmpty()) {
        // webrtcbin takes a single STUN server, so only the first one counts. TURN servers are
        // added one by one, and those it accepts are counted.
        session->m_stunServer = stun.first();
        // On loopback only, a STUN server cannot help, and a name that does not resolve here keeps
        // libnice's lookup running past the end of a short call.
        if (!g_loopbackOnly)
            g_object_set(pipe.webrtc, "stun-server", stun.first().toUtf8().constData(), nullptr);
    }
    for (const QString &t : turn) {
        gboolean ok = FALSE;
        g_signal_emit_by_name(pipe.webrtc, "add-turn-server", t.toUtf8().constData(), &ok);
        if (ok)
            ++session->m_turnServers;
    }
    if (g_loopbackOnly) {
        GstElement *ice = nullptr;
        g_object_get(pipe.webrtc, "ice-agent", &ice, nullptr);
        if (ice) {
            gboolean ok = FALSE;
            // Once an address has been added by hand, the agent uses it in place of the interfaces
            // it would find itself, so the candidates stay on this machine.
            g_signal_emit_by_name(ice, "add-local-ip-address", "127.0.0.1", &ok);
            g_object_set(ice, "ice-tcp", FALSE, nullptr);
            gst_object_unref(ice);
        }
    }
    // 5. Events.
    connectBridge(pipe.webrtc, "on-ice-candidate", onIceCandidateSignal, session->m_pipe);
    connectBridge(pipe.webrtc, "notify::ice-connection-state", onIceStateSignal, session->m_pipe);
    connectBridge(pipe.webrtc, "pad-added", onWebrtcPad, session->m_pipe);
    connectBridge(pipe.webrtc, "on-negotiation-needed", onNegotiationNeeded, session->m_pipe);
    // 6. The local tracks are in; ready once the connection asks to negotiate them.
    realtime::OneShot<bool> ready;
    // Must be set, and the signals above connected, before the pipeline starts: the request to
    // negotiate may come as soon as it runs.
    pipe.negotiationReady = ready;
    if (gst_element_set_state(pipe.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        co_await session->dispose();
        throw std::runtime_error("the camera or microphone cannot start");
    }
    // Limits the wait to five seconds. The result is not looked at: the session is returned
    // whether the request came or the time ran out. The session is the timer's context, so the
    // timer dies with it.
    QTimer::singleShot(5000, session.get(), [ready] { ready.complete(false); });
    co_await ready.wait();
    co_return session;
}

void RtcPeerSession::onIceCandidate(unsigned mline, const QString &candidate)
{
    // An empty candidate only marks the end of gathering and is not passed on.
    if (candidate.isEmpty())
        return;
    emit iceCandidate(candidate, midOfLine(mline), int(mline));
}

void RtcPeerSession::onIceState(const QString &state) { emit iceStateChanged(iceStateText(state)); }

// Runs once for each incoming stream, so a peer that sends audio and video causes the signal
// twice.
void RtcPeerSession::onRemoteTrack()
{
    m_remoteStream = true;
    emit remoteStreamAdded();
}

QString RtcPeerSession::midOfLine(unsigned mline) const
{
    if (int(mline) < m_localMids.size() && !m_localMids.at(int(mline)).isEmpty())
        return m_localMids.at(int(mline));
    return QString::number(mline);
}

std::optional<unsigned> RtcPeerSession::lineOfMid(const QString &mid) const
{
    const int at = m_remoteMids.indexOf(mid);
    if (at < 0)
        return std::nullopt;
    return unsigned(at);
}

// Has webrtcbin make a description, sets it as the local one and returns its text and type. Both
// waits may outlast the session, hence the checks after each of them.
QCoro::Task<Json> RtcPeerSession::negotiate(bool offer)
{
    if (m_disposed)
        throw std::runtime_error("the call's media are closed");
    // Tells after a wait whether this object still exists. It has to be tested before m_disposed,
    // which is a member and must not be read once the object is gone.
    QPointer self(this);
    std::shared_ptr<Pipeline> pipe = m_pipe;
    GstElement *webrtc = pipe->webrtc;
    // Named first: GCC 12 destroys a converted temporary of a co_await twice.
    const std::function<void(GstPromise *)> create = [webrtc, offer](GstPromise *p) {
        g_signal_emit_by_name(webrtc, offer ? "create-offer" : "create-answer", nullptr, p);
    };
    const Reply created = co_await awaitPromise(create);
    if (!self || m_disposed)
        throw std::runtime_error("the call's media are closed");
    GstWebRTCSessionDescription *desc = nullptr;
    gst_structure_get(created.get(), offer ? "offer" : "answer", GST_TYPE_WEBRTC_SESSION_DESCRIPTION, &desc, nullptr);
    if (!desc)
        throw std::runtime_error("no description was made");
    // Frees the description on every way out. It has to live past the second wait, because the SDP
    // text, the mids and the type are read from it afterwards.
    std::shared_ptr<GstWebRTCSessionDescription> owned(desc, gst_webrtc_session_description_free);
    const std::function<void(GstPromise *)> setLocal = [webrtc, desc](GstPromise *p) {
        g_signal_emit_by_name(webrtc, "set-local-description", desc, p);
    };
    co_await awaitPromise(setLocal);
    if (!self || m_disposed)
        throw std::runtime_error("the call's media are closed");
    gchar *text = gst_sdp_message_as_text(desc->sdp);
    const std::string sdp(text);
    g_free(text);
    // From now on midOfLine() can give outgoing candidates their real mids.
    m_localMids = midsOf(desc->sdp);
    // Which transceivers exist now, for reading a failed negotiation afterwards.
    try {
        GArray *transceivers = nullptr;
        g_signal_emit_by_name(webrtc, "get-transceivers", &transceivers);
        QStringList items;
        for (guint i = 0; transceivers && i < transceivers->len; ++i) {
            auto *t = g_array_index(transceivers, GstWebRTCRTPTransceiver *, i);
            gchar *mid = nullptr;
            int direction = 0;
            int kind = 0;
            g_object_get(t, "mid", &mid, "direction", &direction, "kind", &kind, nullptr);
            const QString kindName = enumNick(GST_TYPE_WEBRTC_KIND, kind);
            // Each entry reads mid:kind=direction, for example "audio0:audio=sendrecv". A missing
            // mid is shown as "-" and an unknown kind as "?".
            items << (mid && *mid ? QString::fromUtf8(mid) : QStringLiteral("-")) + u':'
                    + (kindName == QLatin1String("unknown") ? QStringLiteral("?") : kindName) + u'='
                    + enumNick(GST_TYPE_WEBRTC_RTP_TRANSCEIVER_DIRECTION, direction);
            g_free(mid);
        }
        if (transceivers)
            g_array_unref(transceivers);
        appLogger().debug(QStringLiteral("transceivers after ")
                          + (offer ? QStringLiteral("offer") : QStringLiteral("answer")) + QStringLiteral(": ")
                          + items.join(QStringLiteral(", ")));
    } catch (...) {}
    Json out = Json::object();
    out["sdp"] = sdp;
    out["sdp_type"] = gst_webrtc_sdp_type_to_string(desc->type);
    co_return out;
}

QCoro::Task<Json> RtcPeerSession::createOffer()
{
    Json offer = co_await negotiate(true);
    co_return offer;
}

QCoro::Task<Json> RtcPeerSession::createAnswer()
{
    Json answer = co_await negotiate(false);
    co_return answer;
}

QCoro::Task<void> RtcPeerSession::setRemoteDescription(Json description)
{
    if (m_disposed)
        throw std::runtime_error("the call's media are closed");
    const auto sdpIt = description.find("sdp");
    const auto typeIt = description.find("sdp_type");
    // A missing field or one that is not a string becomes an empty text, which the checks below
    // refuse with an exception.
    const std::string sdpText = sdpIt != description.end() && sdpIt->is_string() ? sdpIt->get<std::string>() : "";
    const std::string type = typeIt != description.end() && typeIt->is_string() ? typeIt->get<std::string>() : "";
    GstWebRTCSDPType sdpType;
    if (type == "offer")
        sdpType = GST_WEBRTC_SDP_TYPE_OFFER;
    else if (type == "answer")
        sdpType = GST_WEBRTC_SDP_TYPE_ANSWER;
    else if (type == "pranswer")
        sdpType = GST_WEBRTC_SDP_TYPE_PRANSWER;
    else
        throw std::runtime_error("unknown description type");
    GstSDPMessage *sdp = nullptr;
    // A description without any media line is refused too, even if it parses.
    if (gst_sdp_message_new_from_text(sdpText.c_str(), &sdp) != GST_SDP_OK || !sdp
        || gst_sdp_message_medias_len(sdp) == 0) {
        if (sdp)
            gst_sdp_message_free(sdp);
        throw std::runtime_error("the description cannot be read");
    }
    // Later candidates are checked against this list and looked up in it, so it must be there
    // before the peer's candidates are added.
    m_remoteMids = midsOf(sdp);
    // Takes over the parsed SDP, which must not be freed separately from here on; the shared
    // pointer frees both.
    GstWebRTCSessionDescription *desc = gst_webrtc_session_description_new(sdpType, sdp);
    std::shared_ptr<GstWebRTCSessionDescription> owned(desc, gst_webrtc_session_description_free);
    GstElement *webrtc = m_pipe->webrtc;
    std::shared_ptr<Pipeline> keep = m_pipe;
    const std::function<void(GstPromise *)> setRemote = [webrtc, desc](GstPromise *p) {
        g_signal_emit_by_name(webrtc, "set-remote-description", desc, p);
    };
    co_await awaitPromise(setRemote);
}

// Accepts the candidate as a bare line or with the "a=" of an SDP attribute in front. An empty
// line is not an error and ends the call quietly.
QCoro::Task<void> RtcPeerSession::addRemoteCandidate(Json candidate)
{
    if (m_disposed)
        throw std::runtime_error("the call's media are closed");
    const auto text = candidate.find("candidate");
    std::string line = text != candidate.end() && text->is_string() ? text->get<std::string>() : "";
    if (line.rfind("a=", 0) == 0)
        line.erase(0, 2);
    if (line.empty())
        co_return; // the end of the peer's candidates
    // A line break would allow more than one attribute in a single candidate, so it is refused
    // along with anything that does not start as a candidate.
    if (line.rfind("candidate:", 0) != 0 || line.find_first_of("\r\n") != std::string::npos)
        throw std::runtime_error("not an ICE candidate");
    std::optional<unsigned> mline;
    // The index is preferred; the mid is looked up only when no usable index is given. With two
    // remote media lines, indexes 0 and 1 pass and 2 is refused. Before a remote description is
    // set the range cannot be checked, and a mid alone finds nothing.
    const auto index = candidate.find("sdpMLineIndex");
    if (index != candidate.end() && index->is_number_integer() && index->get<qint64>() >= 0)
        mline = unsigned(index->get<qint64>());
    const auto mid = candidate.find("sdpMid");
    if (!mline && mid != candidate.end() && mid->is_string())
        mline = lineOfMid(QString::fromStdString(mid->get<std::string>()));
    if (!mline || (!m_remoteMids.isEmpty() && int(*mline) >= m_remoteMids.size()))
        throw std::runtime_error("the candidate names no media line of the call");
    g_signal_emit_by_name(m_pipe->webrtc, "add-ice-candidate", *mline, line.c_str());
}

QCoro::Task<void> RtcPeerSession::setMicrophoneEnabled(bool on)
{
    // Muting keeps the stream running with silence, so nothing has to be negotiated again.
    if (!m_disposed && m_pipe->mic)
        g_object_set(m_pipe->mic, "mute", !on, nullptr);
    co_return;
}

QCoro::Task<void> RtcPeerSession::setCameraEnabled(bool on)
{
    // The wish is recorded even when there is no camera to act on.
    m_cameraOn = on;
    if (!m_disposed && m_hasVideo && m_pipe->camValve)
        g_object_set(m_pipe->camValve, "drop", !on, nullptr);
    co_return;
}

// Attaches and starts the new camera first, turns the selector to it and only then takes the old
// one out. The valve lies behind the selector, so a camera that was switched off stays off. An
// empty id takes the first camera in the list.
QCoro::Task<void> RtcPeerSession::switchCamera(QString deviceId)
{
    if (m_disposed || !m_hasVideo || !m_pipe->camSelector)
        throw std::logic_error("No active video sender");
    QList<RtcDevice> devices;
    try {
        // A failure here leaves the list empty and ends in the same error as an unknown device,
        // with the old camera still running.
        devices = RtcDevices::enumerate();
    } catch (...) {}
    const std::optional<RtcDevice> camera = firstOfKind(devices, QStringLiteral("videoinput"), deviceId);
    GstElement *source = nullptr;
    try {
        if (camera)
            source = makeSource(*camera);
    } catch (...) {
        source = nullptr;
    }
    if (!source)
        throw std::logic_error("Selected camera has no video track");
    Pipeline &pipe = *m_pipe;
    GstBin *bin = GST_BIN(pipe.pipeline);
    GstElement *convert = gst_parse_bin_from_description(kCameraConvert, TRUE, nullptr);
    gst_bin_add_many(bin, source, convert, nullptr);
    gst_element_link(source, convert);
    GstPad *src = gst_element_get_static_pad(convert, "src");
    GstPad *pad = gst_element_request_pad_simple(pipe.camSelector, "sink_%u");
    gst_pad_link(src, pad);
    gst_object_unref(src);
    // The converter starts before the source, so that the first frames find a receiver that is
    // ready.
    gst_element_sync_state_with_parent(convert);
    gst_element_sync_state_with_parent(source);
    // The encoder keeps running: the selector hands it the new camera's frames.
    g_object_set(pipe.camSelector, "active-pad", pad, nullptr);
    GstElement *oldSource = std::exchange(pipe.cameraSource, source);
    GstElement *oldConvert = std::exchange(pipe.cameraConvert, convert);
    GstPad *oldPad = std::exchange(pipe.cameraPad, pad);
    m_cameraSource = camera->source;
    // Elements must be stopped before they leave the bin: removing them drops the last reference,
    // and a running element must not be freed.
    gst_element_set_state(oldSource, GST_STATE_NULL);
    gst_element_set_state(oldConvert, GST_STATE_NULL);
    gst_bin_remove_many(bin, oldSource, oldConvert, nullptr);
    // Two steps: the selector gives up the input, then our own reference to the pad goes.
    gst_element_release_request_pad(pipe.camSelector, oldPad);
    gst_object_unref(oldPad);
    co_return;
}

// May be called more than once; only the first call does anything. It contains no wait, so
// everything is done when the call returns, which the destructor relies on.
QCoro::Task<void> RtcPeerSession::dispose()
{
    if (m_disposed)
        co_return;
    m_disposed = true;
    {
        // Once the owner is cleared, no media thread can reach the session or its feeds. The lock
        // ends with this block: stopping the pipeline waits for the media threads, and one that
        // was waiting for the mutex would never finish.
        QMutexLocker lock(&m_pipe->mutex);
        m_pipe->owner = nullptr;
    }
    if (m_pipe->negotiationReady)
        m_pipe->negotiationReady->complete(false);
    // Stopping the pipeline stops the tracks, closes the connection and frees the devices.
    if (GstElement *pipeline = std::exchange(m_pipe->pipeline, nullptr)) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        if (m_pipe->cameraPad) {
            gst_object_unref(m_pipe->cameraPad);
            m_pipe->cameraPad = nullptr;
        }
        m_pipe->webrtc = nullptr;
        m_pipe->mic = nullptr;
        m_pipe->camSelector = nullptr;
        m_pipe->camValve = nullptr;
        m_pipe->cameraSource = nullptr;
        m_pipe->cameraConvert = nullptr;
        gst_object_unref(pipeline);
    }
    co_return;
}

// --- The channel -------------------------------------------------------------------------------

RtcWebRtcChannel::RtcWebRtcChannel(QString name) : platform::WebRtcChannel(std::move(name))
{
    if (!gst_is_initialized())
        gst_init(nullptr, nullptr);
    QStringList missing;
    // Looks every element up in advance, so that a missing plugin is reported by name when the
    // channel is made and not as a failed pipeline in the middle of a call.
    for (const char *element : {"webrtcbin", "nicesrc", "dtlssrtpenc", "opusenc", "opusdec", "vp8enc", "vp8dec",
                                "rtpopuspay", "rtpvp8pay", "input-selector", "valve", "appsink", "decodebin"}) {
        if (GstElementFactory *f = gst_element_factory_find(element))
            gst_object_unref(f);
        else
            missing << QString::fromLatin1(element);
    }
    if (!missing.isEmpty())
        m_reason = QStringLiteral("calls need the GStreamer elements ") + missing.join(QStringLiteral(", "));
}

QCoro::Task<std::unique_ptr<platform::RtcSession>> RtcWebRtcChannel::createSession(bool video, QList<Json> iceServers)
{
    // The reason is set once in the constructor, so elements installed later count only for a new
    // channel.
    if (!m_reason.isEmpty())
        throw std::runtime_error(m_reason.toStdString());
    std::unique_ptr<RtcPeerSession> session = co_await RtcPeerSession::create(video, std::move(iceServers));
    co_return std::unique_ptr<platform::RtcSession>(std::move(session));
}

QCoro::Task<QList<platform::CameraDevice>> RtcWebRtcChannel::listVideoInputs()
{
    QList<platform::CameraDevice> cameras;
    // Devices without an id are left out, because an empty id given to switchCamera() would mean
    // the first camera. An enumeration failure is passed on to the caller.
    for (const RtcDevice &d : RtcDevices::enumerate())
        if (d.kind == QLatin1String("videoinput") && !d.deviceId.isEmpty())
            cameras.append({d.deviceId, d.label});
    co_return cameras;
}

} // namespace pm::runner
