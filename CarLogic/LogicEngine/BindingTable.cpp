#include "CarLogic/LogicEngine/BindingTable.h"

#include "CarLogic/LogicEngine/CompiledRules.h"
#include "CarLogic/LogicEngine/Number.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <utility>


namespace CarLogic::LogicEngine {

namespace {

constexpr std::size_t FirstRoom = 16;

CBinding* AllocateRoom(std::size_t capacity)
{
    return static_cast<CBinding*>(::operator new(capacity * sizeof(CBinding)));
}

// Record storage of tables gone, for the next tables: a table made per query then starts with
// the room an earlier one grew to.
struct CSpareRecords {
    ~CSpareRecords();
    struct CRoom {
        CBinding* records;
        std::size_t capacity;
    };
    std::vector<CRoom> kept;
};
thread_local CSpareRecords spareRecords;
// Set when the thread's spares are gone, for tables that outlive them (a static's destructor
// runs after the thread's); a plain flag is never destroyed itself.
thread_local bool sparesGone = false;

CSpareRecords::~CSpareRecords()
{
    for (const CRoom& room : kept)
        ::operator delete(room.records);
    sparesGone = true;
}

} // namespace

CBindingTable::CBindingTable()
{
    if (!sparesGone && !spareRecords.kept.empty()) {
        records_ = spareRecords.kept.back().records;
        capacity_ = spareRecords.kept.back().capacity;
        spareRecords.kept.pop_back();
    } else {
        records_ = AllocateRoom(FirstRoom);
        capacity_ = FirstRoom;
    }
}

CBindingTable::~CBindingTable()
{
    ReleaseRoom();
}

CBindingTable::CBindingTable(const CBindingTable& other)
{
    CopyRecords(other.GetRecords());
}

CBindingTable::CBindingTable(CBindingTable&& other) noexcept
{
    TakeRoom(other);
}

CBindingTable& CBindingTable::operator=(const CBindingTable& other)
{
    if (this != &other) {
        ReleaseRoom();
        CopyRecords(other.GetRecords());
    }
    return *this;
}

CBindingTable& CBindingTable::operator=(CBindingTable&& other) noexcept
{
    if (this != &other) {
        ReleaseRoom();
        TakeRoom(other);
    }
    return *this;
}

void CBindingTable::CopyRecords(std::span<const CBinding> records)
{
    capacity_ = std::max(FirstRoom, records.size());
    records_ = AllocateRoom(capacity_);
    for (const CBinding& record : records) {
        new (records_ + size_) CBinding(record);
        LinkCounted(size_++);
    }
    Rehint();
}

void CBindingTable::TakeRoom(CBindingTable& other)
{
    records_ = std::exchange(other.records_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
    lastCounted_ = std::exchange(other.lastCounted_, CBinding::NoneCounted);
    lender_ = std::move(other.lender_);
    moreLenders_ = std::move(other.moreLenders_);
    other.moreLenders_.clear();
    other.Rehint();
    Rehint();
}

void CBindingTable::ReleaseRoom()
{
    Remove(0);
    constexpr std::size_t SparesKept = 8;
    if (records_ && !sparesGone && spareRecords.kept.size() < SparesKept)
        spareRecords.kept.push_back({records_, capacity_});
    else
        ::operator delete(records_);
    records_ = nullptr;
    capacity_ = 0;
    // No lent record is left.
    lender_ = CSharedPtr<CCompiledRules>();
    moreLenders_.clear();
}

void CBindingTable::AddLender(const CSharedPtr<CCompiledRules>& rules)
{
    if (!lender_) {
        lender_ = rules;
        return;
    }
    for (const CSharedPtr<CCompiledRules>& kept : moreLenders_) {
        if (kept.Get() == rules.Get())
            return;
    }
    moreLenders_.push_back(rules);
}

void CBindingTable::Rehint()
{
    std::fill(std::begin(marks_), std::end(marks_), 0);
    for (std::size_t i = 0; i < size_; ++i) {
        Mark(records_[i].variable.Get());
        records_[i].variable->boundIn_ = this;
        records_[i].variable->boundAt_ = static_cast<std::uint32_t>(i);
    }
}

void CBindingTable::AppendGrowing(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                                  std::size_t valueLink)
{
    // Moving records moves their counted handles, so a full table grows fourfold. The
    // record's handles are taken first: variable may lie in the old records.
    const CSharedPtr<ITerm> key = variable;
    const CSharedPtr<ITerm> held = value;
    // A term's hint holds a record's place in 32 bits.
    constexpr std::size_t MostRecords = std::numeric_limits<std::uint32_t>::max();
    if (size_ >= MostRecords)
        throw std::length_error("binding table full");
    const std::size_t capacity = std::min(MostRecords, std::max(FirstRoom, capacity_ * 4));
    CBinding* records = AllocateRoom(capacity);
    for (std::size_t i = 0; i < size_; ++i) {
        new (records + i) CBinding(std::move(records_[i]));
        records_[i].~CBinding();
    }
    ::operator delete(records_);
    records_ = records;
    capacity_ = capacity;
    AppendInRoom(key, held, valueLink);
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
    return record ? record->value : CSharedPtr<ITerm>();
}

void CBindingTable::Remove(std::size_t size)
{
    // Only the counted records hold shares: their links lead from the latest down, past lent
    // ones unread. In locals: a record let go may free a term, and the compiler would read the
    // fields again.
    CBinding* const records = records_;
    std::uint32_t counted = lastCounted_;
    while (counted != CBinding::NoneCounted && counted >= size) {
        CBinding& record = records[counted];
        counted = record.previousCounted;
        record.~CBinding();
    }
    lastCounted_ = counted;
    size_ = size;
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

void CBindingTable::BindFrom(std::size_t last, const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value)
{
    const CSharedPtr<ITerm>& end = last == NoRecord ? term : records_[last].value;
    std::size_t valueLink = NoRecord;
    if (IsVariable(value.Get())) {
        valueLink = LastVariableLink(value.Get());
        const std::size_t valueLast = ContinueChain(valueLink);
        if ((valueLast == NoRecord ? value.Get() : records_[valueLast].value.Get()) == end.Get())
            return; // the record would close a loop
    }
    Append(end, value, valueLink);
}

void CBindingTable::BindAll(const CBindingTable& other)
{
    for (const CBinding& record : other.GetRecords())
        Bind(record.variable, record.value);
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
                 int work = MaxTermWork)
        : lookupTable_(lookupTable), lookupLimit_(lookupLimit), targetTable_(targetTable), work_(work)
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
            targetTable_.BindVariable(bindEnd, variable, other);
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

namespace {

// One argument pair of UnifyAsIfApart whose lookups see the first limit records, with work
// terms left to visit: what is left after it, or -1 when the pair does not unify. The count
// goes in and out by value, so that the caller keeps it in a register.
int UnifyArgumentAsIfApart(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, CBindingTable& table,
                           std::size_t limit, int work)
{
    CUnification unification(table, limit, table, work);
    // A pair that unifies never takes the count below zero.
    return unification.UnifyAt(left, right) ? unification.GetWorkLeft() : -1;
}

} // namespace

bool UnifyHeadArgumentsAsIfApart(int from, const CCompiledHead& head, const CSharedPtr<ITerm>* goal,
                                 CBindingTable& table, const std::uint32_t* known, std::size_t limit)
{
    int work = MaxTermWork - 1 - from; // the compounds themselves, and those arguments
    for (int i = from; i < head.count; ++i) {
        const CSharedPtr<ITerm>& left = head.args[i];
        const CSharedPtr<ITerm>& right = goal[i];
        const ITerm* r = right.Get();
        const EHeadArgument kind =
            i < KindedArguments ? head.kinds[static_cast<std::size_t>(i)] : EHeadArgument::Other;
        if (kind == EHeadArgument::Constant && r) {
            const auto& constant = static_cast<const CConstant&>(*left);
            if (r->kind == TermConstant) {
                if (--work < 0 || !ConstantsUnify(constant, static_cast<const CConstant&>(*r)))
                    return false;
                continue;
            }
            const CSharedPtr<ITerm>* value = nullptr;
            std::size_t bindEnd = 0;
            if (i < KnownArguments && known && known[i] != static_cast<std::uint32_t>(CBindingTable::NoRecord)) {
                // Records below the limit never change, and a chain that ends at a value
                // meets none above it: FollowBelow would find the same.
                value = &table.GetRecords()[known[i]].value;
                if (--work < 0 || --work < 0 || !ConstantUnifiesWith(constant, *value))
                    return false;
                continue;
            }
            if (r->kind == TermVariable && table.FollowBelow(r, limit, value, bindEnd)) {
                if (--work < 0)
                    return false;
                if (!value) {
                    table.BindVariable(bindEnd, right, left);
                    continue;
                }
                if (--work < 0 || !ConstantUnifiesWith(constant, *value))
                    return false;
                continue;
            }
        } else if (kind == EHeadArgument::Variable && IsVariable(r) && work > 0 &&
                   table.BindFreshToVariableQuickly(left, right, false)) {
            --work;
            continue;
        }
        work = UnifyArgumentAsIfApart(left, right, table, limit, work);
        if (work < 0)
            return false;
    }
    return true;
}

bool UnifyHeadAsIfApart(const CCompiledHead& head, const CSharedPtr<ITerm>* goal, CBindingTable& table,
                        const std::uint32_t* known)
{
    return UnifyHeadArgumentsAsIfApart(0, head, goal, table, known, table.GetSize());
}

} // namespace CarLogic::LogicEngine
