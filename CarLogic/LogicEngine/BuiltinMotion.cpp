/*
 * Implements the motion, position and performance built-ins. Each Execute reads its goal's
 * arguments through the shared argument helpers, asks the object or the world in the context for a
 * measure, and hands the result back as a number. Arguments are checked in order, and the first
 * one that is missing or of the wrong kind fails the goal, so later arguments and the world are
 * not read. The two limited-by-performance rules share LimitByPerformance and differ only in which
 * performance limit their lambda reads. Speeds and positions are taken along Y, and TravelSign is
 * multiplied in where a measure must follow the object's direction of travel.
 */
#include "CarLogic/LogicEngine/BuiltinMotion.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"

#include <cmath>

namespace CarLogic::LogicEngine {

namespace {

// Reads both velocity components and keeps only Y; the X component is discarded.
float VelocityY(IAmbientObject& object)
{
    float x = 0, y = 0;
    object.GetVelocity(x, y);
    return y;
}

// W clamped to ±K × limit, with 0 <= K <= 1; the limit is read only once W and K passed.
template <class ReadLimit>
bool LimitByPerformance(const CSharedPtr<ITerm>& goal, CBindingTable& bindings, ReadLimit readLimit)
{
    // The goal is indexed 0 to 2, which matches the arity 3 that both rules using this helper are
    // declared with.
    const CSharedPtr<ITerm>* args = ArgumentsOf(goal);
    const CConstant* w = ConstantArgument(args[0], bindings);
    if (!w)
        return false;
    const CConstant* k = ConstantArgument(args[1], bindings);
    if (!k)
        return false;
    float value = NumberOf(*w);
    float factor = NumberOf(*k);
    // The test is negated so that a NaN factor also fails. For example, K = 1.5 fails the goal
    // instead of widening the limit.
    if (!(factor >= 0 && factor <= 1))
        return false;
    // readLimit is called only here, after both arguments have passed. For example, K = 0.5 and a
    // performance of 10 give a limit of 5.
    float limit = factor * readLimit();
    // The sign is handled on its own branch: with limit 5, W = 8 becomes 5, W = -8 becomes -5, and
    // W = 3 stays 3.
    if (value >= 0)
        value = value >= limit ? limit : value;
    else
        value = value <= -limit ? -limit : value;
    return UnifyNumber(args[2], value, bindings);
}

} // namespace

bool CBuiltinRuleMaxAccelerationPerformance::Execute(const CSharedPtr<ITerm>& goal,
                                                     const CSharedPtr<CLogicContext>& context,
                                                     CBindingTable& bindings) const
{
    // COutput checks that the argument can take an output, and a failing check ends the goal
    // before the performance is read.
    const COutput output(ArgumentOf(goal, 0), bindings);
    if (!output)
        return false;
    // The performance belongs to the context's own object, not to any argument.
    output.BindNumber(context->self->GetMaxAccelerationPerformance(), bindings);
    return true;
}

bool CBuiltinRuleMaxMovePerformance::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                             CBindingTable& bindings) const
{
    const COutput output(ArgumentOf(goal, 0), bindings);
    if (!output)
        return false;
    output.BindNumber(context->self->GetMaxMovePerformance(), bindings);
    return true;
}

bool CBuiltinRuleLimitedWheelByPerformance::Execute(const CSharedPtr<ITerm>& goal,
                                                    const CSharedPtr<CLogicContext>& context,
                                                    CBindingTable& bindings) const
{
    // The lambda captures context by reference, which is valid because LimitByPerformance calls it
    // before returning.
    return LimitByPerformance(goal, bindings, [&] { return context->self->GetMaxMovePerformance(); });
}

bool CBuiltinRuleLimitedAccelByPerformance::Execute(const CSharedPtr<ITerm>& goal,
                                                    const CSharedPtr<CLogicContext>& context,
                                                    CBindingTable& bindings) const
{
    return LimitByPerformance(goal, bindings, [&] { return context->self->GetMaxAccelerationPerformance(); });
}

bool CBuiltinRuleAccelerationToStop::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                             CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    float target = 0;
    if (!PositionArgument(ArgumentOf(goal, 1), bindings, target))
        return false;
    const COutput output(ArgumentOf(goal, 2), bindings);
    if (!output)
        return false;
    // The distance the object moves in one decision interval.
    auto moved = static_cast<float>(context->world->GetLogicInterval() * VelocityY(*object));
    // Target Y minus the object's Y, multiplied by the object's TravelSign. Only a positive result
    // is treated as a target ahead below.
    float ahead = static_cast<float>(TravelSign(*object)) * (target - PositionY(*object));
    // This is the default for a target that is not ahead. It is also kept when the needed
    // deceleration is small compared with the object's performance.
    float acceleration = -moved;
    // A target level with the object counts as behind it: the formula would divide by zero.
    if (ahead > 0) {
        // The formula is v² / (2d), with the per-interval distance used as v. For example, an
        // interval of 0.5 and a Y speed of 10 give moved = 5, and ahead = 10 then gives needed =
        // 25 / 20 = 1.25.
        float needed = moved * moved / (ahead * 2);
        // This continues the example: with a maximum acceleration of 20, the threshold is 1, which
        // is not above 1.25, so the result is -1.25. With a maximum of 40, the threshold is 2 and
        // the result stays -5. The negated form also picks -needed when the comparison involves
        // NaN.
        if (!(0.05f * object->GetMaxAccelerationPerformance() > std::fabs(needed)))
            acceleration = -needed;
    }
    output.BindNumber(acceleration, bindings);
    return true;
}

