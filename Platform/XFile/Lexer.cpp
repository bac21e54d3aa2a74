/*
 * Turns X file bytes into tokens, one per call to Next, for either encoding. TextLexer skips
 * blanks and '#' or '//' comments, then chooses a scanner from the first character: punctuation, a
 * quoted string, an angle-bracketed GUID, a number, or a word that keyword matching may turn into
 * a type or reserved word. BinaryLexer reads little-endian 16-bit token codes with their payloads
 * and hands out integer and float lists one Integer or Real token at a time, keeping the list's
 * kind and remaining count between calls. Both throw ParseFailure on malformed or truncated input,
 * and token text is a view into the input, which must outlive it.
 */
#include "Platform/XFile/Lexer.h"

#include "Platform/XFile/XFile.h"

#include <array>
#include <charconv>
#include <cstring>
#include <strings.h>

namespace XFile {
namespace {

// Every lexing error leaves through this throw, carrying only the result code.
[[noreturn]] void Fail(Com::HRESULT code) { throw ParseFailure{code}; }

// Bytes 0x80 and above count as name characters, so 8-bit text passes as part of a word; digits,
// '-' and '.' may follow but never begin a name.
bool IsNameStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsNamePart(unsigned char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

struct Keyword {
    const char* text;
    TokenKind kind;
    PrimitiveType type;
};

// Word matches these without regard to case, and several spellings share one primitive: BYTE with
// UCHAR, and STRING, LPSTR and CSTRING with String.
constexpr std::array<Keyword, 15> TextKeywords{{
    {"template", TokenKind::Template, PrimitiveType::None},
    {"array", TokenKind::Array, PrimitiveType::None},
    {"WORD", TokenKind::Type, PrimitiveType::Word},
    {"DWORD", TokenKind::Type, PrimitiveType::Dword},
    {"FLOAT", TokenKind::Type, PrimitiveType::Float},
    {"DOUBLE", TokenKind::Type, PrimitiveType::Double},
    {"CHAR", TokenKind::Type, PrimitiveType::Char},
    {"UCHAR", TokenKind::Type, PrimitiveType::Uchar},
    {"BYTE", TokenKind::Type, PrimitiveType::Uchar},
    {"SWORD", TokenKind::Type, PrimitiveType::Sword},
    {"SDWORD", TokenKind::Type, PrimitiveType::Sdword},
    {"STRING", TokenKind::Type, PrimitiveType::String},
    {"LPSTR", TokenKind::Type, PrimitiveType::String},
    {"CSTRING", TokenKind::Type, PrimitiveType::String},
    {"ULONGLONG", TokenKind::Type, PrimitiveType::Ulonglong},
}};

// Returns the digit's value from 0 to 15, or -1 for any non-hex character so the caller can reject
// it.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "3D82AB44-62DA-11cf-AB39-0020AF71E433"
bool ParseGuidText(std::string_view text, Com::GUID& guid)
{
    // The 8-4-4-4-12 shape is checked first; the loop then steps over each dash before reading two
    // hex digits per byte, so 32 digits fill 16 bytes.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-') return false;
    std::uint8_t bytes[16];
    std::size_t at = 0;
    for (int i = 0; i < 16; ++i) {
        if (text[at] == '-') ++at;
        int high = HexValue(text[at]), low = HexValue(text[at + 1]);
        if (high < 0 || low < 0) return false;
        bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
        at += 2;
    }
    // The first three fields are read big-endian from the text, so "3D82AB44" gives data1
    // 0x3D82AB44, while the last eight bytes go into data4 in text order.
    guid.data1 = (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) | bytes[3];
    guid.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    guid.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    std::memcpy(guid.data4, bytes + 8, 8);
    return true;
}

} // namespace

// --- text ---

void TextLexer::SkipBlanksAndComments()
{
    while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            ++m_pos;
        } else if (c == '#' || (c == '/' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == '/')) {
            std::size_t end = m_text.find('\n', m_pos);
            m_pos = end == std::string_view::npos ? m_text.size() : end + 1;
        } else {
            return;
        }
    }
}

