#pragma once

#include "multiplayer/events/game_event.h"
#include "multiplayer/juice/ice_connection_state.h"
#include "multiplayer/juice/ice_options.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The ICE transport: one stream per remote player. Its reports reach the callbacks it was
// given, on the ICE agents' threads.
class ICEManager {
public:
    // (player id, ICE request id, success)
    using CandidateGatheringCallback = std::function<void(std::int64_t, std::int64_t, bool)>;
    // (player id, ICE request id, new state)
    using CandidateStateCallback = std::function<void(std::int64_t, std::int64_t, ICEConnectionState)>;
    // (player id, ICE request id, the datagram's bytes)
    using MessageCallback = std::function<void(std::int64_t, std::int64_t, const std::string_view &)>;

    // The callbacks are referenced, not copied: their owner may replace them later, and must
    // outlive the transport.
    ICEManager(const CandidateGatheringCallback &on_gathering_complete, const CandidateStateCallback &on_state_changed,
               const MessageCallback &on_message_received);
    virtual ~ICEManager() = default;

    ICEManager(const ICEManager &) = delete;
    ICEManager &operator=(const ICEManager &) = delete;

    // Process-wide set-up of the ICE library.
    virtual bool static_init() = 0;
    virtual bool create_stream(const ICEOptions &options) = 0;
    // Closes every agent.
    virtual ICEManager &stop() = 0;
    // Process-wide tear-down of the ICE library.
    virtual void static_close() = 0;
    [[nodiscard]] virtual std::optional<std::string> get_ice_sdp_string(std::int64_t player_id) const = 0;
    [[nodiscard]] virtual std::optional<std::int64_t> get_stream_id(std::int64_t player_id) const = 0;
    virtual bool connect_ice_player(std::int64_t player_id, const char *sdp) = 0;
    virtual bool broadcast(const game_events::SerialisedMessage &message) = 0;
    virtual bool disconnect_player(std::int64_t player_id) = 0;

    // Reports of the implementation, on an ICE agent's thread; an empty callback is skipped.
    void on_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id, bool success) const;
    void on_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                    ICEConnectionState state) const;
    void on_message(std::int64_t player_id, std::int64_t ice_request_id, const std::string_view &bytes) const;

private:
    const CandidateGatheringCallback &gathering_callback;
    const CandidateStateCallback &state_callback;
    const MessageCallback &message_callback;
};
