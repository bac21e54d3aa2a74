/*
 * Finds a parsed rule set by the exact bytes of its name in a process-wide map, and on a miss
 * parses the file and stores the result.
 */
#include "CarLogic/LogicEngine/RuleFileCache.h"

#include "CarLogic/LogicEngine/TextParser.h"

namespace CarLogic::LogicEngine {

CRuleFileCache& CRuleFileCache::Instance()
{
    static CRuleFileCache cache;
    return cache;
}

CSharedPtr<CRuleSet> CRuleFileCache::Get(IDataSourceFactory& factory, const CString& name)
{
    auto cached = ruleSets_.find(name.Std());
    if (cached != ruleSets_.end())
        return cached->second;
    // If ParseRuleFile throws, the emplace below is never reached, so the next Get for this name
    // parses the file again.
    CSharedPtr<CRuleSet> ruleSet = TextParser::ParseRuleFile(name, factory);
    ruleSets_.emplace(name.Std(), ruleSet);
    return ruleSet;
}

} // namespace CarLogic::LogicEngine
