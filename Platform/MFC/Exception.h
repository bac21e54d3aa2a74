#pragma once
// The class library's exception base. Exceptions are thrown by pointer and
// deleted by whoever catches them.
#include <string>

class CException {
public:
    virtual ~CException() = default;
    // Writes the message (code page 932) into buffer; false when there is none.
    virtual bool GetErrorMessage(char* buffer, unsigned size) const;
    // Shows the message in a message box captioned with the application name.
    virtual void ReportError() const;
    // The text ReportError shows: the message, or a general one when there is none.
    std::string ReportText() const;
    void Delete() { delete this; }
};

// A window, font, bitmap or thread could not be made.
class CResourceException : public CException {
public:
    bool GetErrorMessage(char* buffer, unsigned size) const override;
};

// A file could not be opened, read or written.
class CFileException : public CException {
public:
    explicit CFileException(const char* fileName);
    bool GetErrorMessage(char* buffer, unsigned size) const override;
    const char* FileName() const { return fileName_; }

private:
    char fileName_[260] = {};
};
