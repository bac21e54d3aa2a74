/*
 * Tests of the client's record encoding: URL escaping, the parameter form, the record form with
 * its digest form nested inside, the session key, RC4, RSA key encryption, and the encrypted
 * record blob and body as the ranking server reads them back. FixedTick pins the tick count that
 * the session key depends on, so expected values stay fixed. Hex turns binary results into text
 * that can be compared.
 */
#include "Communication/Crypto.h"
#include "Communication/DigestList.h"
#include "Storage/MemoryBlock.h"
#include "Communication/ParameterList.h"
#include "Communication/RecordForm.h"
#include "Communication/Server/RankingServer.h"
#include "Communication/TestKey.h"
#include "Platform/COM/Com.h"
#include "Platform/Win32/Kernel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstring>

namespace {

// Writes two lowercase digits per byte, high nibble first, so the byte 0xA5 becomes "a5". Reading
// each byte as unsigned char keeps high bytes from being shifted as negative values.
std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (unsigned char c : bytes) {
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

class FixedTick {
public:
    // Installs a tick source that always returns tick. The destructor puts back the default with
    // an empty function, so a scoped FixedTick must end before the next one starts.
    explicit FixedTick(std::uint64_t tick) { Win32::SetTickSource([tick] { return tick; }); }
    ~FixedTick() { Win32::SetTickSource({}); }
};

TEST(UrlEncode, KeepsOnlyAsciiLettersAndDigits)
{
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {"A B", "A%20B"},
        {"_", "%5F"},
        {"%", "%25"},
        {"\x82\xA0", "%82%A0"},
        {"azAZ09", "azAZ09"},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"", ""},
    };
    // Every byte other than an ASCII letter or digit becomes %XX in uppercase hex, including '_',
    // '%', zero and high bytes. An empty input stays empty.
    for (const auto& c : cases)
        EXPECT_EQ(UrlEncode(c.bytes), c.text);
}

