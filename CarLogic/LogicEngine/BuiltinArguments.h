#pragma once
// How built-ins read their arguments and hand results back. Every unusable argument is plain
// failure: the readers give null or false and the built-in returns false.
#include "CarLogic/IVirtualWorld.h"
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/Number.h"

#include <span>
#include <string>
#include <vector>

namespace CarLogic::LogicEngine {

// Argument index of goal, which resolution guarantees to be a compound of the built-in's arity.
inline const CSharedPtr<ITerm>& ArgumentOf(const CSharedPtr<ITerm>& goal, int index)
{
    return static_cast<const CCompoundTerm&>(*goal).GetArg(index);
}

// All the goal's arguments, for a built-in that reads several: taken once, the compiler need
// not walk from the goal to them again after every look-up that calls out.
inline const CSharedPtr<ITerm>* ArgumentsOf(const CSharedPtr<ITerm>& goal)
{
    return static_cast<const CCompoundTerm&>(*goal).GetArgs().data();
}

// Constant input: the constant the argument is, or the one its chain ends at; else null.
inline const CConstant* ConstantArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings)
{
    return static_cast<const CConstant*>(DereferenceRaw(argument.Get(), bindings));
}

// A number's value; an atom's leading decimal number, 0 when it has none.
inline float NumberOf(const CConstant& constant)
{
    return constant.IsNumber() ? constant.GetNumber() : ReadDecimalPrefix(constant.GetText());
}
// An atom's text; a number printed with one decimal ("1.0").
std::string TextOf(const CConstant& constant);

// Object input: the object of a binder, directly or at the end of a variable's chain, as
// Interface and sharing the binder's count; null for anything else or an object that does
// not implement Interface.
inline const CObjectBinder* BinderArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings)
{
    const ITerm* term = argument.Get();
    if (IsVariable(term))
        term = FollowBindingRaw(term, bindings);
    return AsObjectBinder(term);
}
template <class Interface>
Interface* BinderObject(const CObjectBinder* binder)
{
    return binder ? binder->As<Interface>() : nullptr;
}
template <class Interface>
CSharedPtr<Interface> CastArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings)
{
    const CObjectBinder* binder = BinderArgument(argument, bindings);
    Interface* object = BinderObject<Interface>(binder);
    return object ? CSharedPtr<Interface>(binder->GetObject(), object) : CSharedPtr<Interface>();
}

// Object input for a built-in that only asks the object: as CastArgument, without a counted
// handle (the binder holds the object while the goal runs).
template <class Interface>
Interface* ObjectArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings)
{
    return BinderObject<Interface>(BinderArgument(argument, bindings));
}

// Position input: a constant's number, or the y of an ambient object; false for neither.
bool PositionArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings, float& y);

// Bound output, first half: whether the argument is an unbound variable, and where in its
// chain a binding of it goes, found in one walk. The second half, Bind, must come before
// anything else is bound in the table.
class COutput {
public:
    COutput(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings) : argument_(argument)
    {
        const ITerm* term = argument.Get();
        if (!IsVariable(term)) {
            given_ = term;
            return;
        }
        const CSharedPtr<ITerm>* value = nullptr;
        bindings.FollowBelow(term, CBindingTable::AllRecords, value, bindEnd_);
        unbound_ = !value;
        given_ = value ? value->Get() : nullptr;
    }
    explicit operator bool() const { return unbound_; }
    // What an argument that is not unbound stands for, from the same walk: the argument
    // itself when it is no variable, else the term its chain ends at. Null while unbound, and
    // for no argument. It lives as long as the argument or the table's record.
    const ITerm* Given() const { return given_; }
    // bindings.Bind(argument, result), without walking the chain again.
    void Bind(const CSharedPtr<ITerm>& result, CBindingTable& bindings) const
    {
        bindings.BindVariable(bindEnd_, argument_, result);
    }
    // Bind of a number term made for value; inlined, as the table's is.
    [[gnu::always_inline]] void BindNumber(float value, CBindingTable& bindings) const { bindings.BindNumber(bindEnd_, argument_, value); }

private:
    const CSharedPtr<ITerm>& argument_;
    const ITerm* given_ = nullptr;
    std::size_t bindEnd_ = 0;
    bool unbound_ = false;
};
// Bound output of a number already worked out: false unless the argument is an unbound
// variable, which is bound to value. A number asked of the world is asked only after a
// COutput passed instead, so that a failing goal asks nothing.
[[gnu::always_inline]] inline bool BindNumber(const CSharedPtr<ITerm>& argument, float value, CBindingTable& bindings)
{
    const COutput output(argument, bindings);
    if (!output)
        return false;
    output.BindNumber(value, bindings);
    return true;
}
// UnifyOutput of an argument that is not unbound, given being what it stands for (null for
// no argument): a result that holds no variable is compared with given, as unification
// would; a compound is unified.
inline bool UnifyBoundOutput(const ITerm* given, const CSharedPtr<ITerm>& argument, const CSharedPtr<ITerm>& result,
                             CBindingTable& bindings)
{
    const ITerm& r = *result;
    if (r.kind == TermCompound)
        return Unify(argument, result, bindings, bindings);
    // A constant or a binder holds no variable: unification only compares.
    if (!given || given->kind != r.kind)
        return false;
    if (r.kind == TermConstant)
        return ConstantsUnify(static_cast<const CConstant&>(*given), static_cast<const CConstant&>(r));
    return static_cast<const CObjectBinder&>(*given).GetObject().Get() ==
           static_cast<const CObjectBinder&>(r).GetObject().Get();
}
// Unified output: the answer of unifying the argument with result. An unbound variable, the
// usual argument, is bound to a result that is no variable as unification would bind it,
// from the walk that found it unbound.
[[gnu::always_inline]] inline bool UnifyOutput(const CSharedPtr<ITerm>& argument, const CSharedPtr<ITerm>& result,
                                               CBindingTable& bindings)
{
    if (!result || IsVariable(result.Get()))
        return Unify(argument, result, bindings, bindings);
    const COutput output(argument, bindings);
    if (output) {
        output.Bind(result, bindings);
        return true;
    }
    return UnifyBoundOutput(output.Given(), argument, result, bindings);
}
// UnifyOutput of a number term made for value: an unbound variable, the usual argument,
// takes its term straight from the table's pool, without a handle in between; a bound one
// is compared without a term made for value.
[[gnu::always_inline]] inline bool UnifyNumber(const CSharedPtr<ITerm>& argument, float value, CBindingTable& bindings)
{
    const COutput output(argument, bindings);
    if (output) {
        output.BindNumber(value, bindings);
        return true;
    }
    const CConstant* given = AsConstant(output.Given());
    return given && ConstantsUnify(*given, CConstant(value));
}
// Checked output: an unbound variable is bound to value; a constant must lie strictly within
// 0.1 of it; anything else fails.
bool CheckedOutput(const CSharedPtr<ITerm>& argument, float value, CBindingTable& bindings);

