// Upload requests as the ranking server reads them: the form, the record blob and its form.
#include "Communication/Server/RankingServer.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// Reads the test key from the source tree's fixtures; a missing file gives an empty key.
std::string PrivateKey()
{
    std::ifstream in(PAVEK_SOURCE_DIR "/tests/Communication/fixtures/ranking-test-private.pem");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Read once per process, since a static local is initialised only on the first call.
    static const std::string key = PrivateKey();
    std::map<std::string, std::string> pairs;
    if (!RankingServer::ParseForm(std::string(reinterpret_cast<const char*>(data), size), pairs))
        return 0;
    auto blob = pairs.find("data");
    std::string form;
    // Only a form with a data field that decrypts with the key has its decrypted content parsed as
    // a second form, whose result is unused.
    if (blob != pairs.end() && RankingServer::DecryptRecord(key, blob->second, form)) {
        std::map<std::string, std::string> fields;
        RankingServer::ParseForm(form, fields);
    }
    return 0;
}
