/*
 * Short factories that wrap each new term in a shared pointer, so tests can build numbers, atoms,
 * variables, compounds and object binders inline; Text prints a term against a binding table as a
 * std::string for comparisons.
 */
#pragma once
// Short constructors of terms for the logic-engine tests.
#include "CarLogic/LogicEngine/BindingTable.h"

#include <initializer_list>

namespace TermTest {

using CarLogic::LogicEngine::ITerm;
using Term = CSharedPtr<ITerm>;

inline Term Num(float value) { return Term(new CarLogic::LogicEngine::CConstant(value)); }
inline Term Atom(const char* text) { return Term(new CarLogic::LogicEngine::CConstant(text)); }
inline Term Var() { return Term(new CarLogic::LogicEngine::CVariable); }
inline Term Compound(const char* name, std::initializer_list<Term> args)
{
    // The initializer list is copied into the vector the compound constructor takes.
    return Term(new CarLogic::LogicEngine::CCompoundTerm(name, std::vector<Term>(args)));
}
inline Term Binder(CSharedPtr<CarLogic::LogicEngine::IBindable> object)
{
    return Term(new CarLogic::LogicEngine::CObjectBinder(std::move(object)));
}
inline std::string Text(const Term& term, const CarLogic::LogicEngine::CBindingTable& bindings)
{
    // ToString needs the binding table so that bound variables print as their values.
    return term->ToString(bindings).Std();
}

} // namespace TermTest
