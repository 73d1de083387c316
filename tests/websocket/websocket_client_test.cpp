#include "sync/websocket_client/websocket_client_factory.h"

#include "support/client_events.h"
#include "support/test_certificates.h"
#include "support/test_websocket_server.h"
#include "support/unlistened_port.h"

#include "scalable_allocator_probe.h"

#include <godot_standin_harness/log_capture.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using godot::standin::testing::LogCapture;
using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;

// The WebSocket library's limit on a received message, which the client keeps.
constexpr std::size_t MAX_MESSAGE_SIZE = 16 * 1024 * 1024;

// Stands in for 30 seconds where a test stalls a step on purpose.
constexpr auto SHORT_TIMEOUT = 300ms;

const char *const STOPPING_LINE = "WARNING|Stopping the websocket client";
const char *const JOINING_LINE = "WARNING|Joining the websocket client thread...";
const char *const JOINED_LINE = "WARNING|Successfully joined the the websocket client thread";
const char *const DESTROYING_LINE = "WARNING|Destroying SSLWebsocketClient";
const char *const READ_FAILURE_LINE = "ERROR|Failed to read websocket message. ";

template <typename Value> bool ready(const std::future<Value> &future) {
    return future.wait_for(EVENT_DEADLINE) == std::future_status::ready;
}

template <typename Value> bool ready(const std::shared_future<Value> &future) {
    return future.wait_for(EVENT_DEADLINE) == std::future_status::ready;
}

// Keeps the connection open without reading, so a close is never answered.
void hold_connection(ServerSession &session) {
    session.hold();
}

// For states the client offers no callback for; polls until `done` holds or the deadline passes.
bool eventually(const std::function<bool()> &done) {
    const auto deadline = std::chrono::steady_clock::now() + EVENT_DEADLINE;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// The reason the read failure is logged with.
testing::Matcher<std::vector<std::string>> logs_read_failure_for(const std::string &reason) {
    return testing::Contains(testing::AllOf(testing::StartsWith(READ_FAILURE_LINE), HasSubstr("Reason: " + reason)));
}

class WebsocketClientTest : public testing::Test {
protected:
    static void SetUpTestSuite() { TestCertificates::trust_test_authority(); }

    void TearDown() override {
        if (client) {
            client->blocking_stop();
        }
    }

    WebsocketClient &start_client(const std::string &host, const std::string &port,
                                  const ConnectionTimeouts &timeouts = {}) {
        client = WebsocketClientFactory::create_ssl_client(events.options(host, port), timeouts);
        client->start();
        return *client;
    }

    // Once the client has stopped, nothing more can happen to its timeline.
    std::vector<std::string> stop_and_read_timeline() {
        client->blocking_stop();
        return events.timeline();
    }

    static const TestCertificates &certificates() { return TestCertificates::get(); }

    // Made before and released after every thread that logs.
    LogCapture logs;
    ClientEvents events;
    std::shared_ptr<WebsocketClient> client;
};

// --- Connecting ---------------------------------------------------------------------------

class ConnectingTest : public WebsocketClientTest, public testing::WithParamInterface<const char *> {};

TEST_P(ConnectingTest, HandshakeCarriesBareHostAndUserAgentOverTls12) {
    const std::string host = GetParam();
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, hold_connection};
    start_client(host, server.port());

    ASSERT_TRUE(events.wait_for_event("connected"));
    EXPECT_TRUE(client->is_connected());
    const auto request = server.handshake_request();
    ASSERT_TRUE(ready(request));
    EXPECT_EQ(request.get().target, "/");
    EXPECT_EQ(request.get().host, host);
    EXPECT_EQ(request.get().user_agent, "Boost.Beast/356 websocket-client-async-ssl");
    EXPECT_EQ(request.get().tls_version, "TLSv1.2");
    EXPECT_THAT(stop_and_read_timeline(), ElementsAre("connected", "disconnected"));
    EXPECT_FALSE(client->is_connected());
}

