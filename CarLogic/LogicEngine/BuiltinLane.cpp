/*
 * Implements the built-ins that place objects across and along the road: each reads an object
 * handle and constant arguments, asks the world or the object, and hands back a binder, an atom or
 * a number. Left and right are turned into the world's fixed indices by the object's direction,
 * except in obstacle, whose object search turns sides itself. locateOn and distance measure from
 * the context's self rather than from an argument. The window searches hand their query to the
 * context's SearchOnce as a lambda, passing the searched object, a side index and the window
 * bounds alongside it.
 */
#include "CarLogic/LogicEngine/BuiltinLane.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"

#include <cmath>

namespace CarLogic::LogicEngine {

bool CBuiltinRuleLane::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                               CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const CConstant* side = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!side)
        return false;
    int index = SideIndexForDirection(*object, *side);
    // An unknown side atom comes back as -1 and fails the goal before the world is asked.
    if (index < 0)
        return false;
    // The lane is looked up at the object's x with the driver-relative index; a missing lane fails
    // the goal.
    CSharedPtr<ILane> lane = context->world->GetLane(PositionX(*object), index);
    return lane && UnifyOutput(ArgumentOf(goal, 2), context->BinderOf(lane), bindings);
}

bool CBuiltinRuleSidewalk::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                   CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const CConstant* side = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!side)
        return false;
    int index = AtomValue(SideAtoms, *side);
    if (index < 0)
        return false;
    // Example: a down-running object asking for left (0) gets the sidewalk at index 1.
    if (!object->IsRunningInUpLane())
        index = 1 - index;
    CSharedPtr<ISidewalk> sidewalk = context->world->GetSidewalk(index);
    return sidewalk && UnifyOutput(ArgumentOf(goal, 2), context->BinderOf(sidewalk), bindings);
}

bool CBuiltinRuleNearestSidewalk::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                          CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    CSharedPtr<ISidewalk> left = context->world->GetSidewalk(0);
    CSharedPtr<ISidewalk> right = context->world->GetSidewalk(1);
    // A course without both sidewalks has no nearer one.
    if (!left || !right)
        return false;
    double x = PositionX(*object);
    // Equal distances give the right-hand one.
    const CSharedPtr<ISidewalk>& nearer =
        std::fabs(x - right->GetOffset()) > std::fabs(x - left->GetOffset()) ? left : right;
    return UnifyOutput(ArgumentOf(goal, 1), context->BinderOf(nearer), bindings);
}

bool CBuiltinRuleLocateOn::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                   CBindingTable& bindings) const
{
    IRoad* road = ObjectArgument<IRoad>(ArgumentOf(goal, 0), bindings);
    if (!road)
        return false;
    double offset = road->GetOffset() - PositionX(*context->self);
    bool up = context->self->IsRunningInUpLane();
    // Both atoms are fetched once per process; AtomTerm's deque keeps the references valid
    // afterwards.
    static const CSharedPtr<ITerm>& right = AtomTerm("right");
    static const CSharedPtr<ITerm>& left = AtomTerm("left");
    // Example: a road at x 5 and self at 2 gives offset 3, so right when running up and left when
    // running down; an offset of exactly 0 gives left.
    return UnifyOutput(ArgumentOf(goal, 1), (offset > 0 && up) || (offset < 0 && !up) ? right : left, bindings);
}

bool CBuiltinRuleLocateOnY::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                    CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    float target = 0;
    if (!PositionArgument(ArgumentOf(goal, 1), bindings, target))
        return false;
    // Positive means the target lies in the object's direction of travel: a down-running object at
    // y 100 with target 80 gives -1 × -20 = 20, front; equal positions give rear.
    float ahead = static_cast<float>(TravelSign(*object)) * (target - PositionY(*object));
    static const CSharedPtr<ITerm>& front = AtomTerm("front");
    static const CSharedPtr<ITerm>& rear = AtomTerm("rear");
    return UnifyOutput(ArgumentOf(goal, 2), ahead > 0 ? front : rear, bindings);
}

