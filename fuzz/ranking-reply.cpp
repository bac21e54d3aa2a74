// The ranking server's replies as the client reads them.
#include "Communication/CommunicatorImpl.h"
#include "Platform/Win32/Kernel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Com::IStream* stream = nullptr;
    Com::CreateStreamOnHGlobal(&stream);
    stream->Write(data, static_cast<Com::ULONG>(size), nullptr);
    stream->Seek(0, Com::STREAM_SEEK_SET, nullptr);
    // A reply too large for the protocol, or with a status other than 0, is the server's error.
    try {
        Communication::Reply reply = Communication::ParseReply(stream);
        Communication::CCommunicatorImpl::CheckStatus(reply);
        auto rank = reply.find("rank");
        if (rank != reply.end())
            Win32::AsciiToInt(rank->second.c_str());
    } catch (const Communication::ServerError&) {
    }
    stream->Release();
    return 0;
}
