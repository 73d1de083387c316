#include "support/loopback_sync_server.hpp"

#include "autoload/sync_manager.h"
#include "debug_config/debug_config.h"
#include "support/test_certificates.h"
#include "support/test_websocket_server.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace test_support {

LoopbackSyncServer::LoopbackSyncServer()
    : server(std::make_unique<TestWebsocketServer>(TestCertificates::get().trusted, ServerHandshake::complete,
                                                   [this](ServerSession &session) {
                                                       // Ends when the connection or the server does.
                                                       for (;;) {
                                                           record(session.receive());
                                                       }
                                                   })) {}

LoopbackSyncServer::~LoopbackSyncServer() {
    // Stopping first ends the server's thread, which writes types and messages, before any other
    // member is destroyed.
    stop();
}

void LoopbackSyncServer::trust() {
    TestCertificates::trust_test_authority();
}

void LoopbackSyncServer::point(SyncManager *manager) {
    // The manager reads its server from a property file, as the game reads the machine's.
    static std::atomic<int> serial{0};
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("quillmoor-sync-" + std::to_string(::getpid()) + "-" + std::to_string(serial++) + ".info");
    std::ofstream(file) << "game\n{\n    sync_server\n    {\n        host 127.0.0.1\n        port " << server->port()
                        << "\n    }\n}\n";
    // The file is parsed here and deleted on the next line, so the manager depends only on this
    // config object, which it uses through a raw pointer.
    config = std::make_unique<GameDebugConfig>(file.string());
    std::filesystem::remove(file);
    manager->set_debug_config(config.get());
}

void LoopbackSyncServer::connect(SyncManager *manager) {
    point(manager);
    manager->start();
}

void LoopbackSyncServer::stop() {
    // Destroying the server drops every connection; the manager then sees a lost connection.
    server.reset();
}

std::vector<flatsync::SYNC_MESSAGE_TYPE> LoopbackSyncServer::received_types() const {
    const std::lock_guard lock(mutex);
    return types;
}

std::vector<std::string> LoopbackSyncServer::received() const {
    const std::lock_guard lock(mutex);
    return messages;
}

void LoopbackSyncServer::record(std::string message) {
    // Verifies the buffer before GetSyncMessage reads it; an unverifiable message still has its
    // bytes kept, with type NONE, so that types and messages stay index-aligned.
    flatbuffers::Verifier verifier(reinterpret_cast<const std::uint8_t *>(message.data()), message.size());
    const flatsync::SYNC_MESSAGE_TYPE type = flatsync::VerifySyncMessageBuffer(verifier)
                                                 ? flatsync::GetSyncMessage(message.data())->message_type()
                                                 : flatsync::SYNC_MESSAGE_TYPE_NONE;
    // The lock is held only for the two appends, after parsing.
    const std::lock_guard lock(mutex);
    types.push_back(type);
    messages.push_back(std::move(message));
}

} // namespace test_support
