#pragma once
// The rules' debug log: one file for the whole process, opened on the first line and kept
// open until exit. Lines are appended; an open that fails is tried again on the next line,
// and no error ever reaches the rules.
#include <string>

namespace CarLogic::LogicEngine {

class CDebugLogFile {
public:
    // "CarLogicLog.txt" in the current directory of the first line written.
    static CDebugLogFile& Instance();

    explicit CDebugLogFile(std::string path) : path_(std::move(path)) {}
    ~CDebugLogFile();
    CDebugLogFile(const CDebugLogFile&) = delete;
    CDebugLogFile& operator=(const CDebugLogFile&) = delete;

    void Append(const std::string& line);

private:
    std::string path_;
    int descriptor_ = -1;
};

} // namespace CarLogic::LogicEngine
