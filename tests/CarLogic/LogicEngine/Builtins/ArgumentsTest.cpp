/*
 * Tests the helpers that built-ins use to read and write their arguments: turning constants into
 * numbers and text, casting object arguments out of binders, reading road positions, binding or
 * comparing results, atom tables, road windows and side indices, and the built-in rule table's
 * lookup. Most tests build terms with the TermTest helpers, chain variables in a CBindingTable,
 * and check both the helper's answer and the table afterwards. For the result helpers, Unify is
 * the reference: each helper must agree with it on success and on how many bindings it records.
 */
#include "BuiltinFixture.h"

#include "CarLogic/LogicEngine/BuiltinArguments.h"
#include "CarLogic/LogicEngine/TermTestHelpers.h"

using namespace BuiltinTest;
using namespace TermTest;

namespace {

// Precondition: the term holds a CConstant. The cast checks nothing, so only Atom and Num terms
// are passed in.
const CConstant& AsConstantRef(const Term& term)
{
    return static_cast<const CConstant&>(*term);
}

TEST(BuiltinArguments, NumbersAndTextsOfConstants)
{
    struct Case {
        Term constant;
        float number;
        const char* text;
    };
    // An atom reads as the number its text starts with: "2.5x" gives 2.5 and " -3e1" gives -30.
    // "abc", "0x10" and "inf" all give 0. Numbers print with one decimal, so -0.25 shows as "-0.2"
    // and 2.06 as "2.1".
    const Case cases[] = {
        {Atom("abc"), 0.0f, "abc"},      {Atom("2.5x"), 2.5f, "2.5x"}, {Atom(" -3e1"), -30.0f, " -3e1"},
        {Atom("0x10"), 0.0f, "0x10"},    {Atom("inf"), 0.0f, "inf"},   {Num(1), 1.0f, "1.0"},
        {Num(-0.25f), -0.25f, "-0.2"},   {Num(2.06f), 2.06f, "2.1"},
    };
    for (const Case& c : cases) {
        const CConstant& constant = AsConstantRef(c.constant);
        EXPECT_EQ(NumberOf(constant), c.number) << c.text;
        EXPECT_EQ(TextOf(constant), c.text);
    }
}

TEST(BuiltinArguments, ObjectArgumentsAreCastFromBindersOnly)
{
    Fakes::FakeTaxi taxi;
    Fakes::FakeLane lane(-2, 3, true);
    CBindingTable bindings;
    Term unbound = Var();
    Term boundToTaxi = Var();
    bindings.Bind(boundToTaxi, Binder(Fakes::Borrow(taxi)));
    Term chained = Var();
    bindings.Bind(chained, boundToTaxi);
    Term boundToNumber = Var();
    bindings.Bind(boundToNumber, Num(3));

    // The cast follows a variable through one link (boundToTaxi) or two (chained) to the binder.
    // It returns null for an unbound variable, a number, a compound even if it holds a binder, and
    // a binder whose object lacks the interface, such as the taxi asked as a bus.
    EXPECT_EQ(CastArgument<CarLogic::ITaxi>(Binder(Fakes::Borrow(taxi)), bindings).Get(), &taxi);
    EXPECT_EQ(CastArgument<CarLogic::IAmbientCar>(boundToTaxi, bindings).Get(), &taxi);
    EXPECT_EQ(CastArgument<CarLogic::IDrivableObject>(chained, bindings).Get(), &taxi);
    EXPECT_TRUE(CastArgument<CarLogic::IBus>(boundToTaxi, bindings).IsNull()); // another interface
    EXPECT_TRUE(CastArgument<CarLogic::IAmbientObject>(Binder(Fakes::Borrow(lane)), bindings).IsNull());
    EXPECT_TRUE(CastArgument<CarLogic::IAmbientObject>(unbound, bindings).IsNull());
    EXPECT_TRUE(CastArgument<CarLogic::IAmbientObject>(boundToNumber, bindings).IsNull());
    EXPECT_TRUE(CastArgument<CarLogic::IAmbientObject>(Num(3), bindings).IsNull());
    EXPECT_TRUE(CastArgument<CarLogic::IAmbientObject>(Compound("f", {Binder(Fakes::Borrow(taxi))}), bindings).IsNull());
}

TEST(BuiltinArguments, BindersAnswerForTheirObjectsInterfaces)
{
    // Every interface, asked in turn and again.
    Fakes::FakeTaxi taxi;
    Term kept = Binder(Fakes::Borrow(taxi));
    const CObjectBinder& taxiBinder = *AsObjectBinder(kept.Get());
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(taxiBinder.As<CarLogic::ITaxi>(), &taxi);
        EXPECT_EQ(taxiBinder.As<CarLogic::IBus>(), nullptr);
        EXPECT_EQ(taxiBinder.As<CarLogic::IAmbientObject>(), &taxi);
        EXPECT_EQ(taxiBinder.As<CarLogic::ILane>(), nullptr);
        EXPECT_EQ(taxiBinder.As<CarLogic::IDrivableObject>(), &taxi);
        EXPECT_EQ(taxiBinder.As<CarLogic::IAmbientCarWithDoor>(), &taxi);
    }
    // A binder of an object the world handed out as an interface is that interface already.
    Fakes::FakeLane lane(-2, 3, true);
    // Borrow<ILane> hands the binder an ILane, so As answers for ILane and IRoad but gives null
    // for IAmbientObject.
    CObjectBinder laneBinder(Fakes::Borrow<CarLogic::ILane>(lane));
    EXPECT_EQ(laneBinder.As<CarLogic::ILane>(), &lane);
    EXPECT_EQ(laneBinder.As<CarLogic::IRoad>(), &lane);
    EXPECT_EQ(laneBinder.As<CarLogic::IAmbientObject>(), nullptr);
}

