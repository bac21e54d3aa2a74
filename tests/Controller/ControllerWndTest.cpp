// The main window over the game's own text data on the null device: start-up, the
// order of the game-flow states, the device reset path and what reaches the save data.
#include "Communication/DigestList.h"
#include "Controller/ControllerWnd.h"
#include "Controller/RankingState.h"
#include "Controller/States.h"
#include "DX8/Direct3DDevice.h"
#include "Engine/Host/DGWindowInterface.h"
#include "GameData/DataLoader.h"
#include "GameData/ObjectPool.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/IniFile.h"
#include "LibTavirno/TavirnoException.h"
#include "Platform/D3D8/Device.h"
#include "Platform/MFC/Resources.h"
#include "Platform/Win32/Kernel.h"
#include "Storage/StorageImplNoPack.h"
#include "support/GLTest.h"
#include "support/TempDirectory.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Controller;
namespace fs = std::filesystem;

using Log = std::vector<std::string>;

// Logs only a left button press with its coordinates and a key press with its code, each prefixed
// with the screen's name. Other input is ignored, so the input tests can see which screen received
// an event.
class RecordingInput : public View::CDGWindowInterface {
public:
    RecordingInput(Log& log, std::string name) : log_(log), name_(std::move(name)) {}
    void OnLButtonDown(int x, int y) override { log_.push_back(name_ + " down " + std::to_string(x) + "," + std::to_string(y)); }
    void OnLButtonUp(int, int) override {}
    void OnMouseMove(int, int) override {}
    void OnRButtonDown(int, int) override {}
    void OnRButtonUp(int, int) override {}
    void OnKeyDown(unsigned key, unsigned, unsigned) override { log_.push_back(name_ + " key " + std::to_string(key)); }
    void OnChar(unsigned, unsigned, unsigned) override {}

private:
    Log& log_;
    std::string name_;
};

// Every screen writes what its state does with it into one log; the test fires the
// event of the screen made last.
struct Screens;

// Works over any screen base. Each lifecycle call adds "<name> <verb>" to the shared log, and the
// destructor adds "<name> deleted", so the tests can check the exact order in which states drive
// their screens.
template <typename Base>
class FakeScreen : public Base {
public:
    FakeScreen(Screens& screens, std::string name);
    ~FakeScreen() override;
    void Create(DX8::CDirect3DDevice* device, GameData::CObjectPool*) override
    {
        // Logs whether a device was passed in, so a screen made before the device exists shows up
        // in the log.
        log_.push_back(name_ + (device ? " create" : " create without device"));
    }
    void Update() override { log_.push_back(name_ + " update"); }
    void ReleaseBackground() override { log_.push_back(name_ + " release"); }
    void OnLostDevice() override { log_.push_back(name_ + " lost"); }
    void OnResetDevice() override { log_.push_back(name_ + " reset"); }
    View::CDGWindowInterface* GetInputTarget() override { return &input_; }

protected:
    Screens& screens_;
    Log& log_;
    std::string name_;
    RecordingInput input_;
};

// SetListener stores the state's listener in Screens, which lets a test fire this screen's events.
template <typename Event>
class FakeEventScreen : public FakeScreen<CEventScreen<Event>> {
public:
    using FakeScreen<CEventScreen<Event>>::FakeScreen;
    void SetListener(Tavirno::CEventListener<Event>* listener) override;
};

// Takes its user name from Screens::userName, and logs the messages, the sending notice and the
// rank that the ranking state shows.
class FakeRanking : public FakeScreen<CRankingScreen> {
public:
    using FakeScreen::FakeScreen;
    void SetListener(Tavirno::CEventListener<Tavirno::ERankingEvent>* listener) override;
    CString GetUserName() override;
    void ShowMessage(const CString& message) override;
    void ShowSending() override { log_.push_back("ranking sending"); }
    void ShowRank(int rank) override { log_.push_back("ranking rank " + std::to_string(rank)); }
};

// Not a FakeScreen: it logs only being shown, destroyed and deleted.
class FakeStartMenu : public CStartMenuScreen {
public:
    FakeStartMenu(Screens& screens);
    ~FakeStartMenu() override;
    void SetListener(Tavirno::CEventListener<Tavirno::EStartMenuEvent>* listener) override;
    void Show() override;
    void Destroy() override;
    // Always reports adapter 0, device -1 and mode -1.
    void GetSelection(int* adapter, int* device, int* mode) override
    {
        *adapter = 0;
        *device = -1;
        *mode = -1;
    }

private:
    Screens& screens_;
};

// The run time 65432 and the durability 7 are fixed, so tests can find them in the saved data. The
// result code comes from Screens::worldResult.
class FakeWorld : public CGameWorld {
public:
    FakeWorld(Screens& screens);
    ~FakeWorld() override;
    View::CDGWindowInterface* GetWindowInterface() override { return &input_; }
    void SetSoundPlayer(GameData::CSoundPlayer* player) override { sound_ = player; }
    void SetDriver(bool) override {}
    void SetDirection(bool) override {}
    void SetShowFrameRate(bool) override {}
    void SetScenarioList(GameData::CScenarioDatas*) override {}
    void SetCurrentScenario(int) override {}
    void SetBikeData(GameData::CBikeData*) override {}
    // Keeps the course so CreateHud can log whether it was set beforehand.
    void SetScenarioRecords(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas*) override
    {
        course_ = course;
    }
    void SetAmbientCarSpec(GameData::CAmbientCarSpec*) override {}
    void SetOptionData(GameData::COptionData*) override {}
    void SetTextRenderer(CTextRenderer*) override {}
    void CreateHud(SDL_Window*, DX8::CDirect3DDevice* device) override;
    void SetListener(Tavirno::CEventListener<Tavirno::EGameEvent>* listener) override;
    void SetFrameRate(int) override {}
    void Advance(double) override;
    void StopRecorder() override;
    void InvalidateDeviceObjects() override;
    void RestoreDeviceObjects() override;
    int GetResultCode() override;
    int GetRunTime() override { return 65432; }
    int GetDurability() override { return 7; }

private:
    Screens& screens_;
    RecordingInput input_;
    GameData::CSoundPlayer* sound_ = nullptr;
    GameData::CCourseData* course_ = nullptr;
};

// Compares pointers, not contents, and gives -1 for a scenario that is not in the list.
int IndexOf(const GameData::CScenarioDatas& scenarios, const GameData::CScenarioData* scenario)
{
    for (int i = 0; i < scenarios.GetSize(); ++i)
        if (scenarios[i] == scenario)
            return i;
    return -1;
}

