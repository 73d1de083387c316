#include "autoload/sync_manager.h"

#include "debug_config/debug_config.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include <godot_cpp/core/class_db.hpp>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstring>
#include <string_view>

using namespace godot;

void SyncManager::_bind_methods() {
    ADD_SIGNAL(MethodInfo(SIGNAL_CONNECTED));
    ADD_SIGNAL(MethodInfo(SIGNAL_MESSAGE_RECEIVED, PropertyInfo(Variant::PACKED_BYTE_ARRAY, "message")));
    ADD_SIGNAL(MethodInfo(SIGNAL_ERROR, PropertyInfo(Variant::STRING, "error")));
    ADD_SIGNAL(MethodInfo(SIGNAL_DISCONNECTED));

    // Bound under the signal names, so that a deferred call names the signal it will raise.
    ClassDB::bind_method(D_METHOD(SIGNAL_CONNECTED), &SyncManager::emit_connect_signal);
    ClassDB::bind_method(D_METHOD(SIGNAL_ERROR, "error"), &SyncManager::emit_error_signal);
    ClassDB::bind_method(D_METHOD(SIGNAL_MESSAGE_RECEIVED, "message"), &SyncManager::emit_message_received_signal);
    ClassDB::bind_method(D_METHOD(SIGNAL_DISCONNECTED), &SyncManager::emit_disconnect_signal);
}

SyncManager::SyncManager() = default;

SyncManager::~SyncManager() {
    close();
}

void SyncManager::_ready() {
    set_process(false);
    set_physics_process(false);
}

void SyncManager::_enter_tree() {}

void SyncManager::_exit_tree() {}

void SyncManager::_process(double) {}

void SyncManager::_physics_process(double) {}

void SyncManager::start() {
    SPDLOG_INFO("Starting the Sync services...");
    if (websocket_client) {
        SPDLOG_WARN("Sync services are already running. Closing previous connection...");
        websocket_client->blocking_stop();
    }
    websocket_client = WebsocketClientFactory::create_ssl_client(make_client_options());
    websocket_client->start();
}

void SyncManager::close() {
    if (!websocket_client) {
        return;
    }
    SPDLOG_WARN("Stopping Sync client...");
    websocket_client->blocking_stop();
    websocket_client.reset();
    SPDLOG_WARN("Successfully stopped the Sync client");
}

bool SyncManager::is_connected() const {
    return websocket_client && websocket_client->is_connected();
}

bool SyncManager::send(const sync_events::SyncEvent &event) {
    if (!is_connected()) {
        return false;
    }
    websocket_client->send(event.serialise(builder));
    builder.Clear();
    return true;
}

void SyncManager::clear_buffer() {
    builder.Clear();
}

std::optional<const flatsync::SyncMessage *> SyncManager::get_sync_message(const PackedByteArray &bytes) {
    // The verifier asserts on buffers at or above its size limit instead of failing them.
    if (bytes.is_empty() || static_cast<std::uint64_t>(bytes.size()) >= FLATBUFFERS_MAX_BUFFER_SIZE) {
        return std::nullopt;
    }
    flatbuffers::Verifier verifier(bytes.ptr(), static_cast<std::size_t>(bytes.size()));
    if (!flatsync::VerifySyncMessageBuffer(verifier)) {
        return std::nullopt;
    }
    return flatsync::GetSyncMessage(bytes.ptr());
}

void SyncManager::set_debug_config(const GameDebugConfig *config) {
    debug_config_override = config;
}

void SyncManager::emit_connect_signal() {
    GDUtil::emit_signal(this, SIGNAL_CONNECTED);
}

void SyncManager::emit_error_signal(const String &error) {
    GDUtil::emit_signal(this, SIGNAL_ERROR, error);
}

void SyncManager::emit_message_received_signal(const PackedByteArray &message) {
    GDUtil::emit_signal(this, SIGNAL_MESSAGE_RECEIVED, message);
}

void SyncManager::emit_disconnect_signal() {
    GDUtil::emit_signal(this, SIGNAL_DISCONNECTED);
}

// The callbacks run on the network thread and touch nothing of the node there: they prepare
// their argument and post a deferred call, which the engine runs on the main thread in post
// order. The destructor joins the network thread, so `this` outlives every callback.
WebsocketClient::Options SyncManager::make_client_options() {
    const GameDebugConfig &config =
        debug_config_override != nullptr ? *debug_config_override : GameDebugConfig::get_instance();

    WebsocketClient::Options options;
    options.host = config.get_sync_host();
    options.port = config.get_sync_port();
    options.target = "/";
    SyncManager *self = this;
    options.connected_callback = [self] { self->call_deferred(SIGNAL_CONNECTED); };
    options.message_callback = [self](std::string_view bytes) {
        // The view dies with the callback: the main thread gets a copy.
        PackedByteArray message;
        message.resize(static_cast<std::int64_t>(bytes.size()));
        if (!bytes.empty()) {
            std::memcpy(message.ptrw(), bytes.data(), bytes.size());
        }
        self->call_deferred(SIGNAL_MESSAGE_RECEIVED, message);
    };
    options.error_callback = [self](const std::string_view &step) {
        self->call_deferred(SIGNAL_ERROR, GDStringUtil::to_string(step));
    };
    options.disconnected_callback = [self] { self->call_deferred(SIGNAL_DISCONNECTED); };
    return options;
}
