#pragma once
// Positional values of a data file, read in order. Every failure is a
// CStorageException carrying the full path of the file.
#include <string>
#include <vector>

namespace Storage {

class CReader {
public:
    virtual ~CReader() = default;
    // Lists append to their destination; they never clear it.
    virtual void ReadStringList(std::vector<std::string>& values) = 0;
    virtual void ReadString(std::string& value) = 0;
    virtual void ReadDoubleList(std::vector<double>& values) = 0;
    virtual void ReadDouble(double& value) = 0;
    virtual void ReadIntList(std::vector<int>& values) = 0;
    virtual void ReadInt(int& value) = 0;
    // An integer that must be there: the end of the data is code 4, as for a
    // double, where ReadInt would quietly give 0 (a list of records read to its
    // terminating -1 would otherwise never end on a cut file).
    virtual void ReadRequiredInt(int& value) = 0;
};

} // namespace Storage
