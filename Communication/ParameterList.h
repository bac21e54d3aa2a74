#pragma once
// A form of name and value pairs as the ranking server reads it: ordered by name,
// every byte but an ASCII letter or digit percent-escaped.
#include <map>
#include <string>

class CDigestList;

// ASCII letters and digits stay; every other byte becomes "%XX" (upper-case hex),
// whatever the locale says about bytes above 0x7F.
std::string UrlEncode(const std::string& bytes);

class CParameterList {
public:
    void SetString(const std::string& name, const std::string& text);
    void SetInt(const std::string& name, int value);
    // The value may hold any byte, zero included.
    void SetBytes(const std::string& name, const std::string& bytes);
    // One pair per digest entry: the entry name and its digest text.
    void Merge(const CDigestList& digests);
    // "name=value" pairs in ascending name order, joined by "&"; both sides escaped.
    std::string Serialize() const;

private:
    std::map<std::string, std::string> values_;
};
