// The silent proof and the traced proof are two implementations of one resolution: on random
// small rule files and queries they must give the same answers, leave the same bindings and
// print the same forms.
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "LogicTestKit.h"

#include <gtest/gtest.h>

#include <random>

using namespace LogicTest;
using namespace TermTest;

namespace {

// What the generated rule files may hold beyond the plain ones.
struct CRuleShape {
    int maxArity = 2;
    bool specialVariables = false; // Self and CurrentLane among the arguments
};

// Rule files over predicates p0 to p3, where pN calls only higher pM, so that every proof
// ends; atoms, numbers, compounds, repeated and anonymous variables, and the arithmetic,
// comparison and negation built-ins.
class CRandomRules {
public:
    explicit CRandomRules(unsigned seed, CRuleShape shape = {}) : random_(seed), shape_(shape) {}

    static constexpr int Predicates = 4;

    int Arity(int predicate) const { return arities_[predicate]; }

    std::string Make()
    {
        for (int& arity : arities_)
            arity = Pick(1, shape_.maxArity);
        std::string text;
        for (int predicate = 0; predicate < Predicates; ++predicate) {
            for (int clauses = Pick(0, 3); clauses > 0; --clauses) {
                variables_ = Pick(1, 3);
                text += Goal(predicate, 0);
                int goals = Pick(0, 3);
                for (int i = 0; i < goals; ++i)
                    text += (i == 0 ? " :- " : ", ") + BodyGoal(predicate);
                text += ".\n";
            }
        }
        return text;
    }

    // An argument of a query: a fresh variable or a ground term.
    Term QueryArgument()
    {
        switch (Pick(0, 3)) {
        case 0:
            return Atom(Pick(0, 1) ? "a" : "b");
        case 1:
            return Num(static_cast<float>(Pick(1, 3)));
        default:
            return Var();
        }
    }

private:
    int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    std::string Argument(int depth)
    {
        if (shape_.specialVariables && Pick(0, 7) == 0)
            return Pick(0, 1) ? "Self" : "CurrentLane";
        switch (Pick(0, depth < 2 ? 6 : 5)) {
        case 0:
            return Pick(0, 1) ? "a" : "b";
        case 1:
            return std::to_string(Pick(1, 3));
        case 2:
            return "_";
        case 6:
            return "f(" + Argument(depth + 1) + (Pick(0, 1) ? ", " + Argument(depth + 1) : "") + ")";
        default:
            return "V" + std::to_string(Pick(1, variables_));
        }
    }

    std::string Goal(int predicate, int depth)
    {
        std::string text = "p" + std::to_string(predicate) + "(";
        for (int i = 0; i < arities_[predicate]; ++i)
            text += (i ? ", " : "") + Argument(depth);
        return text + ")";
    }

    std::string BodyGoal(int caller)
    {
        std::string variable = "V" + std::to_string(Pick(1, variables_));
        switch (Pick(0, 7)) {
        case 0:
            return "less(" + Argument(1) + ", " + Argument(1) + ")";
        case 1:
            return "plus(" + variable + ", 1, " + Argument(1) + ")";
        case 2:
            return caller + 1 < Predicates ? "not(" + Goal(Pick(caller + 1, Predicates - 1), 1) + ")" : "less(1, 2)";
        case 3:
            return "undefined(" + variable + ")";
        default:
            return caller + 1 < Predicates ? Goal(Pick(caller + 1, Predicates - 1), 1) : "less(" + variable + ", 3)";
        }
    }

    std::mt19937 random_;
    CRuleShape shape_;
    int arities_[Predicates] = {};
    int variables_ = 1;
};

// What a proof leaves behind, in printed form.
struct COutcome {
    bool proved;
    std::string query;
    std::vector<std::string> records;

