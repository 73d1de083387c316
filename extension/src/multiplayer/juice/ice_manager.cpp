/*
 * Base for ICE back ends such as JuiceManager: it keeps three listeners given at construction and
 * forwards gathering-complete, state-change and received-message notifications to them. A derived
 * manager calls these on_ hooks from its library callbacks. Each hook skips a listener that is
 * empty, so no std::bad_function_call comes from the hook itself.
 */
#include "multiplayer/juice/ice_manager.h"

ICEManager::ICEManager(const CandidateGatheringCallback &on_gathering_complete,
                       const CandidateStateCallback &on_state_changed, const MessageCallback &on_message_received)
    : gathering_callback(on_gathering_complete), state_callback(on_state_changed),
      message_callback(on_message_received) {}

void ICEManager::on_candidate_gathering_complete(std::int64_t player_id, std::int64_t ice_request_id,
                                                 bool success) const {
    if (gathering_callback) {
        gathering_callback(player_id, ice_request_id, success);
    }
}

void ICEManager::on_candidate_state_changed(std::int64_t player_id, std::int64_t ice_request_id,
                                            ICEConnectionState state) const {
    if (state_callback) {
        state_callback(player_id, ice_request_id, state);
    }
}

void ICEManager::on_message(std::int64_t player_id, std::int64_t ice_request_id, const std::string_view &bytes) const {
    if (message_callback) {
        message_callback(player_id, ice_request_id, bytes);
    }
}
