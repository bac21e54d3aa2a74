/*
 * Keeps one input sample per step in a growable array indexed by step number, and moves it to and
 * from a file. The file holds a 4-byte seed, a 2-byte count (or 0xFFFF followed by a 4-byte
 * count), then 24 bytes per record. Header integers are written little-endian; records are written
 * as their in-memory bytes and read back field by field. Load checks the whole file before
 * replacing the seed and records, so a failed load leaves the recorder as it was.
 */
#include "Engine/Input/IgaRecorder.h"

#include "Platform/MFC/Exception.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <memory>

namespace Engine {

namespace {

using CFilePtr = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The archive writes its integers little-endian whatever the machine.
void PutLittle(std::vector<unsigned char>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::uint64_t GetLittle(const unsigned char* in, int bytes)
{
    std::uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

// A sample as the mouse gives it, -1 to 1; one that is not a number is no input.
double MouseOffset(double value)
{
    return std::isnan(value) ? 0.0 : std::clamp(value, -1.0, 1.0);
}

} // namespace

CIgaRecorder::SRecord& CIgaRecorder::At(std::size_t step)
{
    // A step past the end grows the array to reach it, filling any gap with zero samples.
    if (records_.size() <= step)
        records_.resize(step + 1);
    return records_[step];
}

void CIgaRecorder::Record(std::size_t step, double x, double y, int buttons)
{
    SRecord& record = At(step);
    record.x = x;
    record.y = y;
    record.buttons = buttons;
}

// Flags are ORed in, so flags added to the same step accumulate, and Record leaves them untouched.
void CIgaRecorder::AddFlags(std::size_t step, std::int32_t flags) { At(step).flags |= flags; }

CIgaRecorder::SRecord CIgaRecorder::Playback(std::size_t step) const
{
    // A step past the end plays back as no movement, no buttons and no flags.
    return step < records_.size() ? records_[step] : SRecord{};
}

void CIgaRecorder::Save() const
{
    std::vector<unsigned char> data;
    PutLittle(data, static_cast<std::uint32_t>(seed_), 4);
    std::uint64_t count = records_.size();
    // Counts below 0xFFFF take two bytes. 0xFFFF and above are written as that marker followed by
    // four bytes, so the marker is never read as a count; e.g. 70000 becomes FF FF then 70 11 01
    // 00.
    if (count < 0xFFFF) {
        PutLittle(data, count, 2);
    } else {
        PutLittle(data, 0xFFFF, 2);
        PutLittle(data, count, 4);
    }
    for (const SRecord& record : records_) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
        data.insert(data.end(), bytes, bytes + sizeof(SRecord));
    }
    CFilePtr file(std::fopen(fileName_.c_str(), "wb"), std::fclose);
    // A short write throws just as a failed open does; CFilePtr closes the file either way.
    if (!file || std::fwrite(data.data(), 1, data.size(), file.get()) != data.size())
        throw new CFileException(fileName_.c_str());
}

void CIgaRecorder::Load()
{
    CFilePtr file(std::fopen(fileName_.c_str(), "rb"), std::fclose);
    if (!file)
        throw new CFileException(fileName_.c_str());
    // Every read must be complete, so a truncated file throws instead of leaving a partial header.
    auto read = [&](void* buffer, std::size_t size) {
        if (std::fread(buffer, 1, size, file.get()) != size)
            throw new CFileException(fileName_.c_str());
    };
    unsigned char header[4];
    read(header, 4);
    std::int32_t seed = static_cast<std::int32_t>(GetLittle(header, 4));
    read(header, 2);
    std::uint64_t count = GetLittle(header, 2);
    if (count == 0xFFFF) {
        read(header, 4);
        count = GetLittle(header, 4);
    }
    // A short file must not make a huge array from its count.
    long here = std::ftell(file.get());
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        throw new CFileException(fileName_.c_str());
    long size = std::ftell(file.get());
    // The remaining bytes must hold count records of 24 bytes each before anything is allocated.
    // Then the position is set back to the first record.
    if (here < 0 || size < here || static_cast<std::uint64_t>(size - here) < count * sizeof(SRecord) ||
        std::fseek(file.get(), here, SEEK_SET) != 0)
        throw new CFileException(fileName_.c_str());
    std::vector<SRecord> records(count);
    for (SRecord& record : records) {
        unsigned char bytes[sizeof(SRecord)];
        read(bytes, sizeof bytes);
        // Fields are decoded from bytes 0-7, 8-15, 16-19 and 20-23. Offsets are clamped to -1..1
        // and NaN is read as 0, so file contents cannot produce mouse input outside that range.
        record.x = MouseOffset(std::bit_cast<double>(GetLittle(bytes, 8)));
        record.y = MouseOffset(std::bit_cast<double>(GetLittle(bytes + 8, 8)));
        record.buttons = static_cast<std::int32_t>(GetLittle(bytes + 16, 4));
        record.flags = static_cast<std::int32_t>(GetLittle(bytes + 20, 4));
    }
    // The seed and records are replaced only after every record has been read.
    seed_ = seed;
    records_ = std::move(records);
}

} // namespace Engine
