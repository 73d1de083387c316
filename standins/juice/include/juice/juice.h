/*
 * juice: ICE agents for peer-to-peer datagram links.
 *
 * The subset of the ICE library's C API that the game uses, implemented over libnice. Every
 * agent runs its own thread; all callbacks of an agent run on that thread, never inside a call
 * made by another thread, so a caller may hold a lock around juice_set_remote_description() or
 * juice_send() that its callbacks also take.
 */
#ifndef JUICE_JUICE_H
#define JUICE_JUICE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define JUICE_EXPORT __attribute__((visibility("default")))
#else
#define JUICE_EXPORT
#endif

/* Result codes: 0 on success, negative on failure. */
#define JUICE_ERR_SUCCESS 0
#define JUICE_ERR_INVALID -1   /* invalid argument, or a description that cannot be applied */
#define JUICE_ERR_FAILED -2    /* the ICE stack refused the operation */
#define JUICE_ERR_AGAIN -5     /* the datagram would block: nothing was sent */
#define JUICE_ERR_TOO_LARGE -6 /* the output buffer is too small */

typedef struct juice_agent juice_agent_t;

typedef enum juice_state {
    JUICE_STATE_DISCONNECTED = 0,
    JUICE_STATE_GATHERING = 1,
    JUICE_STATE_CONNECTING = 2,
    JUICE_STATE_CONNECTED = 3,
    JUICE_STATE_COMPLETED = 4,
    JUICE_STATE_FAILED = 5
} juice_state_t;

typedef void (*juice_cb_state_changed_t)(juice_agent_t *agent, juice_state_t state, void *user_ptr);
/* sdp: one "a=candidate:..." line of a local candidate. */
typedef void (*juice_cb_candidate_t)(juice_agent_t *agent, const char *sdp, void *user_ptr);
typedef void (*juice_cb_gathering_done_t)(juice_agent_t *agent, void *user_ptr);
/* data is valid only during the call. */
typedef void (*juice_cb_recv_t)(juice_agent_t *agent, const char *data, size_t size, void *user_ptr);

typedef struct juice_turn_server {
    const char *host; /* host name or IP literal */
    const char *username;
    const char *password;
    uint16_t port; /* 0: 3478 */
} juice_turn_server_t;

typedef enum juice_concurrency_mode {
    JUICE_CONCURRENCY_MODE_POLL = 0,
    JUICE_CONCURRENCY_MODE_MUX = 1,
    JUICE_CONCURRENCY_MODE_THREAD = 2 /* one thread per agent; every mode runs this way here */
} juice_concurrency_mode_t;

typedef struct juice_config {
    juice_concurrency_mode_t concurrency_mode;

    const char *stun_server_host; /* host name or IP literal; NULL: no STUN server */
    uint16_t stun_server_port;    /* 0: 3478 */

    juice_turn_server_t *turn_servers; /* added at creation, as juice_add_turn_server() */
    int turn_servers_count;

    const char *bind_address;        /* IP literal; NULL: every local interface */
    uint16_t local_port_range_begin; /* 0 and 0: any port */
    uint16_t local_port_range_end;

    juice_cb_state_changed_t cb_state_changed;
    juice_cb_candidate_t cb_candidate;
    juice_cb_gathering_done_t cb_gathering_done;
    juice_cb_recv_t cb_recv;

    void *user_ptr;
} juice_config_t;

/* NULL when the configuration is invalid or the ICE stack cannot make an agent. */
JUICE_EXPORT juice_agent_t *juice_create(const juice_config_t *config);
/* Ends the agent and its thread; no callback runs after it returns. Called on the agent's own
 * thread (from a callback) it only schedules that, and no further callback begins. */
JUICE_EXPORT void juice_destroy(juice_agent_t *agent);

/* The host name is resolved on the calling thread. */
JUICE_EXPORT int juice_add_turn_server(juice_agent_t *agent, const juice_turn_server_t *turn_server);
JUICE_EXPORT int juice_gather_candidates(juice_agent_t *agent);
/* Writes the local description, terminated by a zero byte, into buffer. */
JUICE_EXPORT int juice_get_local_description(juice_agent_t *agent, char *buffer, size_t size);
/* A description without any usable candidate is refused with JUICE_ERR_INVALID. */
JUICE_EXPORT int juice_set_remote_description(juice_agent_t *agent, const char *sdp);
JUICE_EXPORT int juice_set_remote_gathering_done(juice_agent_t *agent);
JUICE_EXPORT int juice_send(juice_agent_t *agent, const char *data, size_t size);

/* "disconnected", "gathering", "connecting", "connected", "completed", "failed"; "unknown" else. */
JUICE_EXPORT const char *juice_state_to_string(juice_state_t state);

typedef enum juice_log_level {
    JUICE_LOG_LEVEL_VERBOSE = 0,
    JUICE_LOG_LEVEL_DEBUG = 1,
    JUICE_LOG_LEVEL_INFO = 2,
    JUICE_LOG_LEVEL_WARN = 3,
    JUICE_LOG_LEVEL_ERROR = 4,
    JUICE_LOG_LEVEL_FATAL = 5,
    JUICE_LOG_LEVEL_NONE = 6
} juice_log_level_t;

/* Called on any thread; message is valid only during the call. */
typedef void (*juice_log_cb_t)(juice_log_level_t level, const char *message);

/* Process-wide. Lines below the level are dropped; the default level is warn. */
JUICE_EXPORT void juice_set_log_level(juice_log_level_t level);
/* Process-wide. NULL restores the default handler, which writes to stderr. */
JUICE_EXPORT void juice_set_log_handler(juice_log_cb_t cb);

#ifdef __cplusplus
}
#endif

#endif /* JUICE_JUICE_H */
