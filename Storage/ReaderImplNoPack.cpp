#include "Storage/ReaderImplNoPack.h"

#include "Storage/StorageException.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdint>
#include <type_traits>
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

inline bool IsBlank(unsigned char byte)
{
    return byte == ' ' || byte == '\n' || byte == '\r' || byte == '\t';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// [sign] digits [. digits]: what a number token is made of.
struct NumberText {
    bool negative = false;
    std::uint64_t mantissa = 0; // exact while digits stay below 20
    std::size_t digits = 0;     // on both sides of the point
    std::size_t fractionDigits = 0;
};

// Reads as much of a number as stands at first; returns where it stopped.
template <typename Byte>
[[gnu::always_inline]] inline const Byte* ScanNumber(const Byte* first, const Byte* last, bool allowPoint,
                                                     NumberText& number)
{
    const Byte* p = first;
    if (p != last && (*p == '+' || *p == '-')) {
        number.negative = *p == '-';
        ++p;
    }
    const Byte* whole = p;
    while (p != last && IsDigit(static_cast<char>(*p)))
        number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
    number.digits = static_cast<std::size_t>(p - whole);
    if (allowPoint && p != last && *p == '.') {
        const Byte* fraction = ++p;
        while (p != last && IsDigit(static_cast<char>(*p)))
            number.mantissa = number.mantissa * 10 + static_cast<std::uint64_t>(*p++ - '0');
        number.fractionDigits = static_cast<std::size_t>(p - fraction);
        number.digits += number.fractionDigits;
    }
    return p;
}

// Up to 15 digits and a power of ten up to 15 are both exact doubles, so one
// division rounds correctly.
constexpr std::size_t ExactDigits = 15;
constexpr double powersOfTen[ExactDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};

double ExactValue(const NumberText& number)
{
    double value = static_cast<double>(number.mantissa) / powersOfTen[number.fractionDigits];
    return number.negative ? -value : value;
}

int ClampedValue(const NumberText& number)
{
    // Ten digits at most, so the magnitude is exact.
    long long magnitude = static_cast<long long>(number.mantissa);
    long long value = number.negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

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

bool CReaderImplNoPack::SkipBlanks()
{
    for (;;) {
        if (position_ == count_ && !Fill())
            return false;
        while (position_ != count_ && IsBlank(data_[position_]))
            ++position_;
        if (position_ != count_)
            return true;
    }
}

// Reads the next token up to a delimiter; a "#" runs a comment to the line end.
// Blanks in front of a token and comments standing alone separate nothing, so they
// are passed here rather than handed out as empty tokens one by one.
// A token normally stays where it lies in the buffer; only one cut by a refill is
// copied aside. This is the start-up's hot loop.
void CReaderImplNoPack::NextToken()
{
    token_ = {};
    for (;;) {
        while (position_ != count_ && IsBlank(data_[position_]))
            ++position_;
        if (position_ == count_ && !SkipBlanks()) {
            endOfData_ = true;
            delimiter_ = NoDelimiter;
            return;
        }
        bool spilled = false;
        unsigned char byte = 0;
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
        if (!SkipComment(spilled))
            return;
        if (!token_.empty())
            return;
    }
}

// Passes a comment up to its line end, which becomes the delimiter; false at the
// end of the data. The token in front of it is kept across a refill.
bool CReaderImplNoPack::SkipComment(bool spilled)
{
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
                return false;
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
            return true;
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
    NumberText number;
    if (ScanNumber(first, last, true, number) != last)
        Fail(CStorageException::FormatError);
    // A lone sign or point converts to 0.
    if (number.digits == 0)
        return 0.0;
    if (number.digits <= ExactDigits)
        return ExactValue(number);
    // Anything longer goes the general way. A number no double holds, too large or too small,
    // is a format error: read as 0 it would stand in the data as if it had been written so.
    if (*first == '+' || *first == '-')
        ++first;
    double value = 0.0;
    if (std::from_chars(first, last, value).ec != std::errc())
        Fail(CStorageException::FormatError);
    return number.negative ? -value : value;
}

// Blanks and comments standing alone separate nothing, as in NextToken; this passes
// them within the buffer as it is, without a refill.
[[gnu::always_inline]] inline const unsigned char* CReaderImplNoPack::SkipSeparators() const
{
    const unsigned char* last = data_ + count_;
    const unsigned char* first = data_ + position_;
    for (;;) {
        while (first != last && IsBlank(*first))
            ++first;
        if (first == last || *first != '#')
            return first;
        while (first != last && *first != '\n' && *first != '\r')
            ++first;
    }
}

// A parenthesis standing next, taken at once: what NextToken would give as an empty
// token with it as the delimiter.
bool CReaderImplNoPack::TakeParenthesis(unsigned char parenthesis)
{
    const unsigned char* next = SkipSeparators();
    if (next == data_ + count_ || *next != parenthesis)
        return false;
    token_ = {};
    delimiter_ = parenthesis;
    endOfData_ = false;
    position_ = static_cast<std::size_t>(next + 1 - data_);
    return true;
}

// The common case in one pass: a plain number followed by a blank, after blanks and
// whole-line comments. Anything else (a comment right after the number, a
// parenthesis, a quote, a long number, the end of the buffer) is left to the
// general way, which gives the same value for this case.
template <typename Value>
[[gnu::always_inline]] inline bool CReaderImplNoPack::ReadPlainNumber(Value& value)
{
    const unsigned char* last = data_ + count_;
    const unsigned char* first = SkipSeparators();
    constexpr bool isDouble = std::is_same_v<Value, double>;
    NumberText number;
    const unsigned char* stop = ScanNumber(first, last, isDouble, number);
    if (number.digits == 0 || number.digits > (isDouble ? ExactDigits : 10) || stop == last || !IsBlank(*stop))
        return false;
    if constexpr (isDouble)
        value = ExactValue(number);
    else
        value = ClampedValue(number);
    token_ = std::string_view(reinterpret_cast<const char*>(first), static_cast<std::size_t>(stop - first));
    delimiter_ = *stop;
    endOfData_ = false;
    position_ = static_cast<std::size_t>(stop + 1 - data_);
    return true;
}

void CReaderImplNoPack::ReadInt(int& value)
{
    if (ReadPlainNumber(value))
        return;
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
    if (ReadPlainNumber(value))
        return;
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

template <typename Value>
void CReaderImplNoPack::ReadNumberList(std::vector<Value>& gathered, std::vector<Value>& values)
{
    token_ = {};
    if (!TakeParenthesis('(') && !SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    // Gathered first, so that the destination grows once.
    gathered.clear();
    bool last = false;
    do {
        Value value;
        if (ReadPlainNumber(value)) {
            gathered.push_back(value);
            continue;
        }
        if (TakeParenthesis(')'))
            break;
        NextToken();
        last = delimiter_ == ')' || endOfData_;
        // The token cut by the end of an unclosed list is lost.
        if (!endOfData_ && !token_.empty()) {
            if constexpr (std::is_same_v<Value, int>)
                gathered.push_back(ParseTokenInt());
            else
                gathered.push_back(ParseTokenDouble());
        }
    } while (!last);
    values.insert(values.end(), gathered.begin(), gathered.end());
}

void CReaderImplNoPack::ReadIntList(std::vector<int>& values)
{
    ReadNumberList(intValues_, values);
}

void CReaderImplNoPack::ReadDoubleList(std::vector<double>& values)
{
    ReadNumberList(doubleValues_, values);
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
