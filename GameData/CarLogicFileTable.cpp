/*
 * Reads number-to-file-name pairs into a map and looks names up by number.
 */
#include "GameData/CarLogicFileTable.h"

#include "GameData/Reader.h"

namespace GameData {

const std::string& CCarLogicFileTable::GetFileName(int number) const
{
    // Uses find rather than operator[], so a missing number throws instead of inserting an empty
    // name.
    auto found = FileNames.find(number);
    if (found == FileNames.end())
        ThrowGameDataException(19, "", std::to_string(number).c_str());
    return found->second;
}

CBuildCarLogicFileTable::CBuildCarLogicFileTable(CReader& reader)
{
    for (;;) {
        int number = reader.ReadRequiredIntValue("番号");
        if (number == -1)
            break;
        reader.ReadString(FileNames[number], "ファイル名");
    }
}

} // namespace GameData
