// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What GStreamer's own discoverer reads of a recorded file, for tests of the voice recorder.

#include <QString>
#include <QUrl>

#include <gst/gst.h>
#include <gst/pbutils/pbutils.h>

namespace pm::test {

struct ReadBack {
    qint64 durationMs = -1;
    QString caps; // of the audio stream
};

/// What GStreamer's own discoverer reads of a file.
inline ReadBack discover(const QString &path)
{
    ReadBack out;
    GError *error = nullptr;
    GstDiscoverer *discoverer = gst_discoverer_new(10 * GST_SECOND, &error);
    if (!discoverer) {
        g_clear_error(&error);
        return out;
    }
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    GstDiscovererInfo *info = gst_discoverer_discover_uri(discoverer, uri.constData(), &error);
    g_clear_error(&error);
    if (info) {
        if (gst_discoverer_info_get_result(info) == GST_DISCOVERER_OK) {
            out.durationMs = static_cast<qint64>(gst_discoverer_info_get_duration(info) / GST_MSECOND);
            GList *audio = gst_discoverer_info_get_audio_streams(info);
            if (audio) {
                GstCaps *caps = gst_discoverer_stream_info_get_caps(GST_DISCOVERER_STREAM_INFO(audio->data));
                gchar *text = gst_caps_to_string(caps);
                out.caps = QString::fromUtf8(text);
                g_free(text);
                gst_caps_unref(caps);
            }
            gst_discoverer_stream_info_list_free(audio);
        }
        gst_discoverer_info_unref(info);
    }
    g_object_unref(discoverer);
    return out;
}

} // namespace pm::test
