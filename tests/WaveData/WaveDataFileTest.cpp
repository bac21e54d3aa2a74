/*
 * Builds RIFF/WAVE files byte by byte and checks what CWaveDataFile makes of them: format fields,
 * data size, where Read finds the first PCM byte, and whether a stream it owns is released exactly
 * once. Le32 and Le16 write little-endian fields. Chunk wraps a payload with its code, size and
 * pad byte, Riff wraps chunks in the RIFF/WAVE header, and PcmFormat builds a PCM fmt chunk from
 * them. TestStream's counters show each AddRef and Release the object makes.
 */
#include "TestStream.h"
#include "WaveData/CreateWaveData.h"
#include "WaveData/WaveDataFile.h"
#include "support/TempDirectory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string Le32(std::uint32_t value)
{
    // The least significant byte comes first, and each char cast keeps the low eight bits of its
    // shift, so 44100 (0xAC44) becomes AC 44 00 00.
    return {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
            static_cast<char>(value >> 24)};
}
std::string Le16(std::uint16_t value) { return {static_cast<char>(value), static_cast<char>(value >> 8)}; }

// A chunk with its pad byte when the payload is odd; declaredSize overrides the size field.
std::string Chunk(const std::string& code, const std::string& payload, long declaredSize = -1)
{
    // Only the size field follows declaredSize; the payload and its pad stay as given, so
    // declaring 100 over 8 bytes describes a truncated file.
    auto size = declaredSize < 0 ? static_cast<std::uint32_t>(payload.size()) : static_cast<std::uint32_t>(declaredSize);
    return code + Le32(size) + payload + (payload.size() % 2 ? std::string(1, '\0') : std::string());
}

// The RIFF size counts the four "WAVE" bytes plus the chunks, not the eight bytes of the RIFF code
// and size field.
std::string Riff(const std::string& chunks) { return "RIFF" + Le32(static_cast<std::uint32_t>(4 + chunks.size())) + "WAVE" + chunks; }

std::string PcmFormat(int channels, int rate, int bits, const std::string& extension = {})
{
    // Bytes per frame: 2 channels of 16 bits give 4, so the byte rate becomes 44100 * 4 = 176400,
    // which FormatFieldsOfPcm16Stereo checks.
    int align = channels * bits / 8;
    // Any extension follows wBitsPerSample inside the same chunk, so the chunk grows past 16 bytes
    // and its size field counts the extension too.
    return Chunk("fmt ", Le16(1) + Le16(static_cast<std::uint16_t>(channels)) + Le32(static_cast<std::uint32_t>(rate))
                             + Le32(static_cast<std::uint32_t>(rate * align)) + Le16(static_cast<std::uint16_t>(align))
                             + Le16(static_cast<std::uint16_t>(bits)) + extension);
}

const std::string Samples = "\x01\x02\x03\x04\x05\x06\x07\x08";

struct RiffCase {
    const char* name;
    std::string bytes;
    bool valid;
    int channels;
    int bits;
    int dataSize;
    int dataOffset; // of the first PCM byte, checked through Read; -1 when there is no data
};

class RiffCases : public testing::TestWithParam<RiffCase> {};

TEST_P(RiffCases, ReadsTheStructure)
{
    const RiffCase& c = GetParam();
    TestStream stream(c.bytes);
    WaveData::CWaveDataFile wave;
    bool opened = wave.Open(&stream, false);

    EXPECT_EQ(wave.IsValid(), c.valid);
    EXPECT_EQ(wave.GetDataSize(), c.dataSize);
    const Win32::WAVEFORMATEX* format = wave.GetFormat();
    EXPECT_EQ(format->nChannels, c.channels);
    EXPECT_EQ(format->wBitsPerSample, c.bits);
    // Every case, including those that fail to open, expects a format to be returned with cbSize
    // 18.
    EXPECT_EQ(format->cbSize, 18);
    if (c.dataOffset < 0) {
        EXPECT_FALSE(opened);
        char byte;
        EXPECT_FALSE(wave.Read(0, 1, &byte));
        return;
    }
    EXPECT_TRUE(opened);
    std::string read(Samples.size(), '?');
    ASSERT_TRUE(wave.Read(0, static_cast<int>(read.size()), read.data()));
    EXPECT_EQ(read, c.bytes.substr(static_cast<std::size_t>(c.dataOffset), Samples.size()));
    EXPECT_EQ(stream.References(), 1) << "a stream that is not owned stays with its owner";
}

