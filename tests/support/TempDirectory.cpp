/*
 * Makes a unique directory under the system temp path, writes and reads files in it, and removes
 * it with its contents on destruction. It also provides a scoped change of the working directory
 * and the lookup of the source root.
 */
#include "support/TempDirectory.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempDirectory::TempDirectory()
{
    std::string pattern = (fs::temp_directory_path() / "pavek-test-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place, so afterwards pattern holds the path it created.
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDirectory::~TempDirectory()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(path_, ignored);
}

std::string TempDirectory::Write(const std::string& name, const std::string& bytes) const
{
    fs::path path = fs::path(path_) / name;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
}

std::string TempDirectory::Read(const std::string& name) const
{
    std::ifstream in(fs::path(path_) / name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

ScopedCurrentDirectory::ScopedCurrentDirectory(const std::string& path) : previous_(fs::current_path().string())
{
    // If this throws, the object is never constructed, so the previous directory is not restored.
    fs::current_path(path);
}

ScopedCurrentDirectory::~ScopedCurrentDirectory()
{
    std::error_code ignored;
    fs::current_path(previous_, ignored);
}

std::string SourceDirectory()
{
    const char* root = std::getenv("PAVEK_SOURCE_DIR");
    // Without PAVEK_SOURCE_DIR, fixtures are looked up relative to the working directory.
    return root ? root : ".";
}
