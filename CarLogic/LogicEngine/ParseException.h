#pragma once
// A rule file that cannot be parsed: the error code, the file and the place. Thrown by pointer.
#include "CarLogic/DataSource.h"
#include "Platform/MFC/Exception.h"

namespace CarLogic::LogicEngine::TextParser {

enum EParseError {
    ParseErrorLexical = 0,
    ParseErrorEndOfData = 1,
    ParseErrorNoPeriod = 2,
    ParseErrorNameNotAtom = 3,
    ParseErrorNoOpenParenthesis = 4,
    ParseErrorNoCloseParenthesis = 5,
    ParseErrorNotATerm = 6,
    ParseErrorIncludeWithBody = 7,
    ParseErrorIncludeArguments = 8,
    ParseErrorIncludeNotConstant = 9,
    ParseErrorIncludeInBody = 10,
    ParseErrorRecursiveInclude = 11,
};

// Where the scanner stands: a byte offset from 0, line and column from 1.
struct CPosition {
    std::size_t offset = 0;
    int line = 1;
    int column = 1;
};

class CParseException : public CException {
public:
    CParseException(int code, CSharedPtr<IDataSource> source, const CPosition& position)
        : code_(code), source_(std::move(source)), offset_(position.offset), line_(position.line),
          column_(position.column)
    {
    }

    // "<file> (line:<n>, column:<n>)\r\n<message>", cut to size bytes with the NUL.
    bool GetErrorMessage(char* buffer, unsigned size) const override;

    int GetCode() const { return code_; }
    const CSharedPtr<IDataSource>& GetSource() const { return source_; }
    std::size_t GetOffset() const { return offset_; }
    int GetLine() const { return line_; }
    int GetColumn() const { return column_; }

    // The fixed message of a code; "" for a code outside the table.
    static const char* MessageOf(int code);

private:
    int code_;
    CSharedPtr<IDataSource> source_;
    std::size_t offset_;
    int line_;
    int column_;
};

} // namespace CarLogic::LogicEngine::TextParser
