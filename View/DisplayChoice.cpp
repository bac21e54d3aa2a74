/*
 * Keeps the start menu's chosen adapter, device and format as three indexes into the display
 * enumeration, and answers counts and entry texts from them. Choosing higher up the chain resets
 * what lies below to the enumeration's recorded defaults, which keeps the three indexes consistent
 * with each other.
 */
#include "View/DisplayChoice.h"

#include "DX8/DisplayEnumeration.h"

#include <algorithm>

namespace View {

CDisplayChoice::CDisplayChoice(const CDisplayEnumeration* enumeration) : enumeration_(enumeration)
{
    // With no enumeration or no adapters, all three indexes stay 0 and every count is 0.
    if (enumeration_ && enumeration_->GetAdapterCount() > 0)
        SelectAdapter(0);
}

void CDisplayChoice::SelectAdapter(int index)
{
    adapter_ = index;
    // There is no range check: index must name a valid adapter and the enumeration must be
    // non-null.
    const CDisplayEnumeration::AdapterRecord& adapter = enumeration_->GetAdapter(index);
    SelectDevice(adapter.Devices.empty() ? 0 : adapter.CurrentDevice);
}

void CDisplayChoice::SelectDevice(int index)
{
    device_ = index;
    const CDisplayEnumeration::AdapterRecord& adapter = enumeration_->GetAdapter(adapter_);
    // The device's own CurrentMode becomes the chosen format; with no devices the format is 0.
    mode_ = adapter.Devices.empty() ? 0 : adapter.Devices[static_cast<std::size_t>(index)].CurrentMode;
}

void CDisplayChoice::SelectMode(int index) { mode_ = index; }

void CDisplayChoice::Step(List list, int step)
{
    int count = GetCount(list);
    if (count == 0)
        return;
    int index = std::clamp(GetSelected(list) + step, 0, count - 1);
    // Stopping at an edge leaves the choice untouched, because reselecting the same adapter or
    // device would reset the lists below it to their defaults. For example, with three adapters
    // and adapter 2 chosen, a step of +1 clamps to 2 and returns.
    if (index == GetSelected(list))
        return;
    switch (list) {
    case Adapters: SelectAdapter(index); break;
    case Devices: SelectDevice(index); break;
    case Formats: SelectMode(index); break;
    }
}

int CDisplayChoice::GetCount(List list) const
{
    if (!enumeration_)
        return 0;
    switch (list) {
    case Adapters: return enumeration_->GetAdapterCount();
    case Devices:
        return enumeration_->GetAdapterCount() ? static_cast<int>(enumeration_->GetAdapter(adapter_).Devices.size()) : 0;
    case Formats:
        return GetCount(Devices)
                   ? static_cast<int>(enumeration_->GetAdapter(adapter_).Devices[static_cast<std::size_t>(device_)].Modes.size())
                   : 0;
    }
    return 0;
}

int CDisplayChoice::GetSelected(List list) const
{
    switch (list) {
    case Adapters: return adapter_;
    case Devices: return device_;
    case Formats: return mode_;
    }
    return 0;
}

std::string CDisplayChoice::GetText(List list, int index) const
{
    if (index < 0 || index >= GetCount(list))
        return {};
    const CDisplayEnumeration::AdapterRecord& adapter =
        enumeration_->GetAdapter(list == Adapters ? index : adapter_);
    switch (list) {
    case Adapters: return adapter.Identifier.Description;
    case Devices: return adapter.Devices[static_cast<std::size_t>(index)].Name;
    case Formats:
        return GetFormatName(adapter.Devices[static_cast<std::size_t>(device_)].Modes[static_cast<std::size_t>(index)].Format);
    }
    return {};
}

} // namespace View
