/*
 * Wraps one std::string of code page 932 bytes. The inline members build, join and compare it byte
 * for byte. Searching, case changes, trimming and formatting are defined out of line. Null C
 * strings count as empty wherever they are checked.
 */
#pragma once
// The class library's string: code page 932 bytes with the operations the game uses.
#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    // A null pointer gives an empty string; the length form below copies exactly that many bytes,
    // zeros included.
    CString(const char* text) : text_(text ? text : "") {}
    CString(const char* text, int length) : text_(text, static_cast<std::size_t>(length)) {}
    CString(std::string text) : text_(std::move(text)) {}
    CString(std::string_view text) : text_(text) {}

    int GetLength() const { return static_cast<int>(text_.size()); }
    bool IsEmpty() const { return text_.empty(); }
    void Empty() { text_.clear(); }
    char GetAt(int index) const { return text_[static_cast<std::size_t>(index)]; }
    // The pointer stays valid only until the text next changes or the object is destroyed.
    operator const char*() const { return text_.c_str(); }
    const char* GetString() const { return text_.c_str(); }
    const std::string& Std() const { return text_; }

    CString& operator=(const char* text) { text_ = text ? text : ""; return *this; }
    CString& operator+=(const CString& other) { text_ += other.text_; return *this; }
    CString& operator+=(const char* text) { text_ += text ? text : ""; return *this; }
    CString& operator+=(char c) { text_ += c; return *this; }
    // The left side is taken by value, so the sum is built in that copy and neither operand
    // changes.
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, const char* b) { return a += b; }
    friend CString operator+(const char* a, const CString& b) { return CString(a) += b; }

    friend bool operator==(const CString& a, const CString& b) { return a.text_ == b.text_; }
    friend bool operator==(const CString& a, const char* b) { return a.text_ == (b ? b : ""); }
    // Plain byte order, enough to key ordered containers.
    friend bool operator<(const CString& a, const CString& b) { return a.text_ < b.text_; }
    int Compare(const char* other) const { return text_.compare(other ? other : ""); }
    // ASCII letters compared without case; double-byte characters byte for byte.
    int CompareNoCase(const char* other) const;

    // Byte offset of the first match at a character boundary, or -1.
    int Find(const char* needle, int start = 0) const;
    int Find(char c, int start = 0) const;
    CString Left(int count) const;
    // The default of -1 takes everything from first to the end.
    CString Mid(int first, int count = -1) const;
    CString Right(int count) const;
    CString& MakeLower();
    CString& MakeUpper();
    int Replace(const char* search, const char* replacement);
    CString& TrimLeft();
    CString& TrimRight();
    // The hidden this is argument 1, so the format is argument 2 and the checked arguments start
    // at 3.
    void Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(const char* format, va_list arguments);

private:
    std::string text_;
};
