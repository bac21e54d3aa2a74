#pragma once
// The rule-file parser: clauses into a rule set, include directives carried out in place
// through the data-source factory. Every error throws a CParseException by pointer.
#include "CarLogic/DataSource.h"
#include "CarLogic/LogicEngine/RuleSet.h"
#include "CarLogic/LogicEngine/TokenStream.h"

#include <string>
#include <vector>

namespace CarLogic::LogicEngine::TextParser {

// The rule set of the file name and everything it includes.
CSharedPtr<CRuleSet> ParseRuleFile(const CString& name, IDataSourceFactory& factory);

// Parses the file name into ruleSet; chain holds the names of the including files, from the
// root file to name.
void ParseText(CRuleSet& ruleSet, const CString& name, IDataSourceFactory& factory,
               const std::vector<std::string>& chain);

// One clause from the stream; its variables are its own, but Self and CurrentLane are the
// rule set's.
CSharedPtr<CClause> ParseClause(CTokenStream& stream, CRuleSet& ruleSet);

// How deeply arguments may nest before the text is refused as no term.
constexpr int MaxNesting = 256;

} // namespace CarLogic::LogicEngine::TextParser
