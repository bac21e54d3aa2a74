// The encrypted record must reach the server byte for byte, whatever bytes the
// session key, the cipher text and the key block happen to hold.
#include "Communication/Crypto.h"
#include "Communication/ParameterList.h"
#include "Communication/Server/RankingServer.h"
#include "Communication/Server/RecordDecryptor.h"
#include "Communication/TestKey.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::string EveryByteValue()
{
    std::string bytes;
    for (int value = 0; value < 256; ++value)
        bytes += static_cast<char>(value);
    return bytes;
}

// What the server finds in the "data" field of the body the client makes of these bytes.
std::string ThroughTheBody(const std::string& bytes)
{
    CParameterList body;
    body.SetBytes("data", bytes);
    std::map<std::string, std::string> pairs;
    EXPECT_TRUE(RankingServer::ParseForm(body.Serialize(), pairs));
    EXPECT_EQ(pairs.size(), 1u);
    return pairs["data"];
}

const std::string form = "bike=2&course=3&hashes=&session%5Fid=s1&time=61000&username=ABC&version=20050916";

// The record as the client builds it, with the session key chosen, read back as the server does.
std::string Recovered(const std::string& key, const std::string& keyBlock)
{
    std::string decrypted;
    EXPECT_TRUE(RankingServer::DecryptRecord(TestPrivateKey(), ThroughTheBody(Rc4Encrypt(key, form) + keyBlock), decrypted));
    return decrypted;
}

TEST(RecordBlob, EveryByteValueSurvivesTheBody)
{
    const std::string cases[] = {
        EveryByteValue(),
        std::string("\0\0", 2),
        "%25%2B+&=%",
        std::string(1, '\x80') + "\xFF\x7F",
    };
    for (const std::string& bytes : cases)
        EXPECT_EQ(ThroughTheBody(bytes), bytes);
}

TEST(RecordBlob, SessionKeysOfAnyBytesRecoverTheForm)
{
    const std::string keys[] = {
        std::string(16, '\0'),  std::string(16, '%'),    std::string(16, '+'),
        std::string(16, '&'),   std::string(16, '='),    std::string(16, '\xFF'),
        std::string(16, '\x80'), std::string("\0%+&=\x80\xFF\x7F\0%+&=\x80\xFF\x7F", 16),
        std::string("abcdefghijklmno\0", 16),
    };
    for (const std::string& key : keys) {
        ASSERT_EQ(key.size(), 16u);
        EXPECT_EQ(Recovered(key, RsaEncryptKey(key)), form) << UrlEncode(key);
    }
}

TEST(RecordBlob, AKeyBlockWithALeadingZeroByteDecrypts)
{
    // One block in 256 starts with a zero byte; a length taken as a number or a C string would lose it.
    const std::string key = "0123456789abcdef";
    std::string block;
    for (int attempt = 0; attempt < 8192 && (block.empty() || block[0] != '\0'); ++attempt)
        block = RsaEncryptKey(key);
    ASSERT_EQ(block[0], '\0');
    ASSERT_EQ(block.size(), 128u);
    EXPECT_EQ(Recovered(key, block), form);
}

const std::string key = "0123456789abcdef";

// The blob of the form under the key, with its key block cut or altered.
std::vector<std::string> BadBlobs(const std::string& blob)
{
    std::string altered = blob;
    altered.back() = static_cast<char>(altered.back() ^ 1);
    return {blob.substr(0, blob.size() - 3), altered, blob.substr(blob.size() - 127), std::string(128, '\x5A')};
}

TEST(RecordBlob, ACutOrAlteredKeyBlockIsRefused)
{
    for (const std::string& bad : BadBlobs(Rc4Encrypt(key, form) + RsaEncryptKey(key))) {
        std::string decrypted;
        EXPECT_FALSE(RankingServer::DecryptRecord(TestPrivateKey(), bad, decrypted));
    }
}

TEST(RecordBlob, RefusedBlobsLeaveTheDecryptionReadyForTheNext)
{
    // Garbage costs its sender nothing: it must not cost the server a context set up anew.
    RankingServer::CRecordDecryptor decryptor(TestPrivateKey());
    const std::string blob = Rc4Encrypt(key, form) + RsaEncryptKey(key);
    std::string decrypted, sessionKey;
    for (int round = 0; round < 3; ++round)
        for (const std::string& bad : BadBlobs(blob))
            EXPECT_FALSE(decryptor.Decrypt(bad, decrypted, sessionKey));
    ASSERT_TRUE(decryptor.Decrypt(blob, decrypted, sessionKey));
    EXPECT_EQ(decrypted, form);
    EXPECT_EQ(sessionKey, key);
    EXPECT_EQ(decryptor.ContextsMade(), 1u);
}

} // namespace