// The certificate names both; the host name check must accept either form.
INSTANTIATE_TEST_SUITE_P(WebsocketClient, ConnectingTest, testing::Values("localhost", "127.0.0.1"),
                         [](const testing::TestParamInfo<const char *> &param_info) {
                             return std::string(param_info.param) == "localhost" ? "HostName" : "IpAddress";
                         });

// --- Failures: the failed step, then exactly one disconnection -------------------------------

enum class Endpoint { test_server, unknown_service, nothing_listening };

struct FailureCase {
    const char *name;
    Endpoint endpoint;
    ServerIdentity TestCertificates::*identity;
    ServerHandshake handshake;
    ConnectionTimeouts timeouts;
    const char *step;
};

ConnectionTimeouts short_tls_handshake() {
    ConnectionTimeouts timeouts;
    timeouts.tls_handshake = SHORT_TIMEOUT;
    return timeouts;
}

ConnectionTimeouts short_websocket_handshake() {
    ConnectionTimeouts timeouts;
    timeouts.websocket_handshake = SHORT_TIMEOUT;
    return timeouts;
}

const FailureCase FAILURE_CASES[] = {
    {"UnknownService", Endpoint::unknown_service, nullptr, ServerHandshake::complete, {}, "resolve"},
    {"NothingListening", Endpoint::nothing_listening, nullptr, ServerHandshake::complete, {}, "connect"},
    {"CertificateForAnotherName",
     Endpoint::test_server,
     &TestCertificates::wrong_name,
     ServerHandshake::complete,
     {},
     "ssl_handshake"},
    {"ExpiredCertificate",
     Endpoint::test_server,
     &TestCertificates::expired,
     ServerHandshake::complete,
     {},
     "ssl_handshake"},
    {"SelfSignedCertificate",
     Endpoint::test_server,
     &TestCertificates::self_signed,
     ServerHandshake::complete,
     {},
     "ssl_handshake"},
    {"StalledTlsHandshake", Endpoint::test_server, &TestCertificates::trusted, ServerHandshake::stall_tls,
     short_tls_handshake(), "ssl_handshake"},
    {"StalledUpgrade", Endpoint::test_server, &TestCertificates::trusted, ServerHandshake::stall_websocket,
     short_websocket_handshake(), "handshake"},
    {"RejectedUpgrade",
     Endpoint::test_server,
     &TestCertificates::trusted,
     ServerHandshake::reject_upgrade,
     {},
     "handshake"},
};

void PrintTo(const FailureCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class FailureTest : public WebsocketClientTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(FailureTest, ReportsStepThenOneDisconnection) {
    const FailureCase &failure = GetParam();
    std::optional<TestWebsocketServer> server;
    const UnlistenedPort unlistened;
    std::string port;
    switch (failure.endpoint) {
        case Endpoint::test_server:
            server.emplace(certificates().*failure.identity, failure.handshake);
            port = server->port();
            break;
        case Endpoint::unknown_service:
            port = "no-such-quillmoor-service";
            break;
        case Endpoint::nothing_listening:
            port = unlistened.port();
            break;
    }
    start_client("localhost", port, failure.timeouts);

    ASSERT_TRUE(events.wait_for_event("disconnected"));
    EXPECT_FALSE(client->is_connected());
    EXPECT_THAT(stop_and_read_timeline(), ElementsAre(std::string("error:") + failure.step, "disconnected"));
    const auto lines = logs.lines();
    const std::string failure_line = std::string("ERROR|") + failure.step + ": ";
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [&](const std::string &line) { return line.rfind(failure_line, 0) == 0; }))
        << "no line starting with " << failure_line;
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, FailureTest, testing::ValuesIn(FAILURE_CASES),
                         [](const testing::TestParamInfo<FailureCase> &param_info) { return param_info.param.name; });

// --- The server ending the connection --------------------------------------------------------

