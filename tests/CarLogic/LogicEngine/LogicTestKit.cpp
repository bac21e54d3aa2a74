/*
 * Parses rule text through an in-memory fake data source and implements four test built-ins,
 * less/2, plus/3, lane/1 and higher/1, which CTestBuiltins::Run picks by name and arity. Each
 * built-in reads its arguments through the binding table. A number comes from a constant, either
 * its stored number or the decimal prefix of its text. Run calls the tracer's Enter before running
 * a matched built-in, and returns NoBuiltin for any other goal without tracing.
 */
#include "LogicTestKit.h"

#include "CarLogic/LogicEngine/Number.h"

namespace LogicTest {

CSharedPtr<CRuleSet> ParseRules(const std::string& text)
{
    Fakes::FakeDataSourceFactory factory;
    // The name only has to match between the fake factory's file map and the parse call.
    factory.files["Rules.txt"] = text;
    return TextParser::ParseRuleFile("Rules.txt", factory);
}

namespace {

// Fails for anything that does not dereference to a constant. A text constant reads by its decimal
// prefix, so '2.5x' gives 2.5 and 'abc' gives 0.
bool NumberOf(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings, float& number)
{
    const CConstant* constant = AsConstant(DereferenceRaw(argument.Get(), bindings));
    if (!constant)
        return false;
    number = constant->IsNumber() ? constant->GetNumber() : ReadDecimalPrefix(constant->GetText());
    return true;
}

// Fails rather than comparing when either side is not a constant, so less(1, X) with X unbound
// fails.
bool Less(const CCompoundTerm& goal, CBindingTable& bindings)
{
    float a, b;
    return NumberOf(goal.GetArg(0), bindings, a) && NumberOf(goal.GetArg(1), bindings, b) && a < b;
}

bool Plus(const CCompoundTerm& goal, CBindingTable& bindings)
{
    float a, b;
    if (!NumberOf(goal.GetArg(0), bindings, a) || !NumberOf(goal.GetArg(1), bindings, b))
        return false;
    // When the third argument yields no unbound variable, plus fails instead of comparing the sum.
    CSharedPtr<ITerm> output = FindUnboundVariable(goal.GetArg(2), bindings);
    if (!output)
        return false;
    // For example, plus(1, 2, S) records S = 3, which prints as 3.0.
    bindings.Bind(output, CSharedPtr<ITerm>(new CConstant(a + b)));
    return true;
}

bool Lane(const CCompoundTerm& goal, CBindingTable& bindings)
{
    // Only a variable is followed through the table; any other argument is checked as it stands.
    const ITerm* argument = goal.GetArg(0).Get();
    if (IsVariable(argument))
        argument = FollowBindingRaw(argument, bindings);
    const CObjectBinder* binder = AsObjectBinder(argument);
    // Succeeds only when a CSharedPtr<ILane> built from the binder's object is not null.
    return binder && !CSharedPtr<CarLogic::ILane>(binder->GetObject()).IsNull();
}

bool Higher(const CCompoundTerm& goal, const CLogicContext& context, CBindingTable& bindings)
{
    // Fails when the pass has no higher judgement; otherwise the argument is unified with it, with
    // both sides read from and written to the same table.
    return context.higherJudgement && Unify(goal.GetArg(0), context.higherJudgement, bindings, bindings);
}

} // namespace

IBuiltinLookup::EOutcome CTestBuiltins::Run(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                            CBindingTable& bindings, ILogicTracer& tracer) const
{
    // Run treats every goal it is given as a compound term.
    const auto& compound = static_cast<const CCompoundTerm&>(*goal);
    bool (*builtin)(const CCompoundTerm&, CBindingTable&) = nullptr;
    if (compound.GetName() == "less" && compound.GetArgCount() == 2)
        builtin = Less;
    else if (compound.GetName() == "plus" && compound.GetArgCount() == 3)
        builtin = Plus;
    else if (compound.GetName() == "lane" && compound.GetArgCount() == 1)
        builtin = Lane;
    // higher/1 needs the context as well as the bindings, so it cannot go through the two-argument
    // function pointer and is dispatched on its own.
    if (compound.GetName() == "higher" && compound.GetArgCount() == 1) {
        tracer.Enter(*context);
        return Higher(compound, *context, bindings) ? Succeeded : Failed;
    }
    // Any other name or arity, such as less/3, returns NoBuiltin without calling the tracer.
    if (!builtin)
        return NoBuiltin;
    // Enter is reported before the built-in runs, whether it then succeeds or fails.
    tracer.Enter(*context);
    return builtin(compound, bindings) ? Succeeded : Failed;
}

} // namespace LogicTest
