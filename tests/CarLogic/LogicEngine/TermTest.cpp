/*
 * Exercises the logic engine's terms through the helpers. It checks how constants, compounds,
 * variables and object binders print against a binding table, and how Instantiate copies a term,
 * giving each unbound variable a fresh one. It also checks that the signature table numbers a name
 * together with its arity. Finally it checks that printing, copying and unifying a variable bound
 * to a term containing itself all finish.
 */
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/SignatureTable.h"
#include "TermTestHelpers.h"

#include <gtest/gtest.h>

#include <regex>

using namespace CarLogic::LogicEngine;
using namespace TermTest;

TEST(Term, PrintedForms)
{
    CBindingTable bindings;
    Term bound = Var();
    bindings.Bind(bound, Atom("x"));
    // Numbers print with a decimal part, quoted atoms print without their quotes, and a bound
    // variable prints as its value, so g(bound, h(-0.5)) reads g(x, h(-0.5)).
    struct Case {
        Term term;
        const char* text;
    } cases[] = {
        {Num(2), "2.0"},
        {Atom("it's"), "it's"},
        {Atom(""), ""},
        {Compound("f", {Num(1), Atom("x")}), "f(1.0, x)"},
        {Compound("f", {}), "f()"},
        {Compound("g", {bound, Compound("h", {Num(-0.5f)})}), "g(x, h(-0.5))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Text(c.term, bindings), c.text);
}

TEST(Term, UnboundVariableAndBinderPrintTheirAddresses)
{
    CBindingTable bindings;
    Term variable = Var();
    // An unbound variable prints as "Variable@0x" followed by at least eight upper-case hex
    // digits; a binder prints its object's type name and address, without the 0x.
    EXPECT_TRUE(std::regex_match(Text(variable, bindings), std::regex("Variable@0x[0-9A-F]{8,}")));

    CSharedPtr<Fakes::FakeCar> car(new Fakes::FakeCar);
    std::string text = Text(Binder(car), bindings);
    EXPECT_TRUE(std::regex_match(text, std::regex("FakeCar@[0-9A-F]{8,}"))) << text;
}

TEST(Term, InstantiateCopiesValuesAndRenamesUnboundVariables)
{
    CBindingTable bindings;
    Term x = Var();
    Term y = Var();
    bindings.Bind(x, Num(3));
    Term term = Compound("p", {x, y, Atom("a")});
    // Instantiate replaces x by its bound 3 and the unbound y by a new variable, inside a new
    // compound with the same signature.
    Term copy = term->Instantiate(bindings);
    EXPECT_NE(copy.Get(), term.Get());
    const CCompoundTerm* compound = AsCompound(copy.Get());
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->GetSignatureId(), AsCompound(term.Get())->GetSignatureId());
    EXPECT_EQ(Text(compound->GetArg(0), bindings), "3.0");
    EXPECT_TRUE(IsVariable(compound->GetArg(1).Get()));
    EXPECT_NE(compound->GetArg(1).Get(), y.Get());

    // Each call renames again, so two instantiations of one unbound variable never share a
    // variable.
    Term first = y->Instantiate(bindings);
    Term second = y->Instantiate(bindings);
    EXPECT_NE(first.Get(), second.Get());
    EXPECT_NE(first.Get(), y.Get());

    CSharedPtr<Fakes::FakeCar> car(new Fakes::FakeCar);
    Term binder = Binder(car);
    // A binder's copy points at the same object, not at a copy of it.
    Term binderCopy = binder->Instantiate(bindings);
    EXPECT_EQ(AsObjectBinder(binderCopy.Get())->GetObject().Get(), AsObjectBinder(binder.Get())->GetObject().Get());
}

TEST(Term, SignaturesNumberNameAndArity)
{
    CSignatureTable& table = CSignatureTable::Instance();
    // The same name and arity give the same id; changing either the name or the arity gives
    // another id.
    int f1 = table.GetId("sigTestF", 1);
    EXPECT_EQ(table.GetId("sigTestF", 1), f1);
    EXPECT_NE(table.GetId("sigTestF", 2), f1);
    EXPECT_NE(table.GetId("sigTestG", 1), f1);
    EXPECT_EQ(AsCompound(Compound("sigTestF", {Atom("a")}).Get())->GetSignatureId(), f1);
}

TEST(Term, SelfContainingTermsStopAtAFixedDepth)
{
    // wrap(A, f(A)) asked as wrap(X, X) leaves X = f(X).
    CBindingTable bindings;
    Term x = Var();
    // Binding x to f(x) makes x contain itself; printing stops after a fixed depth with "...", and
    // Instantiate still returns.
    bindings.Bind(x, Compound("f", {x}));
    std::string text = Text(x, bindings);
    EXPECT_EQ(text.substr(0, 6), "f(f(f(");
    EXPECT_NE(text.find("..."), std::string::npos);
    Term copy = x->Instantiate(bindings);
    EXPECT_NE(copy.Get(), nullptr);

    Term y = Var();
    bindings.Bind(y, Compound("f", {y}));
    // Two such self-containing terms do not unify, and the call returns rather than looping.
    EXPECT_FALSE(Unify(x, y, bindings, bindings));
}

namespace {

// Terms in a plain tree, variables' values not followed.
int TreeSize(const ITerm& term)
{
    // Counts the copy's nodes through compound arguments only, so a finite copy gives a finite
    // count.
    int size = 1;
    if (const CCompoundTerm* compound = AsCompound(&term)) {
        for (const Term& arg : compound->GetArgs())
            size += TreeSize(*arg);
    }
    return size;
}

} // namespace

TEST(Term, WalksOverATermHoldingItselfTwiceEnd)
{
    // eq(X, g(X, X)) leaves X = g(X, X): at every level both paths go on.
    CBindingTable bindings;
    Term x = Var();
    // In g(x, x) both arguments lead on at every level, so the paths double at each depth; the
    // bounds below require the text to stay under 1 MiB and the copy under 65536 nodes.
    bindings.Bind(x, Compound("g", {x, x}));
    std::string text = Text(x, bindings);
    EXPECT_EQ(text.substr(0, 6), "g(g(g(");
    EXPECT_NE(text.find("..."), std::string::npos);
    EXPECT_LT(text.size(), std::size_t{1} << 20);

    Term copy = x->Instantiate(bindings);
    EXPECT_LT(TreeSize(*copy), 1 << 16);

    // Comparing two such terms, in one table and with a separate target.
    Term y = Var();
    bindings.Bind(y, Compound("g", {y, y}));
    // Unification of the two cyclic terms fails whether its bindings go to the same table or to a
    // separate target, while x against itself succeeds.
    EXPECT_FALSE(Unify(x, y, bindings, bindings));
    CBindingTable target;
    EXPECT_FALSE(Unify(x, y, bindings, target));
    EXPECT_TRUE(Unify(x, x, bindings, bindings));
}
