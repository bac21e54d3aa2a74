/*
 * Implements the object-state built-ins, most of them as a single question put to the object in
 * the first argument through Ask. Ask fails the goal when that argument does not cast to the
 * interface the question needs. Rules with further arguments read them in order and fail at the
 * first one that cannot be used. Answers are unified as atoms, bound as numbers, or, for yes-no
 * questions, returned as the goal's own success.
 */
#include "CarLogic/LogicEngine/BuiltinObjectState.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"

namespace CarLogic::LogicEngine {

namespace {

// The answer of question asked of the first argument cast to Interface; false when the cast fails.
template <class Interface, class Question>
bool Ask(const CSharedPtr<ITerm>& goal, const CBindingTable& bindings, Question question)
{
    // ObjectArgument gives a raw pointer, which is null when the argument is not an object of that
    // interface.
    Interface* object = ObjectArgument<Interface>(ArgumentOf(goal, 0), bindings);
    // The short-circuit keeps question from ever being called with a null object.
    return object && question(*object);
}

} // namespace

bool CBuiltinRuleIsAmbientCar::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                       CBindingTable& bindings) const
{
    // Walkers (1) and the player's bike (2) are not ambient cars.
    return Ask<IAmbientCar>(goal, bindings, [](IAmbientCar& car) { return car.GetSpecialState() == 0; });
}

bool CBuiltinRuleNeedToTapAsh::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                       CBindingTable& bindings) const
{
    return Ask<IAmbientCar>(goal, bindings, [](IAmbientCar& car) { return car.NeedToTapAsh(); });
}

bool CBuiltinRuleRunningInUpLane::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                          CBindingTable& bindings) const
{
    return Ask<IDrivableObject>(goal, bindings, [](IDrivableObject& object) { return object.IsRunningInUpLane(); });
}

bool CBuiltinRuleEmptyTaxi::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                    CBindingTable& bindings) const
{
    return Ask<ITaxi>(goal, bindings, [](ITaxi& taxi) { return taxi.IsEmpty(); });
}

bool CBuiltinRuleBusStopLampOn::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                        CBindingTable& bindings) const
{
    return Ask<IBus>(goal, bindings, [](IBus& bus) { return bus.IsBusStopLampOn(); });
}

bool CBuiltinRulePassengerWhoGetOnExist::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                                 CBindingTable& bindings) const
{
    return Ask<IBusStop>(goal, bindings, [](IBusStop& stop) { return stop.PassengerWhoGetOnExists(); });
}

bool CBuiltinRulePassengerWhoGetOffExist::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                                  CBindingTable& bindings) const
{
    IBus* bus = ObjectArgument<IBus>(ArgumentOf(goal, 0), bindings);
    if (!bus)
        return false;
    // The bus may keep the stop: it gets a counted handle.
    CSharedPtr<IBusStop> stop = CastArgument<IBusStop>(ArgumentOf(goal, 1), bindings);
    // The stop's cast is checked before the bus is asked. A first argument that is not a bus has
    // already failed the goal above.
    return stop && bus->PassengerWhoGetOffExists(stop);
}

bool CBuiltinRuleWinker::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                 CBindingTable& bindings) const
{
    IAmbientCar* car = ObjectArgument<IAmbientCar>(ArgumentOf(goal, 0), bindings);
    if (!car)
        return false;
    const CConstant* side = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!side)
        return false;
    const COutput output(ArgumentOf(goal, 2), bindings);
    if (!output)
        return false;
    // The car's own left and right: indicators do not turn with the direction of travel.
    int sideIndex = AtomValue(SideAtoms, *side);
    if (sideIndex < 0)
        return false;
    // The car reports the time as an integer, which is converted to float for the binding.
    output.BindNumber(static_cast<float>(car->GetWinkerTime(sideIndex)), bindings);
    return true;
}

bool CBuiltinRuleDoorState::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                    CBindingTable& bindings) const
{
    // Built once on the first call and shared by every later call.
    static const CAtomTerms states(DoorStateAtoms);
    IAmbientCarWithDoor* car = ObjectArgument<IAmbientCarWithDoor>(ArgumentOf(goal, 0), bindings);
    // The door state number picks its atom by position in DoorStateAtoms, and that atom is unified
    // with the second argument.
    return car && UnifyOutput(ArgumentOf(goal, 1), states[car->GetDoorState()], bindings);
}

bool CBuiltinRulePlayerBike::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                     CBindingTable& bindings) const
{
    // The bike comes from the world, not from an argument, so a world without one fails the goal.
    CSharedPtr<IAmbientCar> bike = context->world->GetPlayerBike();
    // BinderOf turns the bike into a term the rule language can hold.
    return bike && UnifyOutput(ArgumentOf(goal, 0), context->BinderOf(bike), bindings);
}

} // namespace CarLogic::LogicEngine