TEST(BuiltinArguments, CastHandlesShareTheBindersCount)
{
    CSharedPtr<CarLogic::IAmbientObject> owned(new Fakes::FakeSignal);
    CBindingTable bindings;
    Term binder = Binder(owned);
    CSharedPtr<CarLogic::ISignal> signal = CastArgument<CarLogic::ISignal>(binder, bindings);
    // The count of 3 is owned, the binder term's hold on the object, and the cast handle. The
    // handle shares the object's count rather than starting one of its own.
    EXPECT_EQ(owned.GetCount(), 3);
    EXPECT_EQ(signal.GetCount(), 3);
}

TEST(BuiltinArguments, PositionsAreNumbersOrObjectsAlongTheRoad)
{
    Fakes::FakeSignal signal;
    signal.y = 42;
    Fakes::FakeSidewalk sidewalk(8);
    CBindingTable bindings;
    float y = -1;
    // A position comes from a number, from an atom whose text is a number ("7"), or from the y of
    // a bound object such as the signal at 42. A sidewalk, an unbound variable or a compound
    // fails.
    EXPECT_TRUE(PositionArgument(Num(12.5f), bindings, y));
    EXPECT_EQ(y, 12.5f);
    EXPECT_TRUE(PositionArgument(Atom("7"), bindings, y));
    EXPECT_EQ(y, 7.0f);
    EXPECT_TRUE(PositionArgument(Binder(Fakes::Borrow(signal)), bindings, y));
    EXPECT_EQ(y, 42.0f);
    EXPECT_FALSE(PositionArgument(Binder(Fakes::Borrow(sidewalk)), bindings, y));
    EXPECT_FALSE(PositionArgument(Var(), bindings, y));
    EXPECT_FALSE(PositionArgument(Compound("f", {Num(1)}), bindings, y));
    // Through a variable's chain, to either kind.
    Term toNumber = Var(), toSignal = Var(), toCompound = Var();
    bindings.Bind(toNumber, Num(3));
    bindings.Bind(toSignal, Binder(Fakes::Borrow(signal)));
    bindings.Bind(toCompound, Compound("f", {Num(1)}));
    EXPECT_TRUE(PositionArgument(toNumber, bindings, y));
    EXPECT_EQ(y, 3.0f);
    EXPECT_TRUE(PositionArgument(toSignal, bindings, y));
    EXPECT_EQ(y, 42.0f);
    EXPECT_FALSE(PositionArgument(toCompound, bindings, y));
}

