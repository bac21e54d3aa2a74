#pragma once
#include <exception>

namespace WaveData {

// Thrown by value when a sound file cannot be read or decoded.
class CWaveDataException : public std::exception {
public:
    const char* what() const noexcept override { return "Wave Data Exception"; }
};

} // namespace WaveData