// The factory plus the state shared by all fakes. listener holds the last listener that any screen
// or world registered, stored without its type.
struct Screens : CScreenFactory {
    Log log;
    void* listener = nullptr;
    // The value FakeWorld reports from GetResultCode.
    int worldResult = 0;
    // When false, CreateWorld returns null, which tests the run's handling of a missing world.
    bool worlds = true;
    // Runs before the world is made, so a test can look at the device at that moment.
    std::function<void()> onWorld;
    CString userName;

    template <typename Event>
    void Fire(Event event)
    {
        // Casts back to the listener for Event, so Event must be the event type of the screen made
        // last.
        static_cast<Tavirno::CEventListener<Event>*>(listener)->OnEvent(event);
    }

    CStartMenuScreen* CreateStartMenu(const std::string& notice, CDisplayEnumeration* displays) override
    {
        // Logs " without data" when the notice is empty or there is no display list. The tests
        // expect the plain entry.
        log.push_back(std::string("start menu made") + (notice.empty() || !displays ? " without data" : ""));
        return new FakeStartMenu(*this);
    }
    CEventScreen<Tavirno::EOrderEvent>* CreateOrder(GameData::CScenarioDatas* scenarios, GameData::CScenarioData* current,
                                                    GameData::CSoundPlayer* sound) override
    {
        // Logs the index of the scenario offered, and " without sound" when no sound player was
        // passed.
        log.push_back("order of " + std::to_string(IndexOf(*scenarios, current)) + (sound ? "" : " without sound"));
        return new FakeEventScreen<Tavirno::EOrderEvent>(*this, "order");
    }
    CEventScreen<Tavirno::EConfigEvent>* CreateConfig(GameData::COptionData*, GameData::CSoundPlayer*) override
    {
        return new FakeEventScreen<Tavirno::EConfigEvent>(*this, "config");
    }
    CEventScreen<Tavirno::EResultsEvent>* CreateResults(GameData::CUserDatas*, GameData::CScenarioDatas*,
                                                        GameData::CSoundPlayer*) override
    {
        return new FakeEventScreen<Tavirno::EResultsEvent>(*this, "results");
    }
    CEventScreen<Tavirno::CBikeSelectEvent>* CreateBikeSelect(GameData::CBikeDatas*, const std::vector<int>&,
                                                              GameData::CScenarioData*,
                                                              GameData::CSoundPlayer*) override
    {
        return new FakeEventScreen<Tavirno::CBikeSelectEvent>(*this, "bikes");
    }
    CEventScreen<Tavirno::EDeliveryResultEvent>* CreateDeliveryResult(int code, GameData::CScenarioDatas*, GameData::CScenarioData*,
                                                                      GameData::CSoundPlayer*) override
    {
        log.push_back("delivery result " + std::to_string(code));
        return new FakeEventScreen<Tavirno::EDeliveryResultEvent>(*this, "delivery");
    }
    CRankingScreen* CreateRanking(GameData::CBikeData*, GameData::CScenarioData*, int time,
                                  GameData::CSoundPlayer*) override
    {
        log.push_back("ranking of " + std::to_string(time));
        return new FakeRanking(*this, "ranking");
    }
    CEventScreen<Tavirno::EEndEvent>* CreateEnd(GameData::CSoundPlayer*, GameData::CScenarioDatas*,
                                                GameData::CUserDatas*, const std::string&) override
    {
        return new FakeEventScreen<Tavirno::EEndEvent>(*this, "end");
    }
    CGameWorld* CreateWorld(GameData::CDataLoader*, GameData::CObjectPool* pool) override
    {
        // Runs the hook before logging and before making the world, so the hook sees everything
        // that happened first, such as the loading picture.
        if (onWorld)
            onWorld();
        log.push_back(std::string("world") + (pool ? "" : " without pool"));
        return worlds ? new FakeWorld(*this) : nullptr;
    }
};

// name_ is declared before input_, so it has already taken the moved name when input_ copies it.
// The moved-from parameter is never read.
template <typename Base>
FakeScreen<Base>::FakeScreen(Screens& screens, std::string name)
    : screens_(screens), log_(screens.log), name_(std::move(name)), input_(screens.log, name_)
{
}
template <typename Base>
FakeScreen<Base>::~FakeScreen()
{
    log_.push_back(name_ + " deleted");
}
template <typename Event>
void FakeEventScreen<Event>::SetListener(Tavirno::CEventListener<Event>* listener)
{
    // this-> is needed because screens_ belongs to a dependent base.
    this->screens_.listener = listener;
}
void FakeRanking::SetListener(Tavirno::CEventListener<Tavirno::ERankingEvent>* listener) { screens_.listener = listener; }
CString FakeRanking::GetUserName() { return screens_.userName; }
void FakeRanking::ShowMessage(const CString& message) { log_.push_back(std::string("ranking message ") + message.GetString()); }

FakeStartMenu::FakeStartMenu(Screens& screens) : screens_(screens) {}
FakeStartMenu::~FakeStartMenu() { screens_.log.push_back("start menu deleted"); }
void FakeStartMenu::SetListener(Tavirno::CEventListener<Tavirno::EStartMenuEvent>* listener)
{
    screens_.listener = listener;
}
void FakeStartMenu::Show() { screens_.log.push_back("start menu shown"); }
void FakeStartMenu::Destroy() { screens_.log.push_back("start menu destroyed"); }

FakeWorld::FakeWorld(Screens& screens) : screens_(screens), input_(screens.log, "world") {}
FakeWorld::~FakeWorld() { screens_.log.push_back("world deleted"); }
void FakeWorld::CreateHud(SDL_Window* window, DX8::CDirect3DDevice* device)
{
    // Logs " without all" unless the window, device, sound player and course were all set before
    // the HUD was built.
    screens_.log.push_back(std::string("world built") + (window && device && sound_ && course_ ? "" : " without all"));
}
void FakeWorld::SetListener(Tavirno::CEventListener<Tavirno::EGameEvent>* listener) { screens_.listener = listener; }
void FakeWorld::Advance(double) { screens_.log.push_back("world advance"); }
void FakeWorld::StopRecorder() { screens_.log.push_back("world recorder stopped"); }
void FakeWorld::InvalidateDeviceObjects() { screens_.log.push_back("world lost"); }
void FakeWorld::RestoreDeviceObjects() { screens_.log.push_back("world reset"); }
int FakeWorld::GetResultCode() { return screens_.worldResult; }

