#pragma once

#include <schemas/sync_message_generated.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

class GameDebugConfig;
class SyncManager;
class TestWebsocketServer;

namespace test_support {

// A sync server on 127.0.0.1 that accepts the game's connection, says nothing, records every
// request it receives and keeps the connection open until it is stopped: screens run with their
// server connection up, and stopping the server is a lost connection. Call trust() once, before
// any thread starts.
class LoopbackSyncServer {
public:
    LoopbackSyncServer();
    ~LoopbackSyncServer();

    LoopbackSyncServer(const LoopbackSyncServer &) = delete;
    LoopbackSyncServer &operator=(const LoopbackSyncServer &) = delete;

    // Makes the process trust the server's certificate authority.
    static void trust();

    // Points the manager at this server for its next start. The manager must not outlive this
    // object's configuration unless it is pointed elsewhere.
    void point(SyncManager *manager);
    // Points the manager at this server and starts its connection.
    void connect(SyncManager *manager);
    // Drops the connection: the server goes away.
    void stop();

    // The requests received so far, in order (type NONE for one that fails verification).
    [[nodiscard]] std::vector<flatsync::SYNC_MESSAGE_TYPE> received_types() const;
    [[nodiscard]] std::vector<std::string> received() const;

private:
    void record(std::string message); // server thread

    std::unique_ptr<GameDebugConfig> config;
    mutable std::mutex mutex;
    std::vector<flatsync::SYNC_MESSAGE_TYPE> types;
    std::vector<std::string> messages;
    // Last: its thread, which records into the members above, ends first.
    std::unique_ptr<TestWebsocketServer> server;
};

} // namespace test_support
