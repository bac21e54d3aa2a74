#include "CarLogic/Fakes/FakeWorld.h"
#include "TermTestHelpers.h"

#include <gtest/gtest.h>

using namespace CarLogic::LogicEngine;
using namespace TermTest;

namespace {

// The sixteen kind pairs and the printed-form equality of constants.
struct UnifyCase {
    const char* name;
    Term left;
    Term right;
    bool unifies;
};

} // namespace

TEST(Unify, EveryPairOfTermKinds)
{
    CSharedPtr<Fakes::FakeCar> car(new Fakes::FakeCar);
    CSharedPtr<Fakes::FakeCar> otherCar(new Fakes::FakeCar);
    Term carBinder = Binder(car);
    UnifyCase cases[] = {
        {"3 = '3.0'", Num(3), Atom("3.0"), true},
        {"3 = '3'", Num(3), Atom("3"), false},
        {"0.04 = 0", Num(0.04f), Num(0), true},
        {"2.04 = 2", Num(2.04f), Num(2), true},
        {"2.06 = 2", Num(2.06f), Num(2), false},
        {"a = a", Atom("a"), Atom("a"), true},
        {"a = b", Atom("a"), Atom("b"), false},
        {"constant = variable", Atom("a"), Var(), true},
        {"constant = compound", Atom("f"), Compound("f", {Atom("a")}), false},
        {"constant = binder", Atom("a"), carBinder, false},
        {"variable = constant", Var(), Num(1), true},
        {"variable = variable", Var(), Var(), true},
        {"variable = compound", Var(), Compound("f", {Atom("a")}), true},
        {"variable = binder", Var(), carBinder, true},
        {"compound = constant", Compound("f", {Atom("a")}), Atom("a"), false},
        {"compound = variable", Compound("f", {Atom("a")}), Var(), true},
        {"f(a) = f(a)", Compound("f", {Atom("a")}), Compound("f", {Atom("a")}), true},
        {"f(a) = f(a, b)", Compound("f", {Atom("a")}), Compound("f", {Atom("a"), Atom("b")}), false},
        {"f(a) = g(a)", Compound("f", {Atom("a")}), Compound("g", {Atom("a")}), false},
        {"f(1) = f(1.04)", Compound("f", {Num(1)}), Compound("f", {Num(1.04f)}), true},
        {"compound = binder", Compound("f", {Atom("a")}), carBinder, false},
        {"binder = constant", carBinder, Num(0), false},
        {"binder = variable", carBinder, Var(), true},
        {"binder = compound", carBinder, Compound("f", {Atom("a")}), false},
        {"same object", carBinder, Binder(car), true},
        {"other object", carBinder, Binder(otherCar), false},
    };
    for (const UnifyCase& c : cases) {
        CBindingTable bindings;
        EXPECT_EQ(Unify(c.left, c.right, bindings, bindings), c.unifies) << c.name;
        EXPECT_EQ(Unify(c.right, c.left, bindings, bindings), c.unifies) << c.name << " (swapped)";
    }
}

TEST(Unify, BindsThroughTheTargetTableOnly)
{
    CBindingTable lookup;
    CBindingTable target;
    Term x = Var();
    EXPECT_TRUE(Unify(x, Num(1), lookup, target));
    EXPECT_EQ(lookup.GetSize(), 0u);
    ASSERT_EQ(target.GetSize(), 1u);
    EXPECT_EQ(target.GetRecords()[0].variable.Get(), x.Get());

    // A bound variable is compared through the lookup table.
    lookup.Bind(x, Num(1));
    CBindingTable target2;
    EXPECT_FALSE(Unify(x, Num(2), lookup, target2));
    EXPECT_TRUE(Unify(Num(1), x, lookup, target2));
    EXPECT_EQ(target2.GetSize(), 0u);
}

TEST(Unify, HeadIsolationLetsARepeatedVariableMatchTwoValues)
{
    // f(X, X) against f(1, 2): the second argument does not see the first's pending binding.
    CBindingTable bindings;
    CBindingTable pending;
    Term x = Var();
    EXPECT_TRUE(Unify(Compound("f", {x, x}), Compound("f", {Num(1), Num(2)}), bindings, pending));
    bindings.BindAll(pending);
    EXPECT_EQ(Text(x, bindings), "1.0");
}

TEST(Unify, SelfUnificationAddsNoRecord)
{
    CBindingTable bindings;
    Term x = Var();
    Term f = Compound("f", {x, Atom("a")});
    EXPECT_TRUE(Unify(f, f, bindings, bindings));
    EXPECT_TRUE(Unify(x, x, bindings, bindings));
    EXPECT_EQ(bindings.GetSize(), 0u);
}

