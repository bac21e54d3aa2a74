#pragma once
// The debug switches of section "Debug", one process-wide holder.
#include <string>

namespace Tavirno {

class CIniFile {
public:
    static CIniFile& GetInstance();
    // Reads section "Debug" of the ini file; missing keys keep their values.
    void Load(const std::string& path);
    // Back to the built-in defaults.
    void Reset();

    int Windowed = 0;
    int GameOnly = 0;
    int ShowFPS = 0;
    int DisableDriver = 0;
    int DisableDirection = 0;
    int IgaMode = 0;
    int EnableLogicTrace = 0;
    int LogicTraceOnlyBike = 1;
    std::string RankingHost;
    std::string RankingCGIDir;
    // The file of the test build's progress lines (LibTavirno/Progress.h); empty: none.
    std::string ProgressLog;
};

// Whether this build reads "pavek.ini" at start-up.
constexpr bool DebugSettingsEnabled =
#ifdef PAVEK_DEBUG_SETTINGS
    true;
#else
    false;
#endif

} // namespace Tavirno