bool CBuiltinRuleDistance::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                   CBindingTable& bindings) const
{
    IRoad* road = ObjectArgument<IRoad>(ArgumentOf(goal, 0), bindings);
    if (!road)
        return false;
    // Checked before the world is asked; a bound second argument fails even when it holds the
    // right distance.
    const COutput output(ArgumentOf(goal, 1), bindings);
    if (!output)
        return false;
    // The distance is across the road, measured from self's x, not from any argument object.
    double distance = std::fabs(road->GetOffset() - PositionX(*context->self));
    output.BindNumber(static_cast<float>(distance), bindings);
    return true;
}

bool CBuiltinRuleSameDirection::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                        CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    ILane* lane = ObjectArgument<ILane>(ArgumentOf(goal, 1), bindings);
    // True only when both arguments resolve and the lane's direction matches the object's.
    return lane && lane->IsUpLane() == object->IsRunningInUpLane();
}

bool CBuiltinRuleAmbientObject::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                        CBindingTable& bindings) const
{
    const CSharedPtr<ITerm>* args = ArgumentsOf(goal);
    ILane* lane = ObjectArgument<ILane>(args[0], bindings);
    if (!lane)
        return false;
    const CConstant* ahead = ConstantArgument(args[1], bindings);
    if (!ahead)
        return false;
    const CConstant* behind = ConstantArgument(args[2], bindings);
    if (!behind)
        return false;
    const COutput output(args[3], bindings);
    // The output must be an unbound variable; this check runs before the window is built or the
    // lane searched.
    if (!output)
        return false;
    IDrivableObject& self = *context->self;
    // The window is placed around self, not the lane: running up at y 50 with ahead 30 and behind
    // 10 gives 40 to 80, running down gives 20 to 60.
    CWindow window = AheadBehindWindow(self.IsRunningInUpLane(), PositionY(self), NumberOf(*ahead), NumberOf(*behind));
    // When ahead plus behind is negative, upper falls below lower and the goal fails without a
    // search.
    if (window.IsEmpty())
        return false;
    // The lane gets Self without ownership: the world owns it.
    const CSharedPtr<ITerm> found = context->SearchOnce(lane, 0, window.lower, window.upper, [&] {
        return lane->FindAmbientObject(CSharedPtr<IDrivableObject>(&self, false), window.lower, window.upper);
    });
    if (!found)
        return false;
    // Bound directly, since the output was found unbound above.
    output.Bind(found, bindings);
    return true;
}

bool CBuiltinRuleObstacle::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                   CBindingTable& bindings) const
{
    const CSharedPtr<ITerm>* args = ArgumentsOf(goal);
    IDrivableObject* object = ObjectArgument<IDrivableObject>(args[0], bindings);
    if (!object)
        return false;
    const CConstant* side = ConstantArgument(args[1], bindings);
    if (!side)
        return false;
    // Unexchanged: the object's own search already turns sides with its direction.
    int index = AtomValue(LaneSideAtoms, *side);
    if (index < 0)
        return false;
    const CConstant* ahead = ConstantArgument(args[2], bindings);
    if (!ahead)
        return false;
    const CConstant* behind = ConstantArgument(args[3], bindings);
    if (!behind)
        return false;
    // Here the window is placed around the argument object, not self.
    CWindow window =
        AheadBehindWindow(object->IsRunningInUpLane(), PositionY(*object), NumberOf(*ahead), NumberOf(*behind));
    const CSharedPtr<ITerm> found = context->SearchOnce(object, index, window.lower, window.upper, [&] {
        return object->FindAmbientObject(index, window.lower, window.upper);
    });
    // A bound fifth argument is compared with the found term rather than rejected.
    return found && UnifyOutput(args[4], found, bindings);
}

} // namespace CarLogic::LogicEngine
