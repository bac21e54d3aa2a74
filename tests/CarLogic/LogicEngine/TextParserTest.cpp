/*
 * Feeds rule text to ParseRuleFile through a fake data source factory and checks which inputs
 * parse and, for failures, the error code, file, line, column and message. It also checks how
 * variables are shared and how include directives splice other files in place and refuse
 * recursion. Parse turns a thrown CParseException pointer into a ParseOutcome and deletes it, and
 * ParseText serves a single text as Rule.txt. ClausesOf and Printed read clauses back by name and
 * arity.
 */
#include "CarLogic/Fakes/FakeWorld.h"
#include "CarLogic/LogicEngine/BindingTable.h"
#include "CarLogic/LogicEngine/SignatureTable.h"
#include "CarLogic/LogicEngine/TextParser.h"

#include <gtest/gtest.h>

#include <memory>

using namespace CarLogic::LogicEngine;
using namespace CarLogic::LogicEngine::TextParser;

namespace {

// The parse error of a rule file, or -1 when it parses.
struct ParseOutcome {
    // Set only when the file parses.
    CSharedPtr<CRuleSet> ruleSet;
    // The parser's error code, the index into the message list tested below (0 to 11).
    int code = -1;
    std::string file;
    // Line and column count from 1 and point just after the last token examined.
    int line = 0;
    int column = 0;
    std::string message;
};

// Parse errors are thrown as heap pointers, so the catch copies every field it needs before
// calling Delete; 512 bytes hold the whole message for these inputs.
ParseOutcome Parse(Fakes::FakeDataSourceFactory& factory, const char* name = "Rule.txt")
{
    ParseOutcome outcome;
    try {
        outcome.ruleSet = ParseRuleFile(name, factory);
    } catch (CParseException* error) {
        outcome.code = error->GetCode();
        outcome.file = error->GetSource()->GetName().Std();
        outcome.line = error->GetLine();
        outcome.column = error->GetColumn();
        char buffer[512];
        error->GetErrorMessage(buffer, sizeof buffer);
        outcome.message = buffer;
        error->Delete();
    }
    return outcome;
}

ParseOutcome ParseText(const std::string& text)
{
    // Each call builds its own factory, so served files and the opened-file log never carry over
    // between cases.
    Fakes::FakeDataSourceFactory factory;
    factory.files["Rule.txt"] = text;
    return Parse(factory);
}

const CClauseList& ClausesOf(const CRuleSet& ruleSet, const char* name, int arity)
{
    // A shared empty list answers for a signature with no clauses, so callers can use size() or
    // empty() without a null check.
    static const CClauseList none;
    const CClauseList* clauses = ruleSet.FindClauses(CSignatureTable::Instance().GetId(name, arity));
    return clauses ? *clauses : none;
}

const CCompoundTerm& Compound(const CSharedPtr<ITerm>& term) { return *AsCompound(term.Get()); }

std::string Printed(const CClause& clause)
{
    // Each print uses a fresh empty binding table, so variables show in their unbound form; head
    // and goals join as "head :- g1, g2".
    std::string text = clause.head->ToString(CBindingTable()).Std();
    for (std::size_t i = 0; i < clause.body.size(); ++i)
        text += (i == 0 ? " :- " : ", ") + clause.body[i]->ToString(CBindingTable()).Std();
    return text;
}

} // namespace

