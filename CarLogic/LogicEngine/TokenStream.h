#pragma once
// The rule-file scanner: byte classes through a state machine that never steps back, and a
// stream of the tokens that matter (comments and blanks dropped) with one token of look-ahead.
#include "CarLogic/DataSource.h"
#include "CarLogic/LogicEngine/ParseException.h"

#include <string>

namespace CarLogic::LogicEngine::TextParser {

enum ETokenKind {
    TokenNeck = 0,
    TokenPeriod = 1,
    TokenComma = 2,
    TokenOpen = 3,
    TokenClose = 4,
    TokenVariable = 5,
    TokenAtom = 6,
    TokenNumber = 7,
    TokenQuotedAtom = 8,
    TokenComment = 9, // dropped by the stream
    TokenBlank = 10, // dropped by the stream
};

struct CToken {
    int kind;
    std::string text; // a quoted atom's text is between the quotes, '' made one quote
};

// Scans one token from position, which it advances past the bytes taken. Throws code 0 when
// the bytes taken end no token.
CToken Tokenize(const CSharedPtr<IDataSource>& source, CPosition& position);

class CTokenStream {
public:
    explicit CTokenStream(CSharedPtr<IDataSource> source);

    // Take the next token; code 1 when there is none.
    CToken Next();
    // The next token, left in place; code 1 when there is none.
    const CToken& Peek();
    bool HasMore();

    const CPosition& GetPosition() const { return position_; }
    const CSharedPtr<IDataSource>& GetSource() const { return source_; }
    // An error at the stream's position.
    [[noreturn]] void Fail(int code) const;

private:
    void ReadAhead();

    CSharedPtr<IDataSource> source_;
    CToken current_;
    bool hasCurrent_ = false;
    CPosition position_;
};

} // namespace CarLogic::LogicEngine::TextParser
