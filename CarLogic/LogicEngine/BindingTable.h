#pragma once
// The bindings of one query: an append-only list of {variable, value} records keyed by the
// identity of the variable object, and the operations that read and extend it.
#include "CarLogic/LogicEngine/Term.h"

#include <array>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

namespace CarLogic::LogicEngine {

class CCompiledRules;

struct CBinding {
    CBinding(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value, std::size_t linkEnd)
        : variable(variable), value(value), linkEnd(static_cast<std::uint32_t>(linkEnd))
    {
    }
    // A lent record: its handles are uncounted copies of handles that the table's lenders
    // hold (see CBindingTable::KeepLender).
    CBinding(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value, std::size_t linkEnd, CUncountedCopy)
        : variable(variable, CUncountedCopy{}), value(value, CUncountedCopy{}),
          linkEnd(static_cast<std::uint32_t>(linkEnd))
    {
    }
    // A copy takes its shares, even of a lent record.
    CBinding(const CBinding& other) : CBinding(other.variable, other.value, other.linkEnd) {}
    CBinding(CBinding&& other) noexcept = default;
    CBinding& operator=(const CBinding&) = delete;
    CBinding& operator=(CBinding&&) = delete;

    CSharedPtr<ITerm> variable;
    CSharedPtr<ITerm> value;

    // The last record reached from this one through variable values when it was made: a
    // shortcut over long chains of aliased variables. The records on the way are older, so
    // they last as long as this one; only the end's variable may have been bound since.
    std::uint32_t linkEnd;
    // In a counted record, the counted record before it, or none: the table lets go of the
    // counted records alone, and gives lent ones up with their room.
    std::uint32_t previousCounted = NoneCounted;
    static constexpr std::uint32_t NoneCounted = static_cast<std::uint32_t>(-1);
};

class CBindingTable {
public:
    CBindingTable();
    ~CBindingTable();
    CBindingTable(const CBindingTable& other);
    CBindingTable(CBindingTable&& other) noexcept;
    CBindingTable& operator=(const CBindingTable& other);
    CBindingTable& operator=(CBindingTable&& other) noexcept;

    // The value of the record of term, or null.
    CSharedPtr<ITerm> Find(const ITerm* term) const;
    const CBinding* FindRecord(const ITerm* term) const;
    // Binds the end of term's chain to value. Callers pass an unbound variable. When value is
    // a variable whose chain already ends at that same object nothing is recorded: the record
    // would close a loop.
    void Bind(const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value)
    {
        BindFrom(LastOfChain(term.Get()), term, value);
    }

