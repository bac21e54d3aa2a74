/*
 * Builds the game's single table of built-ins and files each rule for lookup. Instance constructs
 * the table on its first call from a lambda that adds one object of each built-in class. Add files
 * each rule under the number that the signature table gives its name and arity. rules_ owns the
 * objects in the order they were added, while byId_ maps each signature number to the same object
 * for Find. When two rules share a signature, the first one added is kept and the later object is
 * deleted.
 */
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"

#include "CarLogic/LogicEngine/BuiltinArithmetic.h"
#include "CarLogic/LogicEngine/BuiltinLane.h"
#include "CarLogic/LogicEngine/BuiltinMemory.h"
#include "CarLogic/LogicEngine/BuiltinMotion.h"
#include "CarLogic/LogicEngine/BuiltinObjectState.h"
#include "CarLogic/LogicEngine/BuiltinSignal.h"
#include "CarLogic/LogicEngine/SignatureTable.h"

namespace CarLogic::LogicEngine {

CBuiltinRuleTable& CBuiltinRuleTable::Instance()
{
    // A function-local static is initialised once, and concurrent first calls wait for that
    // initialisation to finish.
    static CBuiltinRuleTable table = [] {
        CBuiltinRuleTable made;
        // Alphabetical by class name, but for LimitedWheelByPerformance before
        // LimitedSignedValue and DebugLog last: the order the rule language has always had.
        made.Add(new CBuiltinRuleAbsoluteSpeedY);
        made.Add(new CBuiltinRuleAbsoluteValue);
        made.Add(new CBuiltinRuleAccelerationToStop);
        made.Add(new CBuiltinRuleAmbientObject);
        made.Add(new CBuiltinRuleBusStop);
        made.Add(new CBuiltinRuleBusStopLampOn);
        made.Add(new CBuiltinRuleDistance);
        made.Add(new CBuiltinRuleDistanceY);
        made.Add(new CBuiltinRuleDoorState);
        made.Add(new CBuiltinRuleEmptyTaxi);
        made.Add(new CBuiltinRuleForward);
        made.Add(new CBuiltinRuleGoalPosition);
        made.Add(new CBuiltinRuleIsAmbientCar);
        made.Add(new CBuiltinRuleLane);
        made.Add(new CBuiltinRuleLess);
        made.Add(new CBuiltinRuleLimitedAccelByPerformance);
        made.Add(new CBuiltinRuleLimitedWheelByPerformance);
        made.Add(new CBuiltinRuleLimitedSignedValue);
        made.Add(new CBuiltinRuleLocateOn);
        made.Add(new CBuiltinRuleLocateOnY);
        made.Add(new CBuiltinRuleMaxAccelerationPerformance);
        made.Add(new CBuiltinRuleMaxMovePerformance);
        made.Add(new CBuiltinRuleMemorize);
        made.Add(new CBuiltinRuleMemorizedTerm);
        made.Add(new CBuiltinRuleMin);
        made.Add(new CBuiltinRuleMinus);
        made.Add(new CBuiltinRuleMultiply);
        made.Add(new CBuiltinRuleMyHigherJudgement);
        made.Add(new CBuiltinRuleMyMoveJudgement);
        made.Add(new CBuiltinRuleMySpeedJudgement);
        made.Add(new CBuiltinRuleNearestSidewalk);
        made.Add(new CBuiltinRuleNearestSignal);
        made.Add(new CBuiltinRuleNeedToTapAsh);
        made.Add(new CBuiltinRuleNot);
        made.Add(new CBuiltinRuleObjectSize);
        made.Add(new CBuiltinRuleObstacle);
        made.Add(new CBuiltinRulePassengerWhoGetOffExist);
        made.Add(new CBuiltinRulePassengerWhoGetOnExist);
        made.Add(new CBuiltinRulePlayerBike);
        made.Add(new CBuiltinRulePlus);
        made.Add(new CBuiltinRulePosition);
        made.Add(new CBuiltinRuleRand);
        made.Add(new CBuiltinRuleRelativeSpeedY);
        made.Add(new CBuiltinRuleRunningInUpLane);
        made.Add(new CBuiltinRuleSameDirection);
        made.Add(new CBuiltinRuleSidewalk);
        made.Add(new CBuiltinRuleSignal);
        made.Add(new CBuiltinRuleSignalCrosswalkPosition);
        made.Add(new CBuiltinRuleSignalState);
        made.Add(new CBuiltinRuleSignalState3);
        made.Add(new CBuiltinRuleSignalStateH);
        made.Add(new CBuiltinRuleSignalStopLinePosition);
        made.Add(new CBuiltinRuleSpeedLimit);
        made.Add(new CBuiltinRuleTaxiVisitor);
        made.Add(new CBuiltinRuleTickCount);
        made.Add(new CBuiltinRuleUnmemorize);
        made.Add(new CBuiltinRuleWinker);
        // Because a duplicate signature keeps the first rule added, a rule's place in this list
        // also decides which one is kept if two rules ever share a name and arity.
        made.Add(new CBuiltinRuleDebugLog);
        return made;
    }();
    return table;
}

void CBuiltinRuleTable::Add(IBuiltinRule* rule)
{
    // Ownership is taken at once, so the rule is freed on every way out: the duplicate return
    // below, or an exception from resize or push_back.
    std::unique_ptr<IBuiltinRule> owned(rule);
    CBuiltinSignature signature = owned->GetSignature();
    auto id = static_cast<std::size_t>(CSignatureTable::Instance().GetId(signature.name, signature.arity));
    // The signature is already filled, so the earlier rule stays and owned deletes this one on
    // return.
    if (id < byId_.size() && byId_[id])
        return;
    // The vector grows with nulls. For example, id 7 in a table of size 3 gives size 8, with slots
    // 3 to 6 left null, and Find answers null for those slots.
    if (id >= byId_.size())
        byId_.resize(id + 1, nullptr);
    // The raw pointer is taken before the move. It stays valid because moving a unique_ptr does
    // not move the object it owns.
    byId_[id] = owned.get();
    rules_.push_back(std::move(owned));
}

} // namespace CarLogic::LogicEngine
