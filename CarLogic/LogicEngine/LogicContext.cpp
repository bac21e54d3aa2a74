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

CSharedPtr<ITerm> CLogicContext::BinderOfObject(CSharedPtr<IBindable> object)
{
    // A pass holds a handful of found objects at a time; more are made as plain terms.
    constexpr std::size_t MaxBinders = 32;
    CSharedPtr<ITerm>* free = nullptr;
    for (CSharedPtr<ITerm>& kept : binders_) {
        const CObjectBinder& binder = static_cast<const CObjectBinder&>(*kept);
        // A binder holds its object, so an object at the same address is the same object.
        if (binder.GetObject().Get() == object.Get())
            return kept;
        if (!free && kept.GetCount() == 1)
            free = &kept;
    }
    if (free) {
        static_cast<CObjectBinder&>(**free).SetObject(std::move(object));
        return *free;
    }
    CSharedPtr<ITerm> made(new CObjectBinder(std::move(object)));
    if (binders_.size() < MaxBinders)
        binders_.push_back(made);
    return made;
}

void CLogicContext::ReleaseBinders()
{
    for (CSharedPtr<ITerm>& kept : binders_) {
        if (kept.GetCount() == 1)
            static_cast<CObjectBinder&>(*kept).SetObject(CSharedPtr<IBindable>());
    }
}

} // namespace CarLogic::LogicEngine
