#include "CarLogic/LogicEngine/BindingTable.h"

#include "CarLogic/LogicEngine/CompiledRules.h"
#include "CarLogic/LogicEngine/Number.h"

#include <algorithm>
#include <iterator>


namespace CarLogic::LogicEngine {

namespace {

// Record storage of tables gone, for the next tables: a table made per query then starts with
// the room an earlier one grew to. The same for the chunks of kept handles.
struct CSpareStorage {
    ~CSpareStorage();
    std::vector<std::vector<CBinding>> records;
    std::vector<std::unique_ptr<CKeptHandles::CEntry[]>> chunks;
};
thread_local CSpareStorage spares;
// Set when the thread's spares are gone, for tables that outlive them (a static's destructor
// runs after the thread's); a plain flag is never destroyed itself.
thread_local bool sparesGone = false;
constexpr std::size_t SparesKept = 8;

CSpareStorage::~CSpareStorage()
{
    sparesGone = true;
}

} // namespace

CKeptHandles::~CKeptHandles()
{
    Clear();
    for (std::unique_ptr<CEntry[]>& chunk : chunks_) {
        if (sparesGone || spares.chunks.size() >= SparesKept * 4)
            break;
        spares.chunks.push_back(std::move(chunk));
    }
}

CKeptHandles::CKeptHandles(CKeptHandles&& other) noexcept : chunks_(std::move(other.chunks_)), size_(other.size_)
{
    other.chunks_.clear();
    other.size_ = 0;
}

CKeptHandles& CKeptHandles::operator=(CKeptHandles&& other) noexcept
{
    if (this != &other) {
        Clear();
        chunks_.swap(other.chunks_);
        size_ = other.size_;
        other.size_ = 0;
    }
    return *this;
}

void CKeptHandles::Grow()
{
    if (!sparesGone && !spares.chunks.empty()) {
        chunks_.push_back(std::move(spares.chunks.back()));
        spares.chunks.pop_back();
    } else {
        chunks_.push_back(std::make_unique<CEntry[]>(ChunkSize));
    }
}

void CKeptHandles::Clear()
{
    while (size_ != 0) {
        --size_;
        CSharedPtr<ITerm> released(std::move(chunks_[size_ / ChunkSize][size_ % ChunkSize].handle));
    }
}

CBindingTable::CBindingTable(ELookup lookup) : lookup_(lookup)
{
    if (!sparesGone && !spares.records.empty()) {
        records_ = std::move(spares.records.back());
        spares.records.pop_back();
    } else {
        records_.reserve(16);
    }
    capacity_ = records_.capacity();
}

CBindingTable::~CBindingTable()
{
    if (records_.capacity() == 0 || sparesGone || spares.records.size() >= SparesKept)
        return;
    records_.clear();
    spares.records.push_back(std::move(records_));
}

CBindingTable::CBindingTable(const CBindingTable& other) : CBindingTable(other.lookup_)
{
    CopyRecords(other);
}

CBindingTable::CBindingTable(CBindingTable&& other) noexcept
    : records_(std::move(other.records_)),
      lookup_(other.lookup_),
      kept_(std::move(other.kept_)),
      rulesKept_(std::move(other.rulesKept_))
{
    other.Rehint();
    Rehint();
}

CBindingTable& CBindingTable::operator=(const CBindingTable& other)
{
    if (this != &other) {
        Clear();
        lookup_ = other.lookup_;
        CopyRecords(other);
    }
    return *this;
}

CBindingTable& CBindingTable::operator=(CBindingTable&& other) noexcept
{
    if (this != &other) {
        records_ = std::move(other.records_);
        lookup_ = other.lookup_;
        kept_ = std::move(other.kept_);
        rulesKept_ = std::move(other.rulesKept_);
        other.Rehint();
        Rehint();
    }
    return *this;
}

void CBindingTable::CopyRecords(const CBindingTable& other)
{
    // Counted copies of every handle: the terms other keeps alive may go with it.
    for (const CBinding& record : other.records_) {
        const CSharedPtr<ITerm>* variable = kept_.Push(*record.variable, size_ + 1);
        AppendRecord(variable, kept_.Push(*record.value, size_ + 1), record.linkEnd);
    }
}

void CBindingTable::KeepOtherRules(const CSharedPtr<CCompiledRules>& rules)
{
    for (const CSharedPtr<CCompiledRules>& kept : rulesKept_) {
        if (kept.Get() == rules.Get())
            return;
    }
    rulesKept_.push_back(rules);
}

void CBindingTable::Clear()
{
    Truncate(0);
    kept_.Clear();
}

void CBindingTable::Rehint()
{
    size_ = records_.size();
    capacity_ = records_.capacity();
    std::fill(std::begin(marks_), std::end(marks_), 0);
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const ITerm* key = records_[i].variable.Get();
        Mark(key);
        if (lookup_ == ELookup::Hinted) {
            key->boundIn_ = this;
            key->boundAt_ = i;
        }
    }
}

