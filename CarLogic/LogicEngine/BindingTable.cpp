#include "CarLogic/LogicEngine/BindingTable.h"

#include "CarLogic/LogicEngine/Number.h"

#include <cstring>

namespace CarLogic::LogicEngine {

const CBinding* CBindingTable::FindRecord(const ITerm* term) const
{
    for (const CBinding& record : records_) {
        if (record.variable.Get() == term)
            return &record;
    }
    return nullptr;
}

CSharedPtr<ITerm> CBindingTable::Find(const ITerm* term) const
{
    const CBinding* record = FindRecord(term);
    return record ? record->value : CSharedPtr<ITerm>();
}

const ITerm* CBindingTable::ChainEnd(const ITerm* term) const
{
    for (int depth = 0; depth < MaxTermDepth; ++depth) {
        const CBinding* record = FindRecord(term);
        if (!record)
            return term;
        term = record->value.Get();
    }
    return term;
}

void CBindingTable::Bind(const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value)
{
    const CSharedPtr<ITerm>* end = &term;
    for (int depth = 0;; ++depth) {
        if (depth == MaxTermDepth)
            return;
        const CBinding* record = FindRecord(end->Get());
        if (!record)
            break;
        end = &record->value;
    }
    if (IsVariable(value.Get()) && ChainEnd(value.Get()) == end->Get())
        return;
    CBinding record{*end, value}; // before the push: end may point into records_
    records_.push_back(std::move(record));
}

void CBindingTable::BindAll(const CBindingTable& other)
{
    for (const CBinding& record : other.records_)
        Bind(record.variable, record.value);
}

// The record slot that holds the non-variable end of variable's chain, or null when unbound.
// The slot stays valid until the table grows.
const CSharedPtr<ITerm>* FollowBindingSlot(const ITerm* variable, const CBindingTable& bindings)
{
    for (int depth = 0; depth < MaxTermDepth; ++depth) {
        const CBinding* record = bindings.FindRecord(variable);
        if (!record)
            return nullptr;
        if (!IsVariable(record->value.Get()))
            return &record->value;
        variable = record->value.Get();
    }
    return nullptr;
}

const ITerm* FollowBindingRaw(const ITerm* variable, const CBindingTable& bindings)
{
    const CSharedPtr<ITerm>* slot = FollowBindingSlot(variable, bindings);
    return slot ? slot->Get() : nullptr;
}

CSharedPtr<ITerm> FollowBinding(const ITerm* variable, const CBindingTable& bindings)
{
    const CSharedPtr<ITerm>* slot = FollowBindingSlot(variable, bindings);
    return slot ? *slot : CSharedPtr<ITerm>();
}

const ITerm* DereferenceRaw(const ITerm* term, const CBindingTable& bindings)
{
    if (IsVariable(term))
        term = FollowBindingRaw(term, bindings);
    return term && term->kind == TermConstant ? term : nullptr;
}

CSharedPtr<ITerm> Dereference(const CSharedPtr<ITerm>& term, const CBindingTable& bindings)
{
    if (IsVariable(term.Get())) {
        CSharedPtr<ITerm> value = FollowBinding(term.Get(), bindings);
        return value && value->kind == TermConstant ? value : CSharedPtr<ITerm>();
    }
    return term && term->kind == TermConstant ? term : CSharedPtr<ITerm>();
}

CSharedPtr<ITerm> DereferenceCompound(const CSharedPtr<ITerm>& term, const CBindingTable& bindings)
{
    if (IsVariable(term.Get())) {
        CSharedPtr<ITerm> value = FollowBinding(term.Get(), bindings);
        return value && value->kind == TermCompound ? value : CSharedPtr<ITerm>();
    }
    return term && term->kind == TermCompound ? term : CSharedPtr<ITerm>();
}

CSharedPtr<ITerm> FindUnboundVariable(const CSharedPtr<ITerm>& term, const CBindingTable& bindings)
{
    if (IsVariable(term.Get()) && !FollowBindingRaw(term.Get(), bindings))
        return term;
    return CSharedPtr<ITerm>();
}

namespace {

bool ConstantsEqual(const CConstant& left, const CConstant& right)
{
    if (left.IsNumber() && right.IsNumber())
        return NumbersPrintEqual(left.GetNumber(), right.GetNumber());
    if (!left.IsNumber() && !right.IsNumber())
        return std::strcmp(left.GetText(), right.GetText()) == 0;
    const CConstant& number = left.IsNumber() ? left : right;
    const CConstant& atom = left.IsNumber() ? right : left;
    return FormatNumber(number.GetNumber()) == atom.GetText();
}

// Bindings are only made where a frame returns at once, and the handles that reach a frame
// through record slots are non-variables, whose frames make no binding themselves; so no
// handle is read from a slot after the table has grown.
bool UnifyAt(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, const CBindingTable& lookupTable,
             CBindingTable& targetTable, int depth)
{
    if (depth > MaxTermDepth)
        return false;
    const ITerm* l = left.Get();
    const ITerm* r = right.Get();
    if (!l || !r)
        return false;
    if (l->kind == TermVariable && r->kind == TermVariable) {
        if (l == r)
            return true;
        const CSharedPtr<ITerm>* leftValue = FollowBindingSlot(l, lookupTable);
        if (!leftValue) {
            targetTable.Bind(left, right);
            return true;
        }
        const CSharedPtr<ITerm>* rightValue = FollowBindingSlot(r, lookupTable);
        if (!rightValue) {
            targetTable.Bind(right, left);
            return true;
        }
        return UnifyAt(*leftValue, *rightValue, lookupTable, targetTable, depth + 1);
    }
    if (l->kind == TermVariable || r->kind == TermVariable) {
        const CSharedPtr<ITerm>& variable = l->kind == TermVariable ? left : right;
        const CSharedPtr<ITerm>& other = l->kind == TermVariable ? right : left;
        const CSharedPtr<ITerm>* value = FollowBindingSlot(variable.Get(), lookupTable);
        if (!value) {
            targetTable.Bind(variable, other);
            return true;
        }
        return l->kind == TermVariable ? UnifyAt(*value, other, lookupTable, targetTable, depth + 1)
                                       : UnifyAt(other, *value, lookupTable, targetTable, depth + 1);
    }
    if (l->kind != r->kind)
        return false;
    switch (l->kind) {
    case TermConstant:
        return ConstantsEqual(static_cast<const CConstant&>(*l), static_cast<const CConstant&>(*r));
    case TermCompound: {
        const auto& leftCompound = static_cast<const CCompoundTerm&>(*l);
        const auto& rightCompound = static_cast<const CCompoundTerm&>(*r);
        if (leftCompound.GetSignatureId() != rightCompound.GetSignatureId())
            return false;
        for (int i = 0; i < leftCompound.GetArgCount(); ++i) {
            if (!UnifyAt(leftCompound.GetArg(i), rightCompound.GetArg(i), lookupTable, targetTable, depth + 1))
                return false;
        }
        return true;
    }
    default:
        return static_cast<const CObjectBinder&>(*l).GetObject().Get() ==
               static_cast<const CObjectBinder&>(*r).GetObject().Get();
    }
}

} // namespace

bool Unify(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, const CBindingTable& lookupTable,
           CBindingTable& targetTable)
{
    return UnifyAt(left, right, lookupTable, targetTable, 0);
}

} // namespace CarLogic::LogicEngine