TEST(UrlEncode, IgnoresTheLocale)
{
    const char* previous = std::setlocale(LC_CTYPE, nullptr);
    // The locale name is copied into a string because the pointer setlocale returned may be
    // overwritten by its next call.
    std::string saved = previous ? previous : "C";
    // In a Latin-1 locale the C library calls 0xE9 a letter; the server's form must not change.
    if (!std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") && !std::setlocale(LC_CTYPE, "de_DE.ISO-8859-1"))
        GTEST_SKIP() << "no Latin-1 locale installed (tools/setup makes one)";
    // Makes sure the locale really counts 0xE9 as a letter, so the check below means something.
    EXPECT_TRUE(std::isalnum(0xE9));
    EXPECT_EQ(UrlEncode("\xE9"), "%E9");
    // Runs whatever the expectations found, because EXPECT failures do not leave the test. Only
    // the skip above returns before the locale is restored.
    std::setlocale(LC_CTYPE, saved.c_str());
}

TEST(ParameterList, SerialisesInNameOrderReplacingRepeatedNames)
{
    CParameterList form;
    EXPECT_EQ(form.Serialize(), "");
    form.SetString("b", "2");
    form.SetInt("a", -7);
    form.SetBytes("c", std::string("\0", 1));
    form.SetString("b", "x y");
    // Names come out sorted, the second SetString of "b" replaced the first value, and '-' and the
    // space are escaped like any other byte that is not a letter or digit.
    EXPECT_EQ(form.Serialize(), "a=%2D7&b=x%20y&c=%00");
}

TEST(RecordForm, SerialisesTheFieldsInNameOrder)
{
    CRecordFields fields{"s1", 3, 2, 61000, "ABC"};
    EXPECT_EQ(SerializeRecordForm(fields, nullptr),
              "bike=2&course=3&hashes=&session%5Fid=s1&time=61000&username=ABC&version=20050916");
    CDigestList empty;
    // An empty digest list serialises like no list at all: an empty hashes field.
    EXPECT_EQ(SerializeRecordForm(fields, &empty), SerializeRecordForm(fields, nullptr));
}

TEST(RecordForm, EscapesTheDigestFormTwiceAndTheUserNameByteByByte)
{
    Storage::CMemoryBlockImpl course("abc", 3);
    CDigestList digests;
    digests.Add("GameData/Course/Course01.txt", course);
    std::string digest = Md5Hex("abc", 3);
    CParameterList digestForm;
    digestForm.Merge(digests);
    // The digest name "GameData/Course/Course01.txt" becomes the key "Course_Course01.txt", whose
    // '_' and '.' are then escaped.
    EXPECT_EQ(digestForm.Serialize(), "Course%5FCourse01%2Etxt=" + digest);

    CRecordFields fields{"s1", 3, 2, 61000, "A B\x83\x5C"};
    std::string form = SerializeRecordForm(fields, &digests);
    // Inside the record form, the already escaped digest form is escaped a second time: each '%'
    // becomes %25 and '=' becomes %3D.
    EXPECT_NE(form.find("hashes=Course%255FCourse01%252Etxt%3D" + digest + "&"), std::string::npos) << form;
    // The user name is escaped one byte at a time, so 0x83 0x5C gives %83%5C and the pair is not
    // read as one character.
    EXPECT_NE(form.find("username=A%20B%83%5C&"), std::string::npos) << form;
}

TEST(SessionKey, IsTheMd5OfSessionIdAndTickCount)
{
    {
        FixedTick tick(12345);
        EXPECT_EQ(Hex(MakeSessionKey("s1")), "c11ee719e86e573a341a9bbe9e293701");
        // The text ends at the first zero byte of the session id.
        EXPECT_EQ(MakeSessionKey(std::string("s1\0zz", 5)), MakeSessionKey("s1"));
    }
    std::string first, second;
    {
        FixedTick tick(1000);
        first = MakeSessionKey("s1");
    }
    {
        FixedTick tick(1001);
        second = MakeSessionKey("s1");
    }
    // Tick counts one apart give different keys for the same session id.
    EXPECT_NE(first, second);
}

TEST(Rc4Encrypt, MatchesTheKnownAnswer)
{
    EXPECT_EQ(Hex(Rc4Encrypt("Key", "Plaintext")), "bbf316e8d940af0ad3");
    EXPECT_EQ(Rc4Encrypt("Key", ""), "");
}

TEST(RsaEncryptKey, TheBuiltInKeyIsA1024BitPkcs1Key)
{
    EXPECT_EQ(std::strlen(RankingPublicKey), 251u);
    EXPECT_EQ(std::string(RankingPublicKey).rfind("-----BEGIN RSA PUBLIC KEY-----\n", 0), 0u);
    // With a 1024-bit key, the encrypted key block is 128 bytes long.
    EXPECT_EQ(RsaEncryptKey(std::string(16, 'k')).size(), 128u);
}

TEST(RsaEncryptKey, AnUnreadableKeyThrowsFailure)
{
    const char* broken[] = {"", "-----BEGIN RSA PUBLIC KEY-----\nAAAA\n-----END RSA PUBLIC KEY-----\n",
                            // The other public key form is not what the client reads.
                            "-----BEGIN PUBLIC KEY-----\nMIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQ==\n-----END PUBLIC KEY-----\n"};
    for (const char* pem : broken) {
        try {
            RsaEncryptKey(std::string(16, 'k'), pem);
            ADD_FAILURE() << "no failure for " << pem;
        } catch (long code) {
            EXPECT_EQ(code, Com::E_FAIL);
        }
    }
}

TEST(RsaEncryptKey, AKeyTooLongForOaepThrowsFailure)
{
    try {
        // 100 bytes are more than the padding lets fit into one 128-byte block.
        RsaEncryptKey(std::string(100, 'k'));
        ADD_FAILURE();
    } catch (long code) {
        EXPECT_EQ(code, Com::E_FAIL);
    }
}

TEST(EncryptRecord, TheTestPrivateKeyRecoversTheForm)
{
    std::string form = "bike=2&course=3&hashes=&session%5Fid=s1&time=61000&username=ABC&version=20050916";
    std::string blob = EncryptRecord("s1", form);
    // The blob is the RC4 cipher text, as long as the form, followed by the 128-byte key block.
    ASSERT_EQ(blob.size(), form.size() + 128);
    EXPECT_NE(blob.substr(0, form.size()), form);
    std::string decrypted;
    ASSERT_TRUE(RankingServer::DecryptRecord(TestPrivateKey(), blob, decrypted));
    EXPECT_EQ(decrypted, form);
}

TEST(EncryptRecord, TheBodyIsOneDataFieldOfTheEscapedBlob)
{
    // The fixed tick makes the session key inside MakeRecordBody the same as the one computed at
    // the end of this test.
    FixedTick tick(777);
    std::string form = "time=1";
    std::string body = MakeRecordBody("s1", form);
    ASSERT_EQ(body.rfind("data=", 0), 0u);
    std::map<std::string, std::string> pairs;
    ASSERT_TRUE(RankingServer::ParseForm(body, pairs));
    ASSERT_EQ(pairs.size(), 1u);
    // ParseForm has already undone the escaping, so the data field holds the raw blob.
    EXPECT_EQ(pairs["data"].size(), form.size() + 128);
    EXPECT_EQ(pairs["data"].substr(0, form.size()), Rc4Encrypt(MakeSessionKey("s1"), form));
}

} // namespace