void CBindingTable::AppendGrowing(const CBinding& record)
{
    records_.reserve(records_.size() * 4);
    records_.push_back(record);
    capacity_ = records_.capacity();
}

std::size_t CBindingTable::SearchIndex(const ITerm* term, std::size_t limit) const
{
    const std::size_t end = std::min(size_, limit);
    for (std::size_t i = 0; i < end; ++i) {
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
    return record ? *record->value : CSharedPtr<ITerm>();
}

void CBindingTable::Remove(std::size_t size)
{
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(size), records_.end());
    size_ = size;
    kept_.DropAbove(size);
    if (size == 0)
        std::fill(std::begin(marks_), std::end(marks_), 0);
}

std::size_t CBindingTable::ContinueFromValue(std::size_t link) const
{
    // Past the variables, a chain goes on only through records keyed by a constant or a
    // compound, which head unification leaves when a head names a variable twice; they are
    // rare.
    std::size_t last = link;
    for (std::size_t steps = 0; link != NoRecord && steps <= size_; ++steps) {
        const ITerm* value = records_[link].value.Get();
        if (IsVariable(value))
            break;
        link = LastVariableLink(value);
        if (link != NoRecord)
            last = link;
    }
    return last;
}

void CBindingTable::BindFrom(std::size_t last, const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value,
                             EHandles handles)
{
    const ITerm* end = last == NoRecord ? term.Get() : records_[last].value.Get();
    std::size_t valueLink = NoRecord;
    if (IsVariable(value.Get())) {
        valueLink = LastVariableLink(value.Get());
        const std::size_t valueLast = ContinueChain(valueLink);
        if ((valueLast == NoRecord ? value.Get() : records_[valueLast].value.Get()) == end)
            return; // the record would close a loop
    }
    Append(KeyOf(last, term, handles), Held(value, handles), valueLink);
}

void CBindingTable::BindAll(const CBindingTable& other)
{
    for (const CBinding& record : other.records_)
        Bind(*record.variable, *record.value);
}

CSharedPtr<ITerm> CBindingTable::MakeNumber(float value)
{
    // A few tries from where the last one stopped: the terms a query frees are mostly the
    // ones it took last. A table whose numbers stay held (a deep proof) grows its pool up to
    // a bound, then makes plain terms.
    constexpr std::size_t Tries = 4;
    constexpr std::size_t MaxPool = 256;
    for (std::size_t tried = 0; tried < Tries && tried < numbers_.size(); ++tried) {
        if (nextNumber_ >= numbers_.size())
            nextNumber_ = 0;
        CSharedPtr<ITerm>& number = numbers_[nextNumber_++];
        if (number.GetCount() == 1) {
            static_cast<CConstant&>(*number).SetNumber(value);
            return number;
        }
    }
    CSharedPtr<ITerm> made(new CConstant(value));
    if (numbers_.size() < MaxPool)
        numbers_.push_back(made);
    return made;
}

