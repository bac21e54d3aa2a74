#include "CarLogic/LogicEngine/BindingTable.h"

#include "CarLogic/LogicEngine/Number.h"


namespace CarLogic::LogicEngine {

CBindingTable::CBindingTable(const CBindingTable& other)
    : records_(other.records_), lookup_(other.lookup_), generation_(other.generation_)
{
    Rehint();
}

CBindingTable::CBindingTable(CBindingTable&& other) noexcept
    : records_(std::move(other.records_)), lookup_(other.lookup_), generation_(other.generation_)
{
    Rehint();
}

CBindingTable& CBindingTable::operator=(const CBindingTable& other)
{
    if (this != &other) {
        records_ = other.records_;
        lookup_ = other.lookup_;
        generation_ = other.generation_;
        Rehint();
    }
    return *this;
}

CBindingTable& CBindingTable::operator=(CBindingTable&& other) noexcept
{
    if (this != &other) {
        records_ = std::move(other.records_);
        lookup_ = other.lookup_;
        generation_ = other.generation_;
        Rehint();
    }
    return *this;
}

void CBindingTable::Rehint()
{
    if (lookup_ != ELookup::Hinted)
        return;
    for (std::size_t i = 0; i < records_.size(); ++i) {
        records_[i].variable->boundIn_ = this;
        records_[i].variable->boundAt_ = i;
    }
}

void CBindingTable::Append(CBinding record)
{
    const ITerm* key = record.variable.Get();
    records_.push_back(std::move(record));
    if (lookup_ == ELookup::Hinted) {
        key->boundIn_ = this;
        key->boundAt_ = records_.size() - 1;
    }
}

std::size_t CBindingTable::FindIndex(const ITerm* term) const
{
    // Keys are unique in a table, and every record of a hinted table sets its key's hint. So
    // a term that never was a key has no record in any hinted table, and one whose hint names
    // this table has its record at the hinted place or none at all.
    if (!term)
        return NoRecord;
    if (lookup_ == ELookup::Hinted && !term->boundIn_)
        return NoRecord;
    if (lookup_ == ELookup::Hinted && term->boundIn_ == this) {
        std::size_t at = term->boundAt_;
        return at < records_.size() && records_[at].variable.Get() == term ? at : NoRecord;
    }
    for (std::size_t i = 0; i < records_.size(); ++i) {
        if (records_[i].variable.Get() == term)
            return i;
    }
    return NoRecord;
}

const CBinding* CBindingTable::FindRecord(const ITerm* term) const
{
    std::size_t at = FindIndex(term);
    return at == NoRecord ? nullptr : &records_[at];
}

CSharedPtr<ITerm> CBindingTable::Find(const ITerm* term) const
{
    const CBinding* record = FindRecord(term);
    return record ? record->value : CSharedPtr<ITerm>();
}

void CBindingTable::Remove(std::size_t size)
{
    records_.resize(size);
    ++generation_;
}

std::size_t CBindingTable::LastVariableLink(const ITerm* term) const
{
    // Chains never loop (Bind refuses the closing record), so no walk is longer than the
    // table; the bound only guards against a table broken from outside.
    const std::size_t first = FindIndex(term);
    if (first == NoRecord || !IsVariable(records_[first].value.Get()))
        return first; // most records hold a value that is no variable
    std::size_t last = first;
    for (std::size_t steps = 0; steps <= records_.size(); ++steps) {
        const CBinding& record = records_[last];
        const std::size_t reached = record.chainGeneration == generation_ ? record.chainLast : last;
        const ITerm* value = records_[reached].value.Get();
        const std::size_t further = IsVariable(value) ? FindIndex(value) : NoRecord;
        if (further == NoRecord) {
            last = reached;
            break;
        }
        last = further;
    }
    // Every record on the way learns where the walk ended: a later one takes a step or two.
    std::size_t at = first;
    for (std::size_t steps = 0; at != NoRecord && at != last && steps <= records_.size(); ++steps) {
        const CBinding& record = records_[at];
        const std::size_t reached = record.chainGeneration == generation_ ? record.chainLast : at;
        record.chainLast = last;
        record.chainGeneration = generation_;
        at = reached == last ? NoRecord : FindIndex(records_[reached].value.Get());
    }
    return last;
}

const CSharedPtr<ITerm>* CBindingTable::FollowSlot(const ITerm* variable) const
{
    const std::size_t last = LastVariableLink(variable);
    if (last == NoRecord || IsVariable(records_[last].value.Get()))
        return nullptr;
    return &records_[last].value;
}

std::size_t CBindingTable::LastOfChain(const ITerm* term) const
{
    // Past the variables, a chain goes on only through records keyed by a constant or a
    // compound, which the isolated head unification leaves behind; they are rare.
    std::size_t last = NoRecord;
    const ITerm* at = term;
    for (std::size_t steps = 0; steps <= records_.size(); ++steps) {
        const std::size_t link = LastVariableLink(at);
        if (link == NoRecord)
            break;
        last = link;
        at = records_[link].value.Get();
        if (IsVariable(at))
            break;
    }
    return last;
}

const ITerm* CBindingTable::ChainEnd(const ITerm* term) const
{
    std::size_t last = LastOfChain(term);
    return last == NoRecord ? term : records_[last].value.Get();
}

void CBindingTable::Bind(const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value)
{
    std::size_t last = LastOfChain(term.Get());
    const CSharedPtr<ITerm>& end = last == NoRecord ? term : records_[last].value;
    if (IsVariable(value.Get()) && ChainEnd(value.Get()) == end.Get())
        return;
    CBinding record{end, value}; // before the push: end may lie in records_
    Append(std::move(record));
}

void CBindingTable::BindAll(const CBindingTable& other)
{
    for (const CBinding& record : other.records_)
        Bind(record.variable, record.value);
}

const CSharedPtr<ITerm>* FollowBindingSlot(const ITerm* variable, const CBindingTable& bindings)
{
    return bindings.FollowSlot(variable);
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
        return left.GetText() == right.GetText(); // one pointer per text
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
