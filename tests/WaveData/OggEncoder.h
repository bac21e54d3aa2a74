#pragma once
// Ogg Vorbis fixtures made at test time with libvorbisenc.
#include <string>
#include <vector>

// Interleaved samples in -1..1; returns the bytes of a complete Ogg Vorbis file.
std::string EncodeOggVorbis(int channels, int rate, const std::vector<float>& samples);

// A sine tone of the given frames, the same on every channel, interleaved.
std::vector<float> SineTone(int channels, int rate, int frames, double frequency, double amplitude);
