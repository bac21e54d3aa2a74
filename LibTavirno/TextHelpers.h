#pragma once
// Text helpers shared by every subsystem; all narrow text is code page 932.
#include "Platform/MFC/String.h"

#include <string>
#include <vector>

CString FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string FormatStdString(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string IntToStdString(int value, const char* format = "%d");

std::wstring MultiByteToWide(const std::string& text);
std::string WideToMultiByte(const std::wstring& text);

// Replaces every occurrence of search, character by character, continuing behind each replacement.
void ReplaceAll(std::string& subject, const std::string& search, const std::string& replacement);
std::vector<std::string> SplitString(const std::string& text, const std::string& separator);
// Appends each byte as "%02x" of the byte taken as signed: 0x80 and above give eight digits.
void HexEncode(std::string& destination, const unsigned char* bytes, std::size_t length);
std::string ToLowerStdString(const std::string& text);

struct LineEndConstants {
    const char* CRLF = "\r\n";
    const char* CR = "\r";
    const char* LF = "\n";
    const wchar_t* WideCRLF = L"\r\n";
};
inline constexpr LineEndConstants LineEndCRLF{};
