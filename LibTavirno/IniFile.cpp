#include "LibTavirno/IniFile.h"

#include "LibTavirno/Logger.h"
#include "Platform/Win32/Kernel.h"

#include <filesystem>

namespace Tavirno {

namespace {

const char Section[] = "Debug";

// An empty value keeps the field; anything else is read as atoi would.
void ReadProfileInt(int& field, const char* key, const std::string& path)
{
    std::string value = Win32::GetPrivateProfileString(Section, key, "", path);
    if (!value.empty())
        field = Win32::AsciiToInt(value.c_str());
}

void ReadProfileString(std::string& field, const char* key, const std::string& path)
{
    field = Win32::GetPrivateProfileString(Section, key, "", path);
}

} // namespace

CIniFile& CIniFile::GetInstance()
{
    static CIniFile instance;
    return instance;
}

void CIniFile::Load(const std::string& path)
{
    // Only a regular file is read (a FIFO would hold the start-up): the log says why the
    // switches of anything else do not take.
    std::error_code error;
    std::filesystem::file_status status = std::filesystem::status(path, error);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        Logger::GetInstance().Error("%s is not a regular file: its debug switches are ignored", path.c_str());
        return;
    }
    ReadProfileInt(Windowed, "Windowed", path);
    ReadProfileInt(GameOnly, "GameOnly", path);
    ReadProfileInt(ShowFPS, "ShowFPS", path);
    ReadProfileInt(DisableDriver, "DisableDriver", path);
    ReadProfileInt(DisableDirection, "DisableDirection", path);
    ReadProfileInt(IgaMode, "IgaMode", path);
    ReadProfileInt(EnableLogicTrace, "EnableLogicTrace", path);
    ReadProfileInt(LogicTraceOnlyBike, "LogicTraceOnlyBike", path);
    ReadProfileString(RankingHost, "RankingHost", path);
    ReadProfileString(RankingCGIDir, "RankingCGIDir", path);
    ReadProfileString(ProgressLog, "ProgressLog", path);
}

void CIniFile::Reset() { *this = CIniFile(); }

} // namespace Tavirno