// The window on the null device, counting how often the device is made.
class TestWnd : public CControllerWnd {
public:
    // Hands ownership of the Screens to the controller. S() casts it back, which is valid because
    // every TestWnd is built with Screens.
    explicit TestWnd(std::unique_ptr<Screens> screens) : CControllerWnd(std::move(screens)) {}
    Screens& S() { return static_cast<Screens&>(*GetScreenFactory()); }
    void ShowMainWindow() override
    {
        // Counts the calls made while there is no device, that is, each time the main window is
        // shown with a device still to be made.
        if (!GetDevice())
            ++devicesMade;
        CControllerWnd::ShowMainWindow();
    }
    // Valid only while a device exists and it came from the null Direct3D, whose device type has
    // the hooks for simulating states.
    D3D8::CDevice* Hooks() { return static_cast<D3D8::CDevice*>(GetDevice()->GetD3DDevice()); }
    int devicesMade = 0;

    // Replaced by a test before Init to supply another Direct3D object.
    std::function<IDirect3D8*()> makeDirect3D = [] { return D3D8::CreateNullDirect3D(); };

protected:
    IDirect3D8* CreateDirect3DObject() override { return makeDirect3D(); }
};

// The null adapter as adapter 1, behind an adapter 0 that has no mode the game can use;
// remembers the adapter number the device was made on.
class SecondAdapterDirect3D final : public IDirect3D8 {
public:
    // Reports two adapters: adapter 0 has no modes, and every other query goes to the inner
    // adapter 0 whatever number is asked. CreateDevice records the number it was asked for.
    explicit SecondAdapterDirect3D(std::uint32_t& createdOn) : createdOn_(createdOn) {}
    HRESULT QueryInterface(const Com::IID&, void**) override { return Com::E_NOINTERFACE; }
    Com::ULONG AddRef() override { return ++references_; }
    Com::ULONG Release() override
    {
        // The count starts at 1 for the caller. The last Release deletes the object, and the
        // private destructor makes Release the only way to delete it.
        Com::ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }
    std::uint32_t GetAdapterCount() override { return 2; }
    HRESULT GetAdapterIdentifier(std::uint32_t, std::uint32_t flags, D3DADAPTER_IDENTIFIER8* identifier) override
    {
        return inner_->GetAdapterIdentifier(0, flags, identifier);
    }
    // With no modes on adapter 0, the controller has to choose adapter 1.
    std::uint32_t GetAdapterModeCount(std::uint32_t a) override { return a == 0 ? 0 : inner_->GetAdapterModeCount(0); }
    HRESULT EnumAdapterModes(std::uint32_t, std::uint32_t mode, D3DDISPLAYMODE* displayMode) override
    {
        return inner_->EnumAdapterModes(0, mode, displayMode);
    }
    HRESULT GetAdapterDisplayMode(std::uint32_t, D3DDISPLAYMODE* displayMode) override
    {
        return inner_->GetAdapterDisplayMode(0, displayMode);
    }
    HRESULT CheckDeviceType(std::uint32_t, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back, int windowed) override
    {
        return inner_->CheckDeviceType(0, type, display, back, windowed);
    }
    HRESULT CheckDeviceFormat(std::uint32_t, D3DDEVTYPE type, D3DFORMAT adapterFormat, std::uint32_t usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override
    {
        return inner_->CheckDeviceFormat(0, type, adapterFormat, usage, resourceType, checkFormat);
    }
    HRESULT CheckDepthStencilMatch(std::uint32_t, D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT target,
                                   D3DFORMAT depthStencil) override
    {
        return inner_->CheckDepthStencilMatch(0, type, adapterFormat, target, depthStencil);
    }
    HRESULT GetDeviceCaps(std::uint32_t, D3DDEVTYPE type, D3DCAPS8* caps) override
    {
        return inner_->GetDeviceCaps(0, type, caps);
    }
    HRESULT CreateDevice(std::uint32_t a, D3DDEVTYPE type, SDL_Window* window, std::uint32_t behavior,
                         D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override
    {
        createdOn_ = a;
        return inner_->CreateDevice(0, type, window, behavior, parameters, device);
    }

private:
    ~SecondAdapterDirect3D() { inner_->Release(); }

    IDirect3D8* inner_ = D3D8::CreateNullDirect3D();
    std::uint32_t& createdOn_;
    Com::ULONG references_ = 1;
};

// A 24-bit bitmap of one black pixel.
std::string OnePixelBitmap()
{
    const unsigned char bytes[] = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,            // file header
                                   40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, // info header
                                   4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                   0, 0, 0, 0};                                                  // the pixel, padded
    // sizeof bytes counts the whole array, zero bytes included, so the string keeps every byte.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// A copy of the game's text data in a fresh directory, with no save data yet.
class ControllerTest : public ::testing::Test {
protected:
    // Copies only the .txt files, so the one bitmap present is the loading picture written below.
    // The storage is replaced so the game reads this temporary copy, and the previous storage is
    // kept for the destructor.
    ControllerTest()
    {
        fs::path source = fs::path(SourceDirectory()) / "data" / "GameData";
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".txt")
                continue;
            fs::path target = fs::path(temp.Path()) / "data" / "GameData" / fs::relative(entry.path(), source);
            fs::create_directories(target.parent_path());
            fs::copy_file(entry.path(), target);
        }
        fs::create_directories(fs::path(temp.Path()) / "data" / "UserData");
        temp.Write("data/GameData/Bitmap/Engine/Loading.bmp", OnePixelBitmap());
        KeepMesaMapped();
        previous = Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(temp.Path() + "/data/"));
        // Resets the ini singleton so that settings changed by one test do not reach the next.
        Tavirno::CIniFile::GetInstance().Reset();
    }
    ~ControllerTest() override
    {
        // The window goes first, while this test's storage is still in place.
        window.reset();
        Storage::ReplaceStorage(std::move(previous));
        Tavirno::CIniFile::GetInstance().Reset();
    }

    // Init, then the frames that begin the start menu and the order screen.
    void StartAtOrder()
    {
        window->Init(false);
        // Init leaves the game waiting in the start menu; this frame makes it, the start event is
        // fired, and the next frame begins the order screen.
        window->Frame(0);
        S().Fire(Tavirno::StartMenuStart);
        window->Frame(0);
    }
    // Frames until the pending state has begun, then one frame of it.
    void Next(double clock = 0)
    {
        // The first frame begins the pending state and the second runs one update of it.
        window->Frame(clock);
        window->Frame(clock);
    }
    Screens& S() { return window->S(); }
    bool Has(const std::string& entry) const
    {
        const Log& log = window->S().log;
        return std::find(log.begin(), log.end(), entry) != log.end();
    }
    // The log entries from the first one equal to from.
    Log From(const std::string& from) const
    {
        const Log& log = window->S().log;
        auto first = std::find(log.begin(), log.end(), from);
        // Gives an empty log when no entry equals from.
        return Log(first, log.end());
    }
    // A new loader reads what is on disk, not what the window holds in memory.
    std::unique_ptr<GameData::CUserDatas> SavedUserDatas() const { return GameData::CDataLoader().LoadUserDatas(); }

    TempDirectory temp;
    // Declared after temp, so the directory exists before it becomes current, and the current
    // directory is restored before temp is removed. The relative "data/..." paths resolve inside
    // temp.
    ScopedCurrentDirectory cwd{temp.Path()};
    std::unique_ptr<Storage::CStorage> previous;
    std::unique_ptr<TestWnd> window = std::make_unique<TestWnd>(std::make_unique<Screens>());
};

