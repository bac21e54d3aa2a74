#pragma once
// One-off commands that a rule asks for by answering actionSpecific(X) with their name.
#include "CarLogic/IAmbientObject.h"
#include "Platform/MFC/String.h"

#include <memory>
#include <vector>

namespace CarLogic::LogicEngine {

class ISpecificAction {
public:
    virtual ~ISpecificAction() = default;
    virtual CString GetName() const = 0;
    // Does nothing for an object that cannot carry the action out.
    virtual void Execute(IDrivableObject* self) const = 0;
};

class CSpecificActionTapAsh : public ISpecificAction {
public:
    CString GetName() const override { return "tapAsh"; }
    void Execute(IDrivableObject* self) const override;
};

class CSpecificActionTurnOffBusStopLamp : public ISpecificAction {
public:
    CString GetName() const override { return "turnOffBusStopLamp"; }
    void Execute(IDrivableObject* self) const override;
};

class CSpecificActionTable {
public:
    static const CSpecificActionTable& Instance();
    // The action named exactly so, letter case included; null when none.
    const ISpecificAction* Find(const char* name) const;

private:
    CSpecificActionTable();

    struct CRow {
        CString name;
        std::unique_ptr<ISpecificAction> action;
    };
    std::vector<CRow> rows_;
};

} // namespace CarLogic::LogicEngine
