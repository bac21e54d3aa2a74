#pragma once
// The bindings of one query: an append-only list of {variable, value} records keyed by the
// identity of the variable object, and the operations that read and extend it.
#include "CarLogic/LogicEngine/Term.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace CarLogic::LogicEngine {

class CCompiledRules;

// A record's view of a term: the handle it was bound through. The handle lives in the table's
// own counted copies, inside a term the table keeps alive, or in a record made before it; so
// records themselves hold no count, and making or dropping one touches no term.
class CTermSlot {
public:
    explicit CTermSlot(const CSharedPtr<ITerm>* handle) : handle_(handle) {}

    ITerm* Get() const { return handle_->Get(); }
    ITerm* operator->() const { return handle_->Get(); }
    const CSharedPtr<ITerm>& operator*() const { return *handle_; }
    operator const CSharedPtr<ITerm>&() const { return *handle_; }
    const CSharedPtr<ITerm>* Handle() const { return handle_; }

private:
    const CSharedPtr<ITerm>* handle_;
};

struct CBinding {
    CTermSlot variable;
    CTermSlot value;

    // The last record reached from this one through variable values when it was made: a
    // shortcut over long chains of aliased variables. The records on the way are older, so
    // they last as long as this one; only the end's variable may have been bound since.
    std::size_t linkEnd;
};

// Counted copies of handles that records point at, each kept until the table is truncated
// below its mark. Entries never move, so a record may point at one.
class CKeptHandles {
public:
    CKeptHandles() = default;
    ~CKeptHandles();
    CKeptHandles(const CKeptHandles&) = delete;
    CKeptHandles& operator=(const CKeptHandles&) = delete;
    CKeptHandles(CKeptHandles&& other) noexcept;
    CKeptHandles& operator=(CKeptHandles&& other) noexcept;

    const CSharedPtr<ITerm>* Push(const CSharedPtr<ITerm>& handle, std::size_t until)
    {
        if (size_ == chunks_.size() * ChunkSize) [[unlikely]]
            Grow();
        CEntry& entry = chunks_[size_ / ChunkSize][size_ % ChunkSize];
        entry.handle = handle;
        entry.until = until;
        ++size_;
        return &entry.handle;
    }
    // The last entry, or null.
    const CSharedPtr<ITerm>* Last(std::size_t& until) const
    {
        if (size_ == 0)
            return nullptr;
        const CEntry& entry = chunks_[(size_ - 1) / ChunkSize][(size_ - 1) % ChunkSize];
        until = entry.until;
        return &entry.handle;
    }
    // Releases the entries kept until a size above size, from the last on.
    void DropAbove(std::size_t size)
    {
        while (size_ != 0) {
            CEntry& entry = chunks_[(size_ - 1) / ChunkSize][(size_ - 1) % ChunkSize];
            if (entry.until <= size)
                break;
            CSharedPtr<ITerm> released(std::move(entry.handle));
            --size_;
        }
    }
    // Releases every entry.
    void Clear();

    struct CEntry {
        CSharedPtr<ITerm> handle;
        std::size_t until = 0;
    };
    static constexpr std::size_t ChunkSize = 64;

private:

    void Grow();

    std::vector<std::unique_ptr<CEntry[]>> chunks_;
    std::size_t size_ = 0;
};

class CBindingTable {
public:
    // How the table finds a record: through the hint its keys carry, or by a search. A
    // short-lived scratch table searches, so that it leaves the keys' hints to the query's.
    enum class ELookup { Hinted, Search };
    // What a record may point at. Copied: the caller's handles, of which the table keeps
    // counted copies. Lasting: handles that outlive the records made from them because they
    // sit inside a term the table keeps (Keep, KeepRules) or in one of its records; the proof
    // binds clause and query terms this way, without a count per record.
    enum class EHandles { Copied, Lasting };

