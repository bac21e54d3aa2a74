#pragma once
// Token streams of the two X file encodings. Both hand out one value at a time, so the
// parser fills data the same way whether numbers came one by one (text) or in lists (binary).
#include "Platform/XFile/XFile.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace XFile {

enum class TokenKind : std::uint8_t {
    End,
    Name,
    String,
    Integer,
    Real,
    Guid,
    OpenBrace,
    CloseBrace,
    OpenBracket,
    CloseBracket,
    Dot,
    Comma,
    Semicolon,
    Template,
    Array,
    Type, // a primitive type keyword
};

struct Token {
    TokenKind kind = TokenKind::End;
    PrimitiveType type = PrimitiveType::None;
    std::string_view text;
    std::int64_t integer = 0;
    double real = 0;
    Com::GUID guid{};
};

// Thrown inside the reader only; the interface turns it into its result code.
struct ParseFailure {
    Com::HRESULT code;
};

class TextLexer {
public:
    explicit TextLexer(std::string_view text) : m_text(text) {}
    Token Next();

private:
    void SkipBlanksAndComments();
    Token Number();
    Token Word();
    Token QuotedString();
    Token Guid();

    std::string_view m_text;
    std::size_t m_pos = 0;
};

class BinaryLexer {
public:
    BinaryLexer(std::string_view bytes, bool doubles) : m_bytes(bytes), m_doubles(doubles) {}
    Token Next();

private:
    // False after a list header, which is no token of its own.
    bool NextCode(Token& token);
    std::uint16_t ReadWord();
    std::uint32_t ReadDword();
    std::string_view ReadBytes(std::size_t count);

    std::string_view m_bytes;
    bool m_doubles;
    std::size_t m_pos = 0;
    // Inside an integer or float list: the values still to hand out.
    TokenKind m_listKind = TokenKind::End;
    std::uint32_t m_listLeft = 0;
};

// Peeking wrapper: the parser looks one token ahead.
template <class Lexer>
class TokenStream {
public:
    explicit TokenStream(Lexer lexer) : m_lexer(lexer) {}
    const Token& Peek()
    {
        if (!m_hasPeeked) {
            m_peeked = m_lexer.Next();
            m_hasPeeked = true;
        }
        return m_peeked;
    }
    Token Next()
    {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            return m_peeked;
        }
        return m_lexer.Next();
    }

private:
    Lexer m_lexer;
    Token m_peeked;
    bool m_hasPeeked = false;
};

} // namespace XFile