TEST(TextParser, InputsAndResults)
{
    // Among the cases: empty or comment-only text parses to an empty rule set; a missing final
    // period is code 1; a stray ")" is code 2; a bare atom as a clause is code 4; empty
    // parentheses are code 6; a capitalised or quoted clause name is code 3; "3." and "- 3" are
    // lexing errors; a doubled quote inside quotes is one quote; a double-byte character is
    // accepted only inside quotes or comments.
    struct Case {
        const char* text;
        int code; // -1: parses
        const char* firstClause; // printed, when it parses
    } cases[] = {
        {"", -1, nullptr},
        {"% only a comment\n  \t\r\n", -1, nullptr},
        {"p(x).\n% last line without a line feed", -1, "p(x)"},
        {"p(X) :- q(X)", 1, nullptr},
        {"p(X) :- q(X)).", 2, nullptr},
        {"p.", 4, nullptr},
        {"p().", 6, nullptr},
        {"P(x).", 3, nullptr},
        {"'p'(x).", 3, nullptr},
        {"p(3.).", 0, nullptr},
        {"p(-3.5).", -1, "p(-3.5)"},
        {"p(- 3).", 0, nullptr},
        {"p('it''s').", -1, "p(it's)"},
        {"p('').", -1, "p()"},
        {"include(a, b).", 8, nullptr},
        {"include(X).", 9, nullptr},
        {"include(f(a)).", 9, nullptr},
        {"include(a) :- p(x).", 7, nullptr},
        {"p(x) :- include(y).", 10, nullptr},
        {"p(x).q(y).", -1, "p(x)"},
        {"p(x)q(y).", 2, nullptr},
        {"p(x, y.", 5, nullptr},
        {"p(a", 1, nullptr},
        {"p(x) :- q(y), r(f(g(1, Z), 'a b')).", -1, "p(x) :- q(y), r(f(g(1.0, Variable"},
        {"p(x) :- 'q'(y).", 3, nullptr},
        {"p(x) ! q.", 0, nullptr},
        {"p(x) = q.", 0, nullptr},
        {"p(\"x\").", 0, nullptr},
        {"p(x) :", 0, nullptr},
        {"p('open", 0, nullptr},
        {"p('a\nb').", 0, nullptr},
        {"p(表).", 0, nullptr},
        {"p('表示') :- q(x). % コメント", -1, "p(表示) :- q(x)"},
    };
    // Parsed cases compare only a prefix (rfind at position 0), because a variable prints with its
    // address after "Variable".
    for (const Case& c : cases) {
        ParseOutcome outcome = ParseText(c.text);
        EXPECT_EQ(outcome.code, c.code) << c.text << " " << outcome.message;
        // The ruleSet check keeps an unexpected failure from being dereferenced, since the code
        // mismatch has already been reported above.
        if (c.code == -1 && c.firstClause && outcome.ruleSet) {
            const CClauseList& clauses = ClausesOf(*outcome.ruleSet, "p", 1);
            ASSERT_FALSE(clauses.empty()) << c.text;
            EXPECT_EQ(Printed(*clauses[0]).rfind(c.firstClause, 0), 0u) << c.text << " gave " << Printed(*clauses[0]);
        }
    }
}

TEST(TextParser, TwoClausesOnOneLineAndEmptyFiles)
{
    // A period ends a clause even when the next clause follows with no space.
    ParseOutcome outcome = ParseText("p(x).q(y).");
    ASSERT_TRUE(outcome.ruleSet);
    EXPECT_EQ(ClausesOf(*outcome.ruleSet, "p", 1).size(), 1u);
    EXPECT_EQ(ClausesOf(*outcome.ruleSet, "q", 1).size(), 1u);
    // Empty text still yields a rule set, just with no clauses.
    ParseOutcome empty = ParseText("");
    ASSERT_TRUE(empty.ruleSet);
    EXPECT_TRUE(ClausesOf(*empty.ruleSet, "p", 1).empty());
}

TEST(TextParser, NumbersAndQuotedAtoms)
{
    // The unquoted 12 reads as the number 12.0, while the quoted '2.0' stays text.
    ParseOutcome outcome = ParseText("p(-3.5, 12, 'it''s', '', '2.0').");
    ASSERT_TRUE(outcome.ruleSet);
    const CCompoundTerm& head = Compound(ClausesOf(*outcome.ruleSet, "p", 5)[0]->head);
    const CConstant* number = AsConstant(head.GetArg(0).Get());
    ASSERT_TRUE(number && number->IsNumber());
    EXPECT_EQ(number->GetNumber(), -3.5f);
    EXPECT_EQ(AsConstant(head.GetArg(1).Get())->GetNumber(), 12.0f);
    EXPECT_STREQ(AsConstant(head.GetArg(2).Get())->GetText(), "it's");
    EXPECT_STREQ(AsConstant(head.GetArg(3).Get())->GetText(), "");
    EXPECT_FALSE(AsConstant(head.GetArg(4).Get())->IsNumber());
}