TEST_F(ControllerTest, StartUpLoadsTheDataAndWaitsInTheStartMenuWithoutADevice)
{
    window->Init(false);
    EXPECT_FALSE(window->IsWindowVisible());
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_GT(window->GetScenarioDatas()->GetSize(), 0);
    EXPECT_GT(window->GetBikeDatas()->GetSize(), 0);
    EXPECT_NE(window->GetAmbientCarSpec(), nullptr);
    EXPECT_NE(window->GetAmbientObjectSpecDatas(), nullptr);
    EXPECT_FALSE(window->GetDigestList()->GetNames().empty());
    EXPECT_EQ(window->GetCurrentScenarioIndex(), 0);
    // Missing save files are made with the defaults.
    EXPECT_TRUE(fs::exists(temp.File("data/UserData/UserData.txt")));
    EXPECT_TRUE(fs::exists(temp.File("data/UserData/Option.txt")));

    // While the start menu is up there is no device, so a frame reports false.
    EXPECT_FALSE(window->Frame(0)); // the start menu is a dialog: no frames of its own
    EXPECT_EQ(S().log, (Log{"start menu made", "start menu shown"}));
    EXPECT_FALSE(window->Frame(0));

    S().Fire(Tavirno::StartMenuStart);
    EXPECT_TRUE(window->Frame(0));
    EXPECT_TRUE(window->IsWindowVisible());
    ASSERT_NE(window->GetDevice(), nullptr);
    EXPECT_NE(window->GetObjectPool(), nullptr);
    EXPECT_NE(window->GetSoundPlayer(), nullptr); // silent: no sound library beside the tests
    // Checks only that the description begins with "HAL".
    EXPECT_EQ(window->GetDeviceDescription().rfind("HAL", 0), 0u) << window->GetDeviceDescription();
    EXPECT_TRUE(window->Frame(0));
    // The start menu is destroyed and deleted before the order screen is made.
    EXPECT_EQ(From("start menu destroyed"),
              (Log{"start menu destroyed", "start menu deleted", "order of 0", "order create", "order update"}));
}

TEST_F(ControllerTest, TheDeviceIsMadeOnTheChosenAdaptersOwnNumber)
{
    // 99 is a number that no adapter has, so a device made without going through CreateDevice
    // would leave it unchanged.
    std::uint32_t createdOn = 99;
    window->makeDirect3D = [&] { return new SecondAdapterDirect3D(createdOn); };
    StartAtOrder();
    ASSERT_NE(window->GetDevice(), nullptr);
    EXPECT_EQ(createdOn, 1u);
}

TEST_F(ControllerTest, SaveDataDecidesTheFirstOrder)
{
    {
        GameData::CDataLoader loader;
        auto userDatas = loader.LoadUserDatas();
        userDatas->AddClearRecord(1000, 0, 5);
        loader.SaveUserDatas(*userDatas);
    }
    StartAtOrder();
    // One clear record in the save data makes the first order offered the second one, index 1.
    EXPECT_TRUE(Has("order of 1"));
}

TEST_F(ControllerTest, SkipMenuGoesStraightToTheOrder)
{
    window->Init(true);
    // With the menu skipped, the first frame only requests the order and the second begins it.
    EXPECT_FALSE(window->Frame(0));
    EXPECT_TRUE(window->Frame(0));
    EXPECT_TRUE(Has("order of 0"));
}

TEST_F(ControllerTest, GameOnlyPassesTheScreensThatWaitForNobody)
{
    Tavirno::CIniFile::GetInstance().GameOnly = 1;
    S().worldResult = 0;
    window->Init(false);
    window->Frame(0); // start menu, fires its start at once
    window->Frame(0); // order begins
    window->Frame(0); // order fires accept
    window->Frame(0); // bike select begins
    window->Frame(0); // bike 0 chosen
    window->Frame(0); // the run begins and waits for its world
    // The log stops at "world built" with no advance, which shows that the run waits for its
    // world.
    EXPECT_EQ(From("order of 0"), (Log{"order of 0", "order create", "order update", "order release",
                                       "order deleted", "bikes create", "bikes update", "bikes release",
                                       "bikes deleted", "world", "world built"}));
}

TEST_F(ControllerTest, InputReachesTheRegisteredScreenOnly)
{
    window->Init(false);
    // No screen has registered an input target yet, so this click reaches no log.
    window->WindowProc(Win32::WM_LBUTTONDOWN, 0, Win32::MakeLParam(3, 4)); // no target yet: ignored
    window->Frame(0);
    S().Fire(Tavirno::StartMenuStart);
    window->Frame(0);
    window->WindowProc(Win32::WM_LBUTTONDOWN, 0, Win32::MakeLParam(10, 20));
    window->WindowProc(Win32::WM_KEYDOWN, 'A', 0);
    // MakeLParam(10, 20) arrives as "10,20" and the key 'A' as 65, both at the order screen only.
    EXPECT_EQ(From("order create"), (Log{"order create", "order down 10,20", "order key 65"}));
}

TEST_F(ControllerTest, OnlyTheLastRequestedStateBegins)
{
    StartAtOrder();
    // Two requests before any frame: the second replaces the first, so results is never made.
    window->ChangeState(new CResultsState(window.get()));
    window->ChangeState(new CConfigState(window.get()));
    Next();
    EXPECT_TRUE(Has("config create"));
    EXPECT_FALSE(Has("results create"));
}

