/*
 * Runs a Direct3D-drawn screen. Input goes to the child window when one is set; otherwise it is
 * hit-tested against controls in window coordinates. Each frame draws the background and controls,
 * then the overlay, then lit 3D models, then the child. Controls and sprites are built from bitmap
 * files or from pictures painted with GDI. Create must run before the factories or Update, since
 * they use the stored device and pool. Controls are owned in the order added, which is the order
 * they are drawn and hit-tested.
 */
#include "View/DGWindow.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Sprite.h"
#include "GameData/GameFont.h"
#include "GameData/ObjectPool.h"
#include "View/AlphaBlendButton.h"
#include "View/Button.h"
#include "View/RadioButton.h"
#include "View/Slider.h"

namespace View {

using namespace Win32;

CDGWindow::CDGWindow(std::string backgroundName, int fontHeight, bool fontBold, std::string fontFace)
    : backgroundName_(std::move(backgroundName)), fontHeight_(fontHeight), fontBold_(fontBold), fontFace_(std::move(fontFace))
{
}

CDGWindow::~CDGWindow()
{
    // The font is made only in Create, so a window never created has none to delete.
    if (font_)
        DeleteObject(font_);
}

void CDGWindow::OnLButtonDown(int x, int y)
{
    if (child_) {
        child_->OnLButtonDown(x, y);
        return;
    }
    // buttonDown_ pairs each down with one up, so a second down before an up is ignored.
    if (buttonDown_)
        return;
    buttonDown_ = true;
    // Screen points become window-relative here: with the origin at (100, 50), a click at (130,
    // 70) tests (30, 20), and disabled controls cannot be pressed.
    if (CControl* control = HitTest(x - left_, y - top_, true)) {
        control->OnPress();
        control->OnMouseDown(x - left_, y - top_);
    }
}

void CDGWindow::OnLButtonUp(int x, int y)
{
    if (child_) {
        child_->OnLButtonUp(x, y);
        return;
    }
    if (!buttonDown_)
        return;
    buttonDown_ = false;
    CControl* control = HitTest(x - left_, y - top_, true);
    // Only a control still under the pointer that this gesture pressed gets the mouse-up, yet
    // every control is released, so a press that ended elsewhere is cleared too.
    if (control && control->IsPressed())
        control->OnMouseUp(x - left_, y - top_);
    for (auto& each : controls_)
        each->OnRelease();
}

void CDGWindow::OnMouseMove(int x, int y)
{
    if (child_) {
        child_->OnMouseMove(x, y);
        return;
    }
    // Every visible control gets the move, not just the one under the pointer, so a pressed button
    // can notice the pointer leaving it.
    for (auto& control : controls_)
        if (control->IsVisible())
            control->OnMouseMove(x - left_, y - top_);
}

void CDGWindow::OnRButtonDown(int x, int y)
{
    // Without a child window, right buttons, keys and characters do nothing here; screens override
    // them.
    if (child_)
        child_->OnRButtonDown(x, y);
}

void CDGWindow::OnRButtonUp(int x, int y)
{
    if (child_)
        child_->OnRButtonUp(x, y);
}

void CDGWindow::OnKeyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (child_)
        child_->OnKeyDown(key, repeat, flags);
}

void CDGWindow::OnChar(unsigned character, unsigned repeat, unsigned flags)
{
    if (child_)
        child_->OnChar(character, repeat, flags);
}

void CDGWindow::Update()
{
    // The 2D pass runs with lighting off, then SetUpLight switches it on for the models, and the
    // child draws last on top.
    SetUpView();
    Draw();
    DrawOverlay();
    SetUpLight();
    Draw3D();
    if (child_)
        child_->Update();
}

