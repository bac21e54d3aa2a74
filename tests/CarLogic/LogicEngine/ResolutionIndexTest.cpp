// The first-argument index of a rule set, and proofs through it agreeing with traced proofs,
// which try every clause.
#include "CarLogic/LogicEngine/SignatureTable.h"
#include "LogicTestKit.h"

#include <gtest/gtest.h>

using namespace LogicTest;
using namespace TermTest;

namespace {

// The second arguments of the candidate heads of p/2, in the order given.
std::string CandidateTags(const CRuleSet& ruleSet, const char* firstAtom)
{
    const CClauseList* clauses = ruleSet.FindCandidates(CSignatureTable::Instance().GetId("p", 2), firstAtom);
    std::string tags;
    for (const CSharedPtr<CClause>& clause : clauses ? *clauses : CClauseList())
        tags += Text(AsCompound(clause->head.Get())->GetArg(1), CBindingTable()) + " ";
    return tags;
}

} // namespace

TEST(ResolutionIndex, CandidatesKeepSourceOrderAndEveryClauseThatMayUnify)
{
    CSharedPtr<CRuleSet> ruleSet = ParseRules("p(a, 1). p(X, 2). p(b, 3). p('2.0', 4). p(f(a), 5). p(2, 6). p(Y, 7).");
    struct Case {
        const char* firstAtom;
        std::string tags;
    } cases[] = {
        {"a", "1.0 2.0 7.0 "},
        {"b", "2.0 3.0 7.0 "},
        {"c", "2.0 7.0 "}, // only the variables meet an atom no head names
        {"2.0", "2.0 4.0 6.0 7.0 "}, // the number 2 prints as 2.0
        {nullptr, "1.0 2.0 3.0 4.0 5.0 6.0 7.0 "}, // no atom: every clause
    };
    for (const Case& c : cases) {
        // Atom texts are kept once per process: the index is keyed by the text's pointer.
        const char* key = c.firstAtom ? AsConstant(Atom(c.firstAtom).Get())->GetText() : nullptr;
        EXPECT_EQ(CandidateTags(*ruleSet, key), c.tags) << (c.firstAtom ? c.firstAtom : "(none)");
    }
}

TEST(ResolutionIndex, UnknownPredicateHasNoCandidates)
{
    CSharedPtr<CRuleSet> ruleSet = ParseRules("q(a).");
    EXPECT_EQ(ruleSet->FindCandidates(CSignatureTable::Instance().GetId("p", 2), nullptr), nullptr);
}

TEST(ResolutionIndex, HeadKeysArePrintedConstants)
{
    CSharedPtr<CRuleSet> ruleSet = ParseRules("p(a, 2, X, f(b)).");
    const CClauseList* clauses = ruleSet->FindClauses(CSignatureTable::Instance().GetId("p", 4));
    ASSERT_TRUE(clauses);
    const auto& keys = clauses->front()->headKeys;
    EXPECT_STREQ(keys[0], "a");
    EXPECT_STREQ(keys[1], "2.0");
    EXPECT_EQ(keys[2], nullptr);
    EXPECT_EQ(keys[3], nullptr);
}

// Untraced proofs go through the index, traced ones through every clause: same answers.
TEST(ResolutionIndex, IndexedAndTracedProofsAgree)
{
    struct Case {
        const char* rules;
        const char* answer; // of q(A), or "" when the query fails
    } cases[] = {
        {"t(b, 1). t(X, 2). t(c, 3). q(A) :- t(c, A).", "2.0"},
        {"t(b, 1). t(c, 3). q(A) :- t(c, A).", "3.0"},
        {"t(1, x). t('1.0', y). q(A) :- t(1, A).", "x"},
        {"t('1.0', y). q(A) :- t(1, A).", "y"},
        // The head variable keeps its value from the first use: t(b, B) meets X = a.
        {"t(X, X). q(A) :- t(a, A), t(b, A).", ""},
        {"s(c). t(c, 1). t(d, 2). q(A) :- s(K), t(K, A).", "1.0"},
        {"t(f(a), 1). t(a, 2). q(A) :- t(a, A).", "2.0"},
        // Later arguments are compared by key too, numbers only by unification.
        {"t(a, b, 1). t(a, c, 2). t(a, X, 3). q(A) :- t(a, c, A).", "2.0"},
        {"t(a, b, 1). t(a, '2.0', 2). q(A) :- t(a, 2, A).", "2.0"},
        {"t(a, 2, 1). q(A) :- t(a, '2.0', A).", "1.0"},
        {"t(a, b, 1). q(A) :- t(a, B, A), t(a, b, A).", "1.0"},
        // Backtracking into clauses whose head bound an atom before.
        {"t(x). t(y). u(y). q(A) :- t(A), u(A).", "y"},
        {"t(a, x). t(a, y). u(y). q(A) :- t(a, A), u(A).", "y"},
        {"t(x). t(y). u(x, 1). u(y, 2). q(A) :- t(X), u(X, A), less(1, A).", "2.0"},
        {"t(x). t(y). q(A) :- t(A), plus(1, 2, B), less(5, B).", ""},
        {"t(x). t(y). q(A) :- plus(1, 2, B), t(A), less(5, B).", ""},
    };
    for (const Case& c : cases) {
        std::size_t sizes[2] = {};
        for (bool traced : {false, true}) {
            Fakes::FakeWorld world;
            Fakes::FakeCar car;
            CSharedPtr<CRuleSet> ruleSet = ParseRules(c.rules);
            CSharedPtr<CLogicContext> context(new CLogicContext(&world, &car, ruleSet));
            CTestBuiltins builtins;
            NullLogicTracer silent;
            CRecordingTracer recording;
            CBindingTable bindings;
            Term answer = Var();
            bool proved = CResolver(builtins, traced ? static_cast<ILogicTracer&>(recording) : silent)
                              .Solve(Compound("q", {answer}), *ruleSet, context, bindings);
            EXPECT_EQ(proved ? Text(answer, bindings) : "", c.answer) << c.rules << (traced ? " traced" : "");
            sizes[traced] = bindings.GetSize();
        }
        EXPECT_EQ(sizes[false], sizes[true]) << c.rules; // the same records left after a failure too
    }
}
