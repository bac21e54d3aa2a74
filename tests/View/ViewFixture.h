#pragma once
// Screens over the null device with the real pictures of the data tree, a clock the
// test moves, a sound component that records what is played, and recording listeners.
#include "DX8/DeviceFixture.h"
#include "LibTavirno/Event.h"
#include "GameData/DataLoader.h"
#include "GameData/ObjectPool.h"
#include "View/Clock.h"
#include "View/DGWindow.h"
#include "WaveData/SoundPlayer.h"
#include "support/TempDirectory.h"

#include <map>
#include <string>
#include <vector>

template <typename Event>
struct RecordingListener : Tavirno::CEventListener<Event> {
    void OnEvent(Event event) override { events.push_back(event); }
    std::vector<Event> events;
};

// A sound component that plays nothing and remembers every call the screens make.
class FakeSound : public ISoundControl, public ISoundChannel, public GameData::ISoundDataLoader {
public:
    // The control side.
    void Initialize(void*, unsigned) override {}
    void Release() override {}
    ISoundChannel* CreateChannel() override { return this; }

    // The channel side (both channels are this one).
    bool SetVolume(int, int) override { return true; }
    void SetChannelVolume(int volume) override { channelVolumes.push_back(volume); }
    bool PlayHandle(int handle, unsigned char) override
    {
        started.push_back(handle);
        return true;
    }
    int Play(IWaveData*, int) override { return ++lastHandle; }
    bool Stop(int) override { return true; }
    int CreateSound(IWaveData*, int) override { return ++lastHandle; }
    bool ReleaseSound(int handle) override
    {
        released.push_back(handle);
        return true;
    }
    int GetFrequency(int) override { return 22050; }
    bool SetFrequency(int, int) override { return true; }
    int IsPlaying(int handle) override { return playing[handle]; }

    // The loader side: the names opened, in order.
    IWaveData* OpenBgm(const CString& name) override
    {
        opened.push_back(name.GetString());
        return nullptr;
    }
    IWaveData* OpenSound(const CString& name) override
    {
        opened.push_back(name.GetString());
        return nullptr;
    }

    int Count(const std::string& name) const
    {
        int count = 0;
        for (auto& each : opened)
            count += each == name;
        return count;
    }

    std::vector<std::string> opened;
    std::vector<int> channelVolumes;
    std::vector<int> started;
    std::vector<int> released;
    std::map<int, int> playing;
    int lastHandle = 0;
};

class ViewTest : public NullWrapperTest {
protected:
    ViewTest() : directory(SourceDirectory()), pool(&loader, wrapper.get())
    {
        View::SetTickSource([this] { return now; });
        player.Initialize(&sound, &sound);
    }
    ~ViewTest() override { View::SetTickSource({}); }

    // Creates the screen and runs it through its opening fade.
    template <class View>
    void Open(View& view)
    {
        view.Create(wrapper.get(), &pool);
        view.Update();
        now += 300;
        view.Update();
    }

    // Runs the closing fade and the frame after it.
    template <class View>
    void Close(View& view)
    {
        view.Update();
        now += 300;
        view.Update();
        view.Update();
    }

    static void Click(View::CDGWindowInterface& window, int x, int y)
    {
        window.OnLButtonDown(x, y);
        window.OnLButtonUp(x, y);
    }

    // Clicks the middle of the control with that code.
    static void ClickControl(View::CDGWindow& window, int code)
    {
        View::CControl* control = window.FindControl(code);
        ASSERT_NE(control, nullptr) << code;
        Click(window, window.GetLeft() + control->GetX() + control->GetWidth() / 2,
              window.GetTop() + control->GetY() + control->GetHeight() / 2);
    }

    ScopedCurrentDirectory directory;
    GameData::CDataLoader loader;
    GameData::CObjectPool pool;
    FakeSound sound;
    GameData::CSoundPlayer player;
    std::uint32_t now = 1000;
};
