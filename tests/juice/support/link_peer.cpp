/*
 * Gives each test client a JuiceManager whose callbacks append gathering, state and message
 * reports to vectors under one mutex and then notify a condition variable. The wait functions
 * block on that condition variable until a predicate over the reports holds or the deadline
 * passes. The free functions act as the signalling path. set_up_link opens both streams, waits for
 * gathering and swaps the descriptions, optionally without host candidates. connect also waits
 * until both sides report CONNECTED.
 */
#include "link_peer.hpp"

#include <algorithm>
#include <sstream>

namespace juice_link {

// The callback members are declared before juice, so they are already built when juice is
// constructed from them.
LinkPeer::LinkPeer(std::int64_t local_player_id)
    : local_id(local_player_id),
      on_gathering([this](std::int64_t player_id, std::int64_t ice_request_id, bool success) {
          const std::lock_guard lock(reports_mutex);
          gatherings.push_back({player_id, ice_request_id, success});
          reports_changed.notify_all();
      }),
      on_state([this](std::int64_t player_id, std::int64_t ice_request_id, ICEConnectionState state) {
          const std::lock_guard lock(reports_mutex);
          states.push_back({player_id, ice_request_id, state});
          reports_changed.notify_all();
      }),
      on_message([this](std::int64_t player_id, std::int64_t ice_request_id, const std::string_view &bytes) {
          const std::lock_guard lock(reports_mutex);
          received.push_back({player_id, ice_request_id, std::string(bytes)});
          reports_changed.notify_all();
      }),
      juice(on_gathering, on_state, on_message) {}

// The predicate runs with reports_mutex held, so it can read the vectors directly; the result is
// the predicate's value when the wait ends, and false if it still fails at the deadline.
template <typename Predicate> bool LinkPeer::wait_until(Clock::time_point deadline, Predicate predicate) {
    std::unique_lock lock(reports_mutex);
    return reports_changed.wait_until(lock, deadline, predicate);
}

// Takes the first gathering report for the player, whatever its success field says.
std::optional<GatheringReport> LinkPeer::wait_for_gathering(std::int64_t player_id, Clock::time_point deadline) {
    std::optional<GatheringReport> found;
    wait_until(deadline, [&] {
        const auto report = std::find_if(gatherings.begin(), gatherings.end(),
                                         [&](const GatheringReport &each) { return each.player_id == player_id; });
        if (report != gatherings.end()) {
            found = *report;
        }
        return found.has_value();
    });
    return found;
}

// Matches a state report received at any time, including one that arrived before the call.
bool LinkPeer::wait_for_state(std::int64_t player_id, ICEConnectionState state, Clock::time_point deadline) {
    return wait_until(deadline, [&] {
        return std::any_of(states.begin(), states.end(),
                           [&](const StateReport &each) { return each.player_id == player_id && each.state == state; });
    });
}

// Counts datagrams from every player together.
bool LinkPeer::wait_for_datagrams(std::size_t count, Clock::time_point deadline) {
    return wait_until(deadline, [&] { return received.size() >= count; });
}

// seen is an index into received: with seen 2, this waits for and returns the third datagram.
std::optional<Datagram> LinkPeer::wait_for_datagram_after(std::size_t seen, Clock::time_point deadline) {
    std::unique_lock lock(reports_mutex);
    if (!reports_changed.wait_until(lock, deadline, [&] { return received.size() > seen; })) {
        return std::nullopt;
    }
    return received[seen];
}

// Returns a filtered copy taken under the lock, so the caller can read it while the callbacks keep
// appending.
std::vector<StateReport> LinkPeer::states_of(std::int64_t player_id) const {
    const std::lock_guard lock(reports_mutex);
    std::vector<StateReport> of_player;
    std::copy_if(states.begin(), states.end(), std::back_inserter(of_player),
                 [&](const StateReport &each) { return each.player_id == player_id; });
    return of_player;
}

std::vector<Datagram> LinkPeer::datagrams() const {
    const std::lock_guard lock(reports_mutex);
    return received;
}

ICEOptions stream_options(std::int64_t request_id, std::int64_t remote_player_id,
                          std::vector<ICEOptions::TurnServer> turn_servers) {
    ICEOptions options;
    options.request_id = request_id;
    options.player_id = remote_player_id;
    // Loopback only: no STUN server to ask.
    options.stun_server_host = "";
    // The port is set even though the host is empty.
    options.stun_server_port = 3478;
    options.turn_servers = std::move(turn_servers);
    return options;
}

// Splits on '\n' and adds '\n' after each kept line, so a CRLF line keeps its '\r' and input
// without a final break gains one; a candidate line containing " typ host" is dropped.
std::string without_host_candidates(std::string_view sdp) {
    std::string kept;
    std::istringstream lines{std::string(sdp)};
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("a=candidate:") && line.find(" typ host") != std::string::npos) {
            continue;
        }
        kept += line + "\n";
    }
    return kept;
}

