// The debug switches' ini file.
#include "FuzzSupport.h"

#include "LibTavirno/IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Fuzz::CDataTree& tree = Fuzz::CDataTree::Instance();
    tree.Put("pavek.ini", data, size);
    Tavirno::CIniFile& ini = Tavirno::CIniFile::GetInstance();
    ini.Load(tree.Root() + "pavek.ini");
    // The ini object is a singleton, so Reset keeps this input's values from carrying into the
    // next.
    ini.Reset();
    return 0;
}