const std::string Stereo16 = PcmFormat(2, 44100, 16);

// Data offsets: the 12-byte RIFF header, the 24-byte fmt chunk and the 8-byte data header put the
// first sample at 44. An 8-byte LIST chunk plus its header moves it to 60, and the 3-byte junk
// chunk with its pad byte (8 + 3 + 1) moves it to 56. The 2-byte extension length plus 22
// extension bytes move it to 68. ThreeChannels is expected invalid yet still readable, while every
// case without a data chunk must fail to open.
INSTANTIATE_TEST_SUITE_P(
    WaveDataFile, RiffCases,
    testing::Values(
        RiffCase{"Stereo16", Riff(Stereo16 + Chunk("data", Samples)), true, 2, 16, 8, 44},
        RiffCase{"Mono8", Riff(PcmFormat(1, 11025, 8) + Chunk("data", Samples)), true, 1, 8, 8, 44},
        RiffCase{"ListBeforeData", Riff(Stereo16 + Chunk("LIST", "INFOabcd") + Chunk("data", Samples)), true, 2, 16, 8,
                 60},
        RiffCase{"OddChunkBeforeData", Riff(Stereo16 + Chunk("junk", "abc") + Chunk("data", Samples)), true, 2, 16, 8,
                 56},
        RiffCase{"ExtendedFormat", Riff(PcmFormat(2, 44100, 16, Le16(22) + std::string(22, 'x')) + Chunk("data", Samples)),
                 true, 2, 16, 8, 68},
        RiffCase{"ThreeChannels", Riff(PcmFormat(3, 44100, 16) + Chunk("data", Samples)), false, 3, 16, 8, 44},
        RiffCase{"NoData", Riff(Stereo16 + Chunk("LIST", "INFO")), false, 0, 0, 0, -1},
        RiffCase{"NoFormat", Riff(Chunk("data", Samples)), false, 0, 0, 0, -1},
        RiffCase{"NotWave", "RIFF" + Le32(12) + "AVI " + Stereo16, false, 0, 0, 0, -1},
        RiffCase{"CutHeader", "RIFF" + Le32(100), false, 0, 0, 0, -1},
        RiffCase{"NeitherRiffNorOgg", "plain text, not a sound", false, 0, 0, 0, -1},
        RiffCase{"Empty", "", false, 0, 0, 0, -1}),
    [](const testing::TestParamInfo<RiffCase>& info) { return info.param.name; });

// The data chunk's size field is overridden to 100 while only the 8 sample bytes follow, so the
// file ends inside the chunk.
TEST(WaveDataFile, OffersOnlyTheBytesATruncatedFileHoldsAndZeroFillsReadsBeyond)
{
    // The data chunk claims 100 bytes; the file holds 8 of them.
    TestStream stream(Riff(Stereo16 + Chunk("data", Samples, 100)));
    WaveData::CWaveDataFile wave;
    ASSERT_TRUE(wave.Open(&stream, false));
    EXPECT_TRUE(wave.IsValid());
    EXPECT_EQ(wave.GetDataSize(), 8);

    std::string middle(4, '?');
    // Bytes 2 to 5 lie wholly inside what the file holds and must come back unchanged.
    ASSERT_TRUE(wave.Read(2, 4, middle.data()));
    EXPECT_EQ(middle, Samples.substr(2, 4));

    std::string tail(8, '?');
    ASSERT_TRUE(wave.Read(4, 8, tail.data()));
    // Reading 8 bytes from offset 4 runs past the 8 held bytes, so the test expects the last four
    // samples followed by four zero bytes.
    EXPECT_EQ(tail, Samples.substr(4) + std::string(4, '\0'));

    // A negative offset and a negative size must each make Read fail.
    EXPECT_FALSE(wave.Read(-1, 4, tail.data()));
    EXPECT_FALSE(wave.Read(0, -4, tail.data()));
}

