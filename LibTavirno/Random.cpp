/*
 * Two generators: CRandomMT forwards to one function-local MersenneTwister shared by the whole
 * process, so every CRandomMT draws from and reseeds the same sequence. CRandomGFSR keeps its own
 * 521-word table and refills it in place, a whole table at a time. Both reduce an output with a
 * plain modulo, so Next(n) gives 0 to n - 1.
 */
#include "LibTavirno/Random.h"

#include <cmath>

namespace {

// Standard MT19937.
class MersenneTwister {
public:
    void Seed(std::uint32_t seed)
    {
        state_[0] = seed;
        for (int i = 1; i < N; ++i)
            state_[i] = 1812433253u * (state_[i - 1] ^ (state_[i - 1] >> 30)) + static_cast<std::uint32_t>(i);
        index_ = N;
    }

    std::uint32_t Next()
    {
        // Only the initial N + 1 reaches this: Next on a generator that was never seeded first
        // seeds it with 5489.
        if (index_ > N)
            Seed(5489u);
        if (index_ >= N)
            Twist();
        std::uint32_t y = state_[index_++];
        y ^= y >> 11;
        y ^= (y << 7) & 0x9d2c5680u;
        y ^= (y << 15) & 0xefc60000u;
        y ^= y >> 18;
        return y;
    }

private:
    enum { N = 624, M = 397 };

    void Twist()
    {
        for (int i = 0; i < N; ++i) {
            std::uint32_t y = (state_[i] & 0x80000000u) | (state_[(i + 1) % N] & 0x7fffffffu);
            state_[i] = state_[(i + M) % N] ^ (y >> 1) ^ ((y & 1u) ? 0x9908b0dfu : 0u);
        }
        index_ = 0;
    }

    std::uint32_t state_[N] = {};
    int index_ = N + 1; // not seeded yet
};

MersenneTwister& SharedState()
{
    static MersenneTwister state;
    return state;
}

} // namespace

void CRandomMT::Seed(std::uint32_t seed) { SharedState().Seed(seed); }

std::uint32_t CRandomMT::Next(std::uint32_t n)
{
    // A draw is taken even when n is 0, so Next(0) still moves the shared sequence on.
    std::uint32_t value = SharedState().Next();
    return n == 0 ? 0 : value % n;
}

void CRandomGFSR::Seed(std::uint32_t seed)
{
    // With index_ on the last word, the first Next steps past the end, refills the table and
    // returns word 0.
    index_ = Words - 1;
    // Seeds 0 and 1 therefore give the same sequence.
    if (seed == 0)
        seed = 1;
    std::uint32_t u = 0;
    for (int word = 0; word <= 16; ++word) {
        for (int bit = 0; bit < 32; ++bit) {
            seed = seed * 1566083941u + 1u;
            u = (u >> 1) | (seed & 1u);
        }
        x_[word] = u;
    }
    x_[16] = x_[15] ^ (x_[16] << 23) ^ (x_[0] >> 9);
    for (int i = 17; i < Words; ++i)
        x_[i] = (x_[i - 17] << 23) ^ x_[i - 1] ^ (x_[i - 16] >> 9);
    Refill();
    Refill();
    Refill();
}

void CRandomGFSR::Refill()
{
    for (int i = 0; i < 32; ++i)
        x_[i] ^= x_[i + 489];
    for (int i = 32; i < Words; ++i)
        x_[i] ^= x_[i - 32];
}

std::uint32_t CRandomGFSR::Next(std::uint32_t n)
{
    if (++index_ >= Words) {
        Refill();
        index_ = 0;
    }
    return n == 0 ? 0 : x_[index_] % n;
}

double CRandomGFSR::NextReal(double x)
{
    double a = Next(0x7fffffff);
    double b = Next(0x7fffffff);
    double c = Next(0x7fffffff);
    return std::fmod(b * a, c) / x;
}
