// SyncManager against the tests' TLS WebSocket server on 127.0.0.1: what reaches the main
// thread, in which order, and what the node does when closed, restarted or freed.
#include "autoload/sync_manager.h"

#include "debug_config/debug_config.h"
#include "sync/events/chat_message_request.h"
#include "sync/events/leave_game_room_request.h"
#include "util/function_name_resolver.h"
#include "util/gd_string_util.h"
#include "util/gd_util.h"

#include "sample_messages.h"
#include "support/client_events.h"
#include "support/test_certificates.h"
#include "support/test_websocket_server.h"
#include "support/unlistened_port.h"

#include "class_registration.hpp"

#include <gmock/gmock.h>
#include <godot_cpp/core/class_db.hpp>
#include <godot_cpp/core/memory.hpp>
#include <godot_standin/class_db_introspection.hpp>
#include <godot_standin/deferred_calls.hpp>
#include <godot_standin_harness/engine_fixture.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using namespace godot;
using namespace std::chrono_literals;
using godot::standin::ClassDBIntrospection;
using godot::standin::DeferredCalls;
using testing::ElementsAre;

// Listens to the manager's four signals on behalf of a screen.
class SignalRecorder : public Node {
    GDCLASS(SignalRecorder, Node)

public:
    // "connected", "message", "error:<step>", "disconnected", in arrival order.
    std::vector<std::string> timeline;
    // The payload of each "message" entry, so the n-th "message" in timeline belongs to
    // messages[n].
    std::vector<PackedByteArray> messages;
    // Signals must arrive on the thread that runs the frames: the test's.
    std::thread::id main_thread = std::this_thread::get_id();
    // Once any signal arrives on another thread this stays false for the rest of the test.
    bool all_on_main_thread = true;

    void on_connected() { record("connected"); }
    void on_message_received(const PackedByteArray &message) {
        messages.push_back(message);
        record("message");
    }
    // The failed step follows the colon, e.g. "error:read" or "error:connect", which is what
    // FAILURE_CASES compares against.
    void on_error(const String &error) { record("error:" + GDStringUtil::to_string(error)); }
    void on_disconnected() { record("disconnected"); }

    void listen_to(SyncManager *manager) {
        // Each handler is connected under the same name it is bound with in _bind_methods, since
        // both come from method_name.
        listen(manager, SyncManager::SIGNAL_CONNECTED, method_name<&SignalRecorder::on_connected>());
        listen(manager, SyncManager::SIGNAL_MESSAGE_RECEIVED, method_name<&SignalRecorder::on_message_received>());
        listen(manager, SyncManager::SIGNAL_ERROR, method_name<&SignalRecorder::on_error>());
        listen(manager, SyncManager::SIGNAL_DISCONNECTED, method_name<&SignalRecorder::on_disconnected>());
    }

    // Counts equal entries, so a second "connected" after a restart counts 2.
    [[nodiscard]] std::size_t count(const std::string &event) const {
        return static_cast<std::size_t>(std::count(timeline.begin(), timeline.end(), event));
    }

protected:
    static void _bind_methods() {
        ClassDB::bind_method(D_METHOD(method_name<&SignalRecorder::on_connected>()), &SignalRecorder::on_connected);
        ClassDB::bind_method(D_METHOD(method_name<&SignalRecorder::on_message_received>(), "message"),
                             &SignalRecorder::on_message_received);
        ClassDB::bind_method(D_METHOD(method_name<&SignalRecorder::on_error>(), "error"), &SignalRecorder::on_error);
        ClassDB::bind_method(D_METHOD(method_name<&SignalRecorder::on_disconnected>()),
                             &SignalRecorder::on_disconnected);
    }

private:
    // The name comes from the member pointer through FunctionNameResolver, so binding and
    // connecting can never use different strings.
    template <auto Method> static constexpr const char *method_name() {
        return FunctionNameResolver::resolve<SignalRecorder, Method>();
    }

    void listen(SyncManager *manager, const char *signal, const char *method) {
        // The connection's result is checked, so a name that is not bound fails the test at once
        // instead of leaving a signal unheard.
        EXPECT_TRUE(GDUtil::connect(manager, signal, Callable(this, method), 0));
    }

    void record(std::string event) {
        all_on_main_thread = all_on_main_thread && std::this_thread::get_id() == main_thread;
        timeline.push_back(std::move(event));
    }
};