TEST_F(ControllerTest, ScreensOfTheOrderSheetComeBackToIt)
{
    StartAtOrder();
    struct Step {
        Tavirno::EOrderEvent from;
        std::string screen;
        void (*back)(Screens&);
    } steps[] = {
        {Tavirno::OrderResults, "results", [](Screens& s) { s.Fire(Tavirno::ResultsBack); }},
        {Tavirno::OrderConfig, "config", [](Screens& s) { s.Fire(Tavirno::ConfigCancel); }},
        {Tavirno::OrderAccept, "bikes", [](Screens& s) { s.Fire(Tavirno::CBikeSelectEvent{1, 0}); }},
    };
    for (const Step& step : steps) {
        // The log is cleared for each step, so every step is checked on its own.
        S().log.clear();
        S().Fire(step.from);
        Next();
        step.back(S());
        Next();
        EXPECT_EQ(S().log, (Log{"order release", "order deleted", step.screen + " create", step.screen + " update",
                                step.screen + " release", step.screen + " deleted", "order of 0", "order create",
                                "order update"}))
            << step.screen;
    }
    // The device is made once for all of these screen changes.
    EXPECT_EQ(window->devicesMade, 1);
}

TEST_F(ControllerTest, ADeliveredOrderIsSavedAndTheNextOneOffered)
{
    StartAtOrder();
    S().Fire(Tavirno::OrderAccept);
    Next();
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 1});
    Next();
    EXPECT_EQ(From("world"), (Log{"world", "world built", "world advance"}));
    S().Fire(Tavirno::GameGoal);
    Next();
    S().Fire(Tavirno::DeliveryResultOk);
    window->Frame(0); // next game: commits and asks for the order
    window->Frame(0);
    EXPECT_EQ(From("world advance"),
              (Log{"world advance", "world recorder stopped", "world deleted", "delivery result 0", "delivery create",
                   "delivery update", "delivery release", "delivery deleted", "order of 1", "order create"}));
    auto saved = SavedUserDatas();
    ASSERT_EQ(saved->GetSize(), 1);
    // The clear time and the damage are FakeWorld's fixed 65432 and 7, and the bike is the one
    // selected.
    EXPECT_EQ(saved->GetAt(0)->ClearTime, 65432);
    EXPECT_EQ(saved->GetAt(0)->BikeIndex, 1);
    EXPECT_EQ(saved->GetAt(0)->Damage, 7);
    // After the commit, the pending result reads as code 0 and time 0.
    EXPECT_EQ(window->GetDeliveryResultCode(), 0);
    EXPECT_EQ(window->GetDeliveryTime(), 0);
}

TEST_F(ControllerTest, CommittedResultsByCodeAndBike)
{
    struct Case {
        int code;
        int bike;
        int clears;
        std::vector<int> crashed;
    } cases[] = {
        {0, 0, 1, {}}, {1, 1, 0, {}}, {2, 1, 0, {1}}, {2, 0, 0, {}}, {3, 2, 0, {}},
    };
    window->Init(false);
    for (const Case& c : cases) {
        // Resets the save data so each case starts from none.
        window->ResetUserData();
        window->SetSelectedBike(c.bike);
        window->SetDeliveryResult(c.code, 5000, 3);
        window->CommitDeliveryResult();
        auto saved = SavedUserDatas();
        EXPECT_EQ(saved->GetSize(), c.clears) << c.code << " " << c.bike;
        EXPECT_EQ(saved->CrashedBikes, c.crashed) << c.code << " " << c.bike;
        // The current order index follows the number of saved clears.
        EXPECT_EQ(window->GetCurrentScenarioIndex(), c.clears);
    }
}

TEST_F(ControllerTest, AFailedRunGoesToTheNextGameWithoutRanking)
{
    // Result 1 with ranking switched on: no ranking screen, and the same order is offered again.
    S().worldResult = 1;
    window->Init(false);
    window->GetOptionData()->Ranking = true;
    window->Frame(0);
    S().Fire(Tavirno::StartMenuStart);
    window->Frame(0);
    S().Fire(Tavirno::OrderAccept);
    Next();
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    Next();
    S().Fire(Tavirno::GameFailed);
    Next();
    S().Fire(Tavirno::DeliveryResultOk);
    Next();
    EXPECT_FALSE(Has("ranking of 65432"));
    EXPECT_TRUE(Has("order of 0"));
}

TEST_F(ControllerTest, TheExitQuestionReturnsToTheOrderWithoutSaving)
{
    StartAtOrder();
    S().Fire(Tavirno::OrderAccept);
    Next();
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    Next();
    S().log.clear();
    S().Fire(Tavirno::GameExit);
    Next();
    // The world is stopped and deleted, and no delivery result or ranking screen comes in between.
    EXPECT_EQ(S().log, (Log{"world recorder stopped", "world deleted", "order of 0", "order create", "order update"}));
    EXPECT_EQ(SavedUserDatas()->GetSize(), 0);
}

TEST_F(ControllerTest, TheLoadingPictureIsUpBeforeTheWorldIsMade)
{
    StartAtOrder();
    S().Fire(Tavirno::OrderAccept);
    Next();
    auto* device = static_cast<D3D8::CDevice*>(window->GetDevice()->GetD3DDevice());
    int before = device->DrawCallCount();
    int atWorld = -1;
    // Records the draw count when the world is made, which must be above the count from before the
    // bike was chosen.
    S().onWorld = [&] { atWorld = device->DrawCallCount(); };
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    Next();
    EXPECT_GT(atWorld, before) << "the picture was drawn when the world was made";
}

TEST_F(ControllerTest, WithoutAWorldTheRunReturnsToTheOrder)
{
    S().worlds = false;
    StartAtOrder();
    S().Fire(Tavirno::OrderAccept);
    Next();
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    Next();
    window->Frame(0);
    // A null world is never built or deleted: the run goes straight back to the order.
    EXPECT_EQ(From("world"), (Log{"world", "order of 0", "order create", "order update"}));
}

TEST_F(ControllerTest, ClearingTheLastOrderShowsTheEndingAndThenStartsAgain)
{
    StartAtOrder();
    int last = window->GetScenarioDatas()->GetSize() - 1;
    // Clears every order but the last, so the next game is the final one.
    for (int i = 0; i < last; ++i) {
        window->SetDeliveryResult(0, 1000, 1);
        window->CommitDeliveryResult();
    }
    window->SetDeliveryResult(0, 1000, 1);
    // Goes straight to the next-game state without a delivery result screen.
    window->ChangeState(new CNextGameState(window.get()));
    window->Frame(0);
    EXPECT_TRUE(window->IsLastScenario());
    Next();
    EXPECT_TRUE(Has("end create"));
    S().Fire(Tavirno::EndOk);
    Next();
    // The order screen after the ending resets the save data: the first order again.
    EXPECT_EQ(From("end release"), (Log{"end release", "end deleted", "order of 0", "order create", "order update"}));
    // The ending emptied the save data as well.
    EXPECT_EQ(SavedUserDatas()->GetSize(), 0);
}

