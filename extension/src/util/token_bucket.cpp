#include "util/token_bucket.h"

#include <algorithm>
#include <cmath>

TokenBucket::TokenBucket(double rate_per_second, double burst)
    : rate(rate_per_second), capacity(burst), tokens(burst) {}

void TokenBucket::refill(double seconds) {
    // A frame's delta is never negative or endless; anything else earns nothing.
    if (!std::isfinite(seconds) || seconds <= 0.0) {
        return;
    }
    tokens = std::min(capacity, tokens + seconds * rate);
}

bool TokenBucket::try_take() {
    if (tokens < 1.0) {
        return false;
    }
    tokens -= 1.0;
    return true;
}