// Head unification binds a variable meeting a variable through the quick bind, with no test
// of its own for the same variable on both sides.
TEST(BindingTable, QuickBindOfAVariableToItselfRecordsNothing)
{
    CBindingTable bindings;
    Term x = Var();
    EXPECT_TRUE(bindings.BindFreshToVariableQuickly(x, x, false));
    EXPECT_EQ(bindings.GetSize(), 0u);
}

TEST(Unify, AliasedVariablesAddNoLoop)
{
    // same(A, A) asked as same(Z, Z): A is bound to Z, then Z would be bound to A.
    CBindingTable bindings;
    Term a = Var();
    Term z = Var();
    EXPECT_TRUE(Unify(Compound("same", {a, a}), Compound("same", {z, z}), bindings, bindings));
    EXPECT_EQ(bindings.GetSize(), 1u);
    EXPECT_EQ(FollowBinding(z.Get(), bindings).Get(), nullptr);
    EXPECT_EQ(FollowBinding(a.Get(), bindings).Get(), nullptr);
    // A longer loop: b -> c -> d, then d = b.
    Term b = Var(), c = Var(), d = Var();
    bindings.Bind(b, c);
    bindings.Bind(c, d);
    std::size_t size = bindings.GetSize();
    bindings.Bind(d, b);
    EXPECT_EQ(bindings.GetSize(), size);
    EXPECT_TRUE(std::string(Text(b, bindings)).rfind("Variable@", 0) == 0);
}

TEST(BindingTable, ChainsAndLookups)
{
    CBindingTable bindings;
    Term x = Var(), y = Var(), z = Var();
    bindings.Bind(x, y);
    // X bound to an unbound Y counts as unbound; the first variable of the chain is returned.
    EXPECT_EQ(FollowBinding(x.Get(), bindings).Get(), nullptr);
    EXPECT_EQ(FindUnboundVariable(x, bindings).Get(), x.Get());
    EXPECT_EQ(Dereference(x, bindings).Get(), nullptr);

    // Binding X again lands on the end of its chain, Y.
    Term three = Num(3);
    bindings.Bind(x, three);
    ASSERT_EQ(bindings.GetSize(), 2u);
    EXPECT_EQ(bindings.GetRecords()[1].variable.Get(), y.Get());
    EXPECT_EQ(FollowBinding(x.Get(), bindings).Get(), three.Get());
    EXPECT_EQ(FindUnboundVariable(x, bindings).Get(), nullptr);
    EXPECT_EQ(Dereference(x, bindings).Get(), three.Get());
    EXPECT_EQ(Dereference(three, bindings).Get(), three.Get());

    // A chain that ends at a constant takes a dead record keyed by that constant.
    bindings.Bind(x, Num(4));
    EXPECT_EQ(bindings.GetSize(), 3u);
    EXPECT_EQ(bindings.GetRecords()[2].variable.Get(), three.Get());
    EXPECT_EQ(Text(x, bindings), "3.0");

    Term f = Compound("f", {Atom("a")});
    bindings.Bind(z, f);
    EXPECT_EQ(DereferenceCompound(z, bindings).Get(), f.Get());
    EXPECT_EQ(DereferenceCompound(f, bindings).Get(), f.Get());
    EXPECT_EQ(DereferenceCompound(three, bindings).Get(), nullptr);
    EXPECT_EQ(Dereference(z, bindings).Get(), nullptr);
    EXPECT_EQ(Dereference(Term(), bindings).Get(), nullptr);
    EXPECT_EQ(FindUnboundVariable(three, bindings).Get(), nullptr);

    std::size_t snapshot = bindings.GetSize();
    bindings.Bind(Var(), Atom("later"));
    bindings.Truncate(snapshot);
    EXPECT_EQ(bindings.GetSize(), snapshot);
}

TEST(BindingTable, BindAllKeepsOrder)
{
    CBindingTable pending;
    Term x = Var(), y = Var();
    pending.Bind(x, Num(1));
    pending.Bind(y, x);
    CBindingTable bindings;
    bindings.BindAll(pending);
    EXPECT_EQ(Text(y, bindings), "1.0");
    EXPECT_EQ(bindings.GetSize(), 2u);
}

