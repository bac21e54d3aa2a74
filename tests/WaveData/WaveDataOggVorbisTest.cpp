/*
 * Encodes sine tones with the OggEncoder helpers and checks that CreateWaveData decodes an Ogg
 * Vorbis stream into 16-bit PCM and releases the stream at once. Damaged or non-Ogg input must
 * throw CWaveDataException and still release the stream exactly once. A last page whose granule
 * position is rewritten to a huge value checks that the announced length does not decide how much
 * is allocated.
 */
#include "OggEncoder.h"
#include "TestStream.h"
#include "WaveData/CreateWaveData.h"
#include "WaveData/WaveDataException.h"
#include "WaveData/WaveDataOggVorbis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct OggCase {
    int channels;
    int rate;
    int frames;
};

class OggCases : public testing::TestWithParam<OggCase> {};

TEST_P(OggCases, DecodesTheWholeFileTo16BitPcm)
{
    const OggCase& c = GetParam();
    const double amplitude = 0.5;
    TestStream stream(EncodeOggVorbis(c.channels, c.rate, SineTone(c.channels, c.rate, c.frames, 440, amplitude)));
    // The probe rewinds a stream that was read before, and keeps it.
    stream.Seek(0, Com::STREAM_SEEK_END, nullptr);
    ASSERT_TRUE(WaveData::IsOggVorbisStream(&stream));
    EXPECT_EQ(stream.References(), 1);

    IWaveData* wave = WaveData::CreateWaveData(&stream);
    // Unlike a RIFF file, the decoded object keeps no reference to the stream.
    EXPECT_EQ(stream.References(), 0) << "decoded at once; the stream is released";
    EXPECT_EQ(stream.OverReleases(), 0);
    ASSERT_TRUE(dynamic_cast<WaveData::CWaveDataOggVorbis*>(wave));
    EXPECT_TRUE(wave->IsValid());

    const Win32::WAVEFORMATEX* format = wave->GetFormat();
    EXPECT_EQ(format->wFormatTag, 1);
    EXPECT_EQ(format->nChannels, c.channels);
    EXPECT_EQ(format->nSamplesPerSec, static_cast<std::uint32_t>(c.rate));
    EXPECT_EQ(format->wBitsPerSample, 16);
    EXPECT_EQ(format->nBlockAlign, c.channels * 2);
    EXPECT_EQ(format->nAvgBytesPerSec, static_cast<std::uint32_t>(c.channels * 2 * c.rate));
    EXPECT_EQ(format->cbSize, 0);
    const int size = wave->GetDataSize();
    // Bytes = frames * channels * 2, so 5512 stereo frames give 22048 bytes.
    EXPECT_EQ(size, c.frames * c.channels * 2);

    // The tone survives the round trip: its RMS level is amplitude / sqrt(2).
    std::vector<std::int16_t> pcm(static_cast<std::size_t>(size / 2));
    ASSERT_TRUE(wave->Read(0, size, pcm.data()));
    double sum = 0;
    for (std::int16_t sample : pcm)
        sum += static_cast<double>(sample) * sample;
    // Dividing by 32768 maps 16-bit full scale to 1, so a tone of amplitude 0.5 should measure
    // about 0.354, within 0.03.
    double rms = std::sqrt(sum / static_cast<double>(pcm.size())) / 32768;
    EXPECT_NEAR(rms, amplitude / std::sqrt(2.0), 0.03);

    char byte;
    // The last byte at size - 1 can be read, while a read at size or at -1 must fail.
    EXPECT_TRUE(wave->Read(size - 1, 1, &byte));
    EXPECT_FALSE(wave->Read(size, 1, &byte));
    EXPECT_FALSE(wave->Read(-1, 1, &byte));
    wave->Release();
}

// Each case is a quarter second, 5512 frames at 22050 and 11025 at 44100, and they are named
// "2ch22050" and "1ch44100".
INSTANTIATE_TEST_SUITE_P(WaveDataOggVorbis, OggCases,
                         testing::Values(OggCase{2, 22050, 5512}, OggCase{1, 44100, 11025}),
                         [](const testing::TestParamInfo<OggCase>& info) {
                             return std::to_string(info.param.channels) + "ch" + std::to_string(info.param.rate);
                         });

