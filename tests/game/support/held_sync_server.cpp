#include "held_sync_server.hpp"

#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"
#include "support/test_certificates.h"
#include "support/test_websocket_server.h"

#include <atomic>
#include <fstream>

#include <unistd.h>

namespace test_support {

HeldSyncServer::HeldSyncServer()
    : server(std::make_unique<TestWebsocketServer>(TestCertificates::get().trusted, ServerHandshake::complete,
                                                   [](ServerSession &session) { session.hold(); })) {}

HeldSyncServer::~HeldSyncServer() = default;

void HeldSyncServer::trust() {
    TestCertificates::trust_test_authority();
}

void HeldSyncServer::connect(SyncManager *manager) {
    // The manager reads its server from a property file, as the game reads the machine's.
    static std::atomic<int> serial{0};
    // The process id and a counter that each call increments keep the file name distinct across
    // test processes running at once and across calls within one process.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillmoor-game-sync-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".info");
    std::ofstream(file) << "game\n{\n    sync_server\n    {\n        host 127.0.0.1\n        port " << server->port()
                        << "\n    }\n}\n";
    config = std::make_unique<GameDebugConfig>(file.string());
    // The file is removed right after the configuration has been built from it.
    std::filesystem::remove(file);
    manager->set_debug_config(config.get());
    manager->start();
}

void HeldSyncServer::stop() {
    // Destroying the server drops the held connection, which the manager sees as a lost
    // connection.
    server.reset();
}

} // namespace test_support