TEST_F(ControllerTest, EveryBikeCrashedStartsOver)
{
    window->Init(false);
    for (int bike = 1; bike < window->GetBikeDatas()->GetSize(); ++bike)
        window->GetUserDatas()->AddCrashedBike(bike);
    window->GetUserDatas()->AddClearRecord(1, 0, 0);
    window->GetUserDatas()->CrashedBikes.push_back(0); // as many entries as bikes
    window->Frame(0);
    S().Fire(Tavirno::StartMenuStart);
    window->Frame(0);
    EXPECT_TRUE(Has("order of 0"));
    // The crash list is emptied when the game starts over.
    EXPECT_TRUE(window->GetUserDatas()->CrashedBikes.empty());
}

TEST_F(ControllerTest, ConfigurationRemakesTheDeviceOnlyForANewWindowModeAfterOk)
{
    struct Case {
        Tavirno::EConfigEvent event;
        int devicesMade;
    } cases[] = {{Tavirno::ConfigCancel, 1}, {Tavirno::ConfigOk, 2}};
    for (const Case& c : cases) {
        // A fresh window for each case, so devicesMade counts from zero.
        window = std::make_unique<TestWnd>(std::make_unique<Screens>());
        StartAtOrder();
        S().Fire(Tavirno::OrderConfig);
        Next();
        // The screen changes the mode and back again; a second change makes it differ.
        window->GetOptionData()->WindowMode = !window->GetOptionData()->WindowMode;
        S().Fire(c.event);
        Next();
        EXPECT_EQ(window->devicesMade, c.devicesMade) << c.event;
        // Restores the in-memory mode before the next case.
        window->GetOptionData()->WindowMode = true;
    }
}

// The window made for full screen is kept above every other, and stays so after a switch to a
// window; one made as a window is not, nor after a switch to full screen.
TEST_F(ControllerTest, OnlyAWindowMadeForFullScreenStaysOnTop)
{
    for (bool windowedAtStart : {true, false}) {
        SCOPED_TRACE(windowedAtStart);
        // Only the sixth line of Option.txt varies: 1 starts windowed, 0 starts full screen.
        temp.Write("data/UserData/Option.txt",
                   std::string("9\n1\n1\n1.\n1.\n") + (windowedAtStart ? "1" : "0") + "\n0\n\"\"\n");
        window = std::make_unique<TestWnd>(std::make_unique<Screens>());
        StartAtOrder();
        // GetSafeHwnd returns the SDL window, whose flags show the always-on-top state.
        auto onTop = [&] { return (SDL_GetWindowFlags(window->GetSafeHwnd()) & SDL_WINDOW_ALWAYS_ON_TOP) != 0; };
        EXPECT_EQ(onTop(), !windowedAtStart);
        S().Fire(Tavirno::OrderConfig);
        Next();
        window->GetOptionData()->WindowMode = !windowedAtStart;
        S().Fire(Tavirno::ConfigOk);
        Next();
        // The mode changed and Ok was pressed, so the device was made a second time.
        ASSERT_EQ(window->devicesMade, 2);
        EXPECT_EQ(onTop(), !windowedAtStart);
    }
}

// Windowed, the system cursor shows the stored cursor or else the window's arrow; full screen,
// the system cursor hides and the device draws the stored cursor's picture.
TEST_F(ControllerTest, CursorTypesPickTheSystemOrTheDeviceCursor)
{
    const Win32::HCURSOR arrow = Win32::LoadCursor(104), hand = Win32::LoadCursor(105);
    struct Case {
        int type;
        Win32::HCURSOR windowed;
        bool deviceShown;
        std::uint32_t hotX;
    } cases[] = {{1, arrow, true, 0}, {2, hand, true, 5}, {0, arrow, false, 5}, {3, arrow, false, 5}};
    for (bool windowMode : {true, false}) {
        SCOPED_TRACE(windowMode);
        window = std::make_unique<TestWnd>(std::make_unique<Screens>());
        window->Init(false);
        window->Frame(0);
        EXPECT_EQ(Win32::GetCursor(), arrow); // the window's own, before any device
        window->GetOptionData()->WindowMode = windowMode;
        S().Fire(Tavirno::StartMenuStart);
        window->Frame(0);
        ASSERT_NE(window->GetDevice(), nullptr);
        // The order screen asked for the arrow.
        EXPECT_EQ(Win32::GetCursor(), windowMode ? arrow : nullptr);
        EXPECT_EQ(window->Hooks()->CursorVisible(), !windowMode);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.type);
            window->SetCursor(c.type);
            if (windowMode) {
                EXPECT_EQ(Win32::GetCursor(), c.windowed);
                // When windowed, the device cursor stays hidden and empty for every type.
                EXPECT_FALSE(window->Hooks()->CursorVisible());
                EXPECT_TRUE(window->Hooks()->CursorImage().empty());
                continue;
            }
            EXPECT_EQ(Win32::GetCursor(), nullptr);
            EXPECT_EQ(window->Hooks()->CursorVisible(), c.deviceShown);
            // With none stored the device keeps the last picture, hidden.
            ASSERT_EQ(window->Hooks()->CursorImage().size(), 32u * 32u);
            EXPECT_EQ(window->Hooks()->CursorHotSpotX(), c.hotX);
            EXPECT_EQ(window->Hooks()->CursorImage()[c.hotX], 0xFF000000u); // the outline at the hot spot
        }
        // Back to the dialogs without a device: the system cursor shows again.
        window->HideMainWindow();
        EXPECT_EQ(Win32::GetCursor(), arrow);
    }
}

TEST_F(ControllerTest, OkOnTheConfigurationSavesTheOptionsAndMayResetTheSaveData)
{
    StartAtOrder();
    window->SetDeliveryResult(0, 1000, 1);
    window->CommitDeliveryResult();
    S().Fire(Tavirno::OrderConfig);
    Next();
    window->GetOptionData()->DisplayLevel = 4;
    window->GetOptionData()->ResetRequest = true;
    S().Fire(Tavirno::ConfigOk);
    Next();
    // A fresh loader reads 4 back, so Ok wrote the options to disk.
    EXPECT_EQ(GameData::CDataLoader().LoadOptionData()->DisplayLevel, 4);
    EXPECT_EQ(SavedUserDatas()->GetSize(), 0);
    EXPECT_TRUE(Has("order of 0"));
}

