/*
 * Process-wide singleton. Each new (arity, name) pair takes the current map size as its number, so
 * numbers run 0, 1, 2 in order of first request.
 */
#include "CarLogic/LogicEngine/SignatureTable.h"

namespace CarLogic::LogicEngine {

CSignatureTable& CSignatureTable::Instance()
{
    static CSignatureTable table;
    return table;
}

int CSignatureTable::GetId(const CString& name, int arity)
{
    // try_emplace leaves an existing entry alone, so a repeated pair keeps its first number.
    auto [entry, added] = ids_.try_emplace({arity, name.Std()}, static_cast<int>(ids_.size()));
    return entry->second;
}

} // namespace CarLogic::LogicEngine
