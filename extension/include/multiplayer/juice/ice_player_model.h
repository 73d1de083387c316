#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// What the ICE transport keeps with one agent: which stream and player it serves, and the
// agent's local description once gathering has finished.
class ICEPlayerModel {
public:
    ICEPlayerModel(std::int64_t stream_id, std::int64_t player_id);

    [[nodiscard]] std::int64_t get_stream_id() const;
    [[nodiscard]] std::int64_t get_player_id() const;

    // Set once gathering has finished, whether or not it produced a description.
    [[nodiscard]] bool is_ice_candidate_gathering_complete() const;
    ICEPlayerModel &set_is_ice_candidate_gathering_complete(bool complete);

    // Empty until gathering has produced a description.
    [[nodiscard]] const std::string &get_ice_sdp() const;
    void set_ice_sdp(std::string &&sdp);

private:
    std::int64_t stream_id;
    std::int64_t player_id;
    std::atomic<bool> ice_candidate_gathering_complete{false};
    std::string ice_sdp;
};