TEST(BuiltinArguments, CheckedOutputBindsOrComparesWithinATenth)
{
    CBindingTable bindings;
    Term free = Var();
    // The first call binds the free variable. Later calls compare within 0.1: 5.05 against 5.0
    // passes, while 5.2 (off by 0.2) and 4.75 against 5 (off by 0.25) fail.
    EXPECT_TRUE(CheckedOutput(free, 5.0f, bindings));
    EXPECT_EQ(Text(free, bindings), "5.0");
    EXPECT_TRUE(CheckedOutput(free, 5.05f, bindings)); // now bound: compared
    EXPECT_FALSE(CheckedOutput(free, 5.2f, bindings));
    EXPECT_TRUE(CheckedOutput(Atom("5"), 4.95f, bindings));
    EXPECT_FALSE(CheckedOutput(Num(5), 4.75f, bindings));
    EXPECT_FALSE(CheckedOutput(Compound("f", {Num(5)}), 5.0f, bindings));
}

TEST(BuiltinArguments, OutputsLandAtTheEndOfAVariablesChain)
{
    // X stands for Y, which stands for nothing: a result for X is Y's value.
    CBindingTable bindings;
    Term x = Var(), y = Var(), z = Var();
    // x is bound to y and y to nothing, so the result lands on y and x reads it through the chain.
    bindings.Bind(x, y);
    EXPECT_TRUE(UnifyOutput(x, Num(2), bindings));
    EXPECT_EQ(Text(y, bindings), "2.0");
    EXPECT_TRUE(UnifyOutput(x, Num(2.04f), bindings)); // now bound: compared
    EXPECT_FALSE(UnifyOutput(y, Num(3), bindings));
    // x's chain now ends at y, which holds 2.0, so binding 4 through it fails. The same holds for
    // z, which reaches y through two links.
    EXPECT_FALSE(BindNumber(x, 4, bindings));
    bindings.Bind(z, x);
    EXPECT_FALSE(BindNumber(z, 4, bindings)); // bound through two links
    Term w = Var(), v = Var();
    bindings.Bind(w, v);
    EXPECT_TRUE(BindNumber(w, 5, bindings));
    EXPECT_EQ(Text(v, bindings), "5.0");
    EXPECT_EQ(Text(w, bindings), "5.0");
    // A result that is a variable itself is left to unification, which binds one to the other.
    Term a = Var(), b = Var();
    EXPECT_TRUE(UnifyOutput(a, b, bindings));
    EXPECT_TRUE(UnifyOutput(b, Atom("k"), bindings));
    EXPECT_EQ(Text(a, bindings), "k");
}

