#pragma once
// Parsed rule files shared by every logic program of the process, by file name (letter case
// significant). Each file is parsed once; a file that fails to parse is not kept.
#include "CarLogic/DataSource.h"
#include "CarLogic/LogicEngine/RuleSet.h"

#include <map>
#include <string>

namespace CarLogic::LogicEngine {

class CRuleFileCache {
public:
    static CRuleFileCache& Instance();
    // The cached rule set of name, or the newly parsed one; a parse error propagates.
    CSharedPtr<CRuleSet> Get(IDataSourceFactory& factory, const CString& name);

private:
    CRuleFileCache() = default;

    std::map<std::string, CSharedPtr<CRuleSet>> ruleSets_;
};

} // namespace CarLogic::LogicEngine
