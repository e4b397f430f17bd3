// SPDX-License-Identifier: GPL-3.0-or-later
#include "GstAudioRecorder.h"

#include "core/Log.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroSignal>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace pm::runner {

namespace {

// In order of preference; each makes AAC-LC by default.
constexpr const char *kEncoders[] = {"fdkaacenc", "voaacenc", "avenc_aac"};
// What a recording needs besides its source and encoder. The constructor checks these names and
// start() links them in this order, with the encoder between level and mp4mux.
constexpr const char *kChain[] = {"audioconvert", "audioresample", "capsfilter", "level", "mp4mux", "filesink"};
// mp4mux writes the index that makes the file playable once the end reaches it.
constexpr auto kFinishTimeout = std::chrono::seconds(5);

// Looks only in the plug-in registry and makes no element. The factory found comes with a
// reference that must be given back.
bool hasElement(const char *name)
{
    GstElementFactory *factory = gst_element_factory_find(name);
    if (!factory)
        return false;
    gst_object_unref(factory);
    return true;
}

// Takes ownership of the error and frees it, so the caller must not use it afterwards. Null is
// accepted and gives a generic text.
QString takeError(GError *error)
{
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("unknown error");
    if (error)
        g_error_free(error);
    return text;
}

} // namespace

// One pipeline and the state its streaming threads share with the UI thread. The threads set
// finished or error and post calls to the owner, which the generation number ties to this
// recording. Destroying the last reference shuts the pipeline down.
struct GstAudioRecorder::Recording {
    GstAudioRecorder *owner = nullptr;
    // Lets the owner tell a queued call of this recording from one left over by an earlier
    // recording.
    quint64 generation = 0;
    QString path;
    // An owned reference; null means there is nothing left to shut down.
    GstElement *pipeline = nullptr;
    std::atomic<bool> finished{false};
    QMutex mutex;
    QString error; // guarded by mutex

    ~Recording() { shutDown(); }

    // Can be called twice: stop() runs it on a worker thread, and the destructor then finds a null
    // pipeline and returns.
    void shutDown()
    {
        if (!pipeline)
            return;
        // NULL joins the streaming threads, so no bus message comes after this.
        gst_element_set_state(pipeline, GST_STATE_NULL);
        GstBus *bus = gst_element_get_bus(pipeline);
        gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
        gst_object_unref(bus);
        gst_object_unref(pipeline);
        pipeline = nullptr;
    }

    QString lastError()
    {
        QMutexLocker lock(&mutex);
        return error;
    }

    // On a streaming thread: what the UI thread is to hear, posted to it.
    static GstBusSyncReply onMessage(GstBus *, GstMessage *message, gpointer data)
    {
        auto *self = static_cast<Recording *>(data);
        switch (GST_MESSAGE_TYPE(message)) {
        case GST_MESSAGE_ELEMENT: {
            const GstStructure *s = gst_message_get_structure(message);
            if (!s || !gst_structure_has_name(s, "level"))
                break;
            const GValue *peaks = gst_structure_get_value(s, "peak");
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            // The level element still posts its channels as a GValueArray.
            if (!peaks || !G_VALUE_HOLDS(peaks, g_value_array_get_type()))
                break;
            auto *array = static_cast<GValueArray *>(g_value_get_boxed(peaks));
            // Only the first channel's peak is reported, in decibels; an array without values
            // counts as -120.
            const double dbfs = array && array->n_values > 0 ? g_value_get_double(g_value_array_get_nth(array, 0))
                                                             : -120.0;
            G_GNUC_END_IGNORE_DEPRECATIONS
            GstAudioRecorder *owner = self->owner;
            // Owner and generation are copied out so that the queued call doesn't touch the
            // Recording, which may be gone by the time it runs.
            const quint64 generation = self->generation;
            QMetaObject::invokeMethod(
                owner, [owner, generation, dbfs] { owner->onLevel(generation, dbfs); }, Qt::QueuedConnection);
            break;
        }
        case GST_MESSAGE_EOS:
        case GST_MESSAGE_ERROR: {
            QString error;
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError *e = nullptr;
                gst_message_parse_error(message, &e, nullptr);
                error = takeError(e);
                QMutexLocker lock(&self->mutex);
                self->error = error;
            } else {
                // Set before the call is posted, so stop() already sees it when ended wakes its
                // loop. The error above is stored first for the same reason.
                self->finished = true;
            }
            GstAudioRecorder *owner = self->owner;
            const quint64 generation = self->generation;
            QMetaObject::invokeMethod(
                owner, [owner, generation, error] { owner->onEnded(generation, error); }, Qt::QueuedConnection);
            break;
        }
        default: break;
        }
        return GST_BUS_DROP;
    }
};