struct ServerEndingCase {
    const char *name;
    void (*end)(ServerSession &);
    // What the read failure is logged with.
    const char *read_failure_line;
};

const ServerEndingCase SERVER_ENDING_CASES[] = {
    {"CloseFrame", [](ServerSession &session) { session.close(); },
     "ERROR|Failed to read websocket message. Error code: 1. Reason: The WebSocket stream was gracefully closed at "
     "both endpoints [boost.beast.websocket:1]"},
    // No close frame and no TLS shutdown: the TLS layer calls that a truncated stream.
    {"DroppedConnection", [](ServerSession &session) { session.drop(); },
     "ERROR|Failed to read websocket message. Error code: 1. Reason: stream truncated [asio.ssl.stream:1]"},
};

void PrintTo(const ServerEndingCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class ServerEndingTest : public WebsocketClientTest, public testing::WithParamInterface<ServerEndingCase> {};

TEST_P(ServerEndingTest, ReportsReadFailureThenOneDisconnection) {
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, GetParam().end};
    start_client("localhost", server.port());

    ASSERT_TRUE(events.wait_for_event("disconnected"));
    EXPECT_FALSE(client->is_connected());
    EXPECT_THAT(stop_and_read_timeline(), ElementsAre("connected", "error:read", "disconnected"));
    EXPECT_THAT(logs.lines(), testing::Contains(GetParam().read_failure_line));
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, ServerEndingTest, testing::ValuesIn(SERVER_ENDING_CASES),
                         [](const testing::TestParamInfo<ServerEndingCase> &param_info) {
                             return param_info.param.name;
                         });

// --- A server that breaks the protocol, or closes and falls silent ------------------------------

// The client answers with a close frame and shuts TLS down; the server neither answers nor ends
// TCP. The connection must still end, within the handshake limit, with one failure report.

// One unfragmented server frame whose payload is shorter than 126 bytes.
std::string server_frame(std::uint8_t first_byte, std::string_view payload, bool masked = false) {
    std::string frame{static_cast<char>(first_byte),
                      static_cast<char>((masked ? 0x80U : 0U) | static_cast<unsigned>(payload.size()))};
    // A zero mask key leaves the payload as it is.
    if (masked) {
        frame.append(4, '\0');
    }
    frame.append(payload);
    return frame;
}

constexpr std::uint8_t FIN = 0x80;
constexpr std::uint8_t RSV1 = 0x40;
constexpr std::uint8_t BINARY = 0x2;
constexpr std::uint8_t RESERVED_OPCODE = 0x3;
constexpr std::uint8_t CLOSE = 0x8;

struct HostileFrameCase {
    const char *name;
    std::string frame;
    // What the read failure is logged with: the fault, not the stalled TLS shutdown after it.
    const char *read_failure_reason;
};

const HostileFrameCase HOSTILE_FRAME_CASES[] = {
    {"MaskedFrame", server_frame(FIN | BINARY, "x", true), "The WebSocket frame was masked"},
    {"ReservedOpcode", server_frame(FIN | RESERVED_OPCODE, "x"), "The WebSocket frame contained an illegal opcode"},
    {"ReservedBit", server_frame(FIN | RSV1 | BINARY, "x"), "The WebSocket frame contained illegal reserved bits"},
    // 1005 only stands for a missing code; it may not be sent.
    {"CloseCodeNotToBeSent", server_frame(FIN | CLOSE, "\x03\xED"),
     "The WebSocket close frame reason code was invalid"},
    {"NormalCloseThenSilence", server_frame(FIN | CLOSE, "\x03\xE8"),
     "The WebSocket stream was gracefully closed at both endpoints"},
};

