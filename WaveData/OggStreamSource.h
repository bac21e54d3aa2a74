#pragma once
// libvorbisfile's view of a stream: the read, seek, close and tell callbacks.
#include "Platform/COM/Com.h"

#include <vorbis/vorbisfile.h>

namespace WaveData {

class COggStreamSource {
public:
    // The stream is rewound; close releases it unless keepStream is set.
    COggStreamSource(Com::IStream* stream, bool keepStream);

    static const ov_callbacks Callbacks;

private:
    static size_t ReadCallback(void* buffer, size_t elementSize, size_t count, void* source);
    static int SeekCallback(void* source, ogg_int64_t offset, int whence);
    static int CloseCallback(void* source);
    static long TellCallback(void* source);

    Com::IStream* stream_;
    bool keepStream_;
};

} // namespace WaveData
