#pragma once
// The process-wide numbering of predicate signatures: every (name, arity) pair gets the next
// number on its first request, and keeps it.
#include "Platform/MFC/String.h"

#include <map>
#include <string>
#include <utility>

namespace CarLogic::LogicEngine {

class CSignatureTable {
public:
    static CSignatureTable& Instance();
    int GetId(const CString& name, int arity);

private:
    CSignatureTable() = default;

    // By arity first, then by the name's bytes.
    std::map<std::pair<int, std::string>, int> ids_;
};

} // namespace CarLogic::LogicEngine
