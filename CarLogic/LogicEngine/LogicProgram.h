#pragma once
// The logic program of one driven object: its rule set and its logic context. A decision pass
// asks the judgement and action queries in a fixed order and turns each solved answer into one
// call on the object; an unsolved query or an unusable answer changes nothing.
#include "CarLogic/DataSource.h"
#include "CarLogic/LogicEngine/Resolution.h"


namespace CarLogic::LogicEngine {

class CLogicProgram {
public:
    // The rule set comes from the process-wide cache, read through the factory the first time;
    // a parse error propagates.
    CLogicProgram(IVirtualWorld* world, IDrivableObject* self, IDataSourceFactory& factory, const CString& ruleFile);

    // One decision pass with the game's resolver.
    void Think();
    void Think(const CResolver& resolver);

    const CSharedPtr<CRuleSet>& GetRuleSet() const { return ruleSet_; }
    const CSharedPtr<CLogicContext>& GetContext() const { return context_; }

private:
public:
    struct CQuery;

private:
    // Binds Self and CurrentLane for the whole pass.
    void BindPassObjects();
    // Solves query with the pass's bindings only; the answer is read before the next query.
    bool Ask(const CQuery& query, const CResolver& resolver);
    void AskJudgement(const CQuery& query, CSharedPtr<ITerm> CLogicContext::*judgement, const CResolver& resolver);
    // The constant an answer argument ends at, or null.
    const CConstant* AnswerConstant(const CSharedPtr<ITerm>& argument) const;

    CSharedPtr<CRuleSet> ruleSet_;
    CSharedPtr<CLogicContext> context_;
    CBindingTable bindings_;
    // The records every query of the pass starts with.
    std::size_t passRecords_ = 0;
    // The driven object as a car and as a car with a door, null when it is not one: checked
    // once, an object never changing its kind.
    IAmbientCar* car_;
    IAmbientCarWithDoor* doorCar_;
};

} // namespace CarLogic::LogicEngine