    explicit CBindingTable(ELookup lookup = ELookup::Hinted);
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
        BindFrom(LastOfChain(term.Get()), term, value, EHandles::Copied);
    }

    // term, and every term inside it, lives at least as long as the records made from now
    // on: records may point into it (EHandles::Lasting).
    void Keep(const CSharedPtr<ITerm>& term)
    {
        std::size_t until = 0;
        const CSharedPtr<ITerm>* last = kept_.Last(until);
        if (!last || last->Get() != term.Get() || until != size_)
            kept_.Push(term, size_);
    }
    // The same for every clause of rules, kept until the table goes. Inline: every query
    // keeps the rules the last one kept.
    void KeepRules(const CSharedPtr<CCompiledRules>& rules)
    {
        if (rulesKept_.empty() || rulesKept_.back().Get() != rules.Get())
            KeepOtherRules(rules);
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
                value = records_[last].value.Handle();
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
    void BindVariable(std::size_t bindEnd, const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                      EHandles handles = EHandles::Copied)
    {
        if (IsVariable(value.Get()))
            BindFrom(bindEnd, variable, value, handles);
        else // a value that is no variable closes no loop and has no chain of its own
            Append(KeyOf(bindEnd, variable, handles), Held(value, handles), NoRecord);
    }
    // BindVariable(bindEnd, variable, MakeNumber(value)) without a handle in between: the
    // record takes the pool's own term. Inlined: arithmetic calls it once a goal, and a call
    // of its own costs as much again.
    [[gnu::always_inline]] void BindNumber(std::size_t bindEnd, const CSharedPtr<ITerm>& variable, float value)
    {
        const CSharedPtr<ITerm>* key = KeyOf(bindEnd, variable, EHandles::Copied);
        // MakeNumber's first try, inline: in steady use it finds a free term. The record's
        // copy counts as a holder, so the term is not handed out again while the record lasts.
        const std::size_t at = nextNumber_ < numbers_.size() ? nextNumber_ : 0;
        if (at < numbers_.size() && numbers_[at].GetCount() == 1) [[likely]] {
            nextNumber_ = at + 1;
            const CSharedPtr<ITerm>& number = numbers_[at];
            static_cast<CConstant&>(*number).SetNumber(value);
            Append(key, Held(number, EHandles::Copied), NoRecord);
        } else {
            Append(key, Held(MakeNumber(value), EHandles::Copied), NoRecord);
        }
    }
    // Bind(variable, value) when variable has no record and value is a variable; false,
    // recording nothing, when variable has a record.
    bool BindFreshToVariable(const CSharedPtr<ITerm>& variable, const CSharedPtr<ITerm>& value,
                             EHandles handles = EHandles::Copied)
    {
        if (FindIndex(variable.Get()) != NoRecord)
            return false;
        // BindFrom from the variable itself.
        const std::size_t link = LastVariableLink(value.Get());
        const ITerm* valueEnd = value.Get();
        if (link != NoRecord) {
            valueEnd = records_[link].value.Get();
            if (!IsVariable(valueEnd))
                valueEnd = records_[ContinueFromValue(link)].value.Get();
        }
        if (valueEnd != variable.Get()) // else the record would close a loop
            Append(Held(variable, handles), Held(value, handles), link);
        return true;
    }
    // Bind for each record of other, in order.
    void BindAll(const CBindingTable& other);
    // A number term for a result: the table keeps the ones it made and hands a term out again
    // once nothing else holds it, so arithmetic on a table in steady use takes no heap.
    CSharedPtr<ITerm> MakeNumber(float value);

    static constexpr std::size_t AllRecords = static_cast<std::size_t>(-1);

    // The record slot that holds the non-variable end of variable's chain, or null when the
    // chain ends at a variable without a record. The slot lasts as long as the record.
    // Only the first limit records are seen.
    const CSharedPtr<ITerm>* FollowSlot(const ITerm* variable, std::size_t limit = AllRecords) const
    {
        const std::size_t at = FollowRecord(variable, limit);
        return at == NoRecord ? nullptr : records_[at].value.Handle();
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

    const std::vector<CBinding>& GetRecords() const { return records_; }
    std::size_t GetSize() const { return size_; }
    // Records are only ever appended, so a size taken earlier is a snapshot: truncating to it
    // restores the table as it was.
    void Truncate(std::size_t size)
    {
        if (size < size_)
            Remove(size);
    }
    // Truncate(0), and what the table kept for records is let go too.
    void Clear();

    static constexpr std::size_t NoRecord = static_cast<std::size_t>(-1);

private:

    // Keys are unique in a table, and every record of a hinted table sets its key's hint. So
    // a term that never was a key has no record in any hinted table, and one whose hint names
    // this table has its record at the hinted place or none at all.
    std::size_t FindIndex(const ITerm* term, std::size_t limit = AllRecords) const
    {
        if (lookup_ == ELookup::Hinted && term && term->boundIn_ == this) {
            const std::size_t at = term->boundAt_;
            // The hint may name a record since dropped, or one past the limit.
            return at < size_ && at < limit && records_[at].variable.Get() == term
                       ? at
                       : NoRecord;
        }
        if (!term || (lookup_ == ELookup::Hinted && !term->boundIn_) || !IsMarked(term))
            return NoRecord;
        return SearchIndex(term, limit);
    }
    // Bits per table that every key sets, by its address: a term whose bit is clear has no
    // record, without a search. Many tables share one rule set's variables, whose hints then
    // name another table. A decision pass leaves a hundred keys and more, so the bits are a
    // thousand: with a quarter as many, a search that finds nothing came about half the time.
    static constexpr std::size_t MarkWords = 16;
    static std::size_t MarkOf(const ITerm* term)
    {
        // Terms are apart by at least sixteen bytes.
        return static_cast<std::size_t>(reinterpret_cast<std::uintptr_t>(term) >> 4) % (MarkWords * 64);
    }
    bool IsMarked(const ITerm* term) const
    {
        const std::size_t mark = MarkOf(term);
        return (marks_[mark / 64] >> (mark % 64) & 1u) != 0;
    }
    void Mark(const ITerm* term)
    {
        const std::size_t mark = MarkOf(term);
        marks_[mark / 64] |= std::uint64_t{1} << (mark % 64);
    }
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
    void BindFrom(std::size_t last, const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value, EHandles handles);
    // What a record about to be made points at for handle.
    const CSharedPtr<ITerm>* Held(const CSharedPtr<ITerm>& handle, EHandles handles)
    {
        return handles == EHandles::Lasting ? &handle : kept_.Push(handle, size_ + 1);
    }
    // The key of a binding at the end of a chain: the unbound variable of record bindEnd's
    // value, or variable itself when it has no record.
    const CSharedPtr<ITerm>* KeyOf(std::size_t bindEnd, const CSharedPtr<ITerm>& variable, EHandles handles)
    {
        return bindEnd == NoRecord ? Held(variable, handles) : records_[bindEnd].value.Handle();
    }
    // Appends {variable, value}; valueLink is LastVariableLink of the value.
    // Inlined: a call costs as much as the rest of it.
    [[gnu::always_inline]] void Append(const CSharedPtr<ITerm>* variable, const CSharedPtr<ITerm>* value,
                                       std::size_t valueLink)
    {
        const std::size_t at = size_;
        AppendRecord(variable, value, valueLink == NoRecord ? at : valueLink);
    }
    [[gnu::always_inline]] void AppendRecord(const CSharedPtr<ITerm>* variable, const CSharedPtr<ITerm>* value,
                                             std::size_t linkEnd)
    {
        const ITerm* key = variable->Get();
        const std::size_t at = size_;
        if (at < capacity_) [[likely]]
            records_.push_back(CBinding{CTermSlot(variable), CTermSlot(value), linkEnd});
        else
            AppendGrowing(CBinding{CTermSlot(variable), CTermSlot(value), linkEnd});
        ++size_;
        Mark(key);
        if (lookup_ == ELookup::Hinted) {
            key->boundIn_ = this;
            key->boundAt_ = at;
        }
    }
    // Append when the records are full: seldom, so kept out of Append's way.
    [[gnu::noinline]] void AppendGrowing(const CBinding& record);
    // Drops the records from index size on.
    void Remove(std::size_t size);
    void KeepOtherRules(const CSharedPtr<CCompiledRules>& rules);
    // Appends counted copies of other's records.
    void CopyRecords(const CBindingTable& other);
    // Points the keys' hints at this table, and marks them, after its records were replaced.
    void Rehint();

    std::vector<CBinding> records_;
    // records_.size(), kept apart: its count is asked for at every step of a proof.
    std::size_t size_ = 0;
    // records_.capacity(), kept apart for the same reason.
    std::size_t capacity_ = 0;
    ELookup lookup_;
    // Mark's bits: those of the keys of the records, and maybe of keys gone since; cleared
    // with the last record.
    std::uint64_t marks_[MarkWords] = {};
    // What the records point at that the caller's handles would not keep alive.
    CKeptHandles kept_;
    std::vector<CSharedPtr<CCompiledRules>> rulesKept_;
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

// UnifyAsIfApart of a clause head with a goal of the same name and arity.
bool UnifyHeadAsIfApart(const CCompoundTerm& head, const CCompoundTerm& goal, CBindingTable& table);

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

// What a head argument is, told once when the rules are compiled.
enum class EHeadArgument : std::uint8_t {
    Constant, // an atom or a number
    Variable, // a clause variable, Self, CurrentLane or "_"
    Other, // a compound or an object
};

// One argument pair of UnifyAsIfApart whose lookups see the first limit records, counting
// the terms it visits off work. Its records point at the two terms' own handles
// (EHandles::Lasting): the table keeps both terms.
bool UnifyArgumentAsIfApart(const CSharedPtr<ITerm>& left, const CSharedPtr<ITerm>& right, CBindingTable& table,
                            std::size_t limit, int& work);

// UnifyHeadAsIfApart, arguments[i] telling what the head's argument i is: the same records
// and the same count of terms visited, with the commonest meetings of arguments (a constant
// with a constant or a variable, a variable without a record with a variable) taken at once.
// For the first KnownArguments arguments, known[i] may give FollowRecord of the goal's
// argument in the table as it is now, when that is a variable whose chain ends at a value
// (NoRecord where it is not known). The table keeps both compounds (a clause's head and a
// clause's or the query's goal), so records point at their handles. Inline: it is the inner
// step of every proof.
constexpr int KnownArguments = 4;
inline bool UnifyHeadAsIfApart(const CCompoundTerm& head, const EHeadArgument* arguments,
                               const CCompoundTerm& goal, CBindingTable& table, const std::uint32_t* known)
{
    const std::size_t limit = table.GetSize();
    int work = MaxTermWork - 1; // the compounds themselves
    const int count = head.GetArgCount();
    for (int i = 0; i < count; ++i) {
        const CSharedPtr<ITerm>& left = head.GetArg(i);
        const CSharedPtr<ITerm>& right = goal.GetArg(i);
        const ITerm* r = right.Get();
        if (arguments[i] == EHeadArgument::Constant && r) {
            const auto& constant = static_cast<const CConstant&>(*left);
            if (r->kind == TermConstant) {
                if (--work < 0 || !ConstantsUnify(constant, static_cast<const CConstant&>(*r)))
                    return false;
                continue;
            }
            const CSharedPtr<ITerm>* value = nullptr;
            std::size_t bindEnd = 0;
            if (i < KnownArguments && known[i] != static_cast<std::uint32_t>(CBindingTable::NoRecord)) {
                // Records below the limit never change, and a chain that ends at a value
                // meets none above it: FollowBelow would find the same.
                value = table.GetRecords()[known[i]].value.Handle();
                if (--work < 0 || --work < 0 || !*value || (*value)->kind != TermConstant ||
                    !ConstantsUnify(constant, static_cast<const CConstant&>(**value)))
                    return false;
                continue;
            }
            if (r->kind == TermVariable && table.FollowBelow(r, limit, value, bindEnd)) {
                if (--work < 0)
                    return false;
                if (!value) {
                    table.BindVariable(bindEnd, right, left, CBindingTable::EHandles::Lasting);
                    continue;
                }
                // What a chain ends at is no variable: here a constant, or no match.
                if (--work < 0 || !*value || (*value)->kind != TermConstant ||
                    !ConstantsUnify(constant, static_cast<const CConstant&>(**value)))
                    return false;
                continue;
            }
        } else if (arguments[i] == EHeadArgument::Variable && IsVariable(r) && r != left.Get() && work > 0 &&
                   table.BindFreshToVariable(left, right, CBindingTable::EHandles::Lasting)) {
            --work;
            continue;
        }
        if (!UnifyArgumentAsIfApart(left, right, table, limit, work))
            return false;
    }
    return true;
}

} // namespace CarLogic::LogicEngine