TEST(BindingTable, LongAliasChainsFollowAndRestore)
{
    // X1 -> X0, X2 -> X1, ... as a chain of rules with fresh variables leaves them.
    CBindingTable bindings;
    std::vector<Term> chain;
    chain.push_back(Var());
    for (int i = 1; i < 2000; ++i) {
        chain.push_back(Var());
        bindings.Bind(chain[i], chain[i - 1]);
    }
    EXPECT_EQ(FollowBinding(chain.back().Get(), bindings).Get(), nullptr);
    EXPECT_EQ(FindUnboundVariable(chain.back(), bindings).Get(), chain.back().Get());
    std::size_t snapshot = bindings.GetSize();

    // Binding the far end binds the first variable; every link sees it.
    bindings.Bind(chain.back(), Atom("end"));
    EXPECT_EQ(bindings.GetRecords().back().variable.Get(), chain.front().Get());
    EXPECT_EQ(Text(chain[1000], bindings), "end");
    EXPECT_EQ(Text(chain.back(), bindings), "end");
    // Closing the chain into a loop is refused however long it is.
    bindings.Bind(chain.front(), chain.back());
    EXPECT_EQ(bindings.GetSize(), snapshot + 1);

    // Back to the snapshot: the shortcuts learnt on the way are forgotten.
    bindings.Truncate(snapshot);
    EXPECT_EQ(FollowBinding(chain[1000].Get(), bindings).Get(), nullptr);
    bindings.Truncate(1000); // the links up to chain[1000] stay
    bindings.Bind(chain[1000], Num(5));
    EXPECT_EQ(Text(chain[500], bindings), "5.0");
    EXPECT_EQ(FollowBinding(chain[1500].Get(), bindings).Get(), nullptr);
    EXPECT_EQ(bindings.GetRecords().back().variable.Get(), chain.front().Get());
}

TEST(BindingTable, TablesSharingVariablesKeepTheirOwnRecords)
{
    // Clause variables are shared by every program of a rule set, each with its own table.
    Term x = Var(), y = Var();
    CBindingTable first;
    CBindingTable second;
    first.Bind(x, Num(1));
    second.Bind(y, Num(2));
    second.Bind(x, Num(3));
    EXPECT_EQ(Text(x, first), "1.0");
    EXPECT_EQ(Text(x, second), "3.0");
    EXPECT_EQ(FollowBinding(y.Get(), first).Get(), nullptr);
    first.Clear();
    EXPECT_EQ(FollowBinding(x.Get(), first).Get(), nullptr);
    EXPECT_EQ(Text(x, second), "3.0");
}

TEST(BindingTable, EveryKeyIsFoundWhenItsHintNamesAnotherTable)
{
    // More keys than a table keeps marks, so every mark is set by several of them: a key whose
    // hint names the other table is found only through its mark and a search.
    std::vector<Term> variables;
    for (int i = 0; i < 3000; ++i)
        variables.push_back(Var());
    CBindingTable first;
    CBindingTable second;
    for (std::size_t i = 0; i < variables.size(); ++i)
        first.Bind(variables[i], Num(static_cast<float>(i)));
    for (std::size_t i = 0; i < variables.size(); i += 2)
        second.Bind(variables[i], Num(-1));
    for (std::size_t i = 0; i < variables.size(); ++i) {
        const CSharedPtr<ITerm> value = FollowBinding(variables[i].Get(), first);
        ASSERT_NE(value.Get(), nullptr) << i;
        EXPECT_EQ(static_cast<const CConstant&>(*value).GetNumber(), static_cast<float>(i));
        EXPECT_EQ(FollowBinding(variables[i].Get(), second).Get() != nullptr, i % 2 == 0) << i;
    }
}

TEST(BindingTable, CopiesAreSnapshots)
{
    Term x = Var(), y = Var();
    CBindingTable bindings;
    bindings.Bind(x, Num(1));
    CBindingTable snapshot = bindings;
    bindings.Bind(y, Num(2));
    EXPECT_EQ(FollowBinding(y.Get(), snapshot).Get(), nullptr);
    EXPECT_EQ(Text(x, snapshot), "1.0");
    EXPECT_EQ(Text(y, bindings), "2.0");
    bindings = snapshot; // restore
    EXPECT_EQ(FollowBinding(y.Get(), bindings).Get(), nullptr);
    EXPECT_EQ(Text(x, bindings), "1.0");
    bindings.Bind(y, Num(7));
    EXPECT_EQ(Text(y, bindings), "7.0");
    EXPECT_EQ(FollowBinding(y.Get(), snapshot).Get(), nullptr);
}