CSharedPtr<ITerm> FollowBinding(const ITerm* variable, const CBindingTable& bindings)
{
    const CSharedPtr<ITerm>* slot = FollowBindingSlot(variable, bindings);
    return slot ? *slot : CSharedPtr<ITerm>();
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

bool NumberConstantsUnify(const CConstant& left, const CConstant& right)
{
    if (left.IsNumber() && right.IsNumber())
        return NumbersPrintEqual(left.GetNumber(), right.GetNumber());
    const CConstant& number = left.IsNumber() ? left : right;
    const CConstant& atom = left.IsNumber() ? right : left;
    return FormatNumber(number.GetNumber()) == atom.GetText();
}

namespace {

// One unification. Lookups see the first lookupLimit records of lookupTable. Bindings are
// only made where a frame returns at once, and the handles that reach a frame through record
// slots are non-variables, whose frames make no binding themselves; so no handle is read from
// a slot after the table has grown.
class CUnification {
public:
    CUnification(const CBindingTable& lookupTable, std::size_t lookupLimit, CBindingTable& targetTable,
                 int work = MaxTermWork, CBindingTable::EHandles handles = CBindingTable::EHandles::Copied)
        : lookupTable_(lookupTable), lookupLimit_(lookupLimit), targetTable_(targetTable), work_(work),
          handles_(handles)
    {
    }

    bool UnifyAt(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right)
    {
        if (--work_ < 0)
            return false;
        const ITerm* l = left.Get();
        const ITerm* r = right.Get();
        if (!l || !r)
            return false;
        if (l->kind == TermVariable && r->kind == TermVariable) {
            if (l == r)
                return true;
            const CSharedPtr<ITerm>* leftValue = nullptr;
            if (FollowOrBind(left, right, leftValue))
                return true;
            const CSharedPtr<ITerm>* rightValue = nullptr;
            if (FollowOrBind(right, left, rightValue))
                return true;
            return UnifyAt(*leftValue, *rightValue);
        }
        if (l->kind == TermVariable || r->kind == TermVariable) {
            const CSharedPtr<ITerm>& variable = l->kind == TermVariable ? left : right;
            const CSharedPtr<ITerm>& other = l->kind == TermVariable ? right : left;
            const CSharedPtr<ITerm>* value = nullptr;
            if (FollowOrBind(variable, other, value))
                return true;
            return l->kind == TermVariable ? UnifyAt(*value, other) : UnifyAt(other, *value);
        }
        if (l->kind != r->kind)
            return false;
        switch (l->kind) {
        case TermConstant:
            return ConstantsUnify(static_cast<const CConstant&>(*l), static_cast<const CConstant&>(*r));
        case TermCompound: {
            const auto& leftCompound = static_cast<const CCompoundTerm&>(*l);
            const auto& rightCompound = static_cast<const CCompoundTerm&>(*r);
            if (leftCompound.GetSignatureId() != rightCompound.GetSignatureId())
                return false;
            return UnifyEach(leftCompound, rightCompound);
        }
        default:
            return static_cast<const CObjectBinder&>(*l).GetObject().Get() ==
                   static_cast<const CObjectBinder&>(*r).GetObject().Get();
        }
    }

    // The arguments of two compounds of one signature, pairwise: UnifyAt of the compounds
    // without their own test.
    bool UnifyArguments(const CCompoundTerm& left, const CCompoundTerm& right)
    {
        return --work_ >= 0 && UnifyEach(left, right);
    }

    int GetWorkLeft() const { return work_; }

private:
    // Binds variable to other when it is unbound (true); otherwise value is the slot of what it
    // stands for. One walk of the chain serves both when the lookups see the table it binds in.
    bool FollowOrBind(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& other,
                      const CSharedPtr<ITerm>*& value)
    {
        std::size_t bindEnd = 0;
        if (&lookupTable_ == &targetTable_ && targetTable_.FollowBelow(variable.Get(), lookupLimit_, value, bindEnd)) {
            if (value)
                return false;
            targetTable_.BindVariable(bindEnd, variable, other, handles_);
            return true;
        }
        value = lookupTable_.FollowSlot(variable.Get(), lookupLimit_);
        if (value)
            return false;
        targetTable_.Bind(variable, other);
        return true;
    }

    bool UnifyEach(const CCompoundTerm& left, const CCompoundTerm& right)
    {
        for (int i = 0; i < left.GetArgCount(); ++i) {
            if (!UnifyAt(left.GetArg(i), right.GetArg(i)))
                return false;
        }
        return true;
    }

    const CBindingTable& lookupTable_;
    const std::size_t lookupLimit_;
    CBindingTable& targetTable_;
    // Terms still to visit. Without an occurs check a variable may stand inside itself, even
    // more than once; the budget also bounds the depth of the recursion.
    int work_;
    // Whether records may point at the two terms' handles: only when the table keeps them.
    const CBindingTable::EHandles handles_;
};

} // namespace

bool Unify(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, const CBindingTable& lookupTable,
           CBindingTable& targetTable)
{
    return CUnification(lookupTable, CBindingTable::AllRecords, targetTable).UnifyAt(left, right);
}

bool UnifyAsIfApart(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, CBindingTable& table)
{
    return CUnification(table, table.GetSize(), table).UnifyAt(left, right);
}

bool UnifyHeadAsIfApart(const CCompoundTerm& head, const CCompoundTerm& goal, CBindingTable& table)
{
    return CUnification(table, table.GetSize(), table).UnifyArguments(head, goal);
}

bool UnifyArgumentAsIfApart(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, CBindingTable& table,
                            std::size_t limit, int& work)
{
    CUnification unification(table, limit, table, work, CBindingTable::EHandles::Lasting);
    const bool unified = unification.UnifyAt(left, right);
    work = unification.GetWorkLeft();
    return unified;
}

} // namespace CarLogic::LogicEngine
