#pragma once
// The factory of wave data over a stream of a sound file.
#include "Platform/COM/Com.h"
#include "WaveData/IWaveData.h"

namespace WaveData {

// Takes over the caller's reference to the stream. Ogg Vorbis is decoded (a broken one throws
// CWaveDataException); anything else is read as RIFF WAVE, invalid when it is not one.
IWaveData* CreateWaveData(Com::IStream* stream);

// Probes the rewound stream without taking its reference.
bool IsOggVorbisStream(Com::IStream* stream);

} // namespace WaveData