Token TextLexer::Next()
{
    SkipBlanksAndComments();
    Token token;
    // At the end of input the default token is returned, with kind End.
    if (m_pos >= m_text.size()) return token;
    char c = m_text[m_pos];
    switch (c) {
    case '{': ++m_pos; token.kind = TokenKind::OpenBrace; return token;
    case '}': ++m_pos; token.kind = TokenKind::CloseBrace; return token;
    case '[': ++m_pos; token.kind = TokenKind::OpenBracket; return token;
    case ']': ++m_pos; token.kind = TokenKind::CloseBracket; return token;
    case ',': ++m_pos; token.kind = TokenKind::Comma; return token;
    case ';': ++m_pos; token.kind = TokenKind::Semicolon; return token;
    case '"': return QuotedString();
    case '<': return Guid();
    default: break;
    }
    // A sign or dot starts a number only before a digit, or a sign before a dot, so "-.5" and ".5"
    // are numbers, a lone '.' becomes a Dot token and a lone '-' fails.
    char following = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : '\0';
    bool startsNumber = IsDigit(c) || (c == '.' && IsDigit(following)) ||
                        ((c == '-' || c == '+') && (IsDigit(following) || following == '.'));
    if (startsNumber) return Number();
    if (c == '.') {
        ++m_pos;
        token.kind = TokenKind::Dot;
        return token;
    }
    if (IsNameStart(static_cast<unsigned char>(c))) return Word();
    // Any other character, such as '(' or a '-' not followed by a digit or dot, is a parse error.
    Fail(DXFILEERR_PARSEERROR);
}

Token TextLexer::Number()
{
    std::size_t start = m_pos;
    // Scanning is loose and gathers any mix of digits, dots and exponent marks; from_chars below
    // rejects forms such as "1.2.3" because it must consume the whole span.
    bool real = false;
    if (m_text[m_pos] == '+' || m_text[m_pos] == '-') ++m_pos;
    while (m_pos < m_text.size()) {
        char c = m_text[m_pos];
        if (IsDigit(c)) {
            ++m_pos;
        } else if (c == '.' || c == 'e' || c == 'E') {
            real = true;
            ++m_pos;
            if ((c == 'e' || c == 'E') && m_pos < m_text.size() && (m_text[m_pos] == '-' || m_text[m_pos] == '+')) ++m_pos;
        } else {
            break;
        }
    }
    const char* first = m_text.data() + start;
    // from_chars does not accept a leading '+', so it is stepped over; a '-' stays for from_chars
    // to parse.
    if (*first == '+') ++first;
    const char* last = m_text.data() + m_pos;
    Token token;
    std::from_chars_result result;
    if (real) {
        token.kind = TokenKind::Real;
        result = std::from_chars(first, last, token.real);
    } else {
        token.kind = TokenKind::Integer;
        // Integers are parsed into 64 bits, and a value beyond that range sets ec and fails; the
        // value is mirrored into real, as the binary lexer also does.
        result = std::from_chars(first, last, token.integer);
        token.real = static_cast<double>(token.integer);
    }
    // Example: "1e" is gathered as real, but from_chars stops before the 'e', so ptr differs from
    // last and the token fails.
    if (result.ec != std::errc() || result.ptr != last) Fail(DXFILEERR_PARSEERROR);
    return token;
}