TEST(BindingTable, MovesTakeTheRecordsAndLeaveAnEmptyTableThatStillBinds)
{
    std::vector<Term> vars;
    CBindingTable source;
    for (int i = 0; i < 40; ++i) { // past the room a new table starts with
        vars.push_back(Var());
        source.Bind(vars.back(), Num(static_cast<float>(i)));
    }
    CBindingTable moved(std::move(source));
    EXPECT_EQ(moved.GetSize(), 40u);
    EXPECT_EQ(Text(vars[39], moved), "39.0");
    EXPECT_EQ(source.GetSize(), 0u);
    EXPECT_EQ(FollowBinding(vars[0].Get(), source).Get(), nullptr);
    source.Bind(vars[0], Atom("again"));
    EXPECT_EQ(Text(vars[0], source), "again");

    // Assigned over a table with records of its own: those go, the moved ones are found.
    CBindingTable target;
    Term other = Var();
    target.Bind(other, Num(1));
    target = std::move(moved);
    EXPECT_EQ(FollowBinding(other.Get(), target).Get(), nullptr);
    EXPECT_EQ(Text(vars[20], target), "20.0");
    EXPECT_EQ(moved.GetSize(), 0u);
    moved.Bind(other, Num(2));
    EXPECT_EQ(Text(other, moved), "2.0");
    EXPECT_EQ(FollowBinding(other.Get(), target).Get(), nullptr);
}

TEST(BindingTable, GrowingWhileTheNewRecordsKeyLiesInTheOldRecords)
{
    // Binding the end of an alias chain keys the record by a handle held in the table's own
    // records; at every size, including those where the table must grow to take it.
    for (int length = 1; length < 80; ++length) {
        CBindingTable bindings;
        std::vector<Term> chain{Var()};
        for (int i = 1; i < length; ++i) {
            chain.push_back(Var());
            bindings.Bind(chain[static_cast<std::size_t>(i)], chain[static_cast<std::size_t>(i - 1)]);
        }
        bindings.Bind(chain.back(), Atom("end"));
        EXPECT_EQ(bindings.GetRecords().back().variable.Get(), chain.front().Get()) << length;
        EXPECT_EQ(Text(chain.back(), bindings), "end") << length;
    }
}

// Lent records borrow handles that their lender holds: they take no shares, a drop passes them
// over, and growing, copying or truncating the table around counted records keeps every
// count as it should be. Here the test itself holds the lent handles.
TEST(BindingTable, LentRecordsTakeNoSharesWhateverTheTableDoes)
{
    constexpr int Length = 40; // past the first room, so the table grows around lent records
    std::vector<Term> chain;
    for (int i = 0; i <= Length; ++i)
        chain.push_back(Var());
    auto counts = [&] {
        std::vector<int> all;
        for (const Term& variable : chain)
            all.push_back(variable.GetCount());
        return all;
    };
    const std::vector<int> before = counts();
    Term end = Atom("end");
    const int endCount = end.GetCount();
    {
        CBindingTable bindings;
        // Every third record counted, the others lent; Bind grows the table when it is full.
        for (int i = 1; i <= Length; ++i) {
            const bool lent = i % 3 != 0;
            if (!bindings.BindFreshToVariableQuickly(chain[static_cast<std::size_t>(i)],
                                                     chain[static_cast<std::size_t>(i - 1)], lent))
                bindings.Bind(chain[static_cast<std::size_t>(i)], chain[static_cast<std::size_t>(i - 1)]);
        }
        bindings.Bind(chain.back(), end);
        EXPECT_EQ(Text(chain.back(), bindings), "end");
        EXPECT_EQ(Text(chain[Length / 2], bindings), "end");

        const CBindingTable copy(bindings); // a copy takes a share of every record
        EXPECT_EQ(Text(chain[1], copy), "end");
        EXPECT_EQ(end.GetCount(), endCount + 2);

        bindings.Truncate(Length / 2);
        EXPECT_EQ(bindings.GetSize(), static_cast<std::size_t>(Length / 2));
        EXPECT_EQ(end.GetCount(), endCount + 1);
        EXPECT_EQ(FollowBinding(chain[Length / 2].Get(), bindings).Get(), nullptr);
        EXPECT_NE(bindings.FindRecord(chain[Length / 2].Get()), nullptr);
        EXPECT_EQ(bindings.FindRecord(chain[Length / 2 + 1].Get()), nullptr);
    }
    EXPECT_EQ(counts(), before);
    EXPECT_EQ(end.GetCount(), endCount);
}

