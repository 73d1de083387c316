#pragma once

#include <filesystem>
#include <memory>
#include <string>

class GameDebugConfig;
class SyncManager;
class TestWebsocketServer;

namespace test_support {

// A sync server on 127.0.0.1 that accepts the game's connection and keeps it open, saying nothing,
// until it is stopped: the game runs with its server connection up, and stopping the server is
// a lost connection. Call trust() once, before any thread starts.
class HeldSyncServer {
public:
    HeldSyncServer();
    ~HeldSyncServer();

    HeldSyncServer(const HeldSyncServer &) = delete;
    HeldSyncServer &operator=(const HeldSyncServer &) = delete;

    // Makes the process trust the server's certificate authority.
    static void trust();

    // Points the manager at this server and starts its connection. The manager must not outlive
    // this object's configuration unless it is pointed elsewhere.
    void connect(SyncManager *manager);
    // Drops the connection: the server goes away.
    void stop();

private:
    std::unique_ptr<TestWebsocketServer> server;
    std::unique_ptr<GameDebugConfig> config;
};

} // namespace test_support
