#pragma once
// Rule files for the logic engine, read through the storage with text
// replacements applied before the parser sees them.
#include "GameData/MemoryBlockHandle.h"

#include "CarLogic/DataSource.h"

#include <string>
#include <vector>

namespace GameData {

class CDataLoader;

struct TextReplacement {
    std::string Search;
    std::string Replacement;
};

class CDataSourceImpl final : public CarLogic::IDataSource {
public:
    CDataSourceImpl(CString name, CMemoryBlockHandle text) : name_(std::move(name)), text_(std::move(text)) {}
    CString GetName() override { return name_; }
    std::size_t GetSize() override { return text_.GetSize(); }
    const char* GetData() override { return reinterpret_cast<const char*>(text_.GetData()); }

private:
    CString name_;
    CMemoryBlockHandle text_;
};

class CDataSourceFactoryImpl final : public CarLogic::IDataSourceFactory {
public:
    // The replacements are copied; none when null.
    explicit CDataSourceFactoryImpl(const CDataLoader& loader, const std::vector<TextReplacement>* replacements = nullptr);
    CSharedPtr<CarLogic::IDataSource> CreateDataSource(const CString& name) override;

private:
    const CDataLoader& loader_;
    std::vector<TextReplacement> replacements_;
};

} // namespace GameData