Token TextLexer::Word()
{
    std::size_t start = m_pos;
    while (m_pos < m_text.size() && IsNamePart(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
    Token token;
    token.text = m_text.substr(start, m_pos - start);
    token.kind = TokenKind::Name;
    // Comparing lengths first keeps a shorter name such as "WOR" from matching "WORD" under the
    // prefix compare; case is ignored, so "dword" is the DWORD type.
    for (const Keyword& keyword : TextKeywords) {
        if (token.text.size() == std::strlen(keyword.text) &&
            strncasecmp(token.text.data(), keyword.text, token.text.size()) == 0) {
            token.kind = keyword.kind;
            token.type = keyword.type;
            break;
        }
    }
    return token;
}

Token TextLexer::QuotedString()
{
    // Strings have no escapes: the next '"' ends the string, the token text excludes both quotes,
    // and an unclosed quote fails.
    std::size_t end = m_text.find('"', m_pos + 1);
    if (end == std::string_view::npos) Fail(DXFILEERR_PARSEERROR);
    Token token;
    token.kind = TokenKind::String;
    token.text = m_text.substr(m_pos + 1, end - m_pos - 1);
    m_pos = end + 1;
    return token;
}

Token TextLexer::Guid()
{
    // Blanks and tabs inside the angle brackets are trimmed, after which the text must be exactly
    // a GUID.
    std::size_t end = m_text.find('>', m_pos + 1);
    if (end == std::string_view::npos) Fail(DXFILEERR_PARSEERROR);
    std::string_view inner = m_text.substr(m_pos + 1, end - m_pos - 1);
    while (!inner.empty() && (inner.front() == ' ' || inner.front() == '\t')) inner.remove_prefix(1);
    while (!inner.empty() && (inner.back() == ' ' || inner.back() == '\t')) inner.remove_suffix(1);
    Token token;
    token.kind = TokenKind::Guid;
    if (!ParseGuidText(inner, token.guid)) Fail(DXFILEERR_PARSEERROR);
    m_pos = end + 1;
    return token;
}

// --- binary ---

namespace {
enum BinaryToken : std::uint16_t {
    TOKEN_NAME = 1, TOKEN_STRING = 2, TOKEN_INTEGER = 3, TOKEN_GUID = 5, TOKEN_INTEGER_LIST = 6, TOKEN_FLOAT_LIST = 7,
    TOKEN_OBRACE = 10, TOKEN_CBRACE = 11, TOKEN_OPAREN = 12, TOKEN_CPAREN = 13, TOKEN_OBRACKET = 14,
    TOKEN_CBRACKET = 15, TOKEN_OANGLE = 16, TOKEN_CANGLE = 17, TOKEN_DOT = 18, TOKEN_COMMA = 19,
    TOKEN_SEMICOLON = 20, TOKEN_TEMPLATE = 31, TOKEN_WORD = 40, TOKEN_DWORD = 41, TOKEN_FLOAT = 42,
    TOKEN_DOUBLE = 43, TOKEN_CHAR = 44, TOKEN_UCHAR = 45, TOKEN_SWORD = 46, TOKEN_SDWORD = 47, TOKEN_VOID = 48,
    TOKEN_LPSTR = 49, TOKEN_UNICODE = 50, TOKEN_CSTRING = 51, TOKEN_ARRAY = 52,
};
} // namespace

std::uint16_t BinaryLexer::ReadWord()
{
    // The two bytes are joined little-endian, so 0x0A 0x00 gives 10, the open-brace code.
    std::string_view bytes = ReadBytes(2);
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[0]) | (static_cast<unsigned char>(bytes[1]) << 8));
}

std::uint32_t BinaryLexer::ReadDword()
{
    std::string_view bytes = ReadBytes(4);
    std::uint32_t value;
    std::memcpy(&value, bytes.data(), 4); // the format is little-endian, as is this machine
    return value;
}

std::string_view BinaryLexer::ReadBytes(std::size_t count)
{
    // The count is compared with the bytes left rather than adding it to m_pos, so a huge count
    // read from the file cannot overflow the sum; running past the end is BADFILE.
    if (count > m_bytes.size() - m_pos) Fail(DXFILEERR_BADFILE);
    std::string_view bytes = m_bytes.substr(m_pos, count);
    m_pos += count;
    return bytes;
}

Token BinaryLexer::Next()
{
    // A loop, not a call: a file of many empty lists must not reach the stack's end.
    Token token;
    // NextCode returns false only after a list header; a list of count zero then yields no value,
    // and the loop goes on to the following code.
    while (!NextCode(token)) {
    }
    return token;
}