// Settles once whether recording is possible: GStreamer must start, one encoder must exist and so
// must all of kChain. The first failing condition leaves its text in m_reason.
GstAudioRecorder::GstAudioRecorder(QString name) : AudioRecorderChannel(std::move(name))
{
    GError *error = nullptr;
    if (!gst_init_check(nullptr, nullptr, &error)) {
        m_reason = QStringLiteral("GStreamer cannot start: ") + takeError(error);
        return;
    }
    for (const char *encoder : kEncoders) {
        if (hasElement(encoder)) {
            // The list is ordered by preference, so the search ends at the first encoder
            // installed.
            m_encoder = QString::fromLatin1(encoder);
            break;
        }
    }
    // Collects all the missing names, so that one message lists them together.
    QStringList missing;
    for (const char *element : kChain) {
        if (!hasElement(element))
            missing << QString::fromLatin1(element);
    }
    if (m_encoder.isEmpty())
        m_reason = QStringLiteral("no AAC encoder is installed (voaacenc of gstreamer1.0-plugins-bad, fdkaacenc or "
                                  "avenc_aac of gstreamer1.0-libav)");
    else if (!missing.isEmpty())
        m_reason = QStringLiteral("GStreamer elements missing: ") + missing.join(QStringLiteral(", "));
}

GstAudioRecorder::~GstAudioRecorder() { release(); }

// No permission is asked for; the answer is whether an audio source exists. A configured m_source
// counts as one without any probing.
QCoro::Task<bool> GstAudioRecorder::hasPermission()
{
    if (!isAvailable())
        co_return false;
    if (!m_source.isEmpty())
        co_return true;
    // Probing the sound server or the devices may take a moment: off the UI thread.
    const bool found = co_await QtConcurrent::run([] {
        GstDeviceMonitor *monitor = gst_device_monitor_new();
        gst_device_monitor_add_filter(monitor, "Audio/Source", nullptr);
        GList *devices = gst_device_monitor_get_devices(monitor);
        const bool any = devices != nullptr;
        // Frees the list and the reference held on each device; an empty list is null, which is
        // fine here.
        g_list_free_full(devices, gst_object_unref);
        gst_object_unref(monitor);
        return any;
    });
    co_return found;
}

// Builds the pipeline, starts it and stores it in m_recording only once it runs. Failures are
// thrown. After recording->pipeline is set, a throw needs no cleanup of its own, because the local
// shared_ptr shuts the pipeline down.
QCoro::Task<void> GstAudioRecorder::start(platform::RecordingSettings settings, QString path)
{
    if (!isAvailable())
        throw std::runtime_error(m_reason.toStdString());
    // Drops a recording still in progress without finishing its file.
    release();
    auto recording = std::make_shared<Recording>();
    recording->owner = this;
    // If m_generation was 4, release() made it 5 and this recording gets 6. A release() during the
    // wait below makes it 7, and the comparison after the wait then fails.
    recording->generation = ++m_generation;
    recording->path = path;

    GstElement *source = nullptr;
    if (m_source.isEmpty()) {
        source = gst_element_factory_make("autoaudiosrc", nullptr);
    } else {
        GError *error = nullptr;
        // TRUE exposes the description's unlinked pads on the bin, so it can be linked like a
        // single element.
        source = gst_parse_bin_from_description(m_source.toUtf8().constData(), TRUE, &error);
        if (!source)
            throw std::runtime_error(("audio source: " + takeError(error)).toStdString());
    }
    GstElement *convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement *resample = gst_element_factory_make("audioresample", nullptr);
    GstElement *format = gst_element_factory_make("capsfilter", nullptr);
    GstElement *level = gst_element_factory_make("level", nullptr);
    GstElement *encoder = gst_element_factory_make(m_encoder.toLatin1().constData(), nullptr);
    GstElement *mux = gst_element_factory_make("mp4mux", nullptr);
    GstElement *sink = gst_element_factory_make("filesink", nullptr);
    GstElement *pipeline = gst_pipeline_new("voice-recording");
    GstElement *parts[] = {source, convert, resample, format, level, encoder, mux, sink};
    for (GstElement *part : parts) {
        // The parts are in no bin yet, so each one that was made has to be released by hand, and
        // the pipeline too.
        if (!part) {
            for (GstElement *p : parts)
                if (p)
                    gst_object_unref(p);
            gst_object_unref(pipeline);
            throw std::runtime_error("a GStreamer element of the recording could not be made");
        }
    }
    // Fixes the rate and channel count after the converters, so they adapt whatever the source
    // delivers.
    GstCaps *caps = gst_caps_new_simple("audio/x-raw", "rate", G_TYPE_INT, settings.sampleRate, "channels", G_TYPE_INT,
                                        settings.channels, nullptr);
    g_object_set(format, "caps", caps, nullptr);
    // The capsfilter holds its own reference by now.
    gst_caps_unref(caps);
    // The interval is in nanoseconds: 100 ms would be 100,000,000. The cast matters because
    // g_object_set takes variable arguments and reads 64 bits here.
    g_object_set(level, "interval", guint64(kLevelIntervalMs) * GST_MSECOND, "post-messages", TRUE, nullptr);
    g_object_set(encoder, "bitrate", settings.bitRate, nullptr);
    // The path is a property, never part of a pipeline description.
    g_object_set(sink, "location", QFile::encodeName(path).constData(), nullptr);
    gst_bin_add_many(GST_BIN(pipeline), source, convert, resample, format, level, encoder, mux, sink, nullptr);
    // The bin owns the parts from here on. This has to come before linking, so that a throw there
    // still frees everything.
    recording->pipeline = pipeline;
    if (!gst_element_link_many(source, convert, resample, format, level, encoder, mux, sink, nullptr))
        throw std::runtime_error("the recording's elements do not link");
    GstBus *bus = gst_element_get_bus(pipeline);
    // Installed before the state change, so an error during startup is already recorded. The raw
    // pointer holds because shutDown() removes the handler before the Recording goes.
    gst_bus_set_sync_handler(bus, &Recording::onMessage, recording.get(), nullptr);
    gst_object_unref(bus);

    // A state change may wait on the device: off the UI thread.
    const GstStateChangeReturn changed = co_await QtConcurrent::run([pipeline] {
        const GstStateChangeReturn ret = gst_element_set_state(pipeline, GST_STATE_PLAYING);
        if (ret != GST_STATE_CHANGE_ASYNC)
            return ret;
        // An asynchronous change is awaited for up to two seconds. If it is still pending then,
        // the result is ASYNC, not FAILURE, and the recording counts as started.
        return gst_element_get_state(pipeline, nullptr, nullptr, 2 * GST_SECOND);
    });
    if (changed == GST_STATE_CHANGE_FAILURE) {
        // An element's own message says more than the bare state change, so it is preferred when
        // there is one.
        const QString error = recording->lastError();
        throw std::runtime_error(
            ("the recording does not start: " + (error.isEmpty() ? QStringLiteral("state change failed") : error))
                .toStdString());
    }
    if (recording->generation != m_generation)
        throw std::runtime_error("the recording was released while it started");
    // Levels that arrived before this point were dropped, since onLevel() needs m_recording.
    m_recording = std::move(recording);
}