TEST(TextParser, ErrorPositionsCountTabsAsOneColumn)
{
    struct Case {
        const char* text;
        int code;
        int line;
        int column;
    } cases[] = {
        // The error lies after the token that was looked at last.
        {"p(x).\r\n\tq(x) r.", 2, 2, 8},
        {"p(x).\n\n   P(x).", 3, 3, 5},
        {"\t\tp(3.).", 0, 1, 7},
        {"p(x) :-\n  q(x)", 1, 2, 7},
        {"p(\n%comment\n  ).", 6, 3, 4},
        {"p(x) :- include(y).", 10, 1, 20},
    };
    // Tabs count as one column and CR LF as one line break: in "\tq(x) r." the tab is column 1, q
    // is column 2, r is column 7, so the error is reported at column 8.
    for (const Case& c : cases) {
        ParseOutcome outcome = ParseText(c.text);
        EXPECT_EQ(outcome.code, c.code) << c.text;
        EXPECT_EQ(outcome.line, c.line) << c.text;
        EXPECT_EQ(outcome.column, c.column) << c.text;
    }
}

TEST(TextParser, ErrorMessagesNameFileLineAndColumn)
{
    const char* messages[] = {
        "字句解析に失敗しました",
        "データの末尾に達しました",
        "規則末尾にピリオドが存在しません",
        "複合項の名前はアトムである必要があります",
        "複合項の引数は左括弧で開始されなければなりません",
        "複合項の引数は右括弧で終了しなければなりません",
        "項として解析できませんでした",
        "include命令の体部は空でなければなりません",
        "include命令に複数の引数を渡すことは出来ません",
        "include命令に定数項以外を渡すことは出来ません",
        "include命令を頭部以外で使用することは出来ません",
        "同一ファイルを再帰的にincludeすることはできません",
    };
    // Codes 0 to 11 map in order to these texts, the same numbers ParseOutcome records.
    for (int code = 0; code < 12; ++code)
        EXPECT_STREQ(CParseException::MessageOf(code), messages[code]);

    ParseOutcome outcome = ParseText("p(x).\nP(x).");
    EXPECT_EQ(outcome.message, std::string("Rule.txt (line:2, column:2)\r\n") + messages[3]);

    // Cut to the buffer, the NUL included.
    Fakes::FakeDataSourceFactory factory;
    factory.files["Rule.txt"] = "p.";
    try {
        ParseRuleFile("Rule.txt", factory);
        FAIL();
    } catch (CParseException* error) {
        // A 10-byte buffer keeps the first 9 characters plus the NUL, and GetErrorMessage still
        // returns true.
        char buffer[10];
        EXPECT_TRUE(error->GetErrorMessage(buffer, sizeof buffer));
        EXPECT_STREQ(buffer, "Rule.txt ");
        error->Delete();
    }
}

TEST(TextParser, VariablesArePerClauseButSelfAndCurrentLaneAreShared)
{
    // Self and CurrentLane are one variable per rule set, shared by every clause; other names are
    // scoped to their clause; each bare "_" is a new variable, while "_Named" repeats like any
    // other name.
    ParseOutcome outcome = ParseText("a(Self, X, _, _, CurrentLane).\n"
                                     "b(Self, X, X, _Named, _Named) :- c(CurrentLane).");
    ASSERT_TRUE(outcome.ruleSet);
    const CCompoundTerm& a = Compound(ClausesOf(*outcome.ruleSet, "a", 5)[0]->head);
    const CClause& bClause = *ClausesOf(*outcome.ruleSet, "b", 5)[0];
    const CCompoundTerm& b = Compound(bClause.head);
    const CSharedPtr<ITerm>& self = outcome.ruleSet->GetSpecialVariable(CRuleSet::SpecialSelf);
    const CSharedPtr<ITerm>& lane = outcome.ruleSet->GetSpecialVariable(CRuleSet::SpecialCurrentLane);
    EXPECT_EQ(a.GetArg(0).Get(), self.Get());
    EXPECT_EQ(b.GetArg(0).Get(), self.Get());
    EXPECT_EQ(a.GetArg(4).Get(), lane.Get());
    EXPECT_EQ(Compound(bClause.body[0]).GetArg(0).Get(), lane.Get());
    EXPECT_NE(a.GetArg(1).Get(), b.GetArg(1).Get()); // X of two clauses
    EXPECT_EQ(b.GetArg(1).Get(), b.GetArg(2).Get()); // X twice in one clause
    EXPECT_NE(a.GetArg(2).Get(), a.GetArg(3).Get()); // "_" twice
    EXPECT_EQ(b.GetArg(3).Get(), b.GetArg(4).Get()); // "_Named" is an ordinary name
}