TEST_F(ControllerTest, QuitClosesTheWindowAndDropsTheDevice)
{
    StartAtOrder();
    S().Fire(Tavirno::OrderQuit);
    // This frame handles the quit, and the next one reports that the window is gone.
    window->Frame(0);
    EXPECT_FALSE(window->Frame(0));
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_EQ(window->GetSoundPlayer(), nullptr);
    EXPECT_EQ(window->GetSafeHwnd(), nullptr);
}

TEST_F(ControllerTest, ClosingDeletesTheRunningStateWithoutEndingIt)
{
    StartAtOrder();
    S().log.clear();
    window->WindowProc(Win32::WM_CLOSE, 0, 0);
    // Only deletion is logged: closing does not release the state's screen first.
    EXPECT_EQ(S().log, (Log{"order deleted"}));
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_FALSE(window->Frame(0));
}

TEST_F(ControllerTest, ALostDeviceSkipsFramesAndAResetRestoresTheScreen)
{
    StartAtOrder();
    S().log.clear();
    window->Hooks()->SimulateCooperativeLevel(D3DERR_DEVICELOST);
    // While the device is lost, frames still report true but reach no screen.
    EXPECT_TRUE(window->Frame(0));
    EXPECT_TRUE(S().log.empty());
    window->Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    window->Frame(0);
    // A device waiting for reset is reset within one frame: the screen hears lost, then reset,
    // then its usual update.
    EXPECT_EQ(S().log, (Log{"order lost", "order reset", "order update"}));
}

TEST_F(ControllerTest, TheRunsWorldIsToldOfAReset)
{
    StartAtOrder();
    S().Fire(Tavirno::OrderAccept);
    Next();
    S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
    Next();
    S().log.clear();
    window->Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    window->Frame(0);
    // During a run, the world gets the same lost and reset calls, then its advance.
    EXPECT_EQ(S().log, (Log{"world lost", "world reset", "world advance"}));
}

TEST_F(ControllerTest, AFailedResetIsCodeFour)
{
    StartAtOrder();
    window->Hooks()->SimulateCooperativeLevel(D3DERR_DEVICENOTRESET);
    // Makes the device's Reset call fail with this status.
    window->Hooks()->FailCall(D3D8::CDevice::Call::Reset, static_cast<HRESULT>(0x8876086Cu));
    try {
        window->Frame(0);
        FAIL() << "no exception";
    } catch (Tavirno::CTavirnoException* e) {
        EXPECT_EQ(e->Code, 4);
        e->Delete();
    }
}

TEST_F(ControllerTest, AFailedDeviceCallBecomesCodeSevenWithItsText)
{
    try {
        window->OnError(static_cast<HRESULT>(0x8876086Cu), "Texture.bmp");
        FAIL() << "no exception";
    } catch (Tavirno::CTavirnoException* e) {
        EXPECT_EQ(e->Code, 7);
        // The status appears as 0x with eight uppercase hex digits, a space, then the text.
        EXPECT_STREQ(e->Text, "0x8876086C Texture.bmp");
        e->Delete();
    }
}

TEST_F(ControllerTest, ThePoolIsToldWhetherTextureMemoryIsLow)
{
    StartAtOrder();
    // The null test device reports 512 MB of texture memory (bytes shifted right by 20), which the
    // pool does not count as low.
    ASSERT_EQ(window->GetDevice()->GetD3DDevice()->GetAvailableTextureMem() >> 20, 512u) << "the test device";
    EXPECT_FALSE(window->GetObjectPool()->IsLowTextureMemory());
}

TEST_F(ControllerTest, F1HeldWritesTheDeviceDescription)
{
    StartAtOrder();
    window->Frame(0);
    EXPECT_FALSE(fs::exists(temp.File("Spec.txt")));
    // Only the key being held is recorded; the file appears on the frames that follow.
    window->WindowProc(Win32::WM_KEYDOWN, Win32::VK_F1, 0);
    window->Frame(0);
    window->Frame(0);
    std::string spec = temp.Read("Spec.txt");
    EXPECT_EQ(spec.rfind(window->GetDeviceDescription() + " (", 0), 0u) << spec;
    // The description is followed by the memory size in parentheses, ending in "MB)" and a CRLF.
    EXPECT_EQ(spec.substr(spec.size() - 5), "MB)\r\n");
    fs::remove(temp.File("Spec.txt"));
    window->WindowProc(Win32::WM_KEYUP, Win32::VK_F1, 0);
    window->Frame(0);
    EXPECT_FALSE(fs::exists(temp.File("Spec.txt")));
}

TEST_F(ControllerTest, AnExceptionClosesTheWindowOnce)
{
    StartAtOrder();
    // Turns the error dialog into text on stderr, where the capture can read it.
    setenv("PAVEK_NO_DIALOGS", "1", 1);
    Tavirno::CTavirnoException first(7, "x");
    testing::internal::CaptureStderr();
    window->CloseOnException(&first);
    window->CloseOnException(&first);
    std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(window->GetSafeHwnd(), nullptr);
    EXPECT_EQ(window->GetDevice(), nullptr);
    EXPECT_FALSE(shown.empty());
    // The text "x" appears once, so the second call showed nothing.
    EXPECT_EQ(shown.find("x"), shown.rfind("x")) << shown;
}

// The ranking screen, reached through a delivered order with ranking on.
class RankingTest : public ControllerTest {
protected:
    void SetUp() override
    {
        window->Init(false);
        window->GetOptionData()->Ranking = true;
        // Sets a ranking host, so the ranking state has an address to send to.
        Tavirno::CIniFile::GetInstance().RankingHost = "127.0.0.1:1";
        window->Frame(0);
        S().Fire(Tavirno::StartMenuStart);
        window->Frame(0);
        S().Fire(Tavirno::OrderAccept);
        Next();
        S().Fire(Tavirno::CBikeSelectEvent{Tavirno::CBikeSelectEvent::Select, 0});
        Next();
        S().Fire(Tavirno::GameGoal);
        Next();
        S().Fire(Tavirno::DeliveryResultOk);
        Next();
        // After the last Next the current state is the ranking state, which the tests call
        // directly to report results.
        ranking = static_cast<CRankingState*>(window->GetCurrentState());
        S().log.clear();
    }
    CRankingState* ranking = nullptr;
};

