#include "CarLogic/LogicEngine/LogicProgram.h"

#include "CarLogic/LogicEngine/Number.h"
#include "CarLogic/LogicEngine/RuleFileCache.h"
#include "CarLogic/LogicEngine/SpecificAction.h"

#include <cmath>

namespace CarLogic::LogicEngine {

// A query term and its answer variables, built once for the whole process.
struct CLogicProgram::CQuery {
    CQuery(const char* name, int answers, const char* firstArgument = nullptr)
    {
        std::vector<CSharedPtr<ITerm>> args;
        if (firstArgument)
            args.emplace_back(new CConstant(firstArgument));
        for (int i = 0; i < answers; ++i)
            args.emplace_back(new CVariable);
        term = CSharedPtr<ITerm>(new CCompoundTerm(name, std::move(args)));
    }

    const CSharedPtr<ITerm>& Argument(int index) const { return static_cast<const CCompoundTerm&>(*term).GetArg(index); }

    CSharedPtr<ITerm> term;
};

namespace {

// The kept text of an answer word: atoms are equal exactly when their texts are one pointer.
const char* KeptText(const char* word)
{
    return CConstant(word).GetText();
}

struct CWord {
    const char* text; // kept
    int value;
};

struct CQueries {
    CQueries()
        : higherJudgement("higherJudgement", 1), moveJudgement("moveJudgement", 1),
          speedJudgement("speedJudgement", 1), actionWheel("actionWheel", 2),
          actionAcceleration("actionAcceleration", 1), actionWinkerLeft("actionWinker", 1, "left"),
          actionWinkerRight("actionWinker", 1, "right"), actionDoor("actionDoor", 1),
          actionSpecific("actionSpecific", 1)
    {
    }