TEST(TextParser, IncludesStandWhereTheDirectiveStands)
{
    Fakes::FakeDataSourceFactory factory;
    // Each include is replaced by the included file's clauses at its own place, nested includes
    // too; a file included twice is opened and spliced twice, and factory.opened logs every open
    // in order.
    factory.files["Rule.txt"] = "p(1).\ninclude('Common.txt').\np(4).\ninclude('Common.txt').";
    factory.files["Common.txt"] = "p(2). include(more). p(3).";
    factory.files["more"] = "p(2.5).";
    ParseOutcome outcome = Parse(factory);
    ASSERT_TRUE(outcome.ruleSet) << outcome.message;
    std::string order;
    for (const auto& clause : ClausesOf(*outcome.ruleSet, "p", 1))
        order += Printed(*clause) + " ";
    EXPECT_EQ(order, "p(1.0) p(2.0) p(2.5) p(3.0) p(4.0) p(2.0) p(2.5) p(3.0) ");
    EXPECT_EQ(factory.opened, (std::vector<std::string>{"Rule.txt", "Common.txt", "more", "Common.txt", "more"}));
}

TEST(TextParser, RecursiveIncludesAreRefused)
{
    struct Case {
        std::map<std::string, std::string> files;
        const char* file; // where the error is reported
        int line;
        int column;
    } cases[] = {
        {{{"Rule.txt", "p(x).\ninclude('RULE.TXT')."}}, "Rule.txt", 2, 21},
        {{{"Rule.txt", "include(a)."}, {"a", "include(b)."}, {"b", "q(y). include('Rule.txt')."}}, "b", 1, 27},
        {{{"Rule.txt", "include('表a.txt')."}, {"表a.txt", "include('表A.txt')."}}, "表a.txt", 1, 20}, // each byte of a double-byte character is a column
    };
    // Code 11 is reported in the file holding the repeated include, just after it. Names are
    // compared ignoring ASCII case, so 'RULE.TXT' matches Rule.txt: in "include('RULE.TXT')." the
    // final period is column 20, so the error is at column 21.
    for (const Case& c : cases) {
        Fakes::FakeDataSourceFactory factory;
        factory.files = c.files;
        ParseOutcome outcome = Parse(factory);
        EXPECT_EQ(outcome.code, 11) << c.file;
        EXPECT_EQ(outcome.file, c.file);
        EXPECT_EQ(outcome.line, c.line) << c.file;
        EXPECT_EQ(outcome.column, c.column) << c.file;
    }
    // A double-byte name whose trail byte is a letter is not folded: two different names.
    Fakes::FakeDataSourceFactory factory;
    factory.files["Rule.txt"] = "include('ア.txt').";
    factory.files["ア.txt"] = "p(x).";
    // Here the two names count as different, so the file parses without a recursion error.
    EXPECT_EQ(Parse(factory).code, -1);
}

TEST(TextParser, ErrorsInIncludedFilesNameThatFile)
{
    Fakes::FakeDataSourceFactory factory;
    factory.files["Rule.txt"] = "p(x).\ninclude('Sub.txt').";
    factory.files["Sub.txt"] = "q(x).\n\nq(y) :- .";
    ParseOutcome outcome = Parse(factory);
    EXPECT_EQ(outcome.code, 3);
    EXPECT_EQ(outcome.file, "Sub.txt");
    EXPECT_EQ(outcome.line, 3);
}

TEST(TextParser, MissingIncludedFilesPropagateTheFactoryError)
{
    Fakes::FakeDataSourceFactory factory;
    factory.files["Rule.txt"] = "include('Gone.txt').";
    // A missing file's CFileException comes out of ParseRuleFile unwrapped; the inner catch
    // deletes it and throws an int, so EXPECT_THROW checks the type without leaking the exception.
    EXPECT_THROW(
        {
            try {
                ParseRuleFile("Rule.txt", factory);
            } catch (CFileException* error) {
                error->Delete();
                throw 1;
            }
        },
        int);
}

TEST(TextParser, DeepNestingIsRefusedInsteadOfExhaustingTheStack)
{
    // 100000 unclosed levels are reported as code 6 instead of overflowing the stack, while 100
    // nested levels closed by 101 parentheses (one more for p) still parse.
    std::string deep = "p(";
    for (int i = 0; i < 100000; ++i)
        deep += "f(";
    ParseOutcome outcome = ParseText(deep);
    EXPECT_EQ(outcome.code, 6);

    std::string fine = "p(";
    for (int i = 0; i < 100; ++i)
        fine += "f(";
    fine += "x" + std::string(101, ')') + ".";
    EXPECT_EQ(ParseText(fine).code, -1);
}
