#include "CarLogic/LogicEngine/LogicContext.h"

namespace CarLogic::LogicEngine {

CSharedPtr<ITerm> CLogicContext::FindMemorized(const CString& key) const
{
    const CSharedPtr<ITerm>* slot = FindMemorizedSlot(key.Std());
    return slot ? *slot : CSharedPtr<ITerm>();
}

void CLogicContext::ClearJudgements()
{
    higherJudgement = CSharedPtr<ITerm>();
    moveJudgement = CSharedPtr<ITerm>();
    speedJudgement = CSharedPtr<ITerm>();
}

const CSharedPtr<ITerm>& CLogicContext::SelfBinder()
{
    // The binder does not own the driven object.
    if (!selfBinder_)
        selfBinder_ = CSharedPtr<ITerm>(new CObjectBinder(CSharedPtr<IDrivableObject>(self, false)));
    return selfBinder_;
}

const CSharedPtr<ITerm>* CLogicContext::CurrentLaneBinder()
{
    float x = 0, y = 0;
    self->GetPosition(x, y);
    CSharedPtr<ILane> lane = world->GetLane(x, 0);
    if (!lane)
        return nullptr;
    const CObjectBinder* binder = AsObjectBinder(laneBinder_.Get());
    if (!binder || binder->GetObject().Get() != static_cast<IBindable*>(lane.Get()))
        laneBinder_ = CSharedPtr<ITerm>(new CObjectBinder(lane));
    return &laneBinder_;
}

} // namespace CarLogic::LogicEngine