// Returns the path only if the pipeline reached its end; otherwise nothing, also when no recording
// runs. Taking m_recording out first means a second call finds none and later levels are ignored.
QCoro::Task<std::optional<QString>> GstAudioRecorder::stop()
{
    std::shared_ptr<Recording> recording = std::exchange(m_recording, nullptr);
    if (!recording)
        co_return std::nullopt;
    // The end travels through the encoder and muxer, so what they still hold is written before the
    // file closes.
    gst_element_send_event(recording->pipeline, gst_event_new_eos());
    QPointer self(this);
    // The flags are checked again after each signal, because ended may belong to an earlier
    // recording. The timeout applies to each wait, not to the loop as a whole.
    while (!recording->finished && recording->lastError().isEmpty()) {
        const std::optional<quint64> generation = co_await qCoro(this, &GstAudioRecorder::ended, kFinishTimeout);
        if (!self || !generation)
            break;
    }
    // Read before the shutdown, so the result reflects how the stream ended.
    const bool whole = recording->finished.load();
    const QString error = recording->lastError();
    // A named future: GCC 12 would free a shared_ptr captured in a temporary inside co_await twice.
    QFuture<void> shuttingDown = QtConcurrent::run([recording] { recording->shutDown(); });
    co_await shuttingDown;
    if (!whole) {
        appLogger().error(QStringLiteral("GstAudioRecorder.stop: the file was not finished"),
                          error.isEmpty() ? QStringLiteral("no end within the time") : error);
        co_return std::nullopt;
    }
    co_return QString(recording->path);
}

// Raising the number also makes a start() that is still waiting give up. No end of stream is sent,
// so the file is left unfinished.
void GstAudioRecorder::release()
{
    ++m_generation;
    m_recording.reset();
}

void GstAudioRecorder::onLevel(quint64 generation, double dbfs)
{
    // Digital silence has a peak of minus infinity, which is not passed on.
    if (m_recording && generation == m_recording->generation && std::isfinite(dbfs))
        emit levelChanged(dbfs);
}

// Leaves m_recording in place after an error: a later stop() finds the stored text, skips the wait
// and returns nothing.
void GstAudioRecorder::onEnded(quint64 generation, const QString &error)
{
    if (!error.isEmpty())
        appLogger().warning(QStringLiteral("GstAudioRecorder: recording failed"), error);
    emit ended(generation);
}

} // namespace pm::runner