void PrintTo(const HostileFrameCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

// Short enough to keep the test quick, long enough for a handshake under the sanitizers.
ConnectionTimeouts short_close_exchange() {
    ConnectionTimeouts timeouts;
    timeouts.websocket_handshake = 1s;
    return timeouts;
}

class HostileFrameTest : public WebsocketClientTest, public testing::WithParamInterface<HostileFrameCase> {};

TEST_P(HostileFrameTest, EndsWithOneReadFailureAndOneDisconnection) {
    std::promise<void> frame_sent;
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [&](ServerSession &session) {
                                         session.send_raw(GetParam().frame);
                                         frame_sent.set_value();
                                         session.hold();
                                     }};
    start_client("localhost", server.port(), short_close_exchange());
    ASSERT_TRUE(ready(frame_sent.get_future()));
    // Waits behind the close exchange, then finds the stream closed: no second report.
    client->send("sent while the client may be closing");

    ASSERT_TRUE(events.wait_for_event("disconnected"));
    EXPECT_FALSE(client->is_connected());
    EXPECT_THAT(stop_and_read_timeline(), ElementsAre("connected", "error:read", "disconnected"));
    EXPECT_THAT(logs.lines(), logs_read_failure_for(GetParam().read_failure_reason));
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, HostileFrameTest, testing::ValuesIn(HOSTILE_FRAME_CASES),
                         [](const testing::TestParamInfo<HostileFrameCase> &param_info) {
                             return param_info.param.name;
                         });

// --- Sending ---------------------------------------------------------------------------------

// Many messages, several of them longer than one frame, sent faster than they can be written:
// each arrives whole and in send order (two writes in flight at once would interleave their
// frames, or trip the WebSocket library's own check).
TEST_F(WebsocketClientTest, MessagesArriveWholeInSendOrder) {
    constexpr int message_count = 40;
    std::promise<std::vector<std::string>> received;
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [&](ServerSession &session) {
                                         std::vector<std::string> messages;
                                         for (int i = 0; i < message_count; ++i) {
                                             messages.push_back(session.receive());
                                         }
                                         received.set_value(messages);
                                         session.hold();
                                     }};
    start_client("localhost", server.port());
    ASSERT_TRUE(events.wait_for_event("connected"));

    std::vector<std::string> sent;
    std::string buffer;
    for (int i = 0; i < message_count; ++i) {
        // Reused at once: send must have copied it.
        buffer.assign(static_cast<std::size_t>(1 + (i * 997) % 9000), static_cast<char>('a' + i % 26));
        client->send(buffer);
        sent.push_back(buffer);
    }

    auto arrived = received.get_future();
    ASSERT_TRUE(ready(arrived));
    EXPECT_EQ(arrived.get(), sent);
}

TEST_F(WebsocketClientTest, MessageSentWhileConnectingLeavesOnceOpen) {
    std::promise<std::string> received;
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [&](ServerSession &session) {
                                         received.set_value(session.receive());
                                         session.hold();
                                     }};
    start_client("localhost", server.port());
    client->send("early");

    auto arrived = received.get_future();
    ASSERT_TRUE(ready(arrived));
    EXPECT_EQ(arrived.get(), "early");
    EXPECT_THAT(events.timeline(), ElementsAre("connected"));
}

TEST_F(WebsocketClientTest, LongMessageGoesOutIn4096ByteFrames) {
    std::promise<RawMessage> received;
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [&](ServerSession &session) {
                                         received.set_value(session.receive_raw_frames());
                                         session.hold();
                                     }};
    start_client("localhost", server.port());
    ASSERT_TRUE(events.wait_for_event("connected"));

    std::string message(10'000, '\0');
    for (std::size_t i = 0; i < message.size(); ++i) {
        message[i] = static_cast<char>(i % 251);
    }
    client->send(message);

    auto arrived = received.get_future();
    ASSERT_TRUE(ready(arrived));
    const RawMessage raw = arrived.get();
    const auto frame = [](bool fin, std::uint8_t opcode, std::uint64_t size) {
        return testing::AllOf(testing::Field(&FrameHeader::fin, fin), testing::Field(&FrameHeader::opcode, opcode),
                              testing::Field(&FrameHeader::masked, true),
                              testing::Field(&FrameHeader::payload_size, size));
    };
    // A binary frame, then continuations; a client masks every frame.
    EXPECT_THAT(raw.frames, ElementsAre(frame(false, 2, 4096), frame(false, 0, 4096), frame(true, 0, 1808)));
    EXPECT_EQ(raw.payload, message);
}