bool CBuiltinRuleAbsoluteSpeedY::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                         CBindingTable& bindings) const
{
    IAmbientObject* object = ObjectArgument<IAmbientObject>(ArgumentOf(goal, 0), bindings);
    // The check short-circuits, so a failed cast never reaches VelocityY. A Y speed of -7 is
    // reported as 7.
    return object && CheckedOutput(ArgumentOf(goal, 1), std::fabs(VelocityY(*object)), bindings);
}

bool CBuiltinRuleRelativeSpeedY::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                         CBindingTable& bindings) const
{
    IAmbientObject* a = ObjectArgument<IAmbientObject>(ArgumentOf(goal, 0), bindings);
    if (!a)
        return false;
    IAmbientObject* b = ObjectArgument<IAmbientObject>(ArgumentOf(goal, 1), bindings);
    if (!b)
        return false;
    float speedA = VelocityY(*a);
    float difference = speedA - VelocityY(*b);
    // Positive when A gains on B in A's own direction of travel.
    if (speedA < 0)
        difference = -difference;
    return CheckedOutput(ArgumentOf(goal, 2), difference, bindings);
}

bool CBuiltinRuleForward::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                  CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const CConstant* y = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!y)
        return false;
    const CConstant* length = ConstantArgument(ArgumentOf(goal, 2), bindings);
    if (!length)
        return false;
    const COutput output(ArgumentOf(goal, 3), bindings);
    if (!output)
        return false;
    // The length is stepped along the travel direction. For example, y 100, length 20 and a
    // TravelSign of -1 give 80.
    const float ahead = NumberOf(*y) + static_cast<float>(TravelSign(*object)) * NumberOf(*length);
    output.BindNumber(ahead, bindings);
    return true;
}

bool CBuiltinRuleGoalPosition::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                       CBindingTable& bindings) const
{
    // The goal position comes from the world, so this rule takes no object argument.
    return UnifyNumber(ArgumentOf(goal, 0), context->world->GetGoalPosition(), bindings);
}

bool CBuiltinRuleSpeedLimit::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                     CBindingTable& bindings) const
{
    const COutput output(ArgumentOf(goal, 0), bindings);
    if (!output)
        return false;
    // The limit is looked up at the context's own object's Y, and the integer is converted to
    // float for the binding.
    int limit = context->world->GetSpeedLimit(PositionY(*context->self));
    output.BindNumber(static_cast<float>(limit), bindings);
    return true;
}

bool CBuiltinRulePosition::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                   CBindingTable& bindings) const
{
    IAmbientObject* object = ObjectArgument<IAmbientObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const COutput xOutput(ArgumentOf(goal, 1), bindings);
    if (!xOutput)
        return false;
    // Y's output is checked before anything is bound, so a failure on Y leaves X unbound. The
    // temporary COutput exists only for this check.
    if (!COutput(ArgumentOf(goal, 2), bindings))
        return false;
    float x = 0, y = 0;
    object->GetPosition(x, y);
    xOutput.BindNumber(x, bindings);
    // Y walks its chain anew: it may be X itself, bound just now.
    bindings.Bind(ArgumentOf(goal, 2), bindings.MakeNumber(y));
    return true;
}

bool CBuiltinRuleObjectSize::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                     CBindingTable& bindings) const
{
    IAmbientObject* object = ObjectArgument<IAmbientObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    float width = 0, length = 0;
    object->GetSize(width, length);
    // The && means length is tried only after width unifies. A failure on length leaves the width
    // binding in bindings for the caller to undo.
    return UnifyNumber(ArgumentOf(goal, 1), width, bindings) && UnifyNumber(ArgumentOf(goal, 2), length, bindings);
}

bool CBuiltinRuleDistanceY::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                    CBindingTable& bindings) const
{
    float a = 0, b = 0;
    // Either argument failing to give a position fails the goal.
    if (!PositionArgument(ArgumentOf(goal, 0), bindings, a) || !PositionArgument(ArgumentOf(goal, 1), bindings, b))
        return false;
    // The order of the two arguments does not matter: positions 30 and 45 give 15 either way.
    return BindNumber(ArgumentOf(goal, 2), std::fabs(a - b), bindings);
}

} // namespace CarLogic::LogicEngine
