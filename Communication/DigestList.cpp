#include "Communication/DigestList.h"

#include "Communication/Crypto.h"
#include "LibTavirno/TextHelpers.h"
#include "Storage/MemoryBlock.h"

#include <strings.h>

std::string MakeEntryName(const std::string& path)
{
    std::vector<std::string> pieces = SplitString(path, "/");
    if (pieces.size() == 1)
        pieces = SplitString(path, "\\");
    std::string name;
    bool first = true;
    for (const std::string& piece : pieces) {
        if (strcasecmp(piece.c_str(), "GameData") == 0)
            continue;
        if (!first)
            name += '_';
        name += piece;
        first = false;
    }
    return name;
}

std::string Md5Hex(const void* bytes, std::size_t size)
{
    std::string digest = Md5(bytes, size);
    std::string text;
    HexEncode(text, reinterpret_cast<const unsigned char*>(digest.data()), digest.size());
    return text;
}

void CDigestList::Add(const std::string& path, const Storage::CMemoryBlock& file)
{
    digests_[MakeEntryName(path)] = Md5Hex(file.GetData(), file.GetSize());
}

std::vector<std::string> CDigestList::GetNames() const
{
    std::vector<std::string> names;
    names.reserve(digests_.size());
    for (const auto& entry : digests_)
        names.push_back(entry.first);
    return names;
}

std::string CDigestList::Get(const std::string& name) const
{
    auto found = digests_.find(name);
    return found == digests_.end() ? std::string() : found->second;
}
