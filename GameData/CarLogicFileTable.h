#pragma once
// Rule-file numbers used by the data, mapped to rule file names under "GameData/CarLogic/".
#include <map>
#include <string>

namespace GameData {

class CReader;

class CCarLogicFileTable {
public:
    // Code 19 naming the number when the table does not hold it.
    const std::string& GetFileName(int number) const;
    std::map<int, std::string> FileNames;
};

class CBuildCarLogicFileTable : public CCarLogicFileTable {
public:
    // Entries (number, name) ended by -1; a repeated number replaces the earlier name.
    explicit CBuildCarLogicFileTable(CReader& reader);
};

} // namespace GameData