namespace {

// ALL returns the description unchanged.
std::string apply_filter(const std::string &sdp, CandidateFilter filter) {
    return filter == CandidateFilter::RELAYED_ONLY ? without_host_candidates(sdp) : sdp;
}

} // namespace

// Each step runs only if the one before it succeeded, and the first failure comes back as text;
// all waits share the one deadline.
std::string set_up_link(LinkPeer &first, LinkPeer &second, std::int64_t request_id,
                        const std::vector<ICEOptions::TurnServer> &first_turn_servers,
                        const std::vector<ICEOptions::TurnServer> &second_turn_servers, CandidateFilter filter,
                        Clock::time_point deadline) {
    const std::int64_t first_id = first.local_player_id();
    const std::int64_t second_id = second.local_player_id();
    // Each side keys its stream by the remote player's id, which is the id the later lookups use.
    if (!first.manager().create_stream(stream_options(request_id, second_id, first_turn_servers))) {
        return "the first side cannot open its stream";
    }
    if (!second.manager().create_stream(stream_options(request_id, first_id, second_turn_servers))) {
        return "the second side cannot open its stream";
    }
    const std::optional<GatheringReport> first_gathered = first.wait_for_gathering(second_id, deadline);
    // This wait starts after the first one, so it gets only the time left before the deadline.
    const std::optional<GatheringReport> second_gathered = second.wait_for_gathering(first_id, deadline);
    if (!first_gathered || !second_gathered) {
        return "gathering did not finish";
    }
    const std::optional<std::string> first_sdp = first.manager().get_ice_sdp_string(second_id);
    const std::optional<std::string> second_sdp = second.manager().get_ice_sdp_string(first_id);
    if (!first_sdp || !second_sdp) {
        return "a side has no local description";
    }
    // Each side applies the other's description; the c_str of the filtered temporary stays valid
    // until the call returns.
    if (!first.manager().connect_ice_player(second_id, apply_filter(*second_sdp, filter).c_str())) {
        return "the first side refused the second's description";
    }
    if (!second.manager().connect_ice_player(first_id, apply_filter(*first_sdp, filter).c_str())) {
        return "the second side refused the first's description";
    }
    return {};
}

std::string connect(LinkPeer &first, LinkPeer &second, std::int64_t request_id,
                    const std::vector<ICEOptions::TurnServer> &turn_servers, CandidateFilter filter,
                    Clock::time_point deadline) {
    // Both sides get the same TURN servers.
    if (std::string failure = set_up_link(first, second, request_id, turn_servers, turn_servers, filter, deadline);
        !failure.empty()) {
        return failure;
    }
    if (!first.wait_for_state(second.local_player_id(), ICEConnectionState::CONNECTED, deadline) ||
        !second.wait_for_state(first.local_player_id(), ICEConnectionState::CONNECTED, deadline)) {
        return "the link did not connect";
    }
    return {};
}

game_events::SerialisedMessage as_message(std::string &bytes) {
    // The message points into bytes, so the string must outlive it; the size is cast to 32 bits.
    return {reinterpret_cast<std::uint8_t *>(bytes.data()), static_cast<std::uint32_t>(bytes.size())};
}

} // namespace juice_link