// The server resets the connection in the middle of a message far larger than the socket
// buffers: the write in progress fails, and so does the pending read, in either order. Only the
// first failure is reported, then the one disconnection.
TEST_F(WebsocketClientTest, ResetDuringWriteReportsOneFailureAndOneDisconnection) {
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete,
                                     [](ServerSession &session) { session.reset_once_unread(64 * 1024); }};
    start_client("localhost", server.port());
    ASSERT_TRUE(events.wait_for_event("connected"));

    client->send(std::string(32 * 1024 * 1024, 'w'));

    ASSERT_TRUE(events.wait_for_event("disconnected"));
    EXPECT_THAT(stop_and_read_timeline(),
                ElementsAre("connected", testing::AnyOf("error:write", "error:read"), "disconnected"));
}

// --- Receiving -------------------------------------------------------------------------------

TEST_F(WebsocketClientTest, ServerMessagesArriveInOrderAfterConnected) {
    const std::vector<std::string> messages{"first", std::string(5000, 'x'), std::string("\0binary\xff", 8)};
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [&](ServerSession &session) {
                                         for (const auto &message : messages) {
                                             session.send(message);
                                         }
                                         session.hold();
                                     }};
    start_client("localhost", server.port());

    ASSERT_TRUE(events.wait_for([](const auto &timeline) { return timeline.size() == 4; }));
    EXPECT_THAT(events.timeline(), ElementsAre("connected", "message", "message", "message"));
    EXPECT_EQ(events.messages(), messages);
}

struct MessageSizeCase {
    const char *name;
    std::size_t size;
    const char *awaited_event;
    std::vector<std::string> timeline;
    // What the read failure is logged with; none when the message is taken.
    const char *read_failure_reason;
};

const MessageSizeCase MESSAGE_SIZE_CASES[] = {
    {"AtLimit", MAX_MESSAGE_SIZE, "message", {"connected", "message", "disconnected"}, nullptr},
    // The rest of the message keeps arriving while the client shuts TLS down; the size limit is
    // still the reason given.
    {"OverLimit",
     MAX_MESSAGE_SIZE + 1,
     "disconnected",
     {"connected", "error:read", "disconnected"},
     "The WebSocket message exceeded the locally configured limit"},
};

void PrintTo(const MessageSizeCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class MessageSizeTest : public WebsocketClientTest, public testing::WithParamInterface<MessageSizeCase> {};

TEST_P(MessageSizeTest, LimitsReceivedMessage) {
    const std::size_t size = GetParam().size;
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [size](ServerSession &session) {
                                         session.send(std::string(size, 'm'));
                                         // Answers the client's close, as a server does.
                                         session.receive();
                                     }};
    start_client("localhost", server.port());

    ASSERT_TRUE(events.wait_for_event(GetParam().awaited_event));
    EXPECT_EQ(stop_and_read_timeline(), GetParam().timeline);
    if (size <= MAX_MESSAGE_SIZE) {
        ASSERT_EQ(events.messages().size(), 1U);
        EXPECT_EQ(events.messages().front(), std::string(size, 'm'));
    }
    if (GetParam().read_failure_reason != nullptr) {
        EXPECT_THAT(logs.lines(), logs_read_failure_for(GetParam().read_failure_reason));
    }
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, MessageSizeTest, testing::ValuesIn(MESSAGE_SIZE_CASES),
                         [](const testing::TestParamInfo<MessageSizeCase> &param_info) {
                             return param_info.param.name;
                         });

// --- Stopping --------------------------------------------------------------------------------

