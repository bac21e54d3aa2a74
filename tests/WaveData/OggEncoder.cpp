/*
 * Builds Ogg Vorbis test inputs at run time. EncodeOggVorbis sends interleaved float samples
 * through libvorbisenc and collects the Ogg pages into one string. SineTone supplies the samples,
 * and OggPageOffset finds page starts by their "OggS" capture pattern. CorruptedOggVorbis combines
 * all three to change one byte inside a middle page.
 */
#include "OggEncoder.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <vorbis/vorbisenc.h>

std::string EncodeOggVorbis(int channels, int rate, const std::vector<float>& samples)
{
    vorbis_info info;
    vorbis_info_init(&info);
    // Quality 0.4 in VBR mode; a rejected channel count or rate throws before any other state is
    // set up.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.4f) != 0)
        throw std::runtime_error("vorbis_encode_init_vbr");
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);

    std::string bytes;
    ogg_page page;
    auto appendPage = [&] {
        bytes.append(reinterpret_cast<const char*>(page.header), static_cast<std::size_t>(page.header_len));
        bytes.append(reinterpret_cast<const char*>(page.body), static_cast<std::size_t>(page.body_len));
    };

    ogg_packet identification, commentPacket, setup;
    vorbis_analysis_headerout(&dsp, &comment, &identification, &commentPacket, &setup);
    ogg_stream_packetin(&stream, &identification);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &setup);
    // The three header packets are flushed onto their own pages, so audio data starts on a fresh
    // page as Vorbis streams need.
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    // Takes each block the analyser has ready, passes it through the bitrate manager, and writes
    // out pages as packets fill them.
    auto drain = [&] {
        ogg_packet packet;
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page))
                    appendPage();
            }
        }
    };
    // A trailing partial frame is dropped; 5 samples on 2 channels give 2 frames.
    const int frames = static_cast<int>(samples.size()) / channels;
    // Audio is fed in 1024-frame chunks. 5512 frames, for example, go in as five full chunks and
    // one of 392.
    for (int start = 0; start < frames; start += 1024) {
        int count = std::min(1024, frames - start);
        float** buffer = vorbis_analysis_buffer(&dsp, count);
        for (int i = 0; i < count; ++i)
            for (int c = 0; c < channels; ++c)
                buffer[c][i] = samples[static_cast<std::size_t>((start + i) * channels + c)];
        vorbis_analysis_wrote(&dsp, count);
        drain();
    }
    // Writing zero frames marks the end of the stream. The last drain emits the final packets, and
    // the flush writes the partly filled last page.
    vorbis_analysis_wrote(&dsp, 0);
    drain();
    while (ogg_stream_flush(&stream, &page))
        appendPage();

    // State is cleared in the reverse order of its initialisation.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return bytes;
}

std::vector<float> SineTone(int channels, int rate, int frames, double frequency, double amplitude)
{
    std::vector<float> samples;
    samples.reserve(static_cast<std::size_t>(frames * channels));
    for (int i = 0; i < frames; ++i) {
        // Sample i is amplitude times sin(2π·frequency·i/rate), copied to every channel of the
        // frame.
        auto value = static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * frequency * i / rate));
        for (int c = 0; c < channels; ++c)
            samples.push_back(value);
    }
    return samples;
}

std::size_t OggPageOffset(const std::string& bytes, int n)
{
    std::size_t offset = 0;
    for (int i = 0; i <= n && offset != std::string::npos; ++i)
        offset = bytes.find("OggS", i ? offset + 4 : 0);
    return offset;
}

std::string CorruptedOggVorbis()
{
    // Eight seconds of a 440 Hz stereo tone at 22050 Hz gives enough pages for one in the middle
    // to be damaged.
    std::string bytes = EncodeOggVorbis(2, 22050, SineTone(2, 22050, 8 * 22050, 440, 0.5));
    // A fifth page (index 4) must exist so that the damaged page 3 is not the last one.
    if (OggPageOffset(bytes, 4) == std::string::npos)
        throw std::runtime_error("too few pages to lose one in the middle");
    // XOR with 0x5A always changes the byte 100 bytes into page 3.
    bytes[OggPageOffset(bytes, 3) + 100] ^= 0x5A;
    return bytes;
}
