// g++ marks every basic block with a __sanitizer_cov_trace_pc call, which libFuzzer does not
// count. The link wraps that symbol to here: each edge (previous block, this block) bumps one
// 8-bit counter of a table handed to libFuzzer as a module of its own.
#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t EdgeCount = 1 << 16;

std::uint8_t counters[EdgeCount];
// libFuzzer wants a (pc, flags) pair per counter; the slots stand in for the pcs.
std::uintptr_t pcs[EdgeCount * 2];
thread_local std::uintptr_t previous;

} // namespace

extern "C" {

void __sanitizer_cov_8bit_counters_init(std::uint8_t* begin, std::uint8_t* end);
void __sanitizer_cov_pcs_init(const std::uintptr_t* begin, const std::uintptr_t* end);

__attribute__((no_sanitize_coverage)) void __wrap___sanitizer_cov_trace_pc()
{
    auto here = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    here = (here >> 4) ^ (here << 8);
    counters[(here ^ previous) % EdgeCount]++;
    previous = here >> 1;
}

// g++ also reports floating-point comparisons, which libFuzzer has no use for.
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float, float) {}
__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double, double) {}

} // extern "C"

namespace {

__attribute__((constructor, no_sanitize_coverage)) void RegisterCounters()
{
    for (std::size_t i = 0; i < EdgeCount; ++i)
        pcs[i * 2] = i + 1;
    __sanitizer_cov_8bit_counters_init(counters, counters + EdgeCount);
    __sanitizer_cov_pcs_init(pcs, pcs + EdgeCount * 2);
}

} // namespace
