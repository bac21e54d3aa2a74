#pragma once
// The byte tokenizer over a file or over an in-memory copy of one.
#include "Storage/MemoryBlock.h"
#include "Storage/Reader.h"

#include <memory>
#include <string>
#include <string_view>

namespace Storage {

class CReaderImplNoPack final : public CReader {
public:
    // Takes ownership of the open descriptor.
    CReaderImplNoPack(int fd, std::string fileName);
    // Reads a block held in memory (a cached file), which it keeps alive.
    CReaderImplNoPack(std::shared_ptr<const CMemoryBlock> bytes, std::string fileName);
    // Reads a copy of the bytes.
    CReaderImplNoPack(const std::string& bytes, std::string fileName);
    ~CReaderImplNoPack() override;
    CReaderImplNoPack(const CReaderImplNoPack&) = delete;
    CReaderImplNoPack& operator=(const CReaderImplNoPack&) = delete;

    void ReadStringList(std::vector<std::string>& values) override;
    void ReadString(std::string& value) override;
    void ReadDoubleList(std::vector<double>& values) override;
    void ReadDouble(double& value) override;
    void ReadIntList(std::vector<int>& values) override;
    void ReadInt(int& value) override;
    void ReadRequiredInt(int& value) override;

private:
    enum { BufferSize = 65536, NoDelimiter = -1 };

    bool GetByte(unsigned char& byte)
    {
        if (position_ == count_ && !Fill()) {
            endOfData_ = true;
            return false;
        }
        byte = data_[position_++];
        endOfData_ = false;
        return true;
    }
    void UngetByte() { --position_; }
    bool Fill();
    void NextToken();
    // False at the end of the data.
    bool SkipBlanks();
    bool SkipComment(bool spilled);
    bool SkipToDelimiter(int wanted);
    // Bytes up to the closing quote; false when the data ended first.
    bool ReadQuoted(std::string& value);
    const unsigned char* SkipSeparators() const;
    bool TakeParenthesis(unsigned char parenthesis);
    template <typename Value>
    bool ReadPlainNumber(Value& value);
    int ParseTokenInt() const;
    double ParseTokenDouble() const;
    // A list in parentheses: read into gathered, then appended to values at once.
    template <typename Value>
    void ReadNumberList(std::vector<Value>& gathered, std::vector<Value>& values);
    [[noreturn]] void Fail(int code) const;

    int fd_ = -1;
    std::shared_ptr<const CMemoryBlock> memory_;
    std::string fileName_;
    std::unique_ptr<unsigned char[]> buffer_;
    const unsigned char* data_ = nullptr;
    std::size_t count_ = 0;
    std::size_t position_ = 0;
    bool endOfData_ = false;
    bool memoryHandedOut_ = false;
    int delimiter_ = NoDelimiter;
    // Valid until the buffer is next refilled.
    std::string_view token_;
    std::string spill_;
    // Values of the list being read.
    std::vector<int> intValues_;
    std::vector<double> doubleValues_;
};

} // namespace Storage
