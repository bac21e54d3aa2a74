#pragma once
// A screen drawn with Direct3D inside the main window: a background picture and
// controls as sprites, text painted with GDI into pictures, optionally 3D models.
// It is the input target the states register; a child window (the on-screen
// keyboard) takes all input while it is set.
#include "Engine/Host/DGWindowInterface.h"
#include "View/Control.h"

#include "Platform/D3D8/D3D8Types.h"
#include "Platform/GDI/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMemoryDC;

namespace DX8 {
class CSprite;
}

namespace View {

class CButton;
class CAlphaBlendButton;
class CRadioButton;
class CSlider;

class CDGWindow : public CDGWindowInterface {
public:
    // face empty: "ＭＳ ゴシック".
    explicit CDGWindow(std::string backgroundName = {}, int fontHeight = 16, bool fontBold = true, std::string fontFace = {});
    ~CDGWindow() override;
    CDGWindow(const CDGWindow&) = delete;
    CDGWindow& operator=(const CDGWindow&) = delete;

    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnRButtonUp(int x, int y) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;

    // One frame, inside the scene: view set-up, 2D, then 3D, then the child window.
    virtual void Update();
    virtual void OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*) {}
    virtual void OnCommand(int) {}
    virtual void Draw();
    virtual void DrawOverlay() {}
    virtual void Draw3D() {}
    virtual void OnLostDevice();
    virtual void OnResetDevice();

    // Keeps both, makes the font and the background, then lets the screen build itself.
    void Create(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool);
    void ReleaseBackground();

    CControl* AddControl(std::unique_ptr<CControl> control);
    CButton* AddButton(int x, int y, const char* offBitmap, const char* onBitmap, int code);
    CAlphaBlendButton* AddAlphaBlendButton(int x, int y, int normalWidth, int normalHeight, int highlightWidth,
                                           int highlightHeight, D3DCOLOR normalColour, D3DCOLOR highlightColour,
                                           float normalAlpha, float highlightAlpha, int code);
    CRadioButton* AddRadioButton(int x, int y, const char* offBitmap, const char* onBitmap, CRadioButton* group);
    CSlider* AddSlider(int x, int y, int trackWidth, int code);
    CControl* FindControl(int code) const;
    // The first visible control under the point (relative to the window), enabled ones only when asked.
    CControl* HitTest(int x, int y, bool enabledOnly) const;

    void SetChildWindow(CDGWindow* child) { child_ = child; }
    void ClearChildWindow() { child_ = nullptr; }
    CDGWindow* GetChildWindow() const { return child_; }

    // GDI text into pictures: transparent background, one line, no clipping.
    // font null: the window's font.
    void DrawTextBox(Win32::HDC dc, int x, int y, int width, int height, const std::string& text, Win32::COLORREF colour,
                     Win32::UINT format, Win32::HFONT font = nullptr) const;
    // One string per line, each line the window's font height.
    void DrawTextLines(Win32::HDC dc, int x, int y, int width, int height, const std::vector<std::string>& lines,
                       Win32::COLORREF colour) const;

    // A picture of the data tree ("View/..." under the bitmap folder) to paint on.
    std::unique_ptr<CMemoryDC> LoadPicture(const std::string& name) const;
    // The painted picture as a sprite; null when the device failed.
    DX8::CSprite* CreateSprite(CMemoryDC& picture, D3DCOLOR colourKey = 0) const;
    // A sprite of a bitmap file ("Bitmap/View/...").
    DX8::CSprite* CreateSpriteFromFile(const std::string& name, D3DCOLOR colourKey = 0) const;

    DX8::CDirect3DDevice* GetDevice() const { return device_; }
    GameData::CObjectPool* GetObjectPool() const { return pool_; }
    Win32::HFONT GetFont() const { return font_; }
    int GetFontHeight() const { return fontHeight_; }
    int GetLeft() const { return left_; }
    int GetTop() const { return top_; }
    const std::vector<std::unique_ptr<CControl>>& GetControls() const { return controls_; }
    DX8::CSprite* GetBackground() const { return background_.get(); }

protected:
    void SetOrigin(int left, int top)
    {
        left_ = left;
        top_ = top;
    }
    void SetBackgroundName(std::string name) { backgroundName_ = std::move(name); }
    void SetBackground(DX8::CSprite* background);

private:
    void SetUpView();
    void SetUpLight();

    std::string backgroundName_;
    DX8::CDirect3DDevice* device_ = nullptr;
    GameData::CObjectPool* pool_ = nullptr;
    std::unique_ptr<DX8::CSprite> background_;
    int left_ = 0;
    int top_ = 0;
    std::vector<std::unique_ptr<CControl>> controls_;
    bool buttonDown_ = false;
    Win32::HFONT font_ = nullptr;
    int fontHeight_;
    bool fontBold_;
    std::string fontFace_;
    CDGWindow* child_ = nullptr;
};

} // namespace View
