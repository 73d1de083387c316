#pragma once

// Lets through at most `rate` actions per second on average and `burst` at once. Time comes
// from the caller (a frame's delta), so the bucket follows the game's clock. Not thread-safe.
class TokenBucket {
public:
    TokenBucket(double rate_per_second, double burst);

    // Adds what `seconds` of time earned, up to the burst.
    void refill(double seconds);
    // Takes one token when there is one.
    bool try_take();

private:
    double rate;
    double capacity;
    double tokens;
};
