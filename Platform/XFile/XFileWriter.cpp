/*
 * Builds an X file in memory, value by value, in either text or binary form. The constructor
 * writes the header. BeginObject, EndObject, Reference and the value calls then append in file
 * order, and Finish returns the result. Text output is written at once, with indentation driven by
 * m_depth. Binary output queues consecutive integers or floats in m_integers or m_floats, and
 * Flush turns them into a single list token. Every structural token and every string flushes
 * first, so queued values stay ahead of whatever follows them.
 */
#include "Platform/XFile/XFileWriter.h"

#include <charconv>
#include <cstring>

namespace XFile {
namespace {
enum : std::uint16_t {
    TokenName = 1, TokenString = 2, TokenIntegerList = 6, TokenFloatList = 7, TokenOpenBrace = 10,
    TokenCloseBrace = 11, TokenComma = 19, TokenSemicolon = 20,
};
} // namespace

CXFileWriter::CXFileWriter(Encoding encoding, bool doubles) : m_encoding(encoding), m_doubles(doubles)
{
    // Header example: a text writer with 32-bit floats produces "xof 0303txt 0032", 16 bytes.
    // Because the buffer is never empty after this, StartValue's back() is always valid.
    m_out = "xof 0303";
    m_out += encoding == Encoding::Text ? "txt " : "bin ";
    m_out += doubles ? "0064" : "0032";
    if (encoding == Encoding::Text) m_out += "\n";
}

void CXFileWriter::Word(std::uint16_t value)
{
    // Writes the low byte first, so the output is little-endian whatever the host's byte order.
    m_out += static_cast<char>(value & 0xFF);
    m_out += static_cast<char>(value >> 8);
}

void CXFileWriter::Dword(std::uint32_t value)
{
    char bytes[4];
    // Copies the value in host byte order.
    std::memcpy(bytes, &value, 4);
    m_out.append(bytes, 4);
}

void CXFileWriter::Name(std::string_view name)
{
    // A name token has a 16-bit token code, then a 32-bit length, then the raw bytes with no
    // terminator.
    Word(TokenName);
    Dword(static_cast<std::uint32_t>(name.size()));
    m_out += name;
}

void CXFileWriter::Indent()
{
    // Starts a new line only if needed, then indents by the nesting depth, one space per level.
    if (!m_out.empty() && m_out.back() != '\n') m_out += '\n';
    m_out.append(static_cast<std::size_t>(m_depth), ' ');
}

void CXFileWriter::StartValue()
{
    // Indents only at the start of a line, so the values of one element follow each other on a
    // single line.
    if (m_out.back() == '\n') m_out.append(static_cast<std::size_t>(m_depth), ' ');
}

void CXFileWriter::Flush()
{
    // Integer flushes pending floats and Float flushes pending integers, so at most one of these
    // lists is non-empty here. For example, the sequence Integer 3, Float 1, Float 2 produces an
    // integer list of count 1, then a float list of count 2.
    if (!m_integers.empty()) {
        Word(TokenIntegerList);
        Dword(static_cast<std::uint32_t>(m_integers.size()));
        for (std::uint32_t value : m_integers) Dword(value);
        m_integers.clear();
    }
    if (!m_floats.empty()) {
        Word(TokenFloatList);
        Dword(static_cast<std::uint32_t>(m_floats.size()));
        for (double value : m_floats) {
            if (m_doubles) {
                char bytes[8];
                std::memcpy(bytes, &value, 8);
                m_out.append(bytes, 8);
            } else {
                // Values are queued as double but come from float arguments, so narrowing back to
                // float is exact.
                float single = static_cast<float>(value);
                char bytes[4];
                std::memcpy(bytes, &single, 4);
                m_out.append(bytes, 4);
            }
        }
        m_floats.clear();
    }
}

void CXFileWriter::BeginObject(std::string_view templateName, std::string_view name)
{
    if (m_encoding == Encoding::Text) {
        Indent();
        m_out += templateName;
        if (!name.empty()) (m_out += ' ') += name;
        m_out += " {\n";
    } else {
        // Flushes the pending lists first so they are written before this object's name tokens.
        Flush();
        Name(templateName);
        if (!name.empty()) Name(name);
        Word(TokenOpenBrace);
    }
    // Depth changes in both encodings but is only read by the text indentation.
    ++m_depth;
}

void CXFileWriter::EndObject()
{
    // Decrements before Indent so the closing brace lines up with the line that opened the object.
    --m_depth;
    if (m_encoding == Encoding::Text) {
        Indent();
        m_out += "}\n";
    } else {
        Flush();
        Word(TokenCloseBrace);
    }
}

void CXFileWriter::Reference(std::string_view name)
{
    if (m_encoding == Encoding::Text) {
        Indent();
        ((m_out += "{ ") += name) += " }\n";
    } else {
        Flush();
        Word(TokenOpenBrace);
        Name(name);
        Word(TokenCloseBrace);
    }
}

void CXFileWriter::Integer(std::uint32_t value, char separator)
{
    // In binary the separator is dropped, because list tokens carry their counts.
    if (m_encoding == Encoding::Binary) {
        if (!m_floats.empty()) Flush();
        m_integers.push_back(value);
        return;
    }
    StartValue();
    char digits[16];
    // At most ten digits for a uint32_t, so the 16-byte buffer always fits.
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    m_out.append(digits, end);
    m_out += separator;
}

void CXFileWriter::Float(float value, char separator)
{
    if (m_encoding == Encoding::Binary) {
        if (!m_integers.empty()) Flush();
        m_floats.push_back(value);
        return;
    }
    StartValue();
    char digits[32];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr; // shortest text that reads back exactly
    m_out.append(digits, end);
    m_out += separator;
}

void CXFileWriter::String(std::string_view text, char separator)
{
    if (m_encoding == Encoding::Text) {
        StartValue();
        ((m_out += '"') += text) += '"';
        m_out += separator;
        return;
    }
    // Strings can't join a list, so pending values are flushed. The separator is then written as
    // its own token: ',' gives a comma and any other character gives a semicolon.
    Flush();
    Word(TokenString);
    Dword(static_cast<std::uint32_t>(text.size()));
    m_out += text;
    Word(separator == ',' ? TokenComma : TokenSemicolon);
}

void CXFileWriter::Separator(char separator)
{
    // Binary ignores this call, since element boundaries follow from the list counts.
    if (m_encoding == Encoding::Text) m_out += separator;
}

std::string CXFileWriter::Finish()
{
    // Writes any trailing list, then moves the buffer out, so each writer yields its file only
    // once.
    Flush();
    return std::move(m_out);
}

} // namespace XFile
