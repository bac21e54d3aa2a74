#include "CarLogic/LogicEngine/BuiltinMemory.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"
#include "CarLogic/LogicEngine/DebugLogFile.h"
#include "CarLogic/LogicEngine/Resolution.h"
#include "Platform/Win32/Kernel.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace CarLogic::LogicEngine {

namespace {

// X unified with a judgement as through a table of its own, merged only when it unifies.
bool UnifyJudgement(const CSharedPtr<ITerm>& judgement, const CSharedPtr<ITerm>& goal, CBindingTable& bindings)
{
    if (!judgement)
        return false;
    // A constant or a binder makes at most the one binding, which unifying apart makes too.
    if (judgement->kind == TermConstant || judgement->kind == TermObjectBinder)
        return UnifyOutput(ArgumentOf(goal, 0), judgement, bindings);
    const std::size_t before = bindings.GetSize();
    if (UnifyAsIfApart(judgement, ArgumentOf(goal, 0), bindings))
        return true;
    bindings.Truncate(before);
    return false;
}

// A key's text: an atom's own, or a number printed into buffer.
std::string_view KeyText(const CConstant& key, std::string& buffer)
{
    if (!key.IsNumber())
        return key.GetText();
    buffer = TextOf(key);
    return buffer;
}

} // namespace

bool CBuiltinRuleNot::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                              CBindingTable& bindings) const
{
    CSharedPtr<ITerm> inner = DereferenceCompound(ArgumentOf(goal, 0), bindings);
    if (!inner)
        return false;
    // A failed inner proof may leave what its built-ins bound before failing; those bindings
    // belong to no proof and must not reach the caller. The table only grows, so its size is
    // the snapshot.
    std::size_t before = bindings.GetSize();
    // A pass bound Self and the lane into the table the goal runs on, or found no lane, which
    // the inner proof would not find either.
    const CResolver::EPassObjects passObjects =
        context->InPass() ? CResolver::EPassObjects::Bound : CResolver::EPassObjects::Look;
    if (GetResolver().Solve(inner, *context->ruleSet, context, bindings, passObjects))
        return false;
    bindings.Truncate(before);
    return true;
}

bool CBuiltinRuleMemorize::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                   CBindingTable& bindings) const
{
    const CConstant* key = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!key)
        return false;
    const CSharedPtr<ITerm>& term = ArgumentOf(goal, 1);
    if (FindUnboundVariable(term, bindings))
        return false;
    CSharedPtr<ITerm> kept = term->Instantiate(bindings);
    std::string buffer;
    const std::string_view text = KeyText(*key, buffer);
    // A key kept already takes the new term without a new string.
    auto entry = context->memorized.find(text);
    if (entry != context->memorized.end())
        entry->second = std::move(kept);
    else
        context->memorized.emplace(std::string(text), std::move(kept));
    return true;
}

bool CBuiltinRuleUnmemorize::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                     CBindingTable& bindings) const
{
    const CConstant* key = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!key)
        return false;
    std::string buffer;
    auto entry = context->memorized.find(KeyText(*key, buffer));
    if (entry != context->memorized.end())
        context->memorized.erase(entry);
    return true;
}

bool CBuiltinRuleMemorizedTerm::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                        CBindingTable& bindings) const
{
    const CConstant* key = ConstantArgument(ArgumentOf(goal, 0), bindings);
    if (!key)
        return false;
    std::string buffer;
    const CSharedPtr<ITerm>* stored = context->FindMemorizedSlot(KeyText(*key, buffer));
    // The stored term is held while it is unified: unifying may run nothing that memorizes.
    return stored && UnifyOutput(ArgumentOf(goal, 1), *stored, bindings);
}

bool CBuiltinRuleMyHigherJudgement::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                            CBindingTable& bindings) const
{
    return UnifyJudgement(context->higherJudgement, goal, bindings);
}

bool CBuiltinRuleMyMoveJudgement::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                          CBindingTable& bindings) const
{
    return UnifyJudgement(context->moveJudgement, goal, bindings);
}

bool CBuiltinRuleMySpeedJudgement::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>& context,
                                           CBindingTable& bindings) const
{
    return UnifyJudgement(context->speedJudgement, goal, bindings);
}

bool CBuiltinRuleDebugLog::Execute(const CSharedPtr<ITerm>& goal, const CSharedPtr<CLogicContext>&,
                                   CBindingTable& bindings) const
{
    CString text = ArgumentOf(goal, 0)->ToString(bindings);
    CString line;
    line.Format("[%08d] %s\r\n", static_cast<std::int32_t>(Win32::GetTickCount()), text.GetString());
    Win32::OutputDebugString(line.Std());
    CDebugLogFile::Instance().Append(line.Std());
    return true;
}

} // namespace CarLogic::LogicEngine
