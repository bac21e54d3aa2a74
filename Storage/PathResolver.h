#pragma once
// Finds files under a root whatever the case of the path's letters and its
// separators: the data tree was made where case did not matter.
#include <map>
#include <string>
#include <vector>

namespace Storage {

class CPathResolver {
public:
    explicit CPathResolver(std::string root) : root_(std::move(root)) {}

    // Root plus the path, with each component that is not there as written
    // replaced by the one entry of its folder that matches without regard to case.
    // Components that match nothing stay as written.
    std::string Resolve(const std::string& relativePath);
    // Folder listings are cached; anything that creates files drops them.
    void Forget() { listings_.clear(); }

private:
    const std::vector<std::string>& Listing(const std::string& directory);

    std::string root_;
    std::map<std::string, std::vector<std::string>> listings_;
};

// "\" turned into "/" (never a trail byte) and repeated separators collapsed.
std::string CleanPath(const std::string& path);

} // namespace Storage
