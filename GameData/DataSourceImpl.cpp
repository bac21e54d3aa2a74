/*
 * Gives the logic engine each rule file by name: the factory keeps its own copy of the
 * replacements and asks the loader for the replaced text, which the new source then holds.
 */
#include "GameData/DataSourceImpl.h"

#include "GameData/DataLoader.h"

namespace GameData {

CDataSourceFactoryImpl::CDataSourceFactoryImpl(const CDataLoader& loader,
                                               const std::vector<TextReplacement>* replacements)
    : loader_(loader)
{
    if (replacements)
        replacements_ = *replacements;
}

CSharedPtr<CarLogic::IDataSource> CDataSourceFactoryImpl::CreateDataSource(const CString& name)
{
    CMemoryBlockHandle text = loader_.CreateDataSource(name.Std(), replacements_);
    return CSharedPtr<CarLogic::IDataSource>(new CDataSourceImpl(name, std::move(text)));
}

} // namespace GameData