// Eight seconds: several audio pages.
std::string LongTone() { return EncodeOggVorbis(2, 22050, SineTone(2, 22050, 8 * 22050, 440, 0.5)); }


TEST(WaveDataOggVorbis, ACorruptedBodyThrowsAndReleasesTheStreamOnce)
{
    TestStream stream(CorruptedOggVorbis());
    ASSERT_TRUE(WaveData::IsOggVorbisStream(&stream));
    EXPECT_THROW(WaveData::CreateWaveData(&stream), WaveData::CWaveDataException);
    EXPECT_EQ(stream.References(), 0);
    EXPECT_EQ(stream.OverReleases(), 0);
}

TEST(WaveDataOggVorbis, AStreamThatIsNotOggThrowsAndReleasesTheStreamOnce)
{
    TestStream stream("RIFF, but not Ogg at all");
    EXPECT_THROW(WaveData::CWaveDataOggVorbis wave(&stream), WaveData::CWaveDataException);
    EXPECT_EQ(stream.References(), 0);
    EXPECT_EQ(stream.OverReleases(), 0);
}

TEST(WaveDataOggVorbis, AnOggFileWithoutAudioPagesThrows)
{
    std::string bytes = LongTone();
    // Cuts the stream at the offset OggPageOffset gives for page 2, so nothing from that page on
    // reaches the decoder.
    TestStream stream(bytes.substr(0, OggPageOffset(bytes, 2)));
    EXPECT_THROW(WaveData::CreateWaveData(&stream), WaveData::CWaveDataException);
    EXPECT_EQ(stream.References(), 0);
    EXPECT_EQ(stream.OverReleases(), 0);
}

// An Ogg page's checksum: CRC-32 of polynomial 0x04C11DB7, unreflected, over the page with
// its checksum field zero.
std::uint32_t OggChecksum(const std::string& page)
{
    // The register starts at zero. Each byte enters the top eight bits and is divided bit by bit,
    // with no reflection and no final inversion.
    std::uint32_t crc = 0;
    for (unsigned char byte : page) {
        crc ^= static_cast<std::uint32_t>(byte) << 24;
        for (int bit = 0; bit < 8; ++bit) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

TEST(WaveDataOggVorbis, AnAnnouncedLengthBeyondWhatDecodesIsNotAllocated)
{
    // The last page claims 64 Mi frames (256 MB of PCM); the stream holds eight seconds.
    std::string bytes = LongTone();
    TestStream whole(bytes);
    IWaveData* full = WaveData::CreateWaveData(&whole);
    const int decoded = full->GetDataSize();
    full->Release();

    // rfind finds the capture pattern of the last page. In its header the granule position is 8
    // little-endian bytes from offset 6, and the checksum is 4 bytes from offset 22.
    std::size_t last = bytes.rfind("OggS");
    // 64 << 20 = 67108864 frames, which at 2 channels of 16 bits would be 256 MiB of PCM.
    std::uint64_t granule = 64u << 20;
    for (int i = 0; i < 8; ++i) bytes[last + 6 + static_cast<std::size_t>(i)] = static_cast<char>(granule >> (8 * i));
    // The checksum is computed with its own field zeroed, then written back little-endian.
    for (int i = 0; i < 4; ++i) bytes[last + 22 + static_cast<std::size_t>(i)] = 0;
    // The sum covers everything from the last "OggS" to the end of the stream.
    std::uint32_t crc = OggChecksum(bytes.substr(last));
    for (int i = 0; i < 4; ++i) bytes[last + 22 + static_cast<std::size_t>(i)] = static_cast<char>(crc >> (8 * i));
    TestStream stream(bytes);
    IWaveData* wave = WaveData::CreateWaveData(&stream);
    // The last packet is no longer cut to the page's position, so a little more decodes.
    const int size = wave->GetDataSize();
    // The size must stay near what the unpatched stream decoded to, within 64 KiB, rather than
    // follow the 256 MiB the page announces.
    EXPECT_GE(size, decoded);
    EXPECT_LT(size, decoded + 64 * 1024);
    char byte = 0;
    EXPECT_TRUE(wave->Read(size - 1, 1, &byte));
    EXPECT_FALSE(wave->Read(size, 1, &byte));
    wave->Release();
}

} // namespace
