/*
 * Implements the argument helpers that built-ins share: interning of fixed atom terms, reading a
 * constant or an ambient object's y as a position, the tolerant numeric output check, and the
 * translation between the atom tables' words and their integer values. AtomTerm's cache backs both
 * CAtomTerms and the static atom references that built-ins take once. Those references must
 * therefore stay valid through every later call, which the deque's push_back guarantees by leaving
 * earlier entries in place.
 */
#include "CarLogic/LogicEngine/BuiltinArguments.h"

#include "CarLogic/LogicEngine/Number.h"

#include <cmath>
#include <cstring>
#include <deque>

namespace CarLogic::LogicEngine {

const CAtomRow SideAtoms[2] = {{"left", 0}, {"right", 1}};
const CAtomRow LaneSideAtoms[3] = {{"current", 0}, {"left", 1}, {"right", 2}};
const CAtomRow DoorStateAtoms[3] = {{"opened", 0}, {"closed", 1}, {"opening", 2}};
const CAtomRow SignalStateAtoms[3] = {{"blue", 0}, {"yellow", 1}, {"red", 2}};

// Lookup is by pointer identity, not by text: two equal strings at different addresses make two
// separate terms, while a repeated literal finds the entry it made the first time.
const CSharedPtr<ITerm>& AtomTerm(const char* text)
{
    // By the text's address: the callers' words are a handful of literals, searched faster
    // in a row than through a hash. A deque keeps the terms in place as it grows.
    struct CKept {
        const char* text;
        CSharedPtr<ITerm> atom;
    };
    static std::deque<CKept> kept;
    for (const CKept& entry : kept) {
        if (entry.text == text)
            return entry.atom;
    }
    kept.push_back(CKept{text, CSharedPtr<ITerm>(new CConstant(text))});
    return kept.back().atom;
}

std::string TextOf(const CConstant& constant)
{
    return constant.IsNumber() ? FormatNumber(constant.GetNumber()) : std::string(constant.GetText());
}

bool PositionArgument(const CSharedPtr<ITerm>& argument, const CBindingTable& bindings, float& y)
{
    // One walk of a variable's chain serves both readings.
    const ITerm* term = argument.Get();
    if (IsVariable(term))
        term = FollowBindingRaw(term, bindings);
    // A constant is tried first, so a number given directly or reached through the chain is the
    // position, and only a binder is asked for its y.
    if (const CConstant* constant = AsConstant(term)) {
        y = NumberOf(*constant);
        return true;
    }
    IAmbientObject* object = BinderObject<IAmbientObject>(AsObjectBinder(term));
    if (!object)
        return false;
    y = PositionY(*object);
    return true;
}

bool CheckedOutput(const CSharedPtr<ITerm>& argument, float value, CBindingTable& bindings)
{
    const COutput output(argument, bindings);
    if (output) {
        output.BindNumber(value, bindings);
        return true;
    }
    const CConstant* given = AsConstant(output.Given());
    // Example: with the argument bound to 2.05 and value 2.0, the difference 0.05 passes; an atom
    // is read by its leading decimal number.
    return given && std::fabs(NumberOf(*given) - value) < 0.1f;
}

int AtomValue(std::span<const CAtomRow> table, const CConstant& atom)
{
    // A number's text ("1.0") matches no row, so only atoms need comparing.
    if (atom.IsNumber())
        return -1;
    for (const CAtomRow& row : table) {
        if (std::strcmp(row.text, atom.GetText()) == 0)
            return row.value;
    }
    return -1;
}

const char* AtomText(std::span<const CAtomRow> table, int value)
{
    for (const CAtomRow& row : table) {
        if (row.value == value)
            return row.text;
    }
    return "";
}

CAtomTerms::CAtomTerms(std::span<const CAtomRow> table) : none_(&AtomTerm(""))
{
    int most = -1;
    for (const CAtomRow& row : table)
        most = row.value > most ? row.value : most;
    // Sized by the largest value, not the row count, so a table with gaps still indexes directly;
    // a value with no row gets AtomText's fallback term.
    byValue_.assign(static_cast<std::size_t>(most + 1), none_);
    for (int value = 0; value <= most; ++value)
        byValue_[static_cast<std::size_t>(value)] = &AtomTerm(AtomText(table, value));
}

int SideIndexForDirection(IDrivableObject& object, const CConstant& side)
{
    int index = AtomValue(LaneSideAtoms, side);
    // Example: a down-running object asking for left (1) gets 2, right's index, and right gets 1;
    // current (0) and an unknown atom (-1) pass through unchanged.
    if (index > 0 && !object.IsRunningInUpLane())
        index = 3 - index;
    return index;
}

} // namespace CarLogic::LogicEngine