    // FollowSlot and, for an unbound variable, what Bind needs of it, in one walk: false when
    // the walk meets a record at or past limit, where the two views differ. Otherwise value is
    // FollowSlot(variable, limit) and, when that is null, bindEnd is for BindVariable.
    bool FollowBelow(const ITerm* variable, std::size_t limit, const CSharedPtr<ITerm>*& value,
                     std::size_t& bindEnd) const
    {
        std::size_t last = FindIndex(variable);
        if (last != NoRecord && last >= limit)
            return false;
        while (last != NoRecord) {
            last = records_[last].linkEnd; // older, so below the limit too
            const ITerm* next = records_[last].value.Get();
            if (!IsVariable(next)) {
                value = &records_[last].value;
                return true;
            }
            const std::size_t further = FindIndex(next);
            if (further == NoRecord)
                break;
            if (further >= limit)
                return false;
            last = further;
        }
        value = nullptr;
        bindEnd = last;
        return true;
    }
    // Bind(variable, value) for a variable that FollowBelow found unbound, giving bindEnd.
    void BindVariable(std::size_t bindEnd, const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value)
    {
        if (IsVariable(value.Get()))
            BindFrom(bindEnd, variable, value);
        else // a value that is no variable closes no loop and has no chain of its own
            Append(bindEnd == NoRecord ? variable : records_[bindEnd].value, value, NoRecord);
    }
    // BindVariable(bindEnd, variable, MakeNumber(value)) without a handle in between: the
    // record takes the pool's own term. Inlined: arithmetic calls it once a goal, and a call
    // of its own costs as much again.
    [[gnu::always_inline]] void BindNumber(std::size_t bindEnd, const CSharedPtr<ITerm>& variable, float value)
    {
        const CSharedPtr<ITerm>& key = bindEnd == NoRecord ? variable : records_[bindEnd].value;
        // MakeNumber's first try, inline: in steady use it finds a free term.
        const std::size_t at = nextNumber_ < numbers_.size() ? nextNumber_ : 0;
        if (at < numbers_.size() && numbers_[at].GetCount() == 1) [[likely]] {
            nextNumber_ = at + 1;
            const CSharedPtr<ITerm>& number = numbers_[at];
            static_cast<CConstant&>(*number).SetNumber(value);
            Append(key, number, NoRecord);
        } else {
            Append(key, MakeNumber(value), NoRecord);
        }
    }
    // Bind(variable, value) for a variable without a record and a value that is a variable,
    // when it takes no search of the records, no walk past a value and no more room: true when
    // done. False, with nothing recorded, when variable has a record or it would take one of
    // those; then general unification decides, to the same records. The same variable on both
    // sides records nothing, as unification would. It calls nothing, so a loop around it needs
    // no saved registers. With lent, both handles are held by rules given to KeepLender, and the
    // record borrows them.
    bool BindFreshToVariableQuickly(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value, bool lent)
    {
        std::size_t at = NoRecord;
        if (size_ >= capacity_ || !FindIndexQuickly(variable.Get(), at) || at != NoRecord)
            return false;
        // LastVariableLink of value.
        std::size_t link = NoRecord;
        if (!FindIndexQuickly(value.Get(), link))
            return false;
        const ITerm* valueEnd = value.Get();
        if (link != NoRecord) {
            for (;;) {
                link = records_[link].linkEnd;
                valueEnd = records_[link].value.Get();
                std::size_t further = NoRecord;
                if (!IsVariable(valueEnd)) {
                    // A chain goes on past a value only through a record keyed by that value.
                    if (valueEnd && (!FindIndexQuickly(valueEnd, further) || further != NoRecord))
                        return false;
                    break;
                }
                if (!FindIndexQuickly(valueEnd, further))
                    return false;
                if (further == NoRecord)
                    break;
                link = further;
            }
        }
        if (valueEnd == variable.Get()) // the record would close a loop
            return true;
        if (lent)
            AppendInRoom(variable, value, link, CUncountedCopy{});
        else
            AppendInRoom(variable, value, link);
        return true;
    }
    // Bind for each record of other, in order.
    void BindAll(const CBindingTable& other);
    // Lets records borrow the handles that rules hold, as BindFreshToVariableQuickly may: the
    // table keeps the rules until its room is given back. A table that a query drops at once
    // then lets go only of the records it counted.
    void KeepLender(const CSharedPtr<CCompiledRules>& rules)
    {
        if (lender_.Get() != rules.Get())
            AddLender(rules);
    }
    // A number term for a result: the table keeps the ones it made and hands a term out again
    // once nothing else holds it, so arithmetic on a table in steady use takes no heap.
    CSharedPtr<ITerm> MakeNumber(float value);

    static constexpr std::size_t AllRecords = static_cast<std::size_t>(-1);

    // The record slot that holds the non-variable end of variable's chain, or null when the
    // chain ends at a variable without a record. The slot stays valid until the table grows.
    // Only the first limit records are seen.
    const CSharedPtr<ITerm>* FollowSlot(const ITerm* variable, std::size_t limit = AllRecords) const
    {
        const std::size_t at = FollowRecord(variable, limit);
        return at == NoRecord ? nullptr : &records_[at].value;
    }
    // The index of the record of FollowSlot, or NoRecord. A record never changes, so the
    // index holds for as long as the table is not truncated below it.
    std::size_t FollowRecord(const ITerm* variable, std::size_t limit = AllRecords) const
    {
        // Each step takes a record's shortcut, whose end held an unbound variable or a value;
        // the variable may have been bound since.
        for (std::size_t at = FindIndex(variable, limit); at != NoRecord;) {
            const std::size_t end = records_[at].linkEnd;
            const ITerm* value = records_[end].value.Get();
            if (!IsVariable(value))
                return end;
            at = FindIndex(value, limit);
        }
        return NoRecord;
    }

    std::span<const CBinding> GetRecords() const { return {records_, size_}; }
    std::size_t GetSize() const { return size_; }
    // Records are only ever appended, so a size taken earlier is a snapshot: truncating to it
    // restores the table as it was.
    void Truncate(std::size_t size)
    {
        if (size < size_)
            Remove(size);
    }
    void Clear() { Truncate(0); }

    static constexpr std::size_t NoRecord = static_cast<std::size_t>(-1);

private:

