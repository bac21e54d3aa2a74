#pragma once
// The start menu's choice of display adapter, device and format from the
// enumeration: a new adapter brings its default device and that device's default
// format, a new device its default format.
class CDisplayEnumeration;

#include <string>

namespace View {

class CDisplayChoice {
public:
    enum List { Adapters, Devices, Formats };

    // The first adapter with its defaults.
    explicit CDisplayChoice(const CDisplayEnumeration* enumeration);

    void SelectAdapter(int index);
    void SelectDevice(int index);
    void SelectMode(int index);
    // Moves the selection of a list by step entries, staying inside the list.
    void Step(List list, int step);

    int GetCount(List list) const;
    int GetSelected(List list) const;
    // The text an entry shows: the adapter's description, the device's name, the format's name.
    std::string GetText(List list, int index) const;

    int GetAdapter() const { return adapter_; }
    int GetDevice() const { return device_; }
    int GetMode() const { return mode_; }

private:
    const CDisplayEnumeration* enumeration_;
    int adapter_ = 0;
    int device_ = 0;
    int mode_ = 0;
};

} // namespace View
