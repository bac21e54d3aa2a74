#include "Storage/ReaderImplNoPack.h"

#include "Storage/StorageException.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <unistd.h>

namespace Storage {

namespace {

struct DelimiterTable {
    bool is[256] = {};
    constexpr DelimiterTable()
    {
        for (unsigned char c : {'\t', '\n', '\r', ' ', '"', '#', '(', ')'})
            is[c] = true;
    }
};
constexpr DelimiterTable delimiters;

inline bool IsDelimiter(unsigned char byte)
{
    return delimiters.is[byte];
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CReaderImplNoPack::CReaderImplNoPack(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}

CReaderImplNoPack::CReaderImplNoPack(std::shared_ptr<const CMemoryBlock> bytes, std::string fileName)
    : memory_(std::move(bytes)), fileName_(std::move(fileName))
{
}

CReaderImplNoPack::CReaderImplNoPack(const std::string& bytes, std::string fileName)
    : CReaderImplNoPack(std::make_shared<CMemoryBlockImpl>(bytes.data(), bytes.size()), std::move(fileName))
{
}

CReaderImplNoPack::~CReaderImplNoPack()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CReaderImplNoPack::Fill()
{
    position_ = 0;
    if (fd_ < 0) {
        // An in-memory file is handed out whole, in one fill.
        data_ = memory_->GetData();
        count_ = memoryHandedOut_ ? 0 : memory_->GetSize();
        memoryHandedOut_ = true;
        return count_ > 0;
    }
    if (!buffer_)
        buffer_ = std::make_unique<unsigned char[]>(BufferSize);
    data_ = buffer_.get();
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.get(), BufferSize);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        count_ = 0;
        Fail(CStorageException::ReadFailure);
    }
    count_ = static_cast<std::size_t>(got);
    return count_ > 0;
}

void CReaderImplNoPack::Fail(int code) const
{
    ThrowStorageException(code, fileName_);
}

// Reads the next token up to a delimiter; a "#" runs a comment to the line end.
// A token normally stays where it lies in the buffer; only one cut by a refill is
// copied aside. This is the start-up's hot loop.
void CReaderImplNoPack::NextToken()
{
    unsigned char byte;
    bool spilled = false;
    token_ = {};
    for (;;) {
        if (position_ == count_) {
            if (!token_.empty() && !spilled) {
                spill_.assign(token_);
                spilled = true;
            }
            if (!Fill()) {
                endOfData_ = true;
                delimiter_ = NoDelimiter;
                if (spilled)
                    token_ = spill_;
                return;
            }
        }
        const unsigned char* first = data_ + position_;
        const unsigned char* last = data_ + count_;
        const unsigned char* stop = first;
        while (stop != last && !IsDelimiter(*stop))
            ++stop;
        if (spilled)
            spill_.append(reinterpret_cast<const char*>(first), static_cast<std::size_t>(stop - first));
        else
            token_ = std::string_view(reinterpret_cast<const char*>(first), static_cast<std::size_t>(stop - first));
        position_ = static_cast<std::size_t>(stop - data_);
        endOfData_ = false;
        if (stop != last) {
            byte = *stop;
            ++position_;
            break;
        }
    }
    if (spilled)
        token_ = spill_;
    delimiter_ = byte;
    if (byte != '#')
        return;
    for (;;) {
        if (position_ == count_) {
            // The refill reuses the buffer the token lies in.
            if (!spilled) {
                spill_.assign(token_);
                token_ = spill_;
                spilled = true;
            }
            if (!Fill()) {
                endOfData_ = true;
                delimiter_ = NoDelimiter;
                return;
            }
        }
        const unsigned char* first = data_ + position_;
        const unsigned char* last = data_ + count_;
        const unsigned char* stop = first;
        while (stop != last && *stop != '\n' && *stop != '\r')
            ++stop;
        position_ = static_cast<std::size_t>(stop - data_);
        if (stop != last) {
            delimiter_ = *stop;
            ++position_;
            return;
        }
    }
}

// Text standing directly in front of the wanted delimiter is dropped.
bool CReaderImplNoPack::SkipToDelimiter(int wanted)
{
    do {
        NextToken();
    } while (!endOfData_ && delimiter_ != wanted && token_.empty());
    return delimiter_ == wanted;
}

bool CReaderImplNoPack::ReadQuoted(std::string& value)
{
    value.clear();
    unsigned char byte;
    while (GetByte(byte)) {
        if (byte == '"')
            return true;
        value.push_back(static_cast<char>(byte));
    }
    return false;
}

int CReaderImplNoPack::ParseTokenInt() const
{
    const char* first = token_.data();
    const char* last = first + token_.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A lone sign is 0, as the C runtime's conversion gives; out of range values are clamped.
    long long magnitude = 0;
    for (const char* p = first; p != last; ++p) {
        if (!IsDigit(*p))
            Fail(CStorageException::FormatError);
        if (magnitude <= INT_MAX)
            magnitude = magnitude * 10 + (*p - '0');
    }
    long long value = negative ? -magnitude : magnitude;
    if (value < INT_MIN)
        return INT_MIN;
    if (value > INT_MAX)
        return INT_MAX;
    return static_cast<int>(value);
}

double CReaderImplNoPack::ParseTokenDouble() const
{
    const char* first = token_.data();
    const char* last = first + token_.size();
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    std::uint64_t mantissa = 0;
    int digits = 0;
    int fractionDigits = 0;
    bool point = false;
    bool anyDigit = false;
    for (const char* p = first; p != last; ++p) {
        if (IsDigit(*p)) {
            anyDigit = true;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*p - '0');
            if (mantissa != 0 || digits != 0)
                ++digits;
            if (point)
                ++fractionDigits;
            if (digits > 18)
                break;
        } else if (*p == '.' && !point) {
            point = true;
        } else {
            Fail(CStorageException::FormatError);
        }
    }
    // Up to 15 digits and a power of ten up to 22 are both exact doubles, so one
    // division rounds correctly; anything longer goes the general way.
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    double value;
    if (!anyDigit) {
        // A lone sign or point converts to 0.
        return 0.0;
    } else if (digits <= 15 && fractionDigits <= 22) {
        value = static_cast<double>(mantissa) / powers[fractionDigits];
    } else {
        int points = 0;
        for (const char* p = first; p != last; ++p)
            if ((!IsDigit(*p) && *p != '.') || (*p == '.' && ++points > 1))
                Fail(CStorageException::FormatError);
        value = 0.0;
        std::from_chars(first, last, value);
    }
    return negative ? -value : value;
}

