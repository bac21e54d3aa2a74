#pragma once
// Ogg Vorbis fixtures made at test time with libvorbisenc.
#include <string>
#include <vector>

// Interleaved samples in -1..1; returns the bytes of a complete Ogg Vorbis file.
std::string EncodeOggVorbis(int channels, int rate, const std::vector<float>& samples);

// Offset of the n-th page (0 holds the identification header), npos when there is none.
std::size_t OggPageOffset(const std::string& bytes, int n);

// Eight seconds of a stereo tone with one byte of its second audio page changed: the page
// fails its checksum and the decoder meets a hole.
std::string CorruptedOggVorbis();

// A sine tone of the given frames, the same on every channel, interleaved.
std::vector<float> SineTone(int channels, int rate, int frames, double frequency, double amplitude);
