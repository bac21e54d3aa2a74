// Parses server replies of growing size: the time per byte stays flat when the parse is
// linear. The ratio is the per-byte time of a 1 MB reply over that of a 4 KB one.
#include "Communication/CommunicatorImpl.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <time.h>

namespace {

double Seconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Seconds per byte, best of a few runs.
double PerByte(std::size_t size)
{
    std::string reply = "status=0";
    while (reply.size() < size)
        reply += "&n" + std::to_string(reply.size()) + "=v%41";
    double best = 1e9;
    std::size_t checksum = 0;
    for (int run = 0; run < 5; ++run) {
        double start = Seconds();
        checksum += Communication::ParseReply(std::string_view(reply)).size();
        best = std::min(best, Seconds() - start);
    }
    if (checksum == 0)
        std::printf("ranking: empty parse\n");
    return best / static_cast<double>(reply.size());
}

} // namespace

int main()
{
    double small = PerByte(4 * 1024);
    double large = PerByte(1024 * 1024);
    std::printf("ranking: reply parse MB/s = %.1f\n", 1.0 / large / (1024.0 * 1024.0));
    std::printf("ranking: ratio = %.2f\n", large / small);
    return 0;
}