TEST(BindingTable, ANewTableStartsEmptyWhereverItsStorageCameFrom)
{
    Term x = Var(), y = Var();
    for (int round = 0; round < 3; ++round) {
        CBindingTable bindings;
        EXPECT_EQ(bindings.GetSize(), 0u) << round;
        EXPECT_EQ(FollowBinding(x.Get(), bindings).Get(), nullptr) << round;
        bindings.Bind(x, Num(static_cast<float>(round)));
        bindings.Bind(y, x);
        EXPECT_EQ(Text(y, bindings), std::to_string(round) + ".0");
    }
}

TEST(BindingTable, ATableInStaticStorageOutlivesTheThreadsOwn)
{
    // Destroyed at exit after the thread's storage, which a table gone before has filled: the
    // sanitizer fails the run if its destructor still reaches that.
    { CBindingTable gone; }
    static CBindingTable kept;
    kept.Bind(Var(), Num(1));
    EXPECT_EQ(kept.GetSize(), 1u);
}

TEST(BindingTable, AtomsOfEqualTextUnifyWhereverTheyCameFrom)
{
    CBindingTable bindings;
    std::string built = std::string("ri") + "ght";
    EXPECT_TRUE(Unify(Atom("right"), Term(new CConstant(built.c_str())), bindings, bindings));
    // An atom's text ends at its first NUL byte.
    EXPECT_TRUE(Unify(Atom("a"), Term(new CConstant("a\0b", 3)), bindings, bindings));
    EXPECT_STREQ(AsConstant(Term(new CConstant("a\0b", 3)).Get())->GetText(), "a");
}

namespace {

// The records that head unification appends: through a pending table and BindAll, as the
// resolution rules say, or in place with UnifyAsIfApart.
struct HeadOutcome {
    bool unified;
    std::vector<std::pair<const ITerm*, const ITerm*>> added;
};

HeadOutcome UnifyHead(const Term& head, const Term& goal, const std::vector<std::pair<Term, Term>>& before,
                      bool inPlace)
{
    CBindingTable bindings;
    for (const auto& [variable, value] : before)
        bindings.Bind(variable, value);
    std::size_t size = bindings.GetSize();
    HeadOutcome outcome;
    if (inPlace) {
        outcome.unified = UnifyAsIfApart(head, goal, bindings);
    } else {
        CBindingTable pending;
        outcome.unified = Unify(head, goal, bindings, pending);
        if (outcome.unified)
            bindings.BindAll(pending);
    }
    if (!outcome.unified)
        return outcome;
    for (std::size_t i = size; i < bindings.GetSize(); ++i)
        outcome.added.emplace_back(bindings.GetRecords()[i].variable.Get(), bindings.GetRecords()[i].value.Get());
    return outcome;
}

} // namespace

TEST(Unify, InPlaceHeadUnificationMakesThePendingTablesRecords)
{
    Term x = Var(), y = Var(), a = Var(), b = Var();
    Term one = Num(1), two = Num(2);
    struct Case {
        const char* name;
        Term head;
        Term goal;
        std::vector<std::pair<Term, Term>> before;
    } cases[] = {
        {"f(X, X) = f(1, 2)", Compound("f", {x, x}), Compound("f", {one, two}), {}},
        {"f(X, X) = f(A, B)", Compound("f", {x, x}), Compound("f", {a, b}), {}},
        {"f(X, X) = f(A, A)", Compound("f", {x, x}), Compound("f", {a, a}), {}},
        {"f(X, Y) = f(Y, X)", Compound("f", {x, y}), Compound("f", {y, x}), {}},
        {"f(X, 1) = f(A, A)", Compound("f", {x, one}), Compound("f", {a, a}), {}},
        {"f(X, g(X)) = f(A, g(B)), A = B", Compound("f", {x, Compound("g", {x})}),
         Compound("f", {a, Compound("g", {b})}), {{a, b}}},
        {"f(X, X) = f(1, 2), X = Y", Compound("f", {x, x}), Compound("f", {one, two}), {{x, y}}},
        {"f(X, Y, X) = f(A, A, 2), Y = 1", Compound("f", {x, y, x}), Compound("f", {a, a, two}), {{y, one}}},
        {"f(X, a) = f(1, b)", Compound("f", {x, Atom("a")}), Compound("f", {one, Atom("b")}), {}},
        {"f(A, X) = f(X, A), A = B", Compound("f", {a, x}), Compound("f", {x, a}), {{a, b}}},
    };
    for (const Case& c : cases) {
        HeadOutcome pending = UnifyHead(c.head, c.goal, c.before, false);
        HeadOutcome inPlace = UnifyHead(c.head, c.goal, c.before, true);
        EXPECT_EQ(inPlace.unified, pending.unified) << c.name;
        EXPECT_EQ(inPlace.added, pending.added) << c.name;
    }
}
