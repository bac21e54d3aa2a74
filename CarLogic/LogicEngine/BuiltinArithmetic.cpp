/*
 * Implements the numeric built-ins: each reads its inputs as constants, fails at once on a missing
 * or unbound input, and writes its result through the output helpers. The binary operations share
 * one template that requires the third argument to be an unbound variable. absoluteValue and
 * tickCount unify instead, so an already bound result is compared rather than rejected. rand/2
 * draws from a per-thread linear congruential state that SeedBuiltinRandom resets for the calling
 * thread only.
 */
#include "CarLogic/LogicEngine/BuiltinArithmetic.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"
#include "Platform/Win32/Kernel.h"

#include <climits>
#include <cmath>
#include <cstdlib>

namespace CarLogic::LogicEngine {

namespace {

// The rules' own linear congruential generator, one state per thread.
thread_local std::uint32_t randomState = 1;

int NextDraw()
{
    // Example from the starting state 1: the state becomes 2745024, and bits 16 to 30 give the
    // draw 41; every draw lies in 0 to 32767.
    randomState = randomState * 214013u + 2531011u;
    return static_cast<int>((randomState >> 16) & 32767u);
}

// A, B constant inputs and C bound output, with C = operation(A, B).
template <class Operation>
bool BinaryOperation(const CSharedPtr<ITerm>& goal, CBindingTable& bindings, Operation operation)
{
    const CSharedPtr<ITerm>* args = ArgumentsOf(goal);
    const CConstant* a = ConstantArgument(args[0], bindings);
    if (!a)
        return false;
    const CConstant* b = ConstantArgument(args[1], bindings);
    if (!b)
        return false;
    // BindNumber fails when C is already bound, even to the right number, so plus(1, 2, 3) fails
    // while plus(1, 2, X) binds X to 3.
    return BindNumber(args[2], operation(NumberOf(*a), NumberOf(*b)), bindings);
}

// The count of rand/2: a number truncated toward zero, an atom read as a decimal integer.
// False for a count that has no integer value.
bool RandomCount(const CConstant& count, int& n)
{
    if (count.IsNumber()) {
        // trunc moves toward zero: 2.9 gives 2 and -2.9 gives -2.
        float value = std::trunc(count.GetNumber());
        // The float nearest 2^31 is out of range, so the upper test is strict.
        if (!(value >= -2147483648.0f && value < 2147483648.0f))
            return false;
        n = static_cast<int>(value);
        return true;
    }
    // A 32-bit strtol: beyond the range it gives the nearest end.
    long value = std::strtol(count.GetText(), nullptr, 10);
    // Text with no leading digits reads as 0, which Rand then rejects; "12abc" reads as 12.
    n = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

} // namespace

void SeedBuiltinRandom(std::uint32_t state)
{
    randomState = state;
}

bool CBuiltinRulePlus::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                               CBindingTable& bindings) const
{
    return BinaryOperation(goal, bindings, [](float a, float b) { return a + b; });
}

bool CBuiltinRuleMinus::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                CBindingTable& bindings) const
{
    return BinaryOperation(goal, bindings, [](float a, float b) { return a - b; });
}

bool CBuiltinRuleMultiply::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                   CBindingTable& bindings) const
{
    return BinaryOperation(goal, bindings, [](float a, float b) { return a * b; });
}

bool CBuiltinRuleMin::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                              CBindingTable& bindings) const
{
    // Equal inputs return b, which is the same number either way.
    return BinaryOperation(goal, bindings, [](float a, float b) { return a >= b ? b : a; });
}

bool CBuiltinRuleLess::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                               CBindingTable& bindings) const
{
    const CConstant* a = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!a)
        return false;
    const CConstant* b = ConstantArgument(ArgumentOf(goal, 1), bindings);
    // Atoms compare by their leading decimal number through NumberOf, so an atom with none counts
    // as 0.
    return b && NumberOf(*a) < NumberOf(*b);
}

bool CBuiltinRuleAbsoluteValue::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                        CBindingTable& bindings) const
{
    const CConstant* a = ConstantArgument(ArgumentOf(goal, 0), bindings);
    return a && UnifyNumber(ArgumentOf(goal, 1), std::fabs(NumberOf(*a)), bindings);
}

bool CBuiltinRuleLimitedSignedValue::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                             CBindingTable& bindings) const
{
    const CConstant* v = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!v)
        return false;
    const CConstant* l = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!l)
        return false;
    float value = NumberOf(*v);
    float limit = NumberOf(*l);
    // A negative limit leaves no range to clamp into, so the goal fails.
    if (limit < 0)
        return false;
    // Example with limit 5: 8 becomes 5, -7 becomes -5, and 3 stays 3.
    if (value >= 0)
        value = value >= limit ? limit : value;
    else
        value = value <= -limit ? -limit : value;
    return BindNumber(ArgumentOf(goal, 2), value, bindings);
}

bool CBuiltinRuleRand::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                               CBindingTable& bindings) const
{
    const CConstant* count = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!count)
        return false;
    const COutput output(ArgumentOf(goal, 1), bindings);
    // The output is checked before the count is read and before a draw is taken, so a goal that
    // fails leaves the generator's state as it was.
    if (!output)
        return false;
    // A count of zero has no remainder, and a count without an integer value has no count.
    int n = 0;
    if (!RandomCount(*count, n) || n == 0)
        return false;
    // The remainder takes the sign of the draw, which is never negative: with draw 41, a count of
    // 10 or -10 gives 1.
    output.BindNumber(static_cast<float>(NextDraw() % n), bindings);
    return true;
}

bool CBuiltinRuleTickCount::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                    CBindingTable& bindings) const
{
    // The unsigned tick count is reinterpreted as a signed 32-bit value before conversion, so
    // counts past 2^31 come out negative.
    auto ticks = static_cast<std::int32_t>(Win32::GetTickCount());
    return UnifyNumber(ArgumentOf(goal, 0), static_cast<float>(ticks), bindings);
}

} // namespace CarLogic::LogicEngine
