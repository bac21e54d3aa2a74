#pragma once
// The MD5 digests of the data files read at start-up; every ranking upload
// carries them so that the server knows which data a time was ridden with.
#include <cstddef>
#include <map>
#include <string>
#include <vector>

// The entry name of a data file path: its pieces without "GameData", joined by "_".
std::string MakeEntryName(const std::string& path);
// The MD5 of the bytes, each byte written as "%02x" of its signed value (the server's form).
std::string Md5Hex(const void* bytes, std::size_t size);

namespace Storage {
class CMemoryBlock;
}

class CDigestList {
public:
    // Digests the file's bytes under the entry name of its path; a name added again takes the new digest.
    void Add(const std::string& path, const Storage::CMemoryBlock& file);
    // The entry names in bytewise ascending order.
    std::vector<std::string> GetNames() const;
    // The digest text of a name the list holds.
    std::string Get(const std::string& name) const;

private:
    std::map<std::string, std::string> digests_;
};