void CDGWindow::SetUpView()
{
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    D3DXMATRIX view;
    // The camera sits at the origin looking along +z with y up.
    D3DXVECTOR3 eye(0, 0, 0), at(0, 0, 5), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    device_->SetTransform(D3DTS_VIEW, view);
    D3DXMATRIX projection;
    float aspect = static_cast<float>(device_->GetBackBufferWidth()) / static_cast<float>(device_->GetBackBufferHeight());
    // The field of view is in radians; the aspect comes from the back buffer, and depth runs from
    // 0.1 to 300.
    D3DXMatrixPerspectiveFovLH(&projection, 1.0471976f, aspect, 0.1f, 300.0f);
    device_->SetTransform(D3DTS_PROJECTION, projection);

    // Sprites draw unlit, unblended and with the z-test on; the alpha test stays off even though
    // its reference and function are set.
    static const std::pair<D3DRENDERSTATETYPE, std::uint32_t> renderStates[] = {
        {D3DRS_ZENABLE, 1},
        {D3DRS_FILLMODE, D3DFILL_SOLID},
        {D3DRS_SHADEMODE, D3DSHADE_GOURAUD},
        {D3DRS_ALPHATESTENABLE, 0},
        {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA},
        {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
        {D3DRS_CULLMODE, D3DCULL_CCW},
        {D3DRS_ALPHAREF, 8},
        {D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL},
        {D3DRS_DITHERENABLE, 0},
        {D3DRS_ALPHABLENDENABLE, 0},
        {D3DRS_FOGENABLE, 0},
        {D3DRS_EDGEANTIALIAS, 0},
        {D3DRS_SPECULARENABLE, 0},
        {D3DRS_STENCILENABLE, 0},
        {D3DRS_CLIPPING, 1},
        {D3DRS_CLIPPLANEENABLE, 0},
        {D3DRS_MULTISAMPLEANTIALIAS, 0},
        {D3DRS_VERTEXBLEND, 0},
        {D3DRS_INDEXEDVERTEXBLENDENABLE, 0},
        {D3DRS_LIGHTING, 0},
    };
    for (auto [state, value] : renderStates)
        d3d->SetRenderState(state, value);

    // Point filtering keeps sprite pixels sharp; U addressing mirrors and V wraps.
    static const std::pair<D3DTEXTURESTAGESTATETYPE, std::uint32_t> stageStates[] = {
        {D3DTSS_COLOROP, D3DTOP_MODULATE},   {D3DTSS_COLORARG1, D3DTA_TEXTURE},   {D3DTSS_COLORARG2, D3DTA_DIFFUSE},
        {D3DTSS_ALPHAOP, D3DTOP_MODULATE},   {D3DTSS_ALPHAARG1, D3DTA_TEXTURE},   {D3DTSS_ALPHAARG2, D3DTA_DIFFUSE},
        {D3DTSS_MIPFILTER, D3DTEXF_LINEAR},  {D3DTSS_MAXANISOTROPY, 1},           {D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR},
        {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP}, {D3DTSS_MAGFILTER, D3DTEXF_POINT},   {D3DTSS_MINFILTER, D3DTEXF_POINT},
    };
    for (auto [state, value] : stageStates)
        d3d->SetTextureStageState(0, state, value);
}

void CDGWindow::SetUpLight()
{
    IDirect3DDevice8* d3d = device_->GetD3DDevice();
    // One white directional light shines along +z, the same way the camera looks, with no ambient
    // light.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    d3d->SetLight(0, &light);
    d3d->LightEnable(0, 1);
    d3d->SetRenderState(D3DRS_LIGHTING, 1);
    d3d->SetRenderState(D3DRS_AMBIENT, 0);
    // Models get linear filtering, unlike the point filtering of the 2D pass.
    d3d->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
    d3d->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    // Clearing only the depth buffer keeps the 2D picture while letting the models draw over it
    // regardless of sprite depth.
    d3d->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void CDGWindow::Draw()
{
    // The background sits at the window's origin, and the controls draw over it in the order they
    // were added.
    if (background_)
        background_->Draw(static_cast<float>(left_), static_cast<float>(top_));
    for (auto& control : controls_)
        if (control->IsVisible())
            control->Draw(device_);
}

// Controls free their device resources here and rebuild them on reset with the stored device and
// pool.
void CDGWindow::OnLostDevice()
{
    for (auto& control : controls_)
        control->OnLostDevice();
}

void CDGWindow::OnResetDevice()
{
    for (auto& control : controls_)
        control->OnResetDevice(device_, pool_);
}

void CDGWindow::Create(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool)
{
    device_ = device;
    pool_ = pool;
    // An empty face passes null to CreateGameFont.
    font_ = GameData::CreateGameFont(fontHeight_, fontBold_, fontFace_.empty() ? nullptr : fontFace_.c_str());
    // With no background name there is no background sprite, and Draw skips it.
    if (!backgroundName_.empty())
        background_.reset(device_->CreateSpriteFromFile(backgroundName_.c_str(), 0));
    // OnCreate runs last, so a screen building itself can already use the device, pool, font and
    // background.
    OnCreate(device, pool);
}

void CDGWindow::ReleaseBackground() { background_.reset(); }

// Takes ownership and deletes any previous background.
void CDGWindow::SetBackground(DX8::CSprite* background) { background_.reset(background); }

CControl* CDGWindow::AddControl(std::unique_ptr<CControl> control)
{
    // The window keeps ownership; the returned pointer lasts as long as the window does.
    controls_.push_back(std::move(control));
    return controls_.back().get();
}

CButton* CDGWindow::AddButton(int x, int y, const char* offBitmap, const char* onBitmap, int code)
{
    auto button = std::make_unique<CButton>(this, x, y, CreateSpriteFromFile(offBitmap), CreateSpriteFromFile(onBitmap), code);
    // The static_cast holds because the control just added is a CButton.
    return static_cast<CButton*>(AddControl(std::move(button)));
}

CAlphaBlendButton* CDGWindow::AddAlphaBlendButton(int x, int y, int normalWidth, int normalHeight, int highlightWidth,
                                                  int highlightHeight, D3DCOLOR normalColour, D3DCOLOR highlightColour,
                                                  float normalAlpha, float highlightAlpha, int code)
{
    CAlphaBlendButton::Look normal{normalWidth, normalHeight, normalColour, normalAlpha};
    CAlphaBlendButton::Look highlight{highlightWidth, highlightHeight, highlightColour, highlightAlpha};
    // The sprites are blank and sized by each look.
    auto button = std::make_unique<CAlphaBlendButton>(this, x, y, device_->CreateSprite(normalWidth, normalHeight), normal,
                                                      device_->CreateSprite(highlightWidth, highlightHeight), highlight,
                                                      code);
    return static_cast<CAlphaBlendButton*>(AddControl(std::move(button)));
}

CRadioButton* CDGWindow::AddRadioButton(int x, int y, const char* offBitmap, const char* onBitmap, CRadioButton* group)
{
    auto button = std::make_unique<CRadioButton>(this, x, y, CreateSpriteFromFile(offBitmap), CreateSpriteFromFile(onBitmap), group);
    return static_cast<CRadioButton*>(AddControl(std::move(button)));
}

CSlider* CDGWindow::AddSlider(int x, int y, int trackWidth, int code)
{
    auto slider = std::make_unique<CSlider>(this, x, y, trackWidth, CreateSpriteFromFile(CSlider::KnobPicture), code);
    return static_cast<CSlider*>(AddControl(std::move(slider)));
}

CControl* CDGWindow::FindControl(int code) const
{
    for (auto& control : controls_)
        if (control->GetCode() == code)
            return control.get();
    return nullptr;
}

CControl* CDGWindow::HitTest(int x, int y, bool enabledOnly) const
{
    // Overlapping controls resolve to the one added first.
    for (auto& control : controls_)
        if (control->IsVisible() && (!enabledOnly || control->IsEnabled()) && control->Contains(x, y))
            return control.get();
    return nullptr;
}

void CDGWindow::DrawTextBox(HDC dc, int x, int y, int width, int height, const std::string& text, COLORREF colour,
                            UINT format, HFONT font) const
{
    // The font, background mode and text colour are restored afterwards, leaving the DC as it was
    // found.
    HGDIOBJ previousFont = SelectObject(dc, font ? font : font_);
    int previousMode = SetBkMode(dc, TRANSPARENT);
    COLORREF previousColour = SetTextColor(dc, colour);
    RECT rect{x, y, x + width, y + height};
    // DT_SINGLELINE and DT_NOCLIP are always added to the caller's format.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_SINGLELINE | DT_NOCLIP);
    SetTextColor(dc, previousColour);
    SetBkMode(dc, previousMode);
    SelectObject(dc, previousFont);
}

void CDGWindow::DrawTextLines(HDC dc, int x, int y, int width, int, const std::vector<std::string>& lines,
                              COLORREF colour) const
{
    // The height argument is ignored; with a 16-pixel font the third line starts at y + 32.
    for (std::size_t i = 0; i < lines.size(); ++i)
        DrawTextBox(dc, x, y + static_cast<int>(i) * fontHeight_, width, fontHeight_, lines[i], colour, DT_LEFT);
}

std::unique_ptr<CMemoryDC> CDGWindow::LoadPicture(const std::string& name) const { return pool_->GetBitmap(name); }

DX8::CSprite* CDGWindow::CreateSprite(CMemoryDC& picture, D3DCOLOR colourKey) const
{
    std::size_t size = 0;
    std::unique_ptr<std::uint8_t[]> image = picture.GetDIBImage(size, true);
    // A picture that yields no image gives a null sprite without calling the device.
    if (!image)
        return nullptr;
    return device_->CreateSpriteFromDIB(image.get(), static_cast<std::uint32_t>(size), colourKey);
}

DX8::CSprite* CDGWindow::CreateSpriteFromFile(const std::string& name, D3DCOLOR colourKey) const
{
    return device_->CreateSpriteFromFile(name.c_str(), colourKey);
}

} // namespace View
