#pragma once
// The four kinds of term of the rule language. Terms never change while anyone holds them
// (a binding table sets its own number terms anew only once nothing else does) and are held
// through CSharedPtr<ITerm>; one term may be shared by any number of clauses, goals and
// binding records. A null handle means "no term".
#include "CarLogic/LogicEngine/Bindable.h"
#include "LibTavirno/SharedPtr.h"
#include "Platform/MFC/String.h"

#include <cstdint>
#include <vector>

namespace CarLogic::LogicEngine {

class CBindingTable;

// How many marks a binding table keeps for its keys (see CBindingTable).
constexpr std::size_t KeyMarks = 1024;

enum ETermKind { TermConstant = 0, TermVariable = 1, TermCompound = 2, TermObjectBinder = 3 };

class ITerm {
public:
    explicit ITerm(int kind)
        : kind(kind),
          keyMarkBit_(std::uint32_t{1} << KeyMarkOf(this) % 32),
          keyMarkWord_(static_cast<std::uint8_t>(KeyMarkOf(this) / 32))
    {
    }
    virtual ~ITerm() = default;
    ITerm(const ITerm&) = delete;
    ITerm& operator=(const ITerm&) = delete;

    // A new term in which every variable with a value in bindings is replaced by a copy of
    // that value; an unbound variable becomes a new fresh variable. A term that contains
    // itself through its bindings is cut off by fresh variables at a fixed depth or after a
    // fixed number of terms copied.
    CSharedPtr<ITerm> Instantiate(const CBindingTable& bindings) const;
    // The printed form, bound variables printed as their values; a term that contains itself
    // prints "..." at a fixed depth or after a fixed number of terms printed.
    CString ToString(const CBindingTable& bindings) const;

    const int kind;

private:
    friend class CBindingTable;
    // Terms are apart by at least sixteen bytes.
    static std::size_t KeyMarkOf(const ITerm* term) { return reinterpret_cast<std::uintptr_t>(term) / 16 % KeyMarks; }

    // The mark this term sets as a key, by its address, as the word of a table's marks and the
    // bit in it: worked out once, since every lookup that the hint does not answer asks it and
    // every record sets it. In room the term has anyway.
    const std::uint32_t keyMarkBit_;
    // Where this term last became the key of a binding record, so that the table finds the
    // record without a search. Only compared with a table's address, never followed.
    mutable const CBindingTable* boundIn_ = nullptr;
    mutable std::uint32_t boundAt_ = 0;
    const std::uint8_t keyMarkWord_;
};
static_assert(sizeof(ITerm) == 32);

// A number (a 32-bit float) or an atom (code page 932 text, up to its first NUL). Atom texts
// are kept once per process, so two atoms are equal exactly when their texts are the same
// pointer.
class CConstant : public ITerm {
public:
    explicit CConstant(float number);
    explicit CConstant(const char* text);
    CConstant(const char* text, std::size_t length);
    // A new constant of the same value; its text is kept once already.
    explicit CConstant(const CConstant& other) : ITerm(TermConstant), isNumber_(other.isNumber_), value_(other.value_) {}

    bool IsNumber() const { return isNumber_ != 0; }
    // The number; only for a number.
    float GetNumber() const { return value_.number; }
    // The atom's text; only for an atom.
    const char* GetText() const { return value_.text; }

private:
    // A number term of a binding table's own is handed out again once nothing else holds it.
    friend class CBindingTable;
    void SetNumber(float number) { value_.number = number; }

    int isNumber_;
    union {
        float number;
        const char* text;
    } value_;
};

// A variable has no name: its identity is the object itself.
class CVariable : public ITerm {
public:
    CVariable() : ITerm(TermVariable) {}
};

class CCompoundTerm : public ITerm {
public:
    CCompoundTerm(const CString& name, std::vector<CSharedPtr<ITerm>> args);
    // For a copy of a compound whose signature number is already known.
    CCompoundTerm(const CString& name, std::vector<CSharedPtr<ITerm>> args, int signatureId);

    const CString& GetName() const { return name_; }
    int GetArgCount() const { return argCount_; }
    const CSharedPtr<ITerm>& GetArg(int index) const { return args_[static_cast<std::size_t>(index)]; }
    const std::vector<CSharedPtr<ITerm>>& GetArgs() const { return args_; }
    // The number of (name, arity) in the process-wide signature table.
    int GetSignatureId() const { return signatureId_; }

private:
    CString name_;
    std::vector<CSharedPtr<ITerm>> args_;
    // args_.size(), kept apart: every unification asks it, and the arguments never change.
    int argCount_;
    int signatureId_;
};

// A world object named in a rule.
class CObjectBinder : public ITerm {
public:
    explicit CObjectBinder(CSharedPtr<IBindable> object) : ITerm(TermObjectBinder), object_(std::move(object)) {}

    const CSharedPtr<IBindable>& GetObject() const { return object_; }

    // The object as Interface, null when it is not one.
    template <class Interface>
    Interface* As() const
    {
        return object_ ? InterfaceOf<Interface>(*object_) : nullptr;
    }

private:
    // A binder of a logic context's own is handed out again once nothing else holds it.
    friend class CLogicContext;
    void SetObject(CSharedPtr<IBindable> object) { object_ = std::move(object); }

    CSharedPtr<IBindable> object_;
};

// Checked views of a term of a known kind; null for another kind or a null pointer.
inline const CConstant* AsConstant(const ITerm* term)
{
    return term && term->kind == TermConstant ? static_cast<const CConstant*>(term) : nullptr;
}
inline const CCompoundTerm* AsCompound(const ITerm* term)
{
    return term && term->kind == TermCompound ? static_cast<const CCompoundTerm*>(term) : nullptr;
}
inline const CObjectBinder* AsObjectBinder(const ITerm* term)
{
    return term && term->kind == TermObjectBinder ? static_cast<const CObjectBinder*>(term) : nullptr;
}
inline bool IsVariable(const ITerm* term) { return term && term->kind == TermVariable; }

// The constant's printed form, kept once per process like atom texts: two constants unify
// exactly when these are the same pointer. A number is printed for it, so this is for
// building indexes, not for inner loops.
const char* PrintedText(const CConstant& constant);

} // namespace CarLogic::LogicEngine