// Server session handler that keeps the connection open without sending, so the client stays
// connected until the test ends it.
void hold_connection(ServerSession &session) {
    session.hold();
}

// Copies the sample bytes into a std::string byte for byte, the form the test server sends.
std::string as_text(const wire_samples::Bytes &bytes) {
    return {bytes.begin(), bytes.end()};
}

PackedByteArray as_packed(const wire_samples::Bytes &bytes) {
    return PackedByteArray(bytes);
}

// What a request serialises to in a builder of its own.
std::string serialised_alone(const sync_events::SyncEvent &event) {
    // A fresh builder with the manager's initial size gives what one request serialises to alone;
    // the back-to-back test compares what the server received against this.
    flatbuffers::FlatBufferBuilder builder{SyncManager::BUILDER_INITIAL_SIZE};
    return std::string(event.serialise(builder));
}

// std::future or std::shared_future.
template <typename Future> bool ready(const Future &future) {
    // Waits at most EVENT_DEADLINE; false means the future was not ready in time.
    return future.wait_for(EVENT_DEADLINE) == std::future_status::ready;
}

class SyncManagerTest : public godot::standin::testing::EngineTest {
protected:
    static void SetUpTestSuite() { TestCertificates::trust_test_authority(); }

    void SetUp() override {
        // Both classes are registered before memnew creates instances of them.
        test_support::register_runtime_classes<SyncManager>();
        test_support::register_classes<SignalRecorder>();
        manager = memnew(SyncManager);
        manager->set_name("SyncManager");
        recorder = memnew(SignalRecorder);
        engine.boot({manager}, recorder);
        // The recorder connects only after boot, and one frame runs before the test body starts.
        recorder->listen_to(manager);
        engine.process_frames(1);
    }

    // Points the manager at 127.0.0.1:`port` through a property file of the test's own, read by
    // the same code as the machine-wide one.
    void point_at(const std::string &port) {
        // The pid keeps concurrent test processes apart and the static counter keeps calls within
        // one process apart, so no two calls write the same file.
        static std::atomic<int> serial{0};
        const fs::path file = fs::temp_directory_path() / ("quillmoor-sync-manager-" + std::to_string(::getpid()) +
                                                           "-" + std::to_string(serial++) + ".info");
        std::ofstream(file) << "game\n{\n    sync_server\n    {\n        host 127.0.0.1\n        port " << port
                            << "\n    }\n}\n";
        // The config is built from the file before the file is removed; configs owns each config
        // for the whole test because the manager is handed only a raw pointer.
        configs.push_back(std::make_unique<GameDebugConfig>(file.string()));
        fs::remove(file);
        manager->set_debug_config(configs.back().get());
    }

    void start_against(const std::string &port) {
        point_at(port);
        manager->start();
    }