    CLogicProgram::CQuery higherJudgement, moveJudgement, speedJudgement, actionWheel, actionAcceleration,
        actionWinkerLeft, actionWinkerRight, actionDoor, actionSpecific;
    // The answer words, by their kept texts.
    const CWord sideWords[2] = {{KeptText("left"), 0}, {KeptText("right"), 1}};
    const CWord winkerWords[2] = {{KeptText("on"), 1}, {KeptText("off"), 0}};
    const char* open = KeptText("open");
    const char* close = KeptText("close");
};

const CQueries& Queries()
{
    static const CQueries queries;
    return queries;
}

// The value of the first row whose text is the constant's printed form. A number prints with
// a decimal point, which no word has.
template <std::size_t N>
bool LookUpWord(const CWord (&words)[N], const CConstant& constant, int& value)
{
    if (constant.IsNumber())
        return false;
    for (const CWord& word : words) {
        if (constant.GetText() == word.text) {
            value = word.value;
            return true;
        }
    }
    return false;
}

// A number, or an atom read as a plain decimal; false for a value that is not finite, which
// would only reach the object's steering and speed as nonsense.
bool AmountOf(const CConstant& constant, float& amount)
{
    amount = constant.IsNumber() ? constant.GetNumber() : ReadDecimalPrefix(constant.GetText());
    return std::isfinite(amount);
}

bool PrintsAs(const CConstant& constant, const char* keptText)
{
    return !constant.IsNumber() && constant.GetText() == keptText;
}

} // namespace

CLogicProgram::CLogicProgram(IVirtualWorld* world, IDrivableObject* self, IDataSourceFactory& factory,
                             const CString& ruleFile)
    : ruleSet_(CRuleFileCache::Instance().Get(factory, ruleFile)),
      context_(new CLogicContext(world, self, ruleSet_)), car_(self ? self->AsAmbientCar() : nullptr),
      doorCar_(self ? self->AsAmbientCarWithDoor() : nullptr)
{
}

void CLogicProgram::BindPassObjects()
{
    // What Solve would bind first in every query, bound once for the pass: nothing moves while
    // a pass runs, so Self and the lane under it stay the same from query to query.
    // In the empty table neither has a record, and a binder closes no loop: each binding is
    // a plain record, with no chain to walk.
    bindings_.Clear();
    bindings_.BindVariable(CBindingTable::NoRecord, ruleSet_->GetSpecialVariable(CRuleSet::SpecialSelf),
                           context_->SelfBinder());
    if (const CSharedPtr<ITerm>* lane = context_->CurrentLaneBinder())
        bindings_.BindVariable(CBindingTable::NoRecord, ruleSet_->GetSpecialVariable(CRuleSet::SpecialCurrentLane),
                               *lane);
    passRecords_ = bindings_.GetSize();
}

bool CLogicProgram::Ask(const CQuery& query, const CResolver& resolver)
{
    bindings_.Truncate(passRecords_);
    resolver.GetTracer().Begin(*context_);
    // BindPassObjects bound Self and the lane, or found no lane, which no query would either.
    return resolver.Solve(query.term, *ruleSet_, context_, bindings_, CResolver::EPassObjects::Bound);
}

const CConstant* CLogicProgram::AnswerConstant(const CSharedPtr<ITerm>& argument) const
{
    return AsConstant(DereferenceRaw(argument.Get(), bindings_));
}

void CLogicProgram::AskJudgement(const CQuery& query, CSharedPtr<ITerm> CLogicContext::*judgement,
                                 const CResolver& resolver)
{
    if (!Ask(query, resolver))
        return;
    const CSharedPtr<ITerm>* answer = FollowBindingSlot(query.Argument(0).Get(), bindings_);
    if (!answer)
        return; // unbound: the judgement stays null
    // A constant or a binder is kept as it is, terms never changing: a copy would be the same.
    // A compound may hold variables, whose values only this query's bindings know.
    (*context_).*judgement = (*answer)->kind == TermCompound ? (*answer)->Instantiate(bindings_) : *answer;
}

void CLogicProgram::Think()
{
    Think(GetResolver());
}

void CLogicProgram::Think(const CResolver& resolver)
{
    const CQueries& queries = Queries();
    IDrivableObject* self = context_->self;

    BindPassObjects();
    context_->BeginPass();
    AskJudgement(queries.higherJudgement, &CLogicContext::higherJudgement, resolver);
    AskJudgement(queries.moveJudgement, &CLogicContext::moveJudgement, resolver);
    AskJudgement(queries.speedJudgement, &CLogicContext::speedJudgement, resolver);

    if (Ask(queries.actionWheel, resolver)) {
        const CConstant* side = AnswerConstant(queries.actionWheel.Argument(0));
        const CConstant* amount = AnswerConstant(queries.actionWheel.Argument(1));
        int sideValue;
        float amountValue;
        if (side && amount && LookUpWord(queries.sideWords, *side, sideValue) && AmountOf(*amount, amountValue))
            self->Steer(sideValue, amountValue);
    }

    if (Ask(queries.actionAcceleration, resolver)) {
        const CConstant* amount = AnswerConstant(queries.actionAcceleration.Argument(0));
        float amountValue;
        if (amount && AmountOf(*amount, amountValue))
            self->Accelerate(amountValue);
    }

    if (IAmbientCar* car = car_) {
        const CQuery* winkers[] = {&queries.actionWinkerLeft, &queries.actionWinkerRight};
        for (int side = 0; side < 2; ++side) {
            if (!Ask(*winkers[side], resolver))
                continue;
            const CConstant* state = AnswerConstant(winkers[side]->Argument(1));
            int on;
            if (state && LookUpWord(queries.winkerWords, *state, on))
                car->SetWinker(side, on != 0);
        }
    }

    if (IAmbientCarWithDoor* doorCar = doorCar_) {
        if (Ask(queries.actionDoor, resolver)) {
            const CConstant* door = AnswerConstant(queries.actionDoor.Argument(0));
            if (door && PrintsAs(*door, queries.open))
                doorCar->OpenDoor();
            else if (door && PrintsAs(*door, queries.close))
                doorCar->CloseDoor();
        }
    }

    if (Ask(queries.actionSpecific, resolver)) {
        const CConstant* name = AnswerConstant(queries.actionSpecific.Argument(0));
        if (name) {
            std::string text = name->IsNumber() ? FormatNumber(name->GetNumber()) : name->GetText();
            if (const ISpecificAction* action = CSpecificActionTable::Instance().Find(text.c_str()))
                action->Execute(self);
        }
    }

    bindings_.Clear();
    context_->ClearJudgements();
    context_->EndPass();
}

} // namespace CarLogic::LogicEngine
