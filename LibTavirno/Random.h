#pragma once
// The two random generators of the game.
#include <cstdint>

// A view of the one process-wide MT19937 state: seeding any object reseeds all.
class CRandomMT {
public:
    explicit CRandomMT(std::uint32_t seed) { Seed(seed); }
    void Seed(std::uint32_t seed);
    // The next output modulo n; 0 when n is 0.
    std::uint32_t Next(std::uint32_t n);
};

// A 521-word shift-register generator with a state of its own.
class CRandomGFSR {
public:
    explicit CRandomGFSR(std::uint32_t seed) { Seed(seed); }
    void Seed(std::uint32_t seed);
    // The next word modulo n; 0 when n is 0.
    std::uint32_t Next(std::uint32_t n);
    // fmod(b * a, c) / x over three draws of Next(0x7fffffff).
    double NextReal(double x);

private:
    void Refill();

    enum { Words = 521 };
    std::uint32_t x_[Words] = {};
    int index_ = 0;
};