// The server never answers the close: blocking_stop returns anyway, with the disconnection
// already reported once.
TEST_F(WebsocketClientTest, BlockingStopDoesNotWaitForCloseReply) {
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, hold_connection};
    start_client("localhost", server.port());
    ASSERT_TRUE(events.wait_for_event("connected"));

    client->blocking_stop();

    EXPECT_THAT(events.timeline(), ElementsAre("connected", "disconnected"));
    EXPECT_FALSE(client->is_connected());
    EXPECT_THAT(logs.lines(), IsSupersetOf({STOPPING_LINE, JOINING_LINE, JOINED_LINE}));
}

TEST_F(WebsocketClientTest, BlockingStopAfterFailureReportsNothingMore) {
    const UnlistenedPort unlistened;
    start_client("localhost", unlistened.port());
    ASSERT_TRUE(events.wait_for_event("disconnected"));

    client->blocking_stop();

    EXPECT_THAT(events.timeline(), ElementsAre("error:connect", "disconnected"));
    EXPECT_THAT(logs.lines(), IsSupersetOf({STOPPING_LINE, JOINING_LINE, JOINED_LINE}));
}

TEST_F(WebsocketClientTest, BlockingStopBeforeStartReportsNothing) {
    client = WebsocketClientFactory::create_ssl_client(events.options("localhost", "443"));

    client->blocking_stop();

    EXPECT_THAT(events.timeline(), testing::IsEmpty());
    EXPECT_THAT(logs.lines(), testing::Not(testing::Contains(JOINING_LINE)));
}

TEST_F(WebsocketClientTest, RepeatedStopIsLoggedOnce) {
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, hold_connection};
    start_client("localhost", server.port());
    ASSERT_TRUE(events.wait_for_event("connected"));

    client->blocking_stop();
    client->blocking_stop();
    client.reset();

    EXPECT_THAT(events.timeline(), ElementsAre("connected", "disconnected"));
    EXPECT_EQ(logs.count("Stopping the websocket client", "WARNING"), 1U);
    EXPECT_EQ(logs.count("Successfully joined the the websocket client thread", "WARNING"), 1U);
}

// A client connects once: a second start, or a start after stopping, is refused and changes
// nothing.
struct RefusedStartCase {
    const char *name;
    bool start_first;
    bool stop_first;
    std::vector<std::string> timeline;
};

const RefusedStartCase REFUSED_START_CASES[] = {
    {"WhileConnected", true, false, {"connected", "disconnected"}},
    {"AfterStop", true, true, {"connected", "disconnected"}},
    {"AfterStopWithoutStart", false, true, {}},
};

void PrintTo(const RefusedStartCase &test_case, std::ostream *out) {
    *out << test_case.name;
}

class RefusedStartTest : public WebsocketClientTest, public testing::WithParamInterface<RefusedStartCase> {};

TEST_P(RefusedStartTest, LogsAndChangesNothing) {
    const RefusedStartCase &refused = GetParam();
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, hold_connection};
    client = WebsocketClientFactory::create_ssl_client(events.options("localhost", server.port()));
    if (refused.start_first) {
        client->start();
        ASSERT_TRUE(events.wait_for_event("connected"));
    }
    if (refused.stop_first) {
        client->blocking_stop();
    }

    client->start();

    EXPECT_EQ(logs.count("The websocket client cannot be started again: a new connection needs a new client", "ERROR"),
              1U);
    EXPECT_EQ(client->is_connected(), refused.start_first && !refused.stop_first);
    EXPECT_EQ(stop_and_read_timeline(), refused.timeline);
    EXPECT_EQ(logs.count("Starting the websocket client", "INFO"), refused.start_first ? 1U : 0U);
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, RefusedStartTest, testing::ValuesIn(REFUSED_START_CASES),
                         [](const testing::TestParamInfo<RefusedStartCase> &param_info) {
                             return param_info.param.name;
                         });