void CReaderImplNoPack::ReadInt(int& value)
{
    token_ = {};
    do {
        NextToken();
        // A parenthesis or quote next to an integer means the file is out of step.
        if (delimiter_ == '(' || delimiter_ == ')' || delimiter_ == '"')
            Fail(CStorageException::FormatError);
    } while (token_.empty() && !endOfData_);
    value = ParseTokenInt();
}

void CReaderImplNoPack::ReadRequiredInt(int& value)
{
    ReadInt(value);
    if (token_.empty())
        Fail(CStorageException::EndOfData);
}

void CReaderImplNoPack::ReadDouble(double& value)
{
    token_ = {};
    do {
        NextToken();
    } while (token_.empty() && !endOfData_);
    if (token_.empty())
        Fail(CStorageException::EndOfData);
    value = ParseTokenDouble();
}

void CReaderImplNoPack::ReadString(std::string& value)
{
    token_ = {};
    if (!SkipToDelimiter('"'))
        Fail(CStorageException::FormatError);
    if (!ReadQuoted(value))
        Fail(CStorageException::FormatError);
}

void CReaderImplNoPack::ReadIntList(std::vector<int>& values)
{
    token_ = {};
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_ = {};
        NextToken();
        last = delimiter_ == ')' || endOfData_;
        // The token cut by the end of an unclosed list is lost.
        if (!endOfData_ && !token_.empty())
            values.push_back(ParseTokenInt());
    } while (!last);
}

void CReaderImplNoPack::ReadDoubleList(std::vector<double>& values)
{
    token_ = {};
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_ = {};
        NextToken();
        last = delimiter_ == ')' || endOfData_;
        if (!endOfData_ && !token_.empty())
            values.push_back(ParseTokenDouble());
    } while (!last);
}

// The list ends only where ")" follows a closing quote directly; anything else
// between the strings is a separator or becomes a string of its own.
void CReaderImplNoPack::ReadStringList(std::vector<std::string>& values)
{
    token_ = {};
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_ = {};
        std::string value;
        if (SkipToDelimiter('"'))
            ReadQuoted(value);
        else
            value.assign(token_);
        unsigned char byte = 0;
        if (!GetByte(byte) || byte == ')')
            last = true;
        else {
            last = false;
            UngetByte();
        }
        if (!endOfData_)
            values.push_back(std::move(value));
    } while (!last);
}

} // namespace Storage