TEST(WaveDataFile, ADeclaredSizeBeyondTheFileIsNotBelieved)
{
    // 44 bytes whose data chunk declares 2 GiB, and nothing after it.
    std::ifstream in(SourceDirectory() + "/tests/WaveData/fixtures/data-size-2-gib.wav", std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The fixture must be exactly the 44-byte header. Open is expected to succeed, but the data
    // size must be 0 and the file invalid.
    ASSERT_EQ(bytes.size(), 44u);
    TestStream stream(bytes);
    WaveData::CWaveDataFile wave;
    ASSERT_TRUE(wave.Open(&stream, false));
    EXPECT_EQ(wave.GetDataSize(), 0);
    EXPECT_FALSE(wave.IsValid());
}

TEST(WaveDataFile, FormatFieldsOfPcm16Stereo)
{
    TestStream stream(Riff(Stereo16 + Chunk("data", Samples)));
    WaveData::CWaveDataFile wave;
    ASSERT_TRUE(wave.Open(&stream, false));
    const Win32::WAVEFORMATEX* format = wave.GetFormat();
    EXPECT_EQ(format->wFormatTag, 1);
    EXPECT_EQ(format->nSamplesPerSec, 44100u);
    EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
    EXPECT_EQ(format->nBlockAlign, 4);
}

TEST(WaveDataFile, OpeningByFileNameIsNotOffered)
{
    WaveData::CWaveDataFile wave;
    // Opening by file name is expected to fail without any file being present.
    EXPECT_FALSE(wave.Open("GameData/SOUND/Shutter.wav"));
}

TEST(WaveDataFile, AnOwnedStreamIsReleasedOnceWhenTheObjectEnds)
{
    TestStream stream(Riff(Stereo16 + Chunk("data", Samples)));
    // CreateWaveData takes over the test's one reference: the count stays 1 while the object lives
    // and reaches 0 on its Release, with no over-release.
    IWaveData* wave = WaveData::CreateWaveData(&stream);
    EXPECT_TRUE(wave->IsValid());
    EXPECT_EQ(stream.References(), 1);
    wave->Release();
    EXPECT_EQ(stream.References(), 0);
    EXPECT_EQ(stream.OverReleases(), 0);
}

TEST(WaveDataFile, AFailedOpenReleasesAnOwnedStreamAtOnce)
{
    TestStream stream("neither");
    IWaveData* wave = WaveData::CreateWaveData(&stream);
    EXPECT_FALSE(wave->IsValid());
    EXPECT_EQ(wave->GetDataSize(), 0);
    // A stream that is neither RIFF nor Ogg must already be released when CreateWaveData returns,
    // and the later Release of the object must not release it again.
    EXPECT_EQ(stream.References(), 0);
    wave->Release();
    EXPECT_EQ(stream.OverReleases(), 0);
}

TEST(WaveDataFile, ReopeningClosesTheStreamHeldBefore)
{
    TestStream first(Riff(Stereo16 + Chunk("data", Samples)));
    TestStream second(Riff(PcmFormat(1, 8000, 8) + Chunk("data", "ab")));
    // Heap-allocated because Release ends the object. Each Open is passed true, so the second Open
    // must drop the first stream, and the final Release must drop the second.
    auto* wave = new WaveData::CWaveDataFile;
    ASSERT_TRUE(wave->Open(&first, true));
    ASSERT_TRUE(wave->Open(&second, true));
    EXPECT_EQ(first.References(), 0);
    EXPECT_EQ(wave->GetDataSize(), 2);
    wave->Release();
    EXPECT_EQ(second.References(), 0);
}

TEST(WaveDataFile, TheOggProbeKeepsARiffStream)
{
    TestStream stream(Riff(Stereo16 + Chunk("data", Samples)));
    // The probe must neither keep nor release a stream it rejects, and a null stream is simply not
    // Ogg.
    EXPECT_FALSE(WaveData::IsOggVorbisStream(&stream));
    EXPECT_EQ(stream.References(), 1);
    EXPECT_FALSE(WaveData::IsOggVorbisStream(nullptr));
}

} // namespace