// The outputs answer from one walk of the argument's chain; unification, which walks it
// again, is the measure of what they must answer and record.
TEST(BuiltinArguments, OutputsAnswerAsUnificationDoes)
{
    Fakes::FakeTaxi taxi, otherTaxi;
    const Term taxiBinder = Binder(Fakes::Borrow(taxi));
    CBindingTable bindings;
    auto boundTo = [&](const Term& value) {
        Term variable = Var();
        bindings.Bind(variable, value);
        return variable;
    };
    Term unbound = Var();
    Term aliased = Var();
    bindings.Bind(aliased, unbound);
    // The arguments cover an unbound variable, an aliased one, variables bound to each kind of
    // term, a two-link chain, direct constants including -0.0, compounds, binders of two objects,
    // and an empty Term.
    const Term arguments[] = {
        Var(), aliased, boundTo(Num(2)), boundTo(Atom("2.0")), boundTo(Atom("k")),
        boundTo(Compound("f", {Num(1)})), boundTo(taxiBinder), boundTo(boundTo(Num(2.04f))),
        Num(2), Num(-0.0f), Atom("2.0"), Atom("k"), Compound("f", {Var()}), Binder(Fakes::Borrow(taxi)),
        Binder(Fakes::Borrow(otherTaxi)), Term(),
    };
    const Term results[] = {
        Num(2),
        Num(2.04f), // prints as 2.0
        Num(0.0f),
        Atom("2.0"),
        Atom("k"),
        Binder(Fakes::Borrow(taxi)), // another binder of the same object
        Binder(Fakes::Borrow(otherTaxi)),
        Compound("f", {Var()}),
        Compound("f", {Num(1)}),
        Var(),
    };
    for (std::size_t a = 0; a < std::size(arguments); ++a) {
        for (std::size_t r = 0; r < std::size(results); ++r) {
            const Term& argument = arguments[a];
            const Term& result = results[r];
            // Each pair starts from its own copy of the same bindings, so one pair's bindings
            // never reach the next pair.
            CBindingTable expected = bindings;
            const bool unifies = Unify(argument, result, expected, expected);
            CBindingTable actual = bindings;
            EXPECT_EQ(UnifyOutput(argument, result, actual), unifies) << a << ' ' << r;
            // Equal sizes require that the helper records exactly as many bindings as unification
            // does, not merely that it agrees on success.
            EXPECT_EQ(actual.GetSize(), expected.GetSize()) << a << ' ' << r;
            // The empty Term has nothing to print, so only the success and size checks apply to
            // it.
            if (unifies && argument) {
                EXPECT_EQ(Text(argument, actual), Text(argument, expected)) << a << ' ' << r;
            }

            const ITerm* number = result.Get();
            // Only results that are number constants are also run through UnifyNumber, using their
            // float value, against the same expected table.
            if (number->kind != TermConstant || !static_cast<const CConstant*>(number)->IsNumber())
                continue;
            const float value = static_cast<const CConstant*>(number)->GetNumber();
            CBindingTable numbered = bindings;
            EXPECT_EQ(UnifyNumber(argument, value, numbered), unifies) << a << ' ' << r;
            EXPECT_EQ(numbered.GetSize(), expected.GetSize()) << a << ' ' << r;
            if (unifies && argument) {
                EXPECT_EQ(Text(argument, numbered), Text(argument, expected)) << a << ' ' << r;
            }
        }
    }
}

TEST(BuiltinArguments, AtomTablesBothWays)
{
    Term leftTerm = Atom("left"), oneTerm = Num(1), upperTerm = Atom("Left");
    const CConstant& left = AsConstantRef(leftTerm);
    const CConstant& one = AsConstantRef(oneTerm);
    const CConstant& upper = AsConstantRef(upperTerm);
    // The lookup matches text exactly, so "Left" gives -1. A number constant also gives -1, and
    // the same text can map to different values in different tables. AtomText gives "" for a value
    // outside the rows, such as 3 or -1.
    EXPECT_EQ(AtomValue(SideAtoms, left), 0);
    EXPECT_EQ(AtomValue(LaneSideAtoms, left), 1);
    EXPECT_EQ(AtomValue(LaneSideAtoms, one), -1);
    EXPECT_EQ(AtomValue(SideAtoms, upper), -1);
    EXPECT_STREQ(AtomText(DoorStateAtoms, 2), "opening");
    EXPECT_STREQ(AtomText(DoorStateAtoms, 3), "");
    EXPECT_STREQ(AtomText(DoorStateAtoms, -1), "");
    EXPECT_STREQ(AtomText(SignalStateAtoms, 0), "blue");

    // The terms by value are the atoms of the texts, the empty atom for a value no row has.
    const std::span<const CAtomRow> tables[] = {SideAtoms, LaneSideAtoms, DoorStateAtoms, SignalStateAtoms};
    for (std::span<const CAtomRow> table : tables) {
        // Values from -2 to 4 run past every table's rows, which checks that the terms for values
        // outside the rows are the empty atom.
        const CAtomTerms terms(table);
        for (int value = -2; value <= 4; ++value) {
            // Atoms are equal exactly when their kept texts are one pointer.
            EXPECT_EQ(AsConstantRef(terms[value]).GetText(), AsConstantRef(AtomTerm(AtomText(table, value))).GetText())
                << value;
            EXPECT_STREQ(AsConstantRef(terms[value]).GetText(), AtomText(table, value));
        }
    }
}

