/*
 * A recursive-descent parser turns a file's token stream into clauses and adds them to one rule
 * set in source order. Include directives are parsed in place, into the same rule set. A chain of
 * the including file names detects cycles, comparing names without regard to case. Named variables
 * are shared only within one clause. Self and CurrentLane are shared by every clause of the rule
 * set.
 */
#include "CarLogic/LogicEngine/TextParser.h"

#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/Number.h"
#include "Platform/Win32/CodePage.h"

#include <map>

namespace CarLogic::LogicEngine::TextParser {

namespace {

const char* const IncludeName = "include";

class CClauseParser {
public:
    // One parser is built per clause, so the variables_ map scopes variable names to a single
    // clause.
    CClauseParser(CTokenStream& stream, CRuleSet& ruleSet) : stream_(stream), ruleSet_(ruleSet) {}

    CSharedPtr<CClause> ParseClause()
    {
        CSharedPtr<CClause> clause(new CClause);
        clause->head = ParseGoal(0);
        CToken token = stream_.Next();
        // After the head, a neck token starts a body of comma-separated goals. A fact goes
        // straight to the period.
        if (token.kind == TokenNeck) {
            clause->body.push_back(ParseGoal(0));
            while (stream_.Peek().kind == TokenComma) {
                stream_.Next();
                clause->body.push_back(ParseGoal(0));
            }
            token = stream_.Next();
        }
        // Fail raises the parse error, so a clause is returned only when it is complete.
        if (token.kind != TokenPeriod)
            stream_.Fail(ParseErrorNoPeriod);
        return clause;
    }

private:
    CSharedPtr<ITerm> ParseGoal(int depth)
    {
        CToken name = stream_.Next();
        // Every goal must be an atom followed by an argument list. For example, "p." fails here,
        // and "p()" fails in ParseArgument because ")" is not a term, so each compound has at
        // least one argument.
        if (name.kind != TokenAtom)
            stream_.Fail(ParseErrorNameNotAtom);
        return ParseArguments(name.text, depth);
    }

    CSharedPtr<ITerm> ParseArguments(const std::string& name, int depth)
    {
        if (stream_.Next().kind != TokenOpen)
            stream_.Fail(ParseErrorNoOpenParenthesis);
        std::vector<CSharedPtr<ITerm>> args;
        for (;;) {
            args.push_back(ParseArgument(depth + 1));
            CToken token = stream_.Next();
            if (token.kind == TokenClose)
                break;
            if (token.kind != TokenComma)
                stream_.Fail(ParseErrorNoCloseParenthesis);
        }
        return CSharedPtr<ITerm>(new CCompoundTerm(CString(name), std::move(args)));
    }

    CSharedPtr<ITerm> ParseArgument(int depth)
    {
        CToken token = stream_.Next();
        switch (token.kind) {
        case TokenAtom:
            if (stream_.Peek().kind == TokenOpen) {
                // The depth check applies only to nested compounds. Plain arguments add no
                // nesting.
                if (depth >= MaxNesting) // deeper text would only exhaust the stack
                    stream_.Fail(ParseErrorNotATerm);
                return ParseArguments(token.text, depth);
            }
            return CSharedPtr<ITerm>(new CConstant(token.text.c_str()));
        case TokenVariable:
            return VariableNamed(token.text);
        case TokenNumber:
            return CSharedPtr<ITerm>(new CConstant(ReadDecimalPrefix(token.text.c_str())));
        case TokenQuotedAtom:
            // The explicit length lets a quoted atom contain bytes up to its first NUL, where the
            // interned text stops.
            return CSharedPtr<ITerm>(new CConstant(token.text.data(), token.text.size()));
        default:
            stream_.Fail(ParseErrorNotATerm);
        }
    }

