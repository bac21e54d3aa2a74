/*
 * Picks the decoder by probing the stream: Ogg Vorbis when libvorbisfile's test accepts it, the
 * RIFF WAVE reader otherwise.
 */
#include "WaveData/CreateWaveData.h"

#include "WaveData/OggStreamSource.h"
#include "WaveData/WaveDataFile.h"
#include "WaveData/WaveDataOggVorbis.h"

namespace WaveData {

IWaveData* CreateWaveData(Com::IStream* stream)
{
    if (IsOggVorbisStream(stream))
        return new CWaveDataOggVorbis(stream);
    auto* file = new CWaveDataFile;
    file->Open(stream, true);
    return file;
}

bool IsOggVorbisStream(Com::IStream* stream)
{
    if (!stream)
        return false;
    // keepStream is set, so closing the test file leaves the caller's reference in place; the
    // source also rewinds the stream.
    COggStreamSource source(stream, true);
    OggVorbis_File file{};
    if (ov_test_callbacks(&source, &file, nullptr, 0, COggStreamSource::Callbacks) != 0)
        return false;
    // ov_clear calls the close callback, which keeps the stream here.
    ov_clear(&file);
    return true;
}

} // namespace WaveData