    bool operator==(const COutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const COutcome& outcome)
{
    out << (outcome.proved ? "proved " : "failed ") << outcome.query << "\n";
    for (const std::string& record : outcome.records)
        out << "  " << record << "\n";
    return out;
}

COutcome Prove(const Term& query, const CSharedPtr<CRuleSet>& rules, const CSharedPtr<CLogicContext>& context,
               const IBuiltinLookup& builtins, ILogicTracer& tracer)
{
    CBindingTable bindings;
    COutcome outcome;
    outcome.proved = CResolver(builtins, tracer).Solve(query, *rules, context, bindings);
    outcome.query = Text(query, bindings);
    // Keys by their own printed form, which names the variable object.
    const CBindingTable none;
    for (const CBinding& record : bindings.GetRecords())
        outcome.records.push_back(Text(record.variable, none) + " = " + Text(record.value, none));
    return outcome;
}

// Proves a query of every predicate of rule files from seeds 1 to seeds, quietly and traced,
// requiring the same outcome; returns how many were proved. Each rule set answers all its
// queries, so a form kept between queries is used again.
int CompareProofs(unsigned seeds, CRuleShape shape, const IBuiltinLookup& builtins, float carX = -2)
{
    Fakes::FakeWorld world;
    world.BuildTwoLaneRoad();
    Fakes::FakeCar car;
    car.x = carX;
    int proved = 0;
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        CRandomRules random(seed, shape);
        std::string text = random.Make();
        CSharedPtr<CRuleSet> rules = ParseRules(text);
        CSharedPtr<CLogicContext> context(new CLogicContext(&world, &car, rules));
        for (int predicate = 0; predicate < CRandomRules::Predicates; ++predicate) {
            std::vector<Term> arguments;
            for (int i = 0; i < random.Arity(predicate); ++i)
                arguments.push_back(random.QueryArgument());
            Term query(new CCompoundTerm("p" + std::to_string(predicate), arguments));
            NullLogicTracer silent;
            CRecordingTracer traced;
            COutcome quietly = Prove(query, rules, context, builtins, silent);
            COutcome loudly = Prove(query, rules, context, builtins, traced);
            EXPECT_EQ(quietly, loudly) << "seed " << seed << "\n" << text;
            if (quietly != loudly)
                return proved;
            proved += quietly.proved;
        }
        world.calls.clear();
        car.calls.clear();
    }
    return proved;
}

} // namespace

TEST(ResolutionDifferential, SilentAndTracedProofsAgree)
{
    const int proved = CompareProofs(1500, {}, CBuiltinRuleTable::Instance());
    // The generator must reach both answers often for the comparison to mean anything.
    EXPECT_GT(proved, 1000);
    EXPECT_LT(proved, 5000);
}

// Heads wider than the arguments the index keys on and than those whose kinds a compiled
// clause keeps, the special variables in heads and
// goals (CurrentLane unbound where the car stands between the carriageways), and built-ins
// that are not the game's registry.
TEST(ResolutionDifferential, SilentAndTracedProofsAgreeOnOtherShapesAndBuiltins)
{
    CTestBuiltins testBuiltins;
    struct Case {
        const char* name;
        CRuleShape shape;
        const IBuiltinLookup& builtins;
        float carX;
    } cases[] = {
        {"wide heads, special variables", {6, true}, CBuiltinRuleTable::Instance(), -2},
        {"wide heads, special variables, no lane", {6, true}, CBuiltinRuleTable::Instance(), 0},
        {"test built-ins", {}, testBuiltins, -2},
        {"wide heads, test built-ins, no lane", {6, true}, testBuiltins, 0},
        {"heads wider than the kinds a compiled clause keeps", {11, true}, CBuiltinRuleTable::Instance(), -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int proved = CompareProofs(1000, c.shape, c.builtins, c.carX);
        EXPECT_GT(proved, 400);
        EXPECT_LT(proved, 3600);
    }
}

// A head of variables only is unified by a lean path that counts no work: a head as wide as
// the work budget must still fail there as it does in the traced proof, and one just inside
// it must be proved by both. A table that has grown past the head first leaves its room to
// the proof's table, so that the lean path has room to run across the whole head.
TEST(ResolutionDifferential, HeadsOfVariablesAtTheWorkBudgetAgree)
{
    Fakes::FakeWorld world;
    Fakes::FakeCar car;
    const auto leaveRoom = [] {
        CBindingTable grown;
        const Term value(new CConstant(1.0f));
        for (int i = 0; i < 2 * MaxTermWork; ++i)
            grown.Bind(Term(new CVariable), value);
    };
    for (const int width : {MaxTermWork - 1, MaxTermWork}) {
        SCOPED_TRACE(width);
        std::string text = "wide(";
        std::vector<Term> arguments;
        for (int i = 0; i < width; ++i) {
            text += (i ? ", X" : "X") + std::to_string(i);
            arguments.emplace_back(new CVariable);
        }
        text += ").\n";
        CSharedPtr<CRuleSet> rules = ParseRules(text);
        CSharedPtr<CLogicContext> context(new CLogicContext(&world, &car, rules));
        Term query(new CCompoundTerm("wide", arguments));
        NullLogicTracer silent;
        CRecordingTracer traced;
        leaveRoom();
        COutcome quietly = Prove(query, rules, context, CBuiltinRuleTable::Instance(), silent);
        COutcome loudly = Prove(query, rules, context, CBuiltinRuleTable::Instance(), traced);
        EXPECT_EQ(quietly.proved, width < MaxTermWork);
        EXPECT_TRUE(quietly == loudly) << "the silent proof " << (quietly.proved ? "proved" : "failed");
    }
}
