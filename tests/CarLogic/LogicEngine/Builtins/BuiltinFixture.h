#pragma once
// Runs built-in goals written as rule text against the fake world. The goals of one Load are
// the arguments of one parsed fact, so they share their variables as the goals of one clause
// body do; Self and CurrentLane are bound first, as resolution binds them.
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/BuiltinRuleTable.h"
#include "CarLogic/LogicEngine/LogicContext.h"
#include "CarLogic/LogicEngine/Resolution.h"
#include "CarLogic/LogicEngine/SignatureTable.h"
#include "CarLogic/LogicEngine/TextParser.h"

#include <gtest/gtest.h>

#include <string>

namespace BuiltinTest {

using namespace CarLogic::LogicEngine;

class BuiltinFixture : public ::testing::Test {
protected:
    Fakes::FakeWorld world;
    Fakes::FakeCar car; // Self unless a test drives another object
    CarLogic::IDrivableObject* self = &car;
    std::string rules; // clauses parsed with the goals

    // Parses goals, a comma-separated list of goals, and binds Self and CurrentLane.
    void Load(const std::string& goals)
    {
        Fakes::FakeDataSourceFactory factory;
        factory.files["Goals.txt"] = rules + "\ngoals(" + goals + ").";
        ruleSet_ = TextParser::ParseRuleFile("Goals.txt", factory);
        // The fact's arity is the number of goals; find the one clause whatever it is.
        head_ = nullptr;
        for (int arity = 1; arity <= 8 && !head_; ++arity) {
            if (const CClauseList* clauses =
                    ruleSet_->FindClauses(CSignatureTable::Instance().GetId("goals", arity)))
                head_ = static_cast<const CCompoundTerm*>(clauses->front()->head.Get());
        }
        ASSERT_NE(head_, nullptr);
        context_ = CSharedPtr<CLogicContext>(new CLogicContext(&world, self, ruleSet_));
        bindings.Clear();
        bindings.Bind(ruleSet_->GetSpecialVariable(CRuleSet::SpecialSelf),
                      CSharedPtr<ITerm>(new CObjectBinder(CSharedPtr<IBindable>(self, false))));
        float x = 0, y = 0;
        self->GetPosition(x, y);
        if (CSharedPtr<CarLogic::ILane> lane = world.GetLane(x, 0))
            bindings.Bind(ruleSet_->GetSpecialVariable(CRuleSet::SpecialCurrentLane),
                          CSharedPtr<ITerm>(new CObjectBinder(lane)));
    }

    // Binds the variable at argument argument of goal goal to a binder of object.
    void BindObject(int goal, int argument, CSharedPtr<IBindable> object)
    {
        bindings.Bind(Argument(goal, argument), CSharedPtr<ITerm>(new CObjectBinder(std::move(object))));
    }

    // Executes the loaded goals in order until one fails; true when all succeed.
    bool Run()
    {
        for (int i = 0; i < head_->GetArgCount(); ++i) {
            const IBuiltinRule* rule = CBuiltinRuleTable::Instance().Find(head_->GetArg(i));
            EXPECT_NE(rule, nullptr) << "no built-in for goal " << i;
            if (!rule || !rule->Execute(head_->GetArg(i), context_, bindings))
                return false;
        }
        return true;
    }

    // Solves the loaded goals in order with the game's resolver, clauses of rules included.
    bool Solve()
    {
        for (int i = 0; i < head_->GetArgCount(); ++i) {
            if (!CarLogic::LogicEngine::Solve(head_->GetArg(i), *ruleSet_, context_, bindings))
                return false;
        }
        return true;
    }

    bool Prove(const std::string& goals)
    {
        Load(goals);
        return Run();
    }

    const CSharedPtr<ITerm>& Argument(int goal, int argument) const
    {
        return static_cast<const CCompoundTerm&>(*head_->GetArg(goal)).GetArg(argument);
    }
    // The printed goal under the bindings.
    std::string Printed(int goal) const { return head_->GetArg(goal)->ToString(bindings).Std(); }
    // The printed value of an argument under the bindings.
    std::string Value(int goal, int argument) const { return Argument(goal, argument)->ToString(bindings).Std(); }
    // The object an argument is bound to, or null.
    const IBindable* ObjectOf(int goal, int argument) const
    {
        const ITerm* term = Argument(goal, argument).Get();
        if (IsVariable(term))
            term = FollowBindingRaw(term, bindings);
        const CObjectBinder* binder = AsObjectBinder(term);
        return binder ? binder->GetObject().Get() : nullptr;
    }
    CLogicContext& Context() { return *context_; }

    CBindingTable bindings;

private:
    CSharedPtr<CRuleSet> ruleSet_;
    CSharedPtr<CLogicContext> context_;
    const CCompoundTerm* head_ = nullptr;
};

// The same object as an IBindable, for comparing with ObjectOf.
template <class T>
const IBindable* AsBindable(T& object)
{
    return static_cast<const IBindable*>(&object);
}

} // namespace BuiltinTest
