/*
 * Builds the settings screen from the working copy and writes radio groups and sliders back to the
 * real options only on OK. Cancel instead hands the untouched options back to the sound player.
 * Every command plays a click, and OK or Cancel act only when ChooseEvent returns true. Moving the
 * effects slider applies the copy to the player at once and plays the loaded click as a preview.
 */
#include "View/ConfigView.h"

#include "GameData/UserData.h"
#include "View/ClickSound.h"
#include "View/RadioButton.h"

namespace View {

namespace {
constexpr const char* RadioOff = "Bitmap/View/Control_Radio_Off.bmp";
constexpr const char* RadioOn = "Bitmap/View/Control_Radio_On.bmp";
} // namespace

CConfigView::CConfigView(GameData::COptionData* options, GameData::CSoundPlayer* player)
    : CViewBaseDGW("Bitmap/View/Config.bmp"), options_(options), copy_(options->Clone()), player_(player)
{
    // With no player there is no click sound and clickSound_ stays 0, which the destructor and the
    // preview both check.
    if (player_)
        clickSound_ = player_->CreateSound(ClickSoundName);
}

CConfigView::~CConfigView()
{
    if (player_ && clickSound_)
        player_->ReleaseSound(clickSound_);
}

void CConfigView::OnCreate(DX8::CDirect3DDevice*, GameData::CObjectPool*)
{
    struct Row {
        int y;
        int secondX;
        bool firstSelected;
    };
    // The reset row always starts on its second button, so FirstSelected(Reset), and with it
    // ResetRequest, is false unless the player picks the first.
    const Row rows[GroupCount] = {
        {124, 380, copy_->Bgm}, {165, 380, copy_->SoundEffect}, {206, 380, false}, {247, 408, copy_->WindowMode},
        {288, 380, copy_->Ranking},
    };
    for (int group = 0; group < GroupCount; ++group) {
        CRadioButton* first = AddRadioButton(312, rows[group].y, RadioOff, RadioOn, nullptr);
        AddRadioButton(rows[group].secondX, rows[group].y, RadioOff, RadioOn, first);
        // Index 0 is the left button at x 312, index 1 the one passed first as its group.
        first->SelectIndex(rows[group].firstSelected ? 0 : 1);
        groups_[group] = first;
    }
    musicSlider_ = AddSlider(450, 124, 150, MusicSliderCode);
    musicSlider_->SetValue(copy_->BgmVolume);
    musicSlider_->SetListener(this, MusicSliderCode);
    effectSlider_ = AddSlider(450, 165, 150, EffectSliderCode);
    effectSlider_->SetValue(copy_->SoundEffectVolume);
    effectSlider_->SetListener(this, EffectSliderCode);
    AddButton(125, 420, "Bitmap/View/Config_OK_Off.bmp", "Bitmap/View/Config_OK_On.bmp", OkCode);
    AddButton(325, 420, "Bitmap/View/Config_Cancel_Off.bmp", "Bitmap/View/Config_Cancel_On.bmp", CancelCode);
}

void CConfigView::OnCommand(int code)
{
    PlayClick(player_);
    // Any code other than OK or Cancel only clicks.
    if (code != OkCode && code != CancelCode)
        return;
    if (!ChooseEvent(code))
        return;
    if (code == OkCode)
        SaveOptions();
    else if (player_)
        player_->ApplyOption(*options_);
}

void CConfigView::OnRButtonDown(int x, int y)
{
    // While the child window is open, the right click goes to it instead of cancelling the screen.
    if (GetChildWindow()) {
        CViewBaseDGW::OnRButtonDown(x, y);
        return;
    }
    OnCommand(CancelCode);
}

void CConfigView::OnSliderChanged(int code)
{
    // Only the effects slider previews; the music slider's value is read just once, when OK saves.
    if (code != EffectSliderCode)
        return;
    copy_->SoundEffectVolume = effectSlider_->GetValue();
    if (!player_)
        return;
    player_->ApplyOption(*copy_);
    // The preview starts only if it is not already playing, so a drag does not restart it at every
    // step.
    if (clickSound_ && !player_->IsSoundPlaying(clickSound_))
        player_->StartSound(clickSound_, false);
}

bool CConfigView::FirstSelected(Group group) const { return groups_[group]->GetSelectedIndex() == 0; }

void CConfigView::SaveOptions()
{
    options_->Bgm = FirstSelected(Music);
    options_->SoundEffect = FirstSelected(Effects);
    options_->BgmVolume = musicSlider_->GetValue();
    options_->SoundEffectVolume = effectSlider_->GetValue();
    options_->ResetRequest = FirstSelected(Reset);
    options_->WindowMode = FirstSelected(WindowMode);
    options_->Ranking = FirstSelected(Ranking);
    options_->UserName.clear();
}

} // namespace View