    // Runs engine frames until `done` holds; false if it still does not by the deadline.
    bool step_frames_until(const std::function<bool()> &done) {
        const auto deadline = std::chrono::steady_clock::now() + EVENT_DEADLINE;
        while (!done()) {
            // done() is checked before each frame, so a condition that already holds returns true
            // without running one.
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine.process_frames(1);
            // The 1 ms pause gives the client's network thread time to post its work between
            // frames.
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    bool step_frames_until_heard(const std::string &event, std::size_t times = 1) {
        // Waits for at least `times` entries of `event`, e.g. times 2 for the second "connected"
        // after a restart.
        return step_frames_until([&] { return recorder->count(event) >= times; });
    }

    std::vector<std::unique_ptr<GameDebugConfig>> configs;
    SyncManager *manager = nullptr;
    SignalRecorder *recorder = nullptr;
};

// --- What screens connect to ----------------------------------------------------------------

TEST_F(SyncManagerTest, DeclaresFourSignalsAndBindsTheirEmittersUnderTheSignalNames) {
    // Checks the four signals by position: two carry no arguments and two carry one typed argument
    // each.
    const std::vector<MethodInfo> signals = ClassDBIntrospection::get_signal_list("SyncManager");
    ASSERT_EQ(signals.size(), 4u);
    EXPECT_EQ(signals[0].name, StringName("SYNC_CONNECTED"));
    EXPECT_TRUE(signals[0].arguments.empty());
    EXPECT_EQ(signals[1].name, StringName("SYNC_MESSAGE_RECEIVED"));
    ASSERT_EQ(signals[1].arguments.size(), 1u);
    EXPECT_EQ(signals[1].arguments[0].name, StringName("message"));
    EXPECT_EQ(signals[1].arguments[0].type, Variant::PACKED_BYTE_ARRAY);
    EXPECT_EQ(signals[2].name, StringName("SYNC_ERROR"));
    ASSERT_EQ(signals[2].arguments.size(), 1u);
    EXPECT_EQ(signals[2].arguments[0].name, StringName("error"));
    EXPECT_EQ(signals[2].arguments[0].type, Variant::STRING);
    EXPECT_EQ(signals[3].name, StringName("SYNC_DISCONNECTED"));
    EXPECT_TRUE(signals[3].arguments.empty());

    // Each signal name must also be a method of the manager, the emitters being bound under those
    // names.
    for (const MethodInfo &signal : signals) {
        EXPECT_TRUE(manager->has_method(signal.name)) << String(signal.name).utf8().get_data();
    }
    // The node uses neither per-frame nor per-physics-step processing.
    EXPECT_FALSE(manager->is_processing());
    EXPECT_FALSE(manager->is_physics_processing());
}

// --- A connection's life, as the main thread sees it ------------------------------------------

TEST_F(SyncManagerTest, ServerMessagesThenItsCloseReachTheMainThreadInOrder) {
    // Three different response kinds, so each delivered buffer can be matched to its own tag in
    // sending order.
    const flatsync::SYNC_MESSAGE_TYPE tags[] = {flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE,
                                                flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT,
                                                flatsync::SYNC_MESSAGE_TYPE_RESPONSE_CHAT_MESSAGE};
    std::vector<wire_samples::Bytes> sent;
    for (const flatsync::SYNC_MESSAGE_TYPE tag : tags) {
        sent.push_back(wire_samples::build_sync_message(tag));
    }
    // The handler sends the three messages and then closes its side.
    const TestWebsocketServer server{TestCertificates::get().trusted, ServerHandshake::complete,
                                     [&sent](ServerSession &session) {
                                         for (const wire_samples::Bytes &message : sent) {
                                             session.send(as_text(message));
                                         }
                                         session.close();
                                     }};
    start_against(server.port());

    ASSERT_TRUE(step_frames_until_heard("disconnected"));
    // The server's close reaches the client as a failed read, so "error:read" comes just before
    // the one "disconnected".
    EXPECT_THAT(recorder->timeline,
                ElementsAre("connected", "message", "message", "message", "error:read", "disconnected"));
    EXPECT_TRUE(recorder->all_on_main_thread);
    EXPECT_FALSE(manager->is_connected());
    ASSERT_EQ(recorder->messages.size(), std::size(tags));
    for (std::size_t i = 0; i < std::size(tags); ++i) {
        EXPECT_EQ(recorder->messages[i], as_packed(sent[i])) << "message " << i;
        // get_sync_message reads each tag back from the delivered buffer, showing the bytes
        // arrived as sent.
        const auto root = SyncManager::get_sync_message(recorder->messages[i]);
        ASSERT_TRUE(root.has_value()) << "message " << i;
        EXPECT_EQ((*root)->message_type(), tags[i]);
    }

    // The ended client is still held; closing it reports nothing new.
    manager->close();
    // Frames run so that a second "disconnected" would have arrived before it is counted.
    engine.process_frames(3);
    EXPECT_EQ(recorder->count("disconnected"), 1u);
}

struct FailureCase {
    const char *name;
    // Null: nothing listens on the port.
    ServerIdentity TestCertificates::*identity;
    ServerHandshake handshake;
    const char *error;
};

// Each case fails at a different step: with no listener the TCP connect fails, a certificate for
// another name fails the TLS handshake, and a refused upgrade fails the WebSocket handshake.
const FailureCase FAILURE_CASES[] = {
    {"NothingListening", nullptr, ServerHandshake::complete, "error:connect"},
    {"CertificateForAnotherName", &TestCertificates::wrong_name, ServerHandshake::complete, "error:ssl_handshake"},
    {"RejectedUpgrade", &TestCertificates::trusted, ServerHandshake::reject_upgrade, "error:handshake"},
};

// Lets gtest print a case by its name.
void PrintTo(const FailureCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class SyncManagerFailureTest : public SyncManagerTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(SyncManagerFailureTest, FailedStepArrivesBeforeTheOneDisconnection) {
    const FailureCase &failure = GetParam();
    // Made in every case, but its port is used only when no server runs.
    const UnlistenedPort unlistened;
    std::optional<TestWebsocketServer> server;
    if (failure.identity != nullptr) {
        // Applies the member pointer to the shared certificates to pick this case's identity.
        server.emplace(TestCertificates::get().*failure.identity, failure.handshake);
    }
    start_against(server ? server->port() : unlistened.port());

    ASSERT_TRUE(step_frames_until_heard("disconnected"));
    // Three more frames let any late or repeated signal show up, so the exact two-entry timeline
    // is meaningful.
    engine.process_frames(3);
    EXPECT_THAT(recorder->timeline, ElementsAre(failure.error, "disconnected"));
    EXPECT_TRUE(recorder->all_on_main_thread);
}

// Each instance is named after its case, e.g.
// .../FailedStepArrivesBeforeTheOneDisconnection/NothingListening.
INSTANTIATE_TEST_SUITE_P(SyncManager, SyncManagerFailureTest, testing::ValuesIn(FAILURE_CASES),
                         [](const testing::TestParamInfo<FailureCase> &param_info) { return param_info.param.name; });

// --- Stopping and restarting ------------------------------------------------------------------

TEST_F(SyncManagerTest, CloseReturnsBeforeItsOneDisconnectionReachesTheMainThread) {
    const TestWebsocketServer server{TestCertificates::get().trusted, ServerHandshake::complete, hold_connection};
    start_against(server.port());
    ASSERT_TRUE(step_frames_until_heard("connected"));
    ASSERT_TRUE(manager->is_connected());

    // close() returns with the manager already not connected, while its "disconnected" is only
    // delivered when frames run.
    manager->close();
    EXPECT_FALSE(manager->is_connected());
    EXPECT_THAT(recorder->timeline, ElementsAre("connected"));

    engine.process_frames(3);
    EXPECT_THAT(recorder->timeline, ElementsAre("connected", "disconnected"));
    EXPECT_TRUE(recorder->all_on_main_thread);

    // Nothing left to stop: no second pair of lines.
    manager->close();
    EXPECT_EQ(engine.count_log_messages("Stopping Sync client...", "WARNING"), 1u);
    EXPECT_EQ(engine.count_log_messages("Successfully stopped the Sync client", "WARNING"), 1u);
}

TEST_F(SyncManagerTest, RestartingStartEndsTheOpenConnectionAndConnectsAnew) {
    const TestWebsocketServer first{TestCertificates::get().trusted, ServerHandshake::complete, hold_connection};
    const TestWebsocketServer second{TestCertificates::get().trusted, ServerHandshake::complete, hold_connection};
    start_against(first.port());
    ASSERT_TRUE(step_frames_until_heard("connected"));

    // Starting again while connected logs the warning and ends the first connection; its
    // "disconnected" arrives only in later frames.
    start_against(second.port());
    EXPECT_EQ(engine.count_log_messages("Sync services are already running. Closing previous connection...", "WARNING"),
              1u);
    // The first connection's end is on its way to the main thread, not yet there.
    EXPECT_THAT(recorder->timeline, ElementsAre("connected"));

    // The second "connected" must follow the first connection's "disconnected".
    ASSERT_TRUE(step_frames_until_heard("connected", 2));
    EXPECT_THAT(recorder->timeline, ElementsAre("connected", "disconnected", "connected"));
    EXPECT_TRUE(manager->is_connected());
    // The second server saw the handshake, and its Host is the configured 127.0.0.1.
    const auto second_request = second.handshake_request();
    ASSERT_TRUE(ready(second_request));
    EXPECT_EQ(second_request.get().host, "127.0.0.1");
}

// --- Sending ----------------------------------------------------------------------------------

enum class NotConnected { never_started, connecting, ended_by_server, closed };

struct RefusalCase {
    const char *name;
    NotConnected state;
};

const RefusalCase REFUSAL_CASES[] = {
    {"BeforeStart", NotConnected::never_started},
    {"WhileConnecting", NotConnected::connecting},
    {"AfterTheServerClosed", NotConnected::ended_by_server},
    {"AfterClose", NotConnected::closed},
};

void PrintTo(const RefusalCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class SyncManagerRefusalTest : public SyncManagerTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(SyncManagerRefusalTest, SendIsRefused) {
    std::optional<TestWebsocketServer> server;
    // Each branch brings the manager into one state in which it is not connected, before the
    // shared checks.
    switch (GetParam().state) {
        case NotConnected::never_started:
            break;
        case NotConnected::connecting:
            // The server accepts TCP but never finishes TLS, so the client stays in the connecting
            // stage.
            server.emplace(TestCertificates::get().trusted, ServerHandshake::stall_tls);
            start_against(server->port());
            // Waits for the server to accept without running frames; the connection cannot
            // complete, so the state holds.
            ASSERT_TRUE(ready(server->connection_accepted()));
            break;
        case NotConnected::ended_by_server:
            server.emplace(TestCertificates::get().trusted, ServerHandshake::complete,
                           [](ServerSession &session) { session.close(); });
            start_against(server->port());
            // The server closes straight after the handshake; waiting for "disconnected" means the
            // manager has seen the end.
            ASSERT_TRUE(step_frames_until_heard("disconnected"));
            break;
        case NotConnected::closed:
            server.emplace(TestCertificates::get().trusted, ServerHandshake::complete, hold_connection);
            start_against(server->port());
            ASSERT_TRUE(step_frames_until_heard("connected"));
            manager->close();
            break;
    }

    EXPECT_FALSE(manager->is_connected());
    // Any request would do; a refused send returns false.
    EXPECT_FALSE(manager->send(sync_events::LeaveGameRoomRequest()));
}

INSTANTIATE_TEST_SUITE_P(SyncManager, SyncManagerRefusalTest, testing::ValuesIn(REFUSAL_CASES),
                         [](const testing::TestParamInfo<RefusalCase> &param_info) { return param_info.param.name; });

// A refused send must leave the builder alone and every send must clear it: otherwise a
// request would carry leftovers of an earlier one.
TEST_F(SyncManagerTest, RequestsSentBackToBackArriveAsTheirOwnBuffers) {
    std::promise<std::vector<std::string>> received;
    const TestWebsocketServer server{TestCertificates::get().trusted, ServerHandshake::complete,
                                     [&received](ServerSession &session) {
                                         // Reads exactly two messages, hands them to the test and
                                         // keeps the connection open so no disconnection
                                         // interferes.
                                         std::vector<std::string> messages;
                                         messages.push_back(session.receive());
                                         messages.push_back(session.receive());
                                         received.set_value(messages);
                                         session.hold();
                                     }};
    const sync_events::ChatMessageRequest chat{"ave, comrades"};
    const sync_events::LeaveGameRoomRequest leave;
    // Refused before start; this refusal must leave the builder as it was for the sends that
    // follow.
    ASSERT_FALSE(manager->send(chat));

    start_against(server.port());
    ASSERT_TRUE(step_frames_until_heard("connected"));
    // The two sends follow each other with no frame between them.
    EXPECT_TRUE(manager->send(chat));
    EXPECT_TRUE(manager->send(leave));

    auto messages = received.get_future();
    ASSERT_TRUE(ready(messages));
    // Each received buffer must equal its request serialised alone, so neither carries bytes of
    // another.
    EXPECT_THAT(messages.get(), ElementsAre(serialised_alone(chat), serialised_alone(leave)));
}

// --- Freeing the node -------------------------------------------------------------------------

TEST_F(SyncManagerTest, CallsPostedForAFreedManagerDoNothing) {
    const wire_samples::Bytes welcome =
        wire_samples::build_sync_message(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE);
    const TestWebsocketServer server{TestCertificates::get().trusted, ServerHandshake::complete,
                                     [&welcome](ServerSession &session) {
                                         session.send(as_text(welcome));
                                         session.hold();
                                     }};
    // The count before start, since calls posted elsewhere may already be waiting.
    const std::size_t already_pending = DeferredCalls::pending_count();
    start_against(server.port());
    // No frame runs meanwhile: the connection and the message wait in the queue.
    const auto deadline = std::chrono::steady_clock::now() + EVENT_DEADLINE;
    // Waits without running frames until two more calls are queued: the connection and the welcome
    // message.
    while (DeferredCalls::pending_count() < already_pending + 2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_GE(DeferredCalls::pending_count(), already_pending + 2);

    // Closes the connection, which posts its disconnection for the node being freed.
    memdelete(manager);
    manager = nullptr;
    engine.process_frames(3);

    // None of the queued calls reached the recorder, and the frames ran without engine errors.
    EXPECT_TRUE(recorder->timeline.empty());
    EXPECT_TRUE(engine.engine_errors().empty());
    // Every queued call, including the disconnection posted while freeing, was drained.
    EXPECT_EQ(DeferredCalls::pending_count(), 0u);
}

TEST_F(SyncManagerTest, EngineShutdownWhileConnectedClosesCleanly) {
    const TestWebsocketServer server{TestCertificates::get().trusted, ServerHandshake::complete, hold_connection};
    start_against(server.port());
    ASSERT_TRUE(step_frames_until_heard("connected"));

    // Frees the tree, and the manager with it.
    engine.shutdown();
    // Cleared because shutdown freed the tree, and the manager and recorder with it.
    manager = nullptr;
    recorder = nullptr;

    // Shutdown stops the client once, joins its thread and destroys the client object, each shown
    // by exactly one log line.
    EXPECT_EQ(engine.count_log_messages("Stopping Sync client...", "WARNING"), 1u);
    EXPECT_EQ(engine.count_log_messages("Successfully joined the the websocket client thread", "WARNING"), 1u);
    EXPECT_EQ(engine.count_log_messages("Successfully stopped the Sync client", "WARNING"), 1u);
    // Released, not kept alive by handlers left in its stopped loop.
    EXPECT_EQ(engine.count_log_messages("Destroying SSLWebsocketClient", "WARNING"), 1u);
    EXPECT_TRUE(engine.engine_errors().empty());
}

// --- Verifying received buffers ---------------------------------------------------------------

struct BufferCase {
    const char *name;
    // The raw bytes handed to get_sync_message.
    wire_samples::Bytes bytes;
    // The tag read from the verified root; none when verification must fail.
    std::optional<flatsync::SYNC_MESSAGE_TYPE> tag;
};

wire_samples::Bytes welcome_bytes() {
    return wire_samples::build_sync_message(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE);
}

// Keeps only the first count bytes, e.g. 11 for ElevenBytes, too short to verify.
wire_samples::Bytes first_bytes_of_welcome(std::size_t count) {
    wire_samples::Bytes bytes = welcome_bytes();
    bytes.resize(count);
    return bytes;
}

// A FlatBuffer begins with its root offset as a little-endian 32-bit value; 0xF0 and 0xFF in its
// two low bytes make it at least 0xFFF0 = 65520, whatever bytes 2 and 3 hold, past the end of the
// sample.
wire_samples::Bytes welcome_with_root_offset_past_the_end() {
    wire_samples::Bytes bytes = welcome_bytes();
    bytes[0] = 0xF0;
    bytes[1] = 0xFF;
    return bytes;
}

// Three buffers that must fail verification and two real messages whose tags must be read back.
std::vector<BufferCase> buffer_cases() {
    return {
        {"Empty", {}, std::nullopt},
        {"ElevenBytes", first_bytes_of_welcome(11), std::nullopt},
        {"RootOffsetPastTheEnd", welcome_with_root_offset_past_the_end(), std::nullopt},
        {"Welcome", welcome_bytes(), flatsync::SYNC_MESSAGE_TYPE_RESPONSE_WELCOME_MESSAGE},
        {"RoomSnapshot", wire_samples::build_sync_message(flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT),
         flatsync::SYNC_MESSAGE_TYPE_RESPONSE_GAME_ROOM_SNAPSHOT},
    };
}

void PrintTo(const BufferCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class GetSyncMessageTest : public testing::TestWithParam<BufferCase> {};

TEST_P(GetSyncMessageTest, VerifiedRootPointsIntoTheBytes) {
    const PackedByteArray bytes = as_packed(GetParam().bytes);
    // A static call on bytes alone, so this suite needs no engine fixture.
    const auto root = SyncManager::get_sync_message(bytes);

    // Success must match the case exactly: a root for the real messages, none for the broken ones.
    ASSERT_EQ(root.has_value(), GetParam().tag.has_value());
    if (root.has_value()) {
        EXPECT_EQ((*root)->message_type(), *GetParam().tag);
        // The root must point inside the caller's buffer, so the verified message is read in place
        // and not from a copy.
        const auto *at = reinterpret_cast<const std::uint8_t *>(*root);
        EXPECT_TRUE(at >= bytes.ptr() && at < bytes.ptr() + bytes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(SyncManager, GetSyncMessageTest, testing::ValuesIn(buffer_cases()),
                         [](const testing::TestParamInfo<BufferCase> &param_info) { return param_info.param.name; });

} // namespace