    // Keys are unique in a table, and every record sets its key's hint. So a term that never
    // was a key has no record in any table, and one whose hint names this table has its record
    // at the hinted place or none at all.
    std::size_t FindIndex(const ITerm* term, std::size_t limit = AllRecords) const
    {
        if (term && term->boundIn_ == this) {
            const std::size_t at = term->boundAt_;
            // The hint may name a record since dropped, or one past the limit.
            return at < size_ && at < limit && records_[at].variable.Get() == term
                       ? at
                       : NoRecord;
        }
        if (!term || !term->boundIn_ || !IsMarked(term))
            return NoRecord;
        return SearchIndex(term, limit);
    }
    // FindIndex when it takes no search: false when it would. FindIndex keeps its own copy of
    // the hint test: written through this one, decision passes take about 1 % more work.
    bool FindIndexQuickly(const ITerm* term, std::size_t& index) const
    {
        if (term->boundIn_ == this) {
            const std::size_t at = term->boundAt_;
            index = at < size_ && records_[at].variable.Get() == term ? at : NoRecord;
            return true;
        }
        index = NoRecord;
        return !term->boundIn_ || !IsMarked(term);
    }
    // Bits per table that every key sets, by its address: a term whose bit is clear has no
    // record, without a search. Many tables share one rule set's variables, whose hints then
    // name another table. A decision pass leaves a hundred keys and more, so the bits are a
    // thousand: with a quarter as many, a search that finds nothing came about half the time.
    static constexpr std::size_t MarkWords = KeyMarks / 32;
    bool IsMarked(const ITerm* term) const { return (marks_[term->keyMarkWord_] & term->keyMarkBit_) != 0; }
    void Mark(const ITerm* term) { marks_[term->keyMarkWord_] |= term->keyMarkBit_; }
    std::size_t SearchIndex(const ITerm* term, std::size_t limit) const;
    // The last record reached from term's record through values that are variables with a
    // record; NoRecord when term has none. Takes a step per later binding of a chain's end.
    std::size_t LastVariableLink(const ITerm* term, std::size_t limit = AllRecords) const
    {
        // A shortcut leads to an older record, so it stays below the limit. Its end's variable
        // was unbound when the record was made, so a record of it is newer: the walk ends.
        std::size_t last = FindIndex(term, limit);
        while (last != NoRecord) {
            last = records_[last].linkEnd;
            // The end of the shortcut held an unbound variable, or none; it may be bound now.
            const ITerm* value = records_[last].value.Get();
            const std::size_t further = IsVariable(value) ? FindIndex(value, limit) : NoRecord;
            if (further == NoRecord)
                break;
            last = further;
        }
        return last;
    }
    // The index of the last record of the chain that starts at term, following every record;
    // NoRecord when term has none.
    std::size_t LastOfChain(const ITerm* term) const { return ContinueChain(LastVariableLink(term)); }
    // LastOfChain from a record that LastVariableLink reached.
    std::size_t ContinueChain(std::size_t link) const
    {
        return link == NoRecord || IsVariable(records_[link].value.Get()) ? link : ContinueFromValue(link);
    }
    std::size_t ContinueFromValue(std::size_t link) const;
    // Bind, last being LastOfChain(term).
    void BindFrom(std::size_t last, const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value);
    // Appends {variable, value}; valueLink is LastVariableLink of the value.
    // Inlined: a call costs as much as the rest of it.
    [[gnu::always_inline]] void Append(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                                       std::size_t valueLink)
    {
        if (size_ < capacity_) [[likely]]
            AppendInRoom(variable, value, valueLink);
        else
            AppendGrowing(variable, value, valueLink);
    }
    // Append when the table has room for the record; lending is CUncountedCopy for a lent
    // record, or nothing.
    template <class... Lending>
    [[gnu::always_inline]] void AppendInRoom(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                                             std::size_t valueLink, Lending... lending)
    {
        const ITerm* key = variable.Get();
        const std::size_t at = size_;
        new (records_ + at) CBinding(variable, value, valueLink == NoRecord ? at : valueLink, lending...);
        if constexpr (sizeof...(Lending) == 0)
            LinkCounted(at);
        ++size_;
        Mark(key);
        key->boundIn_ = this;
        key->boundAt_ = static_cast<std::uint32_t>(at);
    }
    // Makes the record at at, a counted one, the latest counted record.
    void LinkCounted(std::size_t at)
    {
        records_[at].previousCounted = lastCounted_;
        lastCounted_ = static_cast<std::uint32_t>(at);
    }
    // KeepLender of rules other than the first kept.
    void AddLender(const CSharedPtr<CCompiledRules>& rules);
    // Append when the records are full: seldom, so kept out of Append's way.
    [[gnu::noinline]] void AppendGrowing(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                                         std::size_t valueLink);
    // Drops the records from index size on.
    void Remove(std::size_t size);
    // Points the keys' hints at this table, and marks them, after its records were replaced.
    void Rehint();
    // Copies of records into this table's room, which has none yet and is made big enough.
    void CopyRecords(std::span<const CBinding> records);
    // Drops every record and gives the room back (or keeps it for the next table).
    void ReleaseRoom();
    // Takes over other's records and room, leaving other none.
    void TakeRoom(CBindingTable& other);

