// SPDX-License-Identifier: GPL-3.0-or-later
#include "MpvLibrary.h"

#include <clocale>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace pm::media {

namespace {
// Opens libmpv at run time and gathers its entry points in one table that the whole process
// shares. The first call of mpv() runs load() under a lock, and later calls answer the same table.
// Since load() either fills every slot or throws, a caller never gets a partly filled table.
MpvFunctions load()
{
    // RTLD_NOW binds the library's own symbols here, so a missing dependency fails at this line
    // rather than in the middle of playback.
    void *lib = dlopen("libmpv.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        throw std::runtime_error(std::string("cannot load the media player library: ") + dlerror());
    // F is deduced from the slot, so the untyped address from dlsym gets the signature that the
    // mpv headers declare.
    auto resolve = [lib]<typename F>(F &slot, const char *name) {
        void *symbol = dlsym(lib, name);
        if (!symbol)
            throw std::runtime_error(std::string("the media player library lacks ") + name);
        slot = reinterpret_cast<F>(symbol);
    };
    MpvFunctions f{};
    resolve(f.create, "mpv_create");
    resolve(f.initialize, "mpv_initialize");
    resolve(f.terminateDestroy, "mpv_terminate_destroy");
    resolve(f.setOptionString, "mpv_set_option_string");
    resolve(f.setProperty, "mpv_set_property");
    resolve(f.getProperty, "mpv_get_property");
    resolve(f.setPropertyString, "mpv_set_property_string");
    resolve(f.setPropertyAsync, "mpv_set_property_async");
    resolve(f.command, "mpv_command");
    resolve(f.observeProperty, "mpv_observe_property");
    resolve(f.requestLogMessages, "mpv_request_log_messages");
    resolve(f.waitEvent, "mpv_wait_event");
    resolve(f.setWakeupCallback, "mpv_set_wakeup_callback");
    resolve(f.errorString, "mpv_error_string");
    resolve(f.renderContextCreate, "mpv_render_context_create");
    resolve(f.renderContextSetUpdateCallback, "mpv_render_context_set_update_callback");
    resolve(f.renderContextUpdate, "mpv_render_context_update");
    resolve(f.renderContextRender, "mpv_render_context_render");
    resolve(f.renderContextFree, "mpv_render_context_free");
    return f;
}
} // namespace

const MpvFunctions &mpv()
{
    static std::mutex lock;
    static std::optional<MpvFunctions> loaded;
    const std::lock_guard guard(lock);
    if (!loaded) {
        // libmpv refuses to create a handle unless numbers are formatted the C way.
        std::setlocale(LC_NUMERIC, "C");
        // When load() throws, the optional stays empty and the next call tries again.
        loaded = load();
    }
    return *loaded;
}

} // namespace pm::media
