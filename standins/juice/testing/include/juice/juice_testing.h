/*
 * Test-only controls of the juice stand-in. Production code never includes this header.
 */
#ifndef JUICE_JUICE_TESTING_H
#define JUICE_JUICE_TESTING_H

#include <juice/juice.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Gather relayed candidates only, so that a link must go through a TURN server.
 * Call before juice_gather_candidates(). */
JUICE_EXPORT int juice_testing_force_relay(juice_agent_t *agent);

#ifdef __cplusplus
}
#endif

#endif /* JUICE_JUICE_TESTING_H */
