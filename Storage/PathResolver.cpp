/*
 * Finds files under a root on a case-sensitive file system. CleanPath normalises separators;
 * Resolve tries the path as written, then walks it component by component, replacing a missing
 * component with a case-insensitive match from its folder's listing, which Listing reads once per
 * folder and caches.
 */
#include "Storage/PathResolver.h"

#include "Platform/Win32/CodePage.h"

#include <filesystem>
#include <sys/stat.h>

namespace Storage {

namespace {

bool Exists(const std::string& path)
{
    struct stat info;
    // lstat, so a link whose target is missing still counts as present.
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

std::string CleanPath(const std::string& path)
{
    std::string slashed = Win32::Cp932ReplaceChar(path, '\\', '/');
    std::string clean;
    clean.reserve(slashed.size());
    // A slash is kept only if the last kept character is not one: "a//b\\c" becomes "a/b/c".
    for (char c : slashed)
        if (c != '/' || clean.empty() || clean.back() != '/')
            clean.push_back(c);
    return clean;
}

std::string CPathResolver::Resolve(const std::string& relativePath)
{
    std::string clean = CleanPath(relativePath);
    std::string exact = root_ + clean;
    if (Exists(exact))
        return exact;

    std::string current = root_;
    // Root "data/" becomes "data" so each join adds one separator; "/" itself is left whole.
    if (current.size() > 1 && current.back() == '/')
        current.pop_back();
    std::size_t from = 0;
    while (from <= clean.size()) {
        std::size_t slash = clean.find('/', from);
        std::size_t end = slash == std::string::npos ? clean.size() : slash;
        std::string component = clean.substr(from, end - from);
        std::string next = current.empty() || current.back() == '/' ? current + component : current + "/" + component;
        // Empty components, from a trailing slash, pass without a lookup.
        if (!component.empty() && !Exists(next)) {
            const std::vector<std::string>& names = Listing(current.empty() ? "." : current);
            bool found = false;
            for (const std::string& name : names)
                if (Win32::Cp932EqualNoCase(name, component)) {
                    next = current.empty() || current.back() == '/' ? current + name : current + "/" + name;
                    found = true;
                    break;
                }
            if (!found) {
                // Nothing matches: the rest stays as written and the open reports it missing.
                std::string rest = clean.substr(from);
                // Root "data" and "Snd/x/y.wav" with no "x" in "data/Snd" give "data/Snd/x/y.wav".
                return current.empty() || current.back() == '/' ? current + rest : current + "/" + rest;
            }
        }
        current = next;
        if (slash == std::string::npos)
            break;
        from = slash + 1;
    }
    return current;
}

const std::vector<std::string>& CPathResolver::Listing(const std::string& directory)
{
    auto found = listings_.find(directory);
    if (found != listings_.end())
        return found->second;
    std::vector<std::string> names;
    std::error_code error;
    // A folder that cannot be read yields an empty listing, cached like any other.
    for (std::filesystem::directory_iterator it(directory, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    // The returned reference stays valid until Forget clears the cache.
    return listings_.emplace(directory, std::move(names)).first->second;
}

} // namespace Storage
