#pragma once
// Failures of the storage layer. Thrown by pointer; the catcher deletes it.
// It has no message of its own: the game data layer turns the code into one.
#include "Platform/MFC/Exception.h"

#include <string>

namespace Storage {

class CStorageException : public CException {
public:
    enum {
        FormatError = 0,
        NotFound = 1,
        EmptyFile = 2,
        CannotOpen = 3,
        EndOfData = 4,
        EndOfFile = 5,
        ReadFailure = 6,
        WriteFailure = 7,
        WriteFailureRestored = 8,
    };

    CStorageException(int code, std::string fileName) : Code(code), FileName(std::move(fileName)) {}

    int Code;
    std::string FileName;
};

[[noreturn]] void ThrowStorageException(int code, const std::string& fileName);
// Code 1 for a missing file or folder (errno ENOENT or ENOTDIR), 3 otherwise.
[[noreturn]] void ThrowOpenFailure(int error, const std::string& fileName);

} // namespace Storage
