/*
 * A process-wide table maps action names to handlers that cast the driven object to the needed
 * interface and call it.
 */
#include "CarLogic/LogicEngine/SpecificAction.h"

#include "CarLogic/TaxiAndBus.h"

namespace CarLogic::LogicEngine {

void CSpecificActionTapAsh::Execute(IDrivableObject* self) const
{
    // A null self, or an object that is not an ambient car, is ignored.
    if (IAmbientCar* car = self ? self->AsAmbientCar() : nullptr)
        car->TapAsh();
}

void CSpecificActionTurnOffBusStopLamp::Execute(IDrivableObject* self) const
{
    if (IBus* bus = self ? self->AsBus() : nullptr)
        bus->TurnOffBusStopLamp();
}

CSpecificActionTable::CSpecificActionTable()
{
    std::unique_ptr<ISpecificAction> actions[] = {std::make_unique<CSpecificActionTapAsh>(),
                                                  std::make_unique<CSpecificActionTurnOffBusStopLamp>()};
    for (auto& action : actions) {
        // The name is read into a local before the pointer is moved into the row.
        CString name = action->GetName();
        rows_.push_back(CRow{name, std::move(action)});
    }
}

const CSpecificActionTable& CSpecificActionTable::Instance()
{
    static const CSpecificActionTable table;
    return table;
}

const ISpecificAction* CSpecificActionTable::Find(const char* name) const
{
    for (const CRow& row : rows_) {
        // This is an exact, case-sensitive text comparison over a linear scan, which is cheap for
        // a table this small.
        if (row.name == name)
            return row.action.get();
    }
    return nullptr;
}

} // namespace CarLogic::LogicEngine