    CSharedPtr<ITerm> VariableNamed(const std::string& name)
    {
        // Each "_" is a new variable, so two occurrences in one clause are independent.
        if (name == "_")
            return CSharedPtr<ITerm>(new CVariable);
        if (name == "Self")
            return ruleSet_.GetSpecialVariable(CRuleSet::SpecialSelf);
        if (name == "CurrentLane")
            return ruleSet_.GetSpecialVariable(CRuleSet::SpecialCurrentLane);
        // operator[] inserts a null handle on a name's first use. That handle is filled here, and
        // later uses of the name return the same variable.
        CSharedPtr<ITerm>& variable = variables_[name];
        if (!variable)
            variable = CSharedPtr<ITerm>(new CVariable);
        return variable;
    }

    CTokenStream& stream_;
    CRuleSet& ruleSet_;
    std::map<std::string, CSharedPtr<ITerm>> variables_;
};

const CCompoundTerm& CompoundOf(const CSharedPtr<ITerm>& term)
{
    return static_cast<const CCompoundTerm&>(*term);
}

// Whether the clause is an include directive; a misused include throws.
bool IsIncludeDirective(const CClause& clause, const CTokenStream& stream)
{
    const CCompoundTerm& head = CompoundOf(clause.head);
    if (head.GetName() == IncludeName) {
        if (!clause.body.empty())
            stream.Fail(ParseErrorIncludeWithBody);
        if (head.GetArgCount() > 1)
            stream.Fail(ParseErrorIncludeArguments);
        // GetArg(0) always exists because parsing never yields a compound without arguments. Both
        // atoms and numbers are accepted.
        if (head.GetArg(0)->kind != TermConstant)
            stream.Fail(ParseErrorIncludeNotConstant);
        return true;
    }
    for (const CSharedPtr<ITerm>& goal : clause.body) {
        if (CompoundOf(goal).GetName() == IncludeName)
            stream.Fail(ParseErrorIncludeInBody);
    }
    return false;
}

void ProcessInclude(const CClause& directive, CRuleSet& ruleSet, IDataSourceFactory& factory,
                    const std::vector<std::string>& chain, const CTokenStream& stream)
{
    // With an empty binding table, the constant prints as its own text, or as the formatted
    // number.
    const std::string name = CompoundOf(directive.head).GetArg(0)->ToString(CBindingTable()).Std();
    for (const std::string& including : chain) {
        // The new name is compared, ignoring case, with every file that encloses this one, the
        // root included. For example, A including "a" fails.
        if (Win32::Cp932EqualNoCase(including, name))
            stream.Fail(ParseErrorRecursiveInclude);
    }
    // Each include gets its own copy of the chain, so the chain holds only the enclosing files.
    // Two sibling includes of the same file are not treated as recursion.
    std::vector<std::string> longer = chain;
    longer.push_back(name);
    ParseText(ruleSet, CString(name), factory, longer);
}

} // namespace

CSharedPtr<CClause> ParseClause(CTokenStream& stream, CRuleSet& ruleSet)
{
    return CClauseParser(stream, ruleSet).ParseClause();
}

void ParseText(CRuleSet& ruleSet, const CString& name, IDataSourceFactory& factory,
               const std::vector<std::string>& chain)
{
    CTokenStream stream(factory.CreateDataSource(name));
    while (stream.HasMore()) {
        CSharedPtr<CClause> clause = ParseClause(stream, ruleSet);
        // The included file's clauses are added at this point, after the earlier clauses of the
        // including file and before its later ones.
        if (IsIncludeDirective(*clause, stream))
            ProcessInclude(*clause, ruleSet, factory, chain, stream);
        else
            ruleSet.AddClause(std::move(clause));
    }
}

CSharedPtr<CRuleSet> ParseRuleFile(const CString& name, IDataSourceFactory& factory)
{
    CSharedPtr<CRuleSet> ruleSet(new CRuleSet);
    // The chain starts with the root file's own name, so a file that includes itself is rejected.
    ParseText(*ruleSet, name, factory, {name.Std()});
    return ruleSet;
}

} // namespace CarLogic::LogicEngine::TextParser