TEST_F(RankingTest, AnEmptyNameIsRefused)
{
    S().Fire(Tavirno::RankingSend);
    // An empty name is refused with a message, and "ranking sending" never appears.
    EXPECT_EQ(S().log, (Log{"ranking message ユーザ名を入力してください"}));
}

TEST_F(RankingTest, ASecondSendWaitsForTheFirstAndCloseAbortsIt)
{
    S().userName = "courier";
    S().Fire(Tavirno::RankingSend);
    S().Fire(Tavirno::RankingSend);
    // The second send while the first is pending adds nothing to the log.
    EXPECT_EQ(S().log, (Log{"ranking sending"}));
    S().Fire(Tavirno::RankingClose);
    window->Frame(0);
    window->Frame(0);
    // The result is committed after the ranking all the same.
    EXPECT_EQ(SavedUserDatas()->GetSize(), 1);
    EXPECT_TRUE(Has("order of 1"));
}

TEST_F(RankingTest, ErrorsBecomeMessagesAndSendingMayBeTriedAgain)
{
    S().userName = "courier";
    struct Case {
        void (*report)(CRankingState&);
        std::string message;
    } cases[] = {
        {[](CRankingState& s) { s.OnHttpError(404); }, "HTTPエラーが発生しました(404)"},
        {[](CRankingState& s) { s.OnHttpError(0); }, "通信エラーが発生しました(800C0004)"}, // no reply at all
        {[](CRankingState& s) { s.OnServerError(4, "ignored"); }, "不正なセッションIDです(4)"},
        {[](CRankingState& s) { s.OnServerError(9, "ignored"); }, "(9)"},
        {[](CRankingState& s) { s.OnFailure(static_cast<long>(0x80004005u)); }, "通信エラーが発生しました(80004005)"},
    };
    for (const Case& c : cases) {
        S().log.clear();
        S().Fire(Tavirno::RankingSend);
        // Reports each outcome straight to the state's callbacks, without a server.
        c.report(*ranking);
        EXPECT_EQ(S().log, (Log{"ranking sending", "ranking message " + c.message}));
    }
    S().log.clear();
    S().Fire(Tavirno::RankingSend);
    ranking->OnRank(12);
    // A send after a rank has arrived adds nothing, so only the rank follows the sending notice.
    S().Fire(Tavirno::RankingSend);
    EXPECT_EQ(S().log, (Log{"ranking sending", "ranking rank 12"}));
    S().Fire(Tavirno::RankingClose);
}

// A client whose request fails before Start returns, as a refused request may.
class FailingAtOnceCommunicator : public Communication::ICommunicator {
public:
    void Start(const CString&, const CString&, const CRankingRecord&, Communication::ICommunicatorListener* listener) override
    {
        // Reports the failure before Start returns, so the state gets its result while it is still
        // starting the request.
        listener->OnFailure(static_cast<long>(0x800C0005u));
    }
    void Abort() override {}
};

TEST_F(RankingTest, AFailureInsideStartIsShownAndSendingMayBeTriedAgain)
{
    ranking->SetCommunicatorFactory(
        [] { return CSharedPtr<Communication::ICommunicator>(new FailingAtOnceCommunicator); });
    S().userName = "courier";
    S().Fire(Tavirno::RankingSend);
    EXPECT_EQ(S().log, (Log{"ranking sending", "ranking message 通信エラーが発生しました(800C0005)"}));
    S().log.clear();
    S().Fire(Tavirno::RankingSend);
    // The second attempt behaves like the first, so the failure left the state ready to send
    // again.
    EXPECT_EQ(S().log, (Log{"ranking sending", "ranking message 通信エラーが発生しました(800C0005)"}));
}

} // namespace

namespace {

// Frames of 10 ms each on the test's own tick count.
class FrameRateTest : public ControllerTest {
protected:
    // The source reads the member ticks on every call. The destructor restores the default source
    // before ticks is destroyed.
    FrameRateTest() { Win32::SetTickSource([this] { return ticks; }); }
    ~FrameRateTest() override { Win32::SetTickSource({}); }
    std::uint64_t ticks = 5000;
};

TEST_F(FrameRateTest, IsMeasuredOnceASecondWithTheTextOnOrOff)
{
    for (int showFps : {0, 1}) {
        Tavirno::CIniFile::GetInstance().ShowFPS = showFps;
        window = std::make_unique<TestWnd>(std::make_unique<Screens>());
        StartAtOrder();
        EXPECT_EQ(window->GetDebugFlags() & CController::ShowFpsFlag, showFps);
        // With 10 ms between frames, the frame at exactly 1000 ms does not measure yet; the next,
        // at 1010 ms, gives 100 frames per second.
        for (int frame = 0; frame <= 100; ++frame) { // up to exactly one second after the first
            window->Frame(0);
            ticks += 10;
        }
        EXPECT_EQ(window->GetFrameRate(), 0) << "not measured before a second has passed";
        window->Frame(0);
        EXPECT_EQ(window->GetFrameRate(), 100) << showFps;
    }
}

TEST_F(FrameRateTest, GoesOnAcrossTheWrapOfA32BitTickCount)
{
    // Starts 500 ms before the 32-bit tick count wraps, so the 202 frames cross the wrap. A rate
    // of 100 shows the elapsed time is measured correctly across it.
    ticks = 0xFFFFFFFFull - 500; // 49.7 days after start-up
    StartAtOrder();
    for (int frame = 0; frame <= 201; ++frame) {
        window->Frame(0);
        ticks += 10;
    }
    EXPECT_EQ(window->GetFrameRate(), 100);
}

} // namespace

namespace {

// Uses the controller's own screens on the null device, not the fake factory.
class GameScreensWnd : public CControllerWnd {
protected:
    IDirect3D8* CreateDirect3DObject() override { return D3D8::CreateNullDirect3D(); }
};

TEST_F(ControllerTest, TheGamesOwnOrderSheetRunsOnTheDevice)
{
    // The fixture copied only text files; the real screens need the game's bitmaps as well.
    fs::copy(fs::path(SourceDirectory()) / "data" / "GameData" / "Bitmap",
             fs::path(temp.Path()) / "data" / "GameData" / "Bitmap",
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    GameScreensWnd game;
    game.Init(true);
    game.Frame(0);
    EXPECT_TRUE(game.Frame(0));
    EXPECT_NE(dynamic_cast<COrderState*>(game.GetCurrentState()), nullptr);
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_TRUE(game.Frame(frame * 0.1));
    game.WindowProc(Win32::WM_CLOSE, 0, 0);
    EXPECT_EQ(game.GetDevice(), nullptr);
}

} // namespace
