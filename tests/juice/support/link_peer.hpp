#pragma once

#include "link_timeout.hpp"
#include "multiplayer/juice/ice_connection_state.h"
#include "multiplayer/juice/ice_manager.h"
#include "multiplayer/juice/ice_options.h"
#include "multiplayer/juice/juice_manager.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace juice_link {

using juice_test::Clock;

struct GatheringReport {
    std::int64_t player_id = 0;
    std::int64_t ice_request_id = 0;
    bool success = false;
};

struct StateReport {
    std::int64_t player_id = 0;
    std::int64_t ice_request_id = 0;
    ICEConnectionState state = ICEConnectionState::FAILED;
};

struct Datagram {
    std::int64_t player_id = 0;
    std::int64_t ice_request_id = 0;
    std::string bytes;
};

// One client's side of the links: a JuiceManager whose three callbacks record every report, as
// the traversal node's callbacks would hand them on. The callbacks only record and notify.
class LinkPeer {
public:
    explicit LinkPeer(std::int64_t local_player_id);

    LinkPeer(const LinkPeer &) = delete;
    LinkPeer &operator=(const LinkPeer &) = delete;
    LinkPeer(LinkPeer &&) = delete;
    LinkPeer &operator=(LinkPeer &&) = delete;

    std::int64_t local_player_id() const { return local_id; }
    JuiceManager &manager() { return juice; }

    std::optional<GatheringReport> wait_for_gathering(std::int64_t player_id, Clock::time_point deadline);
    bool wait_for_state(std::int64_t player_id, ICEConnectionState state, Clock::time_point deadline);
    bool wait_for_datagrams(std::size_t count, Clock::time_point deadline);
    std::vector<StateReport> states_of(std::int64_t player_id) const;
    std::vector<Datagram> datagrams() const;
    // The next datagram after `seen` have been taken, or none at the deadline.
    std::optional<Datagram> wait_for_datagram_after(std::size_t seen, Clock::time_point deadline);

private:
    template <typename Predicate> bool wait_until(Clock::time_point deadline, Predicate predicate);

    std::int64_t local_id;
    mutable std::mutex reports_mutex;
    std::condition_variable reports_changed;
    std::vector<GatheringReport> gatherings;
    std::vector<StateReport> states;
    std::vector<Datagram> received;

    ICEManager::CandidateGatheringCallback on_gathering;
    ICEManager::CandidateStateCallback on_state;
    ICEManager::MessageCallback on_message;
    // Last: destroyed first, closing its agents while the callbacks still exist.
    JuiceManager juice;
};

// The stream options one client gives its transport for a remote player.
ICEOptions stream_options(std::int64_t request_id, std::int64_t remote_player_id,
                          std::vector<ICEOptions::TurnServer> turn_servers = {});

// Which candidates the sync server's relay of a description lets through.
enum class CandidateFilter { ALL, RELAYED_ONLY };

// The description without the lines of host candidates: peers that cannot reach each other's
// local addresses, so that every path goes through the TURN relay.
std::string without_host_candidates(std::string_view sdp);

// Plays the sync server for one link: both sides open their stream, gather, exchange their
// descriptions (filtered) and apply them. Empty on success, otherwise what went wrong.
std::string set_up_link(LinkPeer &first, LinkPeer &second, std::int64_t request_id,
                        const std::vector<ICEOptions::TurnServer> &first_turn_servers,
                        const std::vector<ICEOptions::TurnServer> &second_turn_servers, CandidateFilter filter,
                        Clock::time_point deadline);

// set_up_link, then both sides reported CONNECTED.
std::string connect(LinkPeer &first, LinkPeer &second, std::int64_t request_id,
                    const std::vector<ICEOptions::TurnServer> &turn_servers, CandidateFilter filter,
                    Clock::time_point deadline);

// The buffer broadcast takes, over the bytes of a text.
game_events::SerialisedMessage as_message(std::string &bytes);

} // namespace juice_link
