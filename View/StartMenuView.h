#pragma once
// The first screen, shown while the main window is hidden: the title with the
// notice, two web links with their credit lines, the choice of display adapter,
// device and format, and start and quit. A window of its own, drawn with a device
// of its own and repainted as messages arrive; it never closes itself: the state's
// transition does.
#include "Platform/D3D8/D3D8.h"
#include "View/DisplayChoice.h"
#include "View/ViewBase.h"
#include "View/ViewEvents.h"

#include <memory>
#include <string>

class CDisplayEnumeration;

namespace View {

class CDGWindow;
class CDropDownList;

class CStartMenuView : public CViewBase<Tavirno::EStartMenuEvent> {
public:
    static constexpr int DialogId = 129;
    static constexpr int Width = 580;
    static constexpr int Height = 480;

    // Control codes of the screen.
    enum {
        StartCode = 1,
        QuitCode = 2,
        MakerCode = 1001,
        SponsorCode = 1002,
        AdapterList = 1008,
        DeviceList = 1009,
        FormatList = 1010,
    };
    static constexpr int IconId = 128;

    CStartMenuView(std::string noticeText, const CDisplayEnumeration* enumeration);
    ~CStartMenuView() override;

    // Makes the window (hidden) and its device; false when the window cannot be made. A
    // menu that cannot draw throws the product's exception (code 1 without Direct3D, 3
    // without a device) rather than show an empty window.
    bool Create();
    // Paints at once.
    void UpdateWindow();

    Win32::LRESULT WindowProc(unsigned message, Win32::WPARAM wParam, Win32::LPARAM lParam) override;
    // A control's press: the event of its code, or a new choice in a list.
    void OnCommand(int code);
    // The drop-down list of that code (AdapterList, DeviceList, FormatList); null without a device.
    CDropDownList* GetList(int code) const;

    CDisplayChoice& GetChoice() { return choice_; }
    int GetAdapterIndex() const { return choice_.GetAdapter(); }
    int GetDeviceIndex() const { return choice_.GetDevice(); }
    int GetModeIndex() const { return choice_.GetMode(); }
    bool HasDevice() const { return screen_ != nullptr; }
    // The screen drawn in the window (null without a device).
    CDGWindow* GetScreen() const;

protected:
    // Tests stand in a Direct3D that fails.
    virtual IDirect3D8* CreateDirect3DObject();

private:
    class CDevice;
    class CScreen;

    void ReleaseDevice();
    // The open list, if any.
    CDropDownList* OpenList() const;

    std::string noticeText_;
    CDisplayChoice choice_;
    std::unique_ptr<CDevice> device_;
    std::unique_ptr<CScreen> screen_;
    // The list the arrow keys move: the last one clicked.
    int focusedList_ = AdapterList;
    // The press went to an open list.
    bool listClick_ = false;
};

} // namespace View
