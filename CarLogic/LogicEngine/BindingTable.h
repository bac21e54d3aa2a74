#pragma once
// The bindings of one query: an append-only list of {variable, value} records keyed by the
// identity of the variable object, and the operations that read and extend it.
#include "CarLogic/LogicEngine/Term.h"

#include <cstdint>
#include <vector>

namespace CarLogic::LogicEngine {

struct CBinding {
    CSharedPtr<ITerm> variable;
    CSharedPtr<ITerm> value;

    // The last record reached from this one through variable values, as found at generation
    // chainGeneration of its table: a shortcut over long chains of aliased variables.
    mutable std::size_t chainLast = 0;
    mutable std::uint64_t chainGeneration = 0;
};

class CBindingTable {
public:
    // How the table finds a record: through the hint its keys carry, or by a search. A
    // short-lived scratch table searches, so that it leaves the keys' hints to the query's.
    enum class ELookup { Hinted, Search };

    explicit CBindingTable(ELookup lookup = ELookup::Hinted) : lookup_(lookup) { records_.reserve(16); }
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
    void Bind(const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value);
    // Bind for each record of other, in order.
    void BindAll(const CBindingTable& other);

    // The record slot that holds the non-variable end of variable's chain, or null when the
    // chain ends at a variable without a record. The slot stays valid until the table grows.
    const CSharedPtr<ITerm>* FollowSlot(const ITerm* variable) const;

    const std::vector<CBinding>& GetRecords() const { return records_; }
    std::size_t GetSize() const { return records_.size(); }
    // Records are only ever appended, so a size taken earlier is a snapshot: truncating to it
    // restores the table as it was.
    void Truncate(std::size_t size)
    {
        if (size < records_.size())
            Remove(size);
    }
    void Clear() { Truncate(0); }

private:
    static constexpr std::size_t NoRecord = static_cast<std::size_t>(-1);

    std::size_t FindIndex(const ITerm* term) const;
    // The last record reached from term's record through values that are variables with a
    // record; NoRecord when term has none.
    std::size_t LastVariableLink(const ITerm* term) const;
    // The index of the last record of the chain that starts at term, following every record;
    // NoRecord when term has none.
    std::size_t LastOfChain(const ITerm* term) const;
    // The term the chain from term ends at.
    const ITerm* ChainEnd(const ITerm* term) const;
    void Append(CBinding record);
    // Drops the records from index size on.
    void Remove(std::size_t size);
    // Points the keys' hints at this table after its records were replaced.
    void Rehint();

    std::vector<CBinding> records_;
    ELookup lookup_;
    // Grows whenever records are removed, which makes every chain shortcut stale.
    std::uint64_t generation_ = 1;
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

// Raw forms for the engine's inner loops: the same rules without handle copies.
const ITerm* FollowBindingRaw(const ITerm* variable, const CBindingTable& bindings);
const CSharedPtr<ITerm>* FollowBindingSlot(const ITerm* variable, const CBindingTable& bindings);
const ITerm* DereferenceRaw(const ITerm* term, const CBindingTable& bindings);

// How deeply nested terms are printed, copied and unified before a term is taken to contain
// itself.
constexpr int MaxTermDepth = 512;

} // namespace CarLogic::LogicEngine
