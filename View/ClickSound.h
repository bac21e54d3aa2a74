#pragma once
// Every button press of the screens clicks.
#include "WaveData/SoundPlayer.h"

namespace View {

inline constexpr const char* ClickSoundName = "ButtonClick.wav";
// The on-screen keyboard's beep when no more characters fit.
inline constexpr const char* BeepSoundName = "Beep.wav";

inline void PlayClick(GameData::CSoundPlayer* player)
{
    if (player)
        player->PlaySound(ClickSoundName);
}

} // namespace View
