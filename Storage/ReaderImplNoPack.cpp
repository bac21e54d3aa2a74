#include "Storage/ReaderImplNoPack.h"

#include "Storage/StorageException.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <unistd.h>

namespace Storage {

namespace {

bool IsDelimiter(unsigned char byte)
{
    switch (byte) {
    case '\t': case '\n': case '\r': case ' ': case '"': case '#': case '(': case ')':
        return true;
    default:
        return false;
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

CReaderImplNoPack::CReaderImplNoPack(int fd, std::string fileName) : fd_(fd), fileName_(std::move(fileName)) {}

CReaderImplNoPack::CReaderImplNoPack(std::string bytes, std::string fileName)
    : memory_(std::move(bytes)), fileName_(std::move(fileName))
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
        data_ = reinterpret_cast<const unsigned char*>(memory_.data());
        count_ = memoryHandedOut_ ? 0 : memory_.size();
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

// Appends bytes to the token up to a delimiter; a "#" runs a comment to the line end.
void CReaderImplNoPack::NextToken()
{
    unsigned char byte;
    for (;;) {
        if (!GetByte(byte)) {
            delimiter_ = NoDelimiter;
            return;
        }
        if (IsDelimiter(byte))
            break;
        token_.push_back(static_cast<char>(byte));
    }
    delimiter_ = byte;
    if (byte != '#')
        return;
    while (GetByte(byte)) {
        if (byte == '\n' || byte == '\r') {
            delimiter_ = byte;
            return;
        }
    }
    delimiter_ = NoDelimiter;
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
    for (const char* p = first; p != last; ++p)
        if (!IsDigit(*p))
            Fail(CStorageException::FormatError);
    if (first == last)
        return 0;
    long long magnitude = 0;
    auto [end, error] = std::from_chars(first, last, magnitude);
    if (error == std::errc::result_out_of_range)
        return negative ? INT_MIN : INT_MAX;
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
    int points = 0;
    for (const char* p = first; p != last; ++p) {
        if (IsDigit(*p))
            continue;
        if (*p == '.' && ++points == 1)
            continue;
        if ((*p == '+' || *p == '-') && p == first)
            continue;
        Fail(CStorageException::FormatError);
    }
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    // A lone sign or point converts to 0, as the C runtime's conversion does.
    std::from_chars(first, last, value);
    return value;
}

void CReaderImplNoPack::ReadInt(int& value)
{
    token_.clear();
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
    token_.clear();
    do {
        NextToken();
    } while (token_.empty() && !endOfData_);
    if (token_.empty())
        Fail(CStorageException::EndOfData);
    value = ParseTokenDouble();
}

void CReaderImplNoPack::ReadString(std::string& value)
{
    token_.clear();
    if (!SkipToDelimiter('"'))
        Fail(CStorageException::FormatError);
    if (!ReadQuoted(value))
        Fail(CStorageException::FormatError);
}

void CReaderImplNoPack::ReadIntList(std::vector<int>& values)
{
    token_.clear();
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_.clear();
        NextToken();
        last = delimiter_ == ')' || endOfData_;
        // The token cut by the end of an unclosed list is lost.
        if (!endOfData_ && !token_.empty())
            values.push_back(ParseTokenInt());
    } while (!last);
}

void CReaderImplNoPack::ReadDoubleList(std::vector<double>& values)
{
    token_.clear();
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_.clear();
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
    token_.clear();
    if (!SkipToDelimiter('('))
        Fail(CStorageException::FormatError);
    bool last;
    do {
        token_.clear();
        std::string value;
        if (SkipToDelimiter('"'))
            ReadQuoted(value);
        else
            value = token_;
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
