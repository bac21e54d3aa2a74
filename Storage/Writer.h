#pragma once
// Positional values written one per line into the storage's pending text.
#include <string>
#include <vector>

namespace Storage {

class CWriter {
public:
    virtual ~CWriter() = default;
    virtual void WriteStringList(const std::vector<std::string>& values) = 0;
    virtual void WriteString(const std::string& value) = 0;
    virtual void WriteDoubleList(const std::vector<double>& values) = 0;
    virtual void WriteDouble(double value) = 0;
    virtual void WriteIntList(const std::vector<int>& values) = 0;
    virtual void WriteInt(int value) = 0;
};

class CWriterImplNoPack final : public CWriter {
public:
    // The pending text belongs to the storage.
    explicit CWriterImplNoPack(std::string& pending) : pending_(pending) {}

    void WriteStringList(const std::vector<std::string>& values) override;
    void WriteString(const std::string& value) override;
    void WriteDoubleList(const std::vector<double>& values) override;
    void WriteDouble(double value) override;
    void WriteIntList(const std::vector<int>& values) override;
    void WriteInt(int value) override;

private:
    std::string& pending_;
};

// The general form with the given significant digits, fraction zeros trimmed and
// the point kept ("1.", "0.5"). A value that would need an exponent is written in
// plain fixed-point form instead, since the reader takes no exponent.
std::string FormatStorageDouble(double value, int precision);

} // namespace Storage
