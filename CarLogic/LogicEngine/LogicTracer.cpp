/*
 * Writes a resolution trace as lines through a supplied writer, with each line indented by the
 * current depth. Every entry point first asks Traces, so objects that are not traced leave both
 * the output and the depth untouched. GetLogicTracer picks, once per process, this tracer, which
 * sends lines to the logger's debug level, or a tracer that does nothing.
 */
#include "CarLogic/LogicEngine/LogicTracer.h"

#include "LibTavirno/IniFile.h"
#include "LibTavirno/Logger.h"

namespace CarLogic::LogicEngine {

LogicTracer::LogicTracer(LineWriter writeLine) : writeLine_(std::move(writeLine)) {}

bool LogicTracer::Traces(const CLogicContext& context) const
{
    // With the bike-only setting at zero, every object is traced; otherwise only the player's bike
    // is traced, and nothing is traced when there is no bike.
    if (Tavirno::CIniFile::GetInstance().LogicTraceOnlyBike == 0)
        return true;
    CSharedPtr<IAmbientCar> bike = context.world->GetPlayerBike();
    // The same complete object: the two interface pointers may differ.
    return bike && dynamic_cast<const void*>(bike.Get()) == dynamic_cast<const void*>(context.self);
}

std::string LogicTracer::Indent() const
{
    std::string indent;
    // One bar per depth level, so depth 3 gives three bars.
    for (int i = 0; i < depth_; ++i)
        indent += "｜";
    return indent;
}

std::string LogicTracer::GoalStackText(const CGoalNode* goalStack, const CBindingTable& bindings)
{
    std::string text = "{";
    // Walks from the top goal down to the bottom and prints each goal with the current bindings.
    for (const CGoalNode* node = goalStack; node; node = node->next) {
        if (node != goalStack)
            text += ", ";
        text += (*node->goal)->ToString(bindings).Std();
    }
    return text + "}";
}

std::string LogicTracer::ClauseText(const CClause& clause, const CBindingTable& bindings)
{
    std::string text = clause.head->ToString(bindings).Std();
    for (std::size_t i = 0; i < clause.body.size(); ++i) {
        // Printed in the form head :- goal, goal. A fact prints as just its head.
        text += i == 0 ? " :- " : ", ";
        text += clause.body[i]->ToString(bindings).Std();
    }
    return text + ".";
}

void LogicTracer::Begin(const CLogicContext& context)
{
    if (Traces(context))
        writeLine_("＝＝＝＝＝＝ begin logic caluculation ＝＝＝＝＝＝");
}

void LogicTracer::DerivedClause(const CLogicContext& context, const CGoalNode* goalStack,
                                const CBindingTable& bindings)
{
    if (Traces(context))
        writeLine_(Indent() + "導出節：" + GoalStackText(goalStack, bindings));
}

void LogicTracer::RuleResult(const CLogicContext& context, const CClause& clause, bool unified,
                             const CBindingTable& bindings)
{
    if (Traces(context)) {
        writeLine_(Indent() + "規則(" + (unified ? "単一化成功" : "単一化失敗") + "):" +
                   ClauseText(clause, bindings));
    }
}

void LogicTracer::BuiltinResult(const CLogicContext& context, const CString& name, int arity, bool succeeded)
{
    if (Traces(context)) {
        writeLine_(Indent() + "組込規則(" + (succeeded ? "成功" : "失敗") + "):" + name.Std() + "/" +
                   std::to_string(arity));
    }
}

// Enter and Leave change depth only for traced objects, so the indent follows only the traced
// object's nesting.
void LogicTracer::Enter(const CLogicContext& context)
{
    if (Traces(context))
        ++depth_;
}

void LogicTracer::Leave(const CLogicContext& context)
{
    // The depth never drops below zero, even when Leave calls outnumber Enter calls.
    if (Traces(context) && depth_ > 0)
        --depth_;
}

ILogicTracer& GetLogicTracer()
{
    static NullLogicTracer nullTracer;
    static LogicTracer tracer([](const std::string& line) { Logger::GetInstance().Debug("%s", line.c_str()); });
    // The choice is made on the first call and kept for the process, so a later change to
    // EnableLogicTrace has no effect.
    static ILogicTracer& chosen = Tavirno::CIniFile::GetInstance().EnableLogicTrace != 0
                                      ? static_cast<ILogicTracer&>(tracer)
                                      : static_cast<ILogicTracer&>(nullTracer);
    return chosen;
}

} // namespace CarLogic::LogicEngine
