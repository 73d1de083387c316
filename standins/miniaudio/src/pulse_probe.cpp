/*
 * Checks for a PulseAudio server with one short-lived client connection on a private main loop,
 * then tears both down.
 */
#include "pulse_probe.hpp"

#include <pulse/context.h>
#include <pulse/mainloop.h>

namespace miniaudio_standin {

bool pulse_server_answers() {
    pa_mainloop *loop = pa_mainloop_new();
    if (loop == nullptr) {
        return false;
    }
    pa_context *context = pa_context_new(pa_mainloop_get_api(loop), "miniaudio stand-in probe");
    bool answered = false;
    // A null server selects the default one, and NOAUTOSPAWN keeps the probe from starting a
    // server.
    if (context != nullptr && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        // Each blocking iteration moves the connection on; it ends ready or failed.
        for (;;) {
            const pa_context_state_t state = pa_context_get_state(context);
            if (state == PA_CONTEXT_READY) {
                answered = true;
                break;
            }
            // A failed or terminated context, or an error from the blocking iteration, ends the
            // wait without an answer.
            if (!PA_CONTEXT_IS_GOOD(state) || pa_mainloop_iterate(loop, 1, nullptr) < 0) {
                break;
            }
        }
        // Teardown runs in order: disconnect, drop the reference, free the loop. The loop is freed
        // on every path.
        pa_context_disconnect(context);
    }
    if (context != nullptr) {
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    return answered;
}

} // namespace miniaudio_standin
