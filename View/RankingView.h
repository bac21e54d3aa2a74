#pragma once
// The ranking screen after a successful delivery: the order, the time and the bike,
// a user name typed on the on-screen keyboard, Send, Skip and, once ranked, OK.
#include "View/DGWindow.h"
#include "View/SoftwareKeyboard.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <memory>
#include <string>

namespace Bitmap {
class CDIBitmap;
}
namespace DX8 {
class CFrame;
}
namespace GameData {
class CBikeData;
class CScenarioData;
class CSoundPlayer;
} // namespace GameData

namespace View {

class CButton;

class CRankingView : public CViewBaseDGW<Tavirno::ERankingEvent, CDGWindow>,
                     public Tavirno::CEventListener<ESoftwareKeyboardEvent> {
public:
    enum { SendCode = 0, SkipCode = 1, OkCode = 2 };
    enum Mode { Input = 0, Sending = 1, Done = 2 };
    static constexpr int MaxNameLength = 10;

    // deliveryTime: milliseconds.
    CRankingView(const GameData::CBikeData* bike, const GameData::CScenarioData* scenario, int deliveryTime,
                 GameData::CSoundPlayer* player);
    ~CRankingView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnCommand(int code) override;
    void OnLButtonUp(int x, int y) override;
    void DrawOverlay() override;
    void Draw3D() override;
    // The models' buffers live in the default pool and must go before a reset.
    void OnLostDevice() override;
    void OnResetDevice() override;
    void OnEvent(ESoftwareKeyboardEvent event) override;

    // The displays the ranking state switches between.
    void SetInputDisplay();
    void SetSendingDisplay();
    void SetRankDisplay(int rank);
    void SetMessage(const std::string& message);

    const std::string& GetUserName() const { return userName_; }
    int GetMode() const { return mode_; }
    const std::string& GetMessage() const { return message_; }
    CSoftwareKeyboard& GetKeyboard() { return keyboard_; }

    static std::string FormatDeliveryTime(int milliseconds);
    // The bike line "No.%d %s" and the height of the font it is painted in: 40 pixels
    // unless the line would run out of its 200-pixel box.
    static std::string BikeLine(const GameData::CBikeData& bike);
    static int BikeLineFontHeight(const std::string& line);

private:
    // The picture with the order, the time and the bike painted on; the request to click
    // the name box only while a name can be typed.
    void PaintBackground();
    void SetMode(int mode);
    void RedrawNameBox();
    void RedrawMessageBox();
    // A white box with a black border and the text on one line.
    DX8::CSprite* PaintBox(Bitmap::CDIBitmap& box, const std::string& text, Win32::UINT format);
    void ShowButtons(bool send, bool sendEnabled, bool skip, bool ok);

    const GameData::CBikeData* bike_;
    const GameData::CScenarioData* scenario_;
    int deliveryTime_;
    GameData::CSoundPlayer* player_;
    Win32::HFONT font40_;
    Win32::HFONT font50_;
    Win32::HFONT font32_;
    std::unique_ptr<DX8::CFrame> model_;
    std::unique_ptr<Bitmap::CDIBitmap> nameBox_;
    std::unique_ptr<Bitmap::CDIBitmap> messageBox_;
    std::unique_ptr<DX8::CSprite> nameSprite_;
    std::unique_ptr<DX8::CSprite> messageSprite_;
    CSoftwareKeyboard keyboard_;
    int mode_ = Input;
    std::string userName_;
    std::string message_;
};

} // namespace View
