#pragma once
// Rule-file text as the parser reads it; the game data layer opens the files.
#include "LibTavirno/SharedPtr.h"
#include "Platform/MFC/String.h"

#include <cstddef>

namespace CarLogic {

class IDataSource {
public:
    virtual ~IDataSource() = default;
    // The file name as it was asked for.
    virtual CString GetName() = 0;
    virtual std::size_t GetSize() = 0;
    // The bytes, valid while the data source lives; not NUL-terminated.
    virtual const char* GetData() = 0;
};

class IDataSourceFactory {
public:
    virtual ~IDataSourceFactory() = default;
    // Throws as the game data layer reports a missing or unreadable file.
    virtual CSharedPtr<IDataSource> CreateDataSource(const CString& name) = 0;
};

} // namespace CarLogic