bool BinaryLexer::NextCode(Token& token)
{
    // Pending list values come before any new code; each call hands out one, reading 4 bytes for
    // integers and 8 or 4 for reals according to m_doubles.
    if (m_listLeft > 0) {
        --m_listLeft;
        token.kind = m_listKind;
        if (m_listKind == TokenKind::Integer) {
            // ReadDword is unsigned, so integers from a list are never negative.
            token.integer = ReadDword();
            token.real = static_cast<double>(token.integer);
        } else if (m_doubles) {
            std::string_view bytes = ReadBytes(8);
            std::memcpy(&token.real, bytes.data(), 8);
        } else {
            float value;
            std::memcpy(&value, ReadBytes(4).data(), 4);
            token.real = value;
        }
        return true;
    }
    // At the end of the bytes the token goes back untouched, still of kind End, since Next starts
    // from a default token.
    if (m_pos >= m_bytes.size()) return true;
    std::uint16_t code = ReadWord();
    switch (code) {
    case TOKEN_NAME:
        token.kind = TokenKind::Name;
        // The name's length comes as a 32-bit count before its bytes, and ReadBytes checks it
        // against what remains.
        token.text = ReadBytes(ReadDword());
        return true;
    case TOKEN_STRING: {
        token.kind = TokenKind::String;
        token.text = ReadBytes(ReadDword());
        std::uint16_t terminator = ReadWord();
        // A string must be closed by a semicolon or comma code; anything else is a parse error.
        if (terminator != TOKEN_SEMICOLON && terminator != TOKEN_COMMA) Fail(DXFILEERR_PARSEERROR);
        // The published form's terminator is a DWORD; no token has the code 0, so zero high
        // bytes can only be its rest.
        if (m_bytes.size() - m_pos >= 2 && m_bytes[m_pos] == '\0' && m_bytes[m_pos + 1] == '\0') m_pos += 2;
        return true;
    }
    case TOKEN_INTEGER:
        token.kind = TokenKind::Integer;
        token.integer = ReadDword();
        token.real = static_cast<double>(token.integer);
        return true;
    case TOKEN_GUID: {
        std::string_view bytes = ReadBytes(16);
        token.kind = TokenKind::Guid;
        // The fields are copied in the file's byte order, which matches this machine's as
        // ReadDword notes, unlike the big-endian text form.
        std::memcpy(&token.guid.data1, bytes.data(), 4);
        std::memcpy(&token.guid.data2, bytes.data() + 4, 2);
        std::memcpy(&token.guid.data3, bytes.data() + 6, 2);
        std::memcpy(token.guid.data4, bytes.data() + 8, 8);
        return true;
    }
    case TOKEN_INTEGER_LIST:
    case TOKEN_FLOAT_LIST: {
        std::uint32_t count = ReadDword();
        // Example: a float list of 3 with m_doubles needs 24 bytes; with 20 left, 3 > 20 / 8 = 2
        // fails before any value is read.
        std::size_t size = code == TOKEN_INTEGER_LIST ? 4 : (m_doubles ? 8 : 4);
        // Check the whole list now so that a huge count in a damaged file fails at once.
        if (count > (m_bytes.size() - m_pos) / size) Fail(DXFILEERR_BADFILE);
        // Only the list's kind and count are kept here; later calls read the values one at a time.
        m_listKind = code == TOKEN_INTEGER_LIST ? TokenKind::Integer : TokenKind::Real;
        m_listLeft = count;
        return false;
    }
    case TOKEN_OBRACE: token.kind = TokenKind::OpenBrace; return true;
    case TOKEN_CBRACE: token.kind = TokenKind::CloseBrace; return true;
    case TOKEN_OBRACKET: token.kind = TokenKind::OpenBracket; return true;
    case TOKEN_CBRACKET: token.kind = TokenKind::CloseBracket; return true;
    case TOKEN_DOT: token.kind = TokenKind::Dot; return true;
    case TOKEN_COMMA: token.kind = TokenKind::Comma; return true;
    case TOKEN_SEMICOLON: token.kind = TokenKind::Semicolon; return true;
    case TOKEN_TEMPLATE: token.kind = TokenKind::Template; return true;
    case TOKEN_ARRAY: token.kind = TokenKind::Array; return true;
    case TOKEN_WORD: token.kind = TokenKind::Type; token.type = PrimitiveType::Word; return true;
    case TOKEN_DWORD: token.kind = TokenKind::Type; token.type = PrimitiveType::Dword; return true;
    case TOKEN_FLOAT: token.kind = TokenKind::Type; token.type = PrimitiveType::Float; return true;
    case TOKEN_DOUBLE: token.kind = TokenKind::Type; token.type = PrimitiveType::Double; return true;
    case TOKEN_CHAR: token.kind = TokenKind::Type; token.type = PrimitiveType::Char; return true;
    case TOKEN_UCHAR: token.kind = TokenKind::Type; token.type = PrimitiveType::Uchar; return true;
    case TOKEN_SWORD: token.kind = TokenKind::Type; token.type = PrimitiveType::Sword; return true;
    case TOKEN_SDWORD: token.kind = TokenKind::Type; token.type = PrimitiveType::Sdword; return true;
    // All three string type codes, including UNICODE, map to the one String primitive.
    case TOKEN_LPSTR:
    case TOKEN_CSTRING:
    case TOKEN_UNICODE: token.kind = TokenKind::Type; token.type = PrimitiveType::String; return true;
    // Codes with no case above, such as the parenthesis, angle bracket and VOID codes, are parse
    // errors.
    default: Fail(DXFILEERR_PARSEERROR);
    }
}

} // namespace XFile
