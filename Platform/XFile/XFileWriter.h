#pragma once
// Writes X files, in text or in binary form, value by value. Separators matter in text only;
// binary output groups neighbouring integers and floats into lists as the format asks.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace XFile {

class CXFileWriter {
public:
    enum class Encoding { Text, Binary };

    // doubles: floats stored in 8 bytes ("0064"); otherwise in 4.
    explicit CXFileWriter(Encoding encoding, bool doubles = false);

    void BeginObject(std::string_view templateName, std::string_view name = {});
    void EndObject();
    void Reference(std::string_view name);
    void Integer(std::uint32_t value, char separator = ';');
    void Float(float value, char separator = ';');
    void String(std::string_view text, char separator = ';');
    // Ends a nested structure or an array element in text ("," or ";").
    void Separator(char separator);

    // The whole file, header included.
    std::string Finish();

private:
    void Flush();
    void Word(std::uint16_t value);
    void Dword(std::uint32_t value);
    void Name(std::string_view name);
    void Indent();
    void StartValue();

    Encoding m_encoding;
    bool m_doubles;
    std::string m_out;
    int m_depth = 0;
    std::vector<std::uint32_t> m_integers;
    std::vector<double> m_floats;
};

} // namespace XFile