// New result terms; an object's binder comes from CLogicContext::BinderOf.
// An atom of the built-ins' fixed words: text is a literal or a row of an atom table, and its
// term is made once and shared, terms never changing.
const CSharedPtr<ITerm>& AtomTerm(const char* text);

// The fixed atom tables of the rule language; rows are searched from the first.
struct CAtomRow {
    const char* text;
    int value;
};
extern const CAtomRow SideAtoms[2]; // left 0, right 1
extern const CAtomRow LaneSideAtoms[3]; // current 0, left 1, right 2
extern const CAtomRow DoorStateAtoms[3]; // opened 0, closed 1, opening 2
extern const CAtomRow SignalStateAtoms[3]; // blue 0, yellow 1, red 2
// The value of the row whose text is the constant's text, or -1 when none matches.
int AtomValue(std::span<const CAtomRow> table, const CConstant& atom);
// The text of the first row with value; "" when none has it.
const char* AtomText(std::span<const CAtomRow> table, int value);
// AtomTerm(AtomText(table, value)) by the value at once: a built-in keeps one of these for
// its table, made when first used.
class CAtomTerms {
public:
    explicit CAtomTerms(std::span<const CAtomRow> table);
    const CSharedPtr<ITerm>& operator[](int value) const
    {
        return value >= 0 && static_cast<std::size_t>(value) < byValue_.size() ? *byValue_[value] : *none_;
    }

private:
    std::vector<const CSharedPtr<ITerm>*> byValue_;
    const CSharedPtr<ITerm>* none_;
};

// Travel direction of a drivable object: +1 up the road, -1 down.
inline int TravelSign(IDrivableObject& object) { return object.IsRunningInUpLane() ? 1 : -1; }
inline float PositionY(IAmbientObject& object)
{
    float x = 0, y = 0;
    object.GetPosition(x, y);
    return y;
}
inline float PositionX(IAmbientObject& object)
{
    float x = 0, y = 0;
    object.GetPosition(x, y);
    return x;
}

struct CWindow {
    float lower;
    float upper;
    bool IsEmpty() const { return upper < lower; }
};
// length ahead of y in the direction of travel.
inline CWindow AheadWindow(bool up, float y, float length)
{
    return up ? CWindow{y, y + length} : CWindow{y - length, y};
}
// ahead in front of y and behind at its back, in the direction of travel.
inline CWindow AheadBehindWindow(bool up, float y, float ahead, float behind)
{
    return up ? CWindow{y - behind, y + ahead} : CWindow{y - ahead, y + behind};
}
// The lane side atom as the driver sees it: left and right exchanged for an object that does
// not run up the road. -1 for an unknown atom.
int SideIndexForDirection(IDrivableObject& object, const CConstant& side);

} // namespace CarLogic::LogicEngine
