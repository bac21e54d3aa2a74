/*
 * Implements the signal and stop-search built-ins. Searches ahead of a vehicle go through
 * PrepareSearch, which checks the object, the length and, for the taxi and bus searches, the
 * output argument. It then fills a CSearch with the lane direction, the Y position and the ahead
 * window used to ask the world. Signal questions take the signal from the first argument and turn
 * its phase into a colour atom through ColourOfPhase, seen either from the signal's own direction
 * or from the crossing one. Found objects reach the rule language through the context's binder.
 */
#include "CarLogic/LogicEngine/BuiltinSignal.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"

#include <optional>

namespace CarLogic::LogicEngine {

namespace {

// The colour of a light's phase, seen from the signal's own direction (phases 0 and 1 are its
// blue and yellow) or from the crossing direction (phases 3 and 4). Phase 2 is red for both.
const CSharedPtr<ITerm>& ColourOfPhase(int phase, bool crossing)
{
    // Built once on the first call, then shared.
    static const CAtomTerms colours(SignalStateAtoms);
    static const int ownColours[5] = {0, 1, 2, 2, 2};
    static const int crossingColours[5] = {2, 2, 2, 0, 1};
    // A phase the contract does not know has no colour: the empty atom.
    if (phase < 0 || phase > 4)
        return colours[-1];
    // The phase picks an index into the colour atoms. For example, phase 3 gives index 2 in the
    // own view and 0 in the crossing view.
    return colours[crossing ? crossingColours[phase] : ownColours[phase]];
}

// The ahead window of an object for a search: the object, its length, and whether an output
// argument must still be unbound are checked first.
struct CSearch {
    // This stays empty unless PrepareSearch is asked to check the output. TaxiVisitor and BusStop
    // dereference it later, so they pass true.
    std::optional<COutput> output; // for a bound output
    bool up = false;
    float y = 0;
    CWindow window{};
};

template <class Interface>
bool PrepareSearch(const CSharedPtr<ITerm>& goal, const CBindingTable& bindings, bool boundOutput, CSearch& search)
{
    Interface* object = ObjectArgument<Interface>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const CConstant* length = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!length)
        return false;
    if (boundOutput) {
        // The output is built in place and checked before the object's lane and position are read.
        search.output.emplace(ArgumentOf(goal, 2), bindings);
        if (!*search.output)
            return false;
    }
    search.up = object->IsRunningInUpLane();
    search.y = PositionY(*object);
    // An empty window fails the goal, so the world is never asked about an empty stretch.
    search.window = AheadWindow(search.up, search.y, NumberOf(*length));
    return !search.window.IsEmpty();
}

// The signal is only asked while the goal runs, which its binder outlives.
ISignal* SignalArgument(const CSharedPtr<ITerm>& goal, const CBindingTable& bindings)
{
    return ObjectArgument<ISignal>(ArgumentOf(goal, 0), bindings);
}

} // namespace

bool CBuiltinRuleSignal::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                 CBindingTable& bindings) const
{
    CSearch search;
    // Passing false leaves the third argument unchecked here; it is unified with whatever the
    // search finds.
    if (!PrepareSearch<IDrivableObject>(goal, bindings, false, search))
        return false;
    CSharedPtr<IAmbientObject> found =
        context->world->FindObjectAhead(search.y, search.window.lower, search.window.upper, search.up);
    return found && UnifyOutput(ArgumentOf(goal, 2), context->BinderOf(found), bindings);
}

bool CBuiltinRuleNearestSignal::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                        CBindingTable& bindings) const
{
    IDrivableObject* object = ObjectArgument<IDrivableObject>(ArgumentOf(goal, 0), bindings);
    if (!object)
        return false;
    const CConstant* length = ConstantArgument(ArgumentOf(goal, 1), bindings);
    if (!length)
        return false;
    float reach = NumberOf(*length);
    bool up = object->IsRunningInUpLane();
    float y = PositionY(*object);
    // Both ways, and asked as it is even when a negative reach turns the stretch over.
    CSharedPtr<IAmbientObject> found = context->world->FindObjectAhead(y, y - reach, y + reach, up);
    return found && UnifyOutput(ArgumentOf(goal, 2), context->BinderOf(found), bindings);
}

bool CBuiltinRuleTaxiVisitor::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                      CBindingTable& bindings) const
{
    CSearch search;
    // Passing true checks the output before the world is searched, so an unusable third argument
    // costs no search.
    if (!PrepareSearch<ITaxi>(goal, bindings, true, search))
        return false;
    CSharedPtr<IAmbientObject> found =
        context->world->FindTaxiVisitor(search.window.lower, search.window.upper, search.up);
    if (!found)
        return false;
    // The output was checked in PrepareSearch, so it is bound directly instead of unified.
    search.output->Bind(context->BinderOf(found), bindings);
    return true;
}

bool CBuiltinRuleBusStop::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                  CBindingTable& bindings) const
{
    CSearch search;
    if (!PrepareSearch<IBus>(goal, bindings, true, search))
        return false;
    CSharedPtr<IBusStop> found = context->world->FindBusStop(search.window.lower, search.window.upper, search.up);
    if (!found)
        return false;
    search.output->Bind(context->BinderOf(found), bindings);
    return true;
}

bool CBuiltinRuleSignalState::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                      CBindingTable& bindings) const
{
    ISignal* signal = SignalArgument(goal, bindings);
    // The phase is read from the signal's own direction.
    return signal && UnifyOutput(ArgumentOf(goal, 1), ColourOfPhase(signal->GetState(), false), bindings);
}

bool CBuiltinRuleSignalState3::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                       CBindingTable& bindings) const
{
    ISignal* signal = SignalArgument(goal, bindings);
    if (!signal)
        return false;
    int phase = signal->GetState();
    int time = signal->GetStateTime();
    // The phase and time are both read before any unifying. If the colour does not unify, the time
    // is not tried.
    return UnifyOutput(ArgumentOf(goal, 1), ColourOfPhase(phase, false), bindings) &&
           UnifyNumber(ArgumentOf(goal, 2), static_cast<float>(time), bindings);
}

bool CBuiltinRuleSignalStateH::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                       CBindingTable& bindings) const
{
    ISignal* signal = SignalArgument(goal, bindings);
    // The crossing view is used, so phases 3 and 4 give their colours here.
    return signal && UnifyOutput(ArgumentOf(goal, 1), ColourOfPhase(signal->GetState(), true), bindings);
}

bool CBuiltinRuleSignalCrosswalkPosition::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                                  CBindingTable& bindings) const
{
    ISignal* signal = SignalArgument(goal, bindings);
    return signal && UnifyNumber(ArgumentOf(goal, 1), signal->GetCrosswalkPosition(), bindings);
}

bool CBuiltinRuleSignalStopLinePosition::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                                 CBindingTable& bindings) const
{
    ISignal* signal = SignalArgument(goal, bindings);
    if (!signal)
        return false;
    // Unlike the crosswalk position, the stop line goes through COutput. Its check fails the goal
    // before the signal's stop line is read.
    const COutput output(ArgumentOf(goal, 1), bindings);
    if (!output)
        return false;
    output.BindNumber(signal->GetStopLinePosition(), bindings);
    return true;
}

} // namespace CarLogic::LogicEngine