    // Mark's bits: those of the keys of the records, and maybe of keys gone since; cleared
    // with the last record. First, so that a mark's word is found from the table's address
    // with no offset to add.
    std::uint32_t marks_[MarkWords] = {};
    // Room for capacity_ records, the first size_ of them made. Managed here rather than by a
    // vector: a proof appends at every step, and one check of the room is all it needs.
    CBinding* records_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    // The latest counted record, or none.
    std::uint32_t lastCounted_ = CBinding::NoneCounted;
    // The rules whose handles lent records borrow: most tables have one, and a second is kept
    // apart so that the first costs no allocation.
    CSharedPtr<CCompiledRules> lender_;
    std::vector<CSharedPtr<CCompiledRules>> moreLenders_;
    // The number terms of MakeNumber; a copy of the table starts a pool of its own.
    std::vector<CSharedPtr<ITerm>> numbers_;
    std::size_t nextNumber_ = 0;
};

// The non-variable term at the end of variable's chain, or null when the chain ends at a
// variable without a record (unbound).
CSharedPtr<ITerm> FollowBinding(const ITerm* variable, const CBindingTable& bindings);
// A constant: itself, or the constant a variable's chain ends at; otherwise null.
CSharedPtr<ITerm> Dereference(const CSharedPtr<ITerm>& term, const CBindingTable& bindings);
// A compound: itself, or the compound a variable's chain ends at; otherwise null.
CSharedPtr<ITerm> DereferenceCompound(const CSharedPtr<ITerm>& term, const CBindingTable& bindings);
// term itself when it is a variable and unbound (not the last variable of its chain); else null.
CSharedPtr<ITerm> FindUnboundVariable(const CSharedPtr<ITerm>& term, const CBindingTable& bindings);

// Looks bindings up only in lookupTable and records new ones only in targetTable.
bool Unify(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, const CBindingTable& lookupTable,
           CBindingTable& targetTable);

// Unify(left, right, table as it is now, table): lookups see only the records the table had
// before, and new bindings are bound into it as they come. That makes the same records as
// unifying into a table of its own and then BindAll, without the second table. On failure
// the caller truncates the table to its size before.
bool UnifyAsIfApart(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, CBindingTable& table);

// Raw forms for the engine's inner loops: the same rules without handle copies.
inline const CSharedPtr<ITerm>* FollowBindingSlot(const ITerm* variable, const CBindingTable& bindings)
{
    return bindings.FollowSlot(variable);
}
inline const ITerm* FollowBindingRaw(const ITerm* variable, const CBindingTable& bindings)
{
    const CSharedPtr<ITerm>* slot = FollowBindingSlot(variable, bindings);
    return slot ? slot->Get() : nullptr;
}
inline const ITerm* DereferenceRaw(const ITerm* term, const CBindingTable& bindings)
{
    if (IsVariable(term))
        term = FollowBindingRaw(term, bindings);
    return term && term->kind == TermConstant ? term : nullptr;
}

// How deeply nested terms are printed and copied before a term is taken to contain itself.
constexpr int MaxTermDepth = 512;
// How many terms one print, copy or unification visits in all. Without an occurs check a
// variable may stand inside itself more than once, as X = g(X, X): a depth cut alone still
// leaves two paths per level, which no walk would ever finish.
constexpr int MaxTermWork = 4096;

// ConstantsUnify when either is a number.
bool NumberConstantsUnify(const CConstant& left, const CConstant& right);
// Whether two constants unify: their printed forms are equal. Atom texts are kept once, so
// two atoms compare as pointers.
inline bool ConstantsUnify(const CConstant& left, const CConstant& right)
{
    if (!left.IsNumber() && !right.IsNumber())
        return left.GetText() == right.GetText();
    return NumberConstantsUnify(left, right);
}
// Whether what a chain ends at is a constant that unifies with constant.
inline bool ConstantUnifiesWith(const CConstant& constant, const CSharedPtr<ITerm>& value)
{
    return value && value->kind == TermConstant && ConstantsUnify(constant, static_cast<const CConstant&>(*value));
}

// What a head argument is, told once when the rules are compiled.
enum class EHeadArgument : std::uint8_t {
    Constant, // an atom or a number
    Variable, // a clause variable, Self, CurrentLane or "_"
    Other, // a compound or an object
};

// How many head arguments a compiled clause tells the kind of; those past them count as Other,
// which unifies the long way and comes to the same.
constexpr int KindedArguments = 8;

// What a clause head is made of, told once when the rules are compiled.
enum class EVariableHead : std::uint8_t {
    No, // no arguments, or one that is no variable
    One, // a single variable
    Several, // variables only, more than one
};

// A clause head as head unification reads it.
struct CCompiledHead {
    const CSharedPtr<ITerm>* args;
    int count;
    // Whether it has arguments and every one is a variable; heads of one argument, the
    // commonest, apart from wider ones.
    EVariableHead variables;
    std::array<EHeadArgument, KindedArguments> kinds; // of the first arguments
};

// UnifyAsIfApart of head and a goal of the same name and arity, given as its arguments: the
// same records and the same count of terms visited, with the commonest meetings of arguments
// (a constant with a constant or a variable, a variable without a record with a variable)
// taken at once. For the first KnownArguments arguments, known[i] may give FollowRecord of the
// goal's argument in the table as it is now, when that is a variable whose chain ends at a
// value (NoRecord where it is not known); known may be null when no head argument among them
// is a constant.
constexpr int KnownArguments = 4;
bool UnifyHeadAsIfApart(const CCompiledHead& head, const CSharedPtr<ITerm>* goal, CBindingTable& table,
                        const std::uint32_t* known);
// UnifyHeadAsIfApart from argument from on, limit being the table's size before the head. The
// arguments before from were variables bound at once, one term visited each: from tells the
// work left, so that a lean caller passes all it has in registers.
bool UnifyHeadArgumentsAsIfApart(int from, const CCompiledHead& head, const CSharedPtr<ITerm>* goal,
                                 CBindingTable& table, const std::uint32_t* known, std::size_t limit);
// UnifyHeadAsIfApart for a head whose arguments are all variables. Most such heads meet
// variables without records, which this binds at once; the first other meeting goes the long
// way. With lent, the head's and the goal's handles are held by rules the table keeps as a
// lender. Inline: the proof that calls it has its registers saved already.
inline bool UnifyVariableHeadAsIfApart(const CCompiledHead& head, const CSharedPtr<ITerm>* goal, CBindingTable& table,
                                       bool lent)
{
    const std::size_t limit = table.GetSize();
    // Every argument bound here is one term visited: the compiled rules leave heads of
    // variables wider than the budget to the long way, and those without arguments too, so
    // the loop tests its end only after an argument.
    const CSharedPtr<ITerm>* const end = goal + head.count;
    const CSharedPtr<ITerm>* argument = goal;
    const CSharedPtr<ITerm>* headArgument = head.args;
    do {
        if (!IsVariable(argument->Get()) || !table.BindFreshToVariableQuickly(*headArgument, *argument, lent))
            return UnifyHeadArgumentsAsIfApart(static_cast<int>(argument - goal), head, goal, table, nullptr, limit);
        ++headArgument;
    } while (++argument != end);
    return true;
}
// UnifyVariableHeadAsIfApart for a head of a single variable, without the loop's bounds.
inline bool UnifyOneVariableHeadAsIfApart(const CCompiledHead& head, const CSharedPtr<ITerm>* goal,
                                          CBindingTable& table, bool lent)
{
    // A failed quick bind records nothing, so the table's size is still the one before.
    if (!IsVariable(goal->Get()) || !table.BindFreshToVariableQuickly(*head.args, *goal, lent))
        return UnifyHeadArgumentsAsIfApart(0, head, goal, table, nullptr, table.GetSize());
    return true;
}

} // namespace CarLogic::LogicEngine