// An owner that never stops its client: destroying it must not end the process, whichever
// thread releases the last share.
TEST_F(WebsocketClientTest, UnstoppedClientReleasedByItsOwnerJoinsTheEndedThread) {
    const UnlistenedPort unlistened;
    start_client("localhost", unlistened.port());
    ASSERT_TRUE(events.wait_for_event("disconnected"));
    // The network thread lets go of its share once its loop has ended.
    ASSERT_TRUE(eventually([&] { return client.use_count() == 1; }));

    client.reset();

    EXPECT_THAT(events.timeline(), ElementsAre("error:connect", "disconnected"));
    EXPECT_THAT(logs.lines(), IsSupersetOf({DESTROYING_LINE, JOINING_LINE, JOINED_LINE}));
}

TEST_F(WebsocketClientTest, UnstoppedClientReleasedByItsNetworkThreadLetsItGo) {
    const TestWebsocketServer server{certificates().trusted, ServerHandshake::complete, [](ServerSession &session) {
                                         session.receive();
                                         session.drop();
                                     }};
    std::atomic<pid_t> network_thread{0};
    auto options = events.options("localhost", server.port());
    options.connected_callback = [&network_thread, record = options.connected_callback] {
        network_thread = gettid();
        record();
    };
    client = WebsocketClientFactory::create_ssl_client(options);
    client->start();
    ASSERT_TRUE(events.wait_for_event("connected"));
    const std::weak_ptr<WebsocketClient> watcher = client;

    // The server ends the connection once this message arrives; by then only the network
    // thread holds shares, and the last one goes when its loop ends.
    client->send("bye");
    client.reset();

    // Nobody joins it: it must end by itself, and be gone before the process ends.
    const std::string thread_entry = "/proc/self/task/" + std::to_string(network_thread.load());
    ASSERT_TRUE(eventually([&] { return !std::filesystem::exists(thread_entry); }));
    EXPECT_TRUE(watcher.expired());
    EXPECT_THAT(events.timeline(), ElementsAre("connected", "error:read", "disconnected"));
    EXPECT_EQ(logs.count("Destroying SSLWebsocketClient", "WARNING"), 1U);
    EXPECT_EQ(logs.count("Joining the websocket client thread...", "WARNING"), 0U);
}

// Stopped operations hold shares of the client; once stopped and released by its owner, the
// client must be gone, whatever step it was in, and with it every outgoing copy.
class ReleaseTest : public WebsocketClientTest, public testing::WithParamInterface<ServerHandshake> {};

TEST_P(ReleaseTest, StoppedClientIsFreedWithItsOwnersShare) {
    const TestWebsocketServer server{certificates().trusted, GetParam(), hold_connection};
    start_client("localhost", server.port());
    if (GetParam() == ServerHandshake::complete) {
        ASSERT_TRUE(events.wait_for_event("connected"));
    } else {
        ASSERT_TRUE(ready(server.connection_accepted()));
    }
    client->send("queued or in flight");
    const std::weak_ptr<WebsocketClient> watcher = client;

    client->blocking_stop();
    client.reset();

    EXPECT_TRUE(watcher.expired());
    EXPECT_THAT(logs.lines(), testing::Contains("WARNING|Destroying SSLWebsocketClient"));
    const auto copies = scalable_allocator_probe::counts();
    EXPECT_GE(copies.allocations, 1U);
    EXPECT_EQ(copies.frees, copies.allocations);
}

INSTANTIATE_TEST_SUITE_P(WebsocketClient, ReleaseTest,
                         testing::Values(ServerHandshake::complete, ServerHandshake::stall_tls,
                                         ServerHandshake::stall_websocket),
                         [](const testing::TestParamInfo<ServerHandshake> &param_info) {
                             switch (param_info.param) {
                                 case ServerHandshake::complete:
                                     return "Open";
                                 case ServerHandshake::stall_tls:
                                     return "InTlsHandshake";
                                 default:
                                     return "InUpgrade";
                             }
                         });

} // namespace
