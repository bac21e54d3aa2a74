#pragma once
// The private half of the built-in public key; only tests and tools/ranking-server hold it.
#include "support/TempDirectory.h"

#include <fstream>
#include <sstream>
#include <string>

inline std::string TestPrivateKey()
{
    std::ifstream in(SourceDirectory() + "/tests/Communication/fixtures/ranking-test-private.pem", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
