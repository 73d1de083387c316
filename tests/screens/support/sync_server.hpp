#pragma once

#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"

#include "support/test_certificates.h"
#include "support/test_websocket_server.h"

#include <godot_standin/callable_function.hpp>
#include <schemas/sync_message_generated.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace screens_test {

// The tests' TLS WebSocket server on 127.0.0.1 as the sync server: it keeps the connection open
// and records every request it receives, until the connection ends.
class LocalSyncServer {
public:
    LocalSyncServer()
        : server(TestCertificates::get().trusted, ServerHandshake::complete,
                 [this](ServerSession &session) { record(session); }) {}

    // Points `manager` at this server for its next start(), with a listener on its signals as the
    // lobby has (a signal nobody listens to is an error for the manager).
    void serve(SyncManager *manager) {
        for (const char *signal : {SyncManager::SIGNAL_CONNECTED, SyncManager::SIGNAL_MESSAGE_RECEIVED,
                                   SyncManager::SIGNAL_ERROR, SyncManager::SIGNAL_DISCONNECTED}) {
            manager->connect(signal, godot::standin::make_function_callable(
                                         [](const godot::Variant **, int) { return godot::Variant(); }, manager));
        }
        static std::atomic<int> serial{0};
        TestCertificates::trust_test_authority();
        const std::filesystem::path file =
            std::filesystem::temp_directory_path() /
            ("quillmoor-screens-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".info");
        std::ofstream(file) << "game\n{\n    sync_server\n    {\n        host 127.0.0.1\n        port " << server.port()
                            << "\n    }\n}\n";
        config = std::make_unique<GameDebugConfig>(file.string());
        std::filesystem::remove(file);
        manager->set_debug_config(config.get());
    }

    // The message types received so far, in order.
    std::vector<flatsync::SYNC_MESSAGE_TYPE> received_types() const {
        const std::lock_guard lock(mutex);
        return types;
    }
    std::vector<std::string> received() const {
        const std::lock_guard lock(mutex);
        return messages;
    }

private:
    // Server thread.
    void record(ServerSession &session) {
        for (;;) {
            std::string message = session.receive();
            flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t *>(message.data()), message.size());
            const std::lock_guard lock(mutex);
            types.push_back(flatsync::VerifySyncMessageBuffer(verifier)
                                ? flatsync::GetSyncMessage(message.data())->message_type()
                                : flatsync::SYNC_MESSAGE_TYPE_NONE);
            messages.push_back(std::move(message));
        }
    }

    std::unique_ptr<GameDebugConfig> config;
    mutable std::mutex mutex;
    std::vector<flatsync::SYNC_MESSAGE_TYPE> types;
    std::vector<std::string> messages;
    // Last: its thread, which records into the members above, ends first.
    TestWebsocketServer server;
};

} // namespace screens_test
