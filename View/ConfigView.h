#pragma once
// The player's settings: music and effects on or off with their volumes, a reset
// of the save data, window mode and the ranking upload. Changes are made on a
// working copy; only OK writes them to the options.
#include "View/DGWindow.h"
#include "View/Slider.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <memory>

namespace GameData {
class COptionData;
class CSoundPlayer;
} // namespace GameData

namespace View {

class CRadioButton;

class CConfigView : public CViewBaseDGW<Tavirno::EConfigEvent, CDGWindow>, public CSlider::CListener {
public:
    enum { OkCode = 0, CancelCode = 1, MusicSliderCode = 2, EffectSliderCode = 3 };
    enum Group { Music, Effects, Reset, WindowMode, Ranking, GroupCount };

    // Makes the working copy and loads the click sound for the volume preview.
    CConfigView(GameData::COptionData* options, GameData::CSoundPlayer* player);
    ~CConfigView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnCommand(int code) override;
    void OnRButtonDown(int x, int y) override;
    void OnSliderChanged(int code) override;

    CRadioButton* GetGroup(Group group) const { return groups_[group]; }
    CSlider* GetMusicSlider() const { return musicSlider_; }
    CSlider* GetEffectSlider() const { return effectSlider_; }

private:
    bool FirstSelected(Group group) const;
    void SaveOptions();

    GameData::COptionData* options_;
    std::unique_ptr<GameData::COptionData> copy_;
    GameData::CSoundPlayer* player_;
    CRadioButton* groups_[GroupCount] = {};
    CSlider* musicSlider_ = nullptr;
    CSlider* effectSlider_ = nullptr;
    int clickSound_ = 0;
};

} // namespace View
