/*
 * Per-agent record of one remote player: fixed stream and player ids, the local description once
 * gathered, and a gathering-done flag. Only the flag is atomic. The description string relies on
 * the caller's locking, as JuiceManager holds its agents mutex around every read and write of it.
 */
#include "multiplayer/juice/ice_player_model.h"

#include <utility>

ICEPlayerModel::ICEPlayerModel(std::int64_t new_stream_id, std::int64_t new_player_id)
    : stream_id(new_stream_id), player_id(new_player_id) {}

std::int64_t ICEPlayerModel::get_stream_id() const {
    return stream_id;
}

std::int64_t ICEPlayerModel::get_player_id() const {
    return player_id;
}

bool ICEPlayerModel::is_ice_candidate_gathering_complete() const {
    return ice_candidate_gathering_complete.load();
}

ICEPlayerModel &ICEPlayerModel::set_is_ice_candidate_gathering_complete(bool complete) {
    ice_candidate_gathering_complete.store(complete);
    return *this;
}

const std::string &ICEPlayerModel::get_ice_sdp() const {
    return ice_sdp;
}

void ICEPlayerModel::set_ice_sdp(std::string &&sdp) {
    ice_sdp = std::move(sdp);
}
