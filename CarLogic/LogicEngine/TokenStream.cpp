/*
 * Turns rule-file bytes into tokens. Each byte is classified, and a transition table moves a state
 * forward until a byte has no transition; that byte is left for the next token, and the state
 * reached decides the token's kind, or throws a lexical error if it ends none. CTokenStream holds
 * one token of look-ahead, filled lazily by ReadAhead, which skips comments and blanks. HasMore,
 * Peek and Next all go through ReadAhead. The shared position (offset, line, column) moves with
 * every byte taken, so any error carries where scanning stopped.
 */
#include "CarLogic/LogicEngine/TokenStream.h"

namespace CarLogic::LogicEngine::TextParser {

namespace {

// Colon, Minus, Dot and Quoted are passing states with no token kind, so text that stops in one is
// refused. For example ":" alone fails while ":-" is a neck, "-" alone fails while "-5" is a
// number, and "3." stops in Dot and fails rather than splitting into a number and a period.
enum EState {
    StateStart,
    StateBlank,
    StateComment,
    StateCommentEnd,
    StateColon,
    StateNeck,
    StatePeriod,
    StateComma,
    StateOpen,
    StateClose,
    StateVariable,
    StateAtom,
    StateMinus,
    StateInteger,
    StateDot,
    StateFraction,
    StateQuoted,
    StateQuoteEnd,
    StateNone, // no transition
};

// Every byte of 128 or above is Other. Only the comment state and the quoted state accept Other,
// so such bytes can appear only in comments and quoted atoms.
enum EByteClass {
    ClassBlank,
    ClassLineFeed,
    ClassPercent,
    ClassColon,
    ClassMinus,
    ClassPeriod,
    ClassComma,
    ClassOpen,
    ClassClose,
    ClassUpper, // A-Z and "_"
    ClassLower,
    ClassDigit,
    ClassQuote,
    ClassCarriageReturn,
    ClassOther,
};

EByteClass ClassOf(unsigned char c)
{
    if (c == ' ' || c == '\t')
        return ClassBlank;
    if (c == '\n')
        return ClassLineFeed;
    if (c == '\r')
        return ClassCarriageReturn;
    if ((c >= 'A' && c <= 'Z') || c == '_')
        return ClassUpper;
    if (c >= 'a' && c <= 'z')
        return ClassLower;
    if (c >= '0' && c <= '9')
        return ClassDigit;
    switch (c) {
    case '%': return ClassPercent;
    case ':': return ClassColon;
    case '-': return ClassMinus;
    case '.': return ClassPeriod;
    case ',': return ClassComma;
    case '(': return ClassOpen;
    case ')': return ClassClose;
    case '\'': return ClassQuote;
    default: return ClassOther;
    }
}

// After a name has started, it goes on through letters, digits and "_", because ClassUpper
// includes the underscore.
bool IsNameByte(EByteClass c) { return c == ClassUpper || c == ClassLower || c == ClassDigit; }

// Looks at one byte and never backtracks. A comment takes every byte up to and including its line
// feed. A quoted atom may not cross a line end, and a quote right after a closing quote resumes
// the text.
EState Transition(EState state, EByteClass c)
{
    switch (state) {
    case StateStart:
        switch (c) {
        case ClassBlank:
        case ClassLineFeed:
        case ClassCarriageReturn: return StateBlank;
        case ClassPercent: return StateComment;
        case ClassColon: return StateColon;
        case ClassMinus: return StateMinus;
        case ClassPeriod: return StatePeriod;
        case ClassComma: return StateComma;
        case ClassOpen: return StateOpen;
        case ClassClose: return StateClose;
        case ClassUpper: return StateVariable;
        case ClassLower: return StateAtom;
        case ClassDigit: return StateInteger;
        case ClassQuote: return StateQuoted;
        default: return StateNone;
        }
    case StateBlank:
        return c == ClassBlank || c == ClassLineFeed || c == ClassCarriageReturn ? StateBlank : StateNone;
    case StateComment:
        return c == ClassLineFeed ? StateCommentEnd : StateComment;
    case StateColon:
        return c == ClassMinus ? StateNeck : StateNone;
    case StateVariable:
        return IsNameByte(c) ? StateVariable : StateNone;
    case StateAtom:
        return IsNameByte(c) ? StateAtom : StateNone;
    case StateMinus:
        return c == ClassDigit ? StateInteger : StateNone;
    case StateInteger:
        return c == ClassDigit ? StateInteger : (c == ClassPeriod ? StateDot : StateNone);
    case StateDot:
    case StateFraction:
        return c == ClassDigit ? StateFraction : StateNone;
    case StateQuoted:
        if (c == ClassQuote)
            return StateQuoteEnd;
        return c == ClassLineFeed || c == ClassCarriageReturn ? StateNone : StateQuoted;
    case StateQuoteEnd:
        return c == ClassQuote ? StateQuoted : StateNone; // a doubled quote
    default:
        return StateNone;
    }
}

// The token kind a state ends, or -1.
int KindOf(EState state)
{
    // StateStart has no kind: a first byte with no transition, such as "=", takes nothing and is a
    // lexical error.
    switch (state) {
    case StateBlank: return TokenBlank;
    case StateComment:
    case StateCommentEnd: return TokenComment;
    case StateNeck: return TokenNeck;
    case StatePeriod: return TokenPeriod;
    case StateComma: return TokenComma;
    case StateOpen: return TokenOpen;
    case StateClose: return TokenClose;
    case StateVariable: return TokenVariable;
    case StateAtom: return TokenAtom;
    case StateInteger:
    case StateFraction: return TokenNumber;
    case StateQuoteEnd: return TokenQuotedAtom;
    default: return -1;
    }
}

// Drops the opening and closing quotes and keeps one quote of each inner pair. For example,
// 'it''s' yields it's. The range must begin and end with a quote, which StateQuoteEnd guarantees.
std::string UnquotedText(const char* begin, const char* end)
{
    std::string text;
    for (const char* p = begin + 1; p < end - 1; ++p) {
        text += *p;
        if (*p == '\'')
            ++p; // the second quote of a pair
    }
    return text;
}

} // namespace

CToken Tokenize(const CSharedPtr<IDataSource>& source, CPosition& position)
{
    const char* data = source->GetData();
    const std::size_t size = source->GetSize();
    const std::size_t start = position.offset;
    EState state = StateStart;
    while (position.offset < size) {
        unsigned char c = static_cast<unsigned char>(data[position.offset]);
        EState next = Transition(state, ClassOf(c));
        if (next == StateNone)
            break;
        state = next;
        ++position.offset;
        // Only a line feed starts a new line; a carriage return counts as a column.
        if (c == '\n') {
            ++position.line;
            position.column = 1;
        } else {
            ++position.column;
        }
    }
    // ReadAhead calls this only while bytes remain, so at least one byte is examined. On a throw,
    // the position points at the byte that stopped the scan.
    int kind = KindOf(state);
    if (kind < 0)
        throw new CParseException(ParseErrorLexical, source, position);
    const char* begin = data + start;
    const char* end = data + position.offset;
    if (kind == TokenQuotedAtom)
        return CToken{kind, UnquotedText(begin, end)};
    return CToken{kind, std::string(begin, end)};
}

CTokenStream::CTokenStream(CSharedPtr<IDataSource> source) : source_(std::move(source)) {}

void CTokenStream::ReadAhead()
{
    // Stops at end of data with no token held, so HasMore becomes false. A token already held is
    // never replaced.
    while (!hasCurrent_ && position_.offset < source_->GetSize()) {
        CToken token = Tokenize(source_, position_);
        if (token.kind == TokenComment || token.kind == TokenBlank)
            continue;
        current_ = std::move(token);
        hasCurrent_ = true;
    }
}

bool CTokenStream::HasMore()
{
    ReadAhead();
    return hasCurrent_;
}

const CToken& CTokenStream::Peek()
{
    if (!HasMore())
        Fail(ParseErrorEndOfData);
    return current_;
}

CToken CTokenStream::Next()
{
    if (!HasMore())
        Fail(ParseErrorEndOfData);
    // The flag is cleared before the move-out, so the next HasMore scans a fresh token into the
    // moved-from current_.
    hasCurrent_ = false;
    return std::move(current_);
}

void CTokenStream::Fail(int code) const
{
    // If a token has been peeked, position_ already lies past it, so the error is reported after
    // that token rather than at its start.
    throw new CParseException(code, source_, position_);
}

} // namespace CarLogic::LogicEngine::TextParser
