/*
 * Plays music and effects through two channels made from the control, one for music and one for
 * effects, while the options decide whether each channel exists and how loud it is. Initialize
 * must come first: while the control is null, no channel is made, played or stopped. ApplyOption
 * releases a channel that is switched off and makes a new one when it comes back on. Music keeps
 * its name and handle in the player, while effects go by the handles the effect channel returns.
 */
#include "WaveData/SoundPlayer.h"

namespace GameData {

CSoundPlayer::~CSoundPlayer()
{
    if (bgmChannel_)
        bgmChannel_->Release();
    if (soundChannel_)
        soundChannel_->Release();
    if (control_)
        control_->Release();
}

int CSoundPlayer::ToDecibel(double volume)
{
    // Silence gets the floor of -10000 rather than the -2000 the formula would give. A volume of
    // 0.5 gives (1 - 0.5) * -2000 = -1000, and 1 gives 0.
    if (volume == 0)
        return -10000;
    return static_cast<int>((1 - volume) * -2000);
}

void CSoundPlayer::Initialize(ISoundControl* control, ISoundDataLoader* loader)
{
    control_ = control;
    loader_ = loader;
    if (!control_)
        return;
    bgmChannel_ = control_->CreateChannel();
    soundChannel_ = control_->CreateChannel();
}

void CSoundPlayer::ApplyOption(const ISoundOptions& options)
{
    bgmOn_ = options.IsBgmOn();
    soundOn_ = options.IsSoundOn();
    if (!control_)
        return;

    if (bgmOn_) {
        bool created = false;
        if (!bgmChannel_) {
            bgmChannel_ = control_->CreateChannel();
            created = true;
        }
        bgmChannel_->SetChannelVolume(ToDecibel(options.GetBgmVolume()));
        // Only a newly made channel replays the remembered music. A copy is passed because PlayBgm
        // assigns its argument to bgmName_.
        if (created && !bgmName_.IsEmpty())
            PlayBgm(CString(bgmName_));
    } else if (bgmChannel_) {
        bgmChannel_->Release();
        bgmChannel_ = nullptr;
        // The handle belonged to the released channel. If it stayed set, StopBgm would pass it to
        // the next channel once music comes back on.
        bgmHandle_ = 0;
    }

    if (soundOn_) {
        if (!soundChannel_)
            soundChannel_ = control_->CreateChannel();
        soundChannel_->SetChannelVolume(ToDecibel(options.GetSoundVolume()));
    } else if (soundChannel_) {
        soundChannel_->Release();
        soundChannel_ = nullptr;
    }
}

void CSoundPlayer::PlayBgm(const CString& name)
{
    if (!control_)
        return;
    StopBgm();
    bgmName_ = name;
    if (bgmOn_ && bgmChannel_)
        bgmHandle_ = bgmChannel_->Play(loader_->OpenBgm(name), 1);
}

void CSoundPlayer::StopBgm()
{
    if (!control_)
        return;
    if (bgmOn_ && bgmChannel_ && bgmHandle_)
        bgmChannel_->Stop(bgmHandle_);
    // A zero handle marks that no music is playing, so a second StopBgm sends nothing to the
    // channel.
    bgmHandle_ = 0;
}

ISoundChannel* CSoundPlayer::EffectChannel() const { return control_ && soundOn_ ? soundChannel_ : nullptr; }

void CSoundPlayer::PlaySound(const CString& name)
{
    if (ISoundChannel* channel = EffectChannel())
        channel->Play(loader_->OpenSound(name), 0);
}

int CSoundPlayer::CreateSound(const CString& name)
{
    ISoundChannel* channel = EffectChannel();
    return channel ? channel->CreateSound(loader_->OpenSound(name), 1) : 0;
}

bool CSoundPlayer::ReleaseSound(int handle)
{
    ISoundChannel* channel = EffectChannel();
    return channel && channel->ReleaseSound(handle);
}

bool CSoundPlayer::StartSound(int handle, bool loop)
{
    ISoundChannel* channel = EffectChannel();
    return channel && channel->PlayHandle(handle, loop ? 1 : 0);
}

bool CSoundPlayer::StopSound(int handle)
{
    ISoundChannel* channel = EffectChannel();
    return channel && channel->Stop(handle);
}

int CSoundPlayer::GetSoundFrequency(int handle)
{
    ISoundChannel* channel = EffectChannel();
    return channel ? channel->GetFrequency(handle) : 0;
}

bool CSoundPlayer::SetSoundFrequency(int handle, int frequency)
{
    ISoundChannel* channel = EffectChannel();
    return channel && channel->SetFrequency(handle, frequency);
}

bool CSoundPlayer::SetSoundVolume(int handle, double volume)
{
    ISoundChannel* channel = EffectChannel();
    return channel && channel->SetVolume(handle, ToDecibel(volume));
}

bool CSoundPlayer::IsSoundPlaying(int handle)
{
    ISoundChannel* channel = EffectChannel();
    // IsPlaying answers an int, and any nonzero value counts as playing.
    return channel && channel->IsPlaying(handle) != 0;
}

} // namespace GameData
