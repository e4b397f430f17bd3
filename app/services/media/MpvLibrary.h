// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <mpv/client.h>
#include <mpv/render.h>

namespace pm::media {

/// The entry points of libmpv that the players use. The library is opened by name at the first
/// playback (a start that plays nothing never maps it), so they are looked up rather than linked.
struct MpvFunctions {
    decltype(&mpv_create) create;
    decltype(&mpv_initialize) initialize;
    decltype(&mpv_terminate_destroy) terminateDestroy;
    decltype(&mpv_set_option_string) setOptionString;
    decltype(&mpv_set_property) setProperty;
    decltype(&mpv_get_property) getProperty;
    decltype(&mpv_set_property_string) setPropertyString;
    decltype(&mpv_set_property_async) setPropertyAsync;
    decltype(&mpv_command) command;
    decltype(&mpv_observe_property) observeProperty;
    decltype(&mpv_request_log_messages) requestLogMessages;
    decltype(&mpv_wait_event) waitEvent;
    decltype(&mpv_set_wakeup_callback) setWakeupCallback;
    decltype(&mpv_error_string) errorString;
    decltype(&mpv_render_context_create) renderContextCreate;
    decltype(&mpv_render_context_set_update_callback) renderContextSetUpdateCallback;
    decltype(&mpv_render_context_update) renderContextUpdate;
    decltype(&mpv_render_context_render) renderContextRender;
    decltype(&mpv_render_context_free) renderContextFree;
};

/// Opens libmpv once and answers its entry points; throws when it cannot be opened or lacks one.
/// Safe from any thread.
const MpvFunctions &mpv();

} // namespace pm::media