TEST(BuiltinArguments, WindowsAndSidesFollowTheDirectionOfTravel)
{
    // Facing up, the window runs from y to y plus the distance: 100 to 150. Facing down it runs
    // from y minus the distance to y: 50 to 100. A negative distance gives an empty window.
    EXPECT_EQ(AheadWindow(true, 100, 50).lower, 100);
    EXPECT_EQ(AheadWindow(true, 100, 50).upper, 150);
    EXPECT_EQ(AheadWindow(false, 100, 50).lower, 50);
    EXPECT_EQ(AheadWindow(false, 100, 50).upper, 100);
    EXPECT_TRUE(AheadWindow(true, 100, -1).IsEmpty());
    EXPECT_TRUE(AheadWindow(false, 100, -1).IsEmpty());
    // The third number reaches ahead and the fourth behind. Facing up that gives 100-5 to 100+30,
    // so 95 to 130. Facing down it gives 100-30 to 100+5, so 70 to 105.
    CWindow up = AheadBehindWindow(true, 100, 30, 5);
    EXPECT_EQ(up.lower, 95);
    EXPECT_EQ(up.upper, 130);
    CWindow down = AheadBehindWindow(false, 100, 30, 5);
    EXPECT_EQ(down.lower, 70);
    EXPECT_EQ(down.upper, 105);

    Fakes::FakeCar car;
    Term leftTerm = Atom("left"), rightTerm = Atom("right"), currentTerm = Atom("current"), middleTerm = Atom("middle");
    const CConstant& left = AsConstantRef(leftTerm);
    const CConstant& right = AsConstantRef(rightTerm);
    const CConstant& current = AsConstantRef(currentTerm);
    const CConstant& middle = AsConstantRef(middleTerm);
    // For the car as built, left is 1 and right is 2. Setting car.up to false swaps them.
    // "current" is always 0, and any other atom gives -1.
    EXPECT_EQ(SideIndexForDirection(car, left), 1);
    EXPECT_EQ(SideIndexForDirection(car, right), 2);
    car.up = false;
    EXPECT_EQ(SideIndexForDirection(car, left), 2);
    EXPECT_EQ(SideIndexForDirection(car, right), 1);
    EXPECT_EQ(SideIndexForDirection(car, current), 0);
    EXPECT_EQ(SideIndexForDirection(car, middle), -1);
}

// A rule of a fixed signature that records how it was reached.
class NamedRule : public IBuiltinRule {
public:
    // The name is held as a pointer, so it must outlive the rule; these tests pass string
    // literals.
    NamedRule(const char* name, int arity, int mark) : name_(name), arity_(arity), mark(mark) {}
    CBuiltinSignature GetSignature() const override { return {name_, arity_}; }
    // Execute ignores its arguments and succeeds, because only the table's lookup is under test.
    bool Execute(const CSharedPtr<ITerm>&, const CSharedPtr<CLogicContext>&, CBindingTable&) const override
    {
        return true;
    }

private:
    const char* name_;
    int arity_;

public:
    // mark is public so the test can tell which registration Find returned.
    const int mark;
};

TEST(BuiltinRuleTable, FindsByNameAndArityAndKeepsTheFirstRegistration)
{
    CBuiltinRuleTable table;
    table.Add(new NamedRule("probe", 1, 1));
    table.Add(new NamedRule("probe", 2, 2));
    // Add keeps the first rule for a given name and arity, so the count stays at 2 and
    // name-and-arity lookups still return mark 1.
    table.Add(new NamedRule("probe", 1, 3)); // same signature: dropped
    ASSERT_EQ(table.GetRules().size(), 2u);

    auto markOf = [&](const Term& goal) {
        const IBuiltinRule* rule = table.Find(goal);
        return rule ? static_cast<const NamedRule*>(rule)->mark : 0;
    };
    EXPECT_EQ(markOf(Compound("probe", {Num(1)})), 1);
    EXPECT_EQ(markOf(Compound("probe", {Num(1), Num(2)})), 2);
    // Find returns null when no rule matches the arity or the name, and also for a bare atom or an
    // empty term.
    EXPECT_EQ(markOf(Compound("probe", {Num(1), Num(2), Num(3)})), 0);
    EXPECT_EQ(markOf(Compound("other", {Num(1)})), 0);
    EXPECT_EQ(table.Find(Atom("probe")), nullptr);
    EXPECT_EQ(table.Find(Term()), nullptr);
}

} // namespace
