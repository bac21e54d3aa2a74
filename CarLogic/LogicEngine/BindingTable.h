#pragma once
// The bindings of one query: an append-only list of {variable, value} records keyed by the
// identity of the variable object, and the operations that read and extend it.
#include "CarLogic/LogicEngine/Term.h"

#include <vector>

namespace CarLogic::LogicEngine {

struct CBinding {
    CSharedPtr<ITerm> variable;
    CSharedPtr<ITerm> value;
};

class CBindingTable {
public:
    CBindingTable() { records_.reserve(16); }

    // The value of the record of term, or null.
    CSharedPtr<ITerm> Find(const ITerm* term) const;
    const CBinding* FindRecord(const ITerm* term) const;
    // Binds the end of term's chain to value. Callers pass an unbound variable. When value is
    // a variable whose chain already ends at that same object nothing is recorded: the record
    // would close a loop.
    void Bind(const CSharedPtr<ITerm>& term, const CSharedPtr<ITerm>& value);
    // Bind for each record of other, in order.
    void BindAll(const CBindingTable& other);

    const std::vector<CBinding>& GetRecords() const { return records_; }
    std::size_t GetSize() const { return records_.size(); }
    // Records are only ever appended, so a size taken earlier is a snapshot: truncating to it
    // restores the table as it was.
    void Truncate(std::size_t size) { records_.resize(size); }
    void Clear() { records_.clear(); }

private:
    // The last term of the chain that starts at term, following every record.
    const ITerm* ChainEnd(const ITerm* term) const;

    std::vector<CBinding> records_;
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

// How deep chains and nested terms are followed before a term is taken to contain itself.
constexpr int MaxTermDepth = 512;

} // namespace CarLogic::LogicEngine
