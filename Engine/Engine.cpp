/*
 * Runs one race. CreateHud seeds the random sources, loads sounds, sprites and the object factory,
 * builds the world and starts the opening sequence. Each frame, Advance runs fixed steps and then
 * draws either the running sequence or the world. Each step either advances the current
 * CDirection, owned through direction_, or moves the world from mouse input, which a CIgaRecorder
 * can record or replay by step number. Endings go through SetDirection, which locks so that only
 * the first of goal, time-up or crash is played.
 */
#include "Engine/Engine.h"

#include "CarLogic/LogicEngine/BuiltinArithmetic.h"
#include "DX8/Direct3DDevice.h"
#include "DX8/Frame.h"
#include "DX8/Sprite.h"
#include "Engine/Hud/Pointers.h"
#include "Engine/Input/IgaRecorder.h"
#include "Engine/Input/InputDeviceMouse.h"
#include "Engine/ObjectFactory.h"
#include "Engine/Road/Road.h"
#include "Engine/Sequences/Direction.h"
#include "Engine/Sequences/EventActivator.h"
#include "Engine/Sequences/FadeOutDirections.h"
#include "Engine/Sequences/GoalDirection.h"
#include "Engine/Sequences/HardCrashDirection.h"
#include "Engine/Sequences/StartDirection.h"
#include "Engine/Vehicles/Bike.h"
#include "GameData/BikeData.h"
#include "GameData/CourseData.h"
#include "GameData/FadeInOut.h"
#include "GameData/ScenarioData.h"
#include "LibTavirno/IniFile.h"
#include "LibTavirno/Progress.h"
#include "LibTavirno/Random.h"
#include "Platform/Win32/Kernel.h"
#include "Platform/Win32/User.h"
#include "WaveData/SoundPlayer.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace Engine {

namespace {

constexpr double Pi = 3.14159265358979323846;
// Four turns a second.
constexpr double LookRate = 2.0 * Pi * 4.0;
// At LookRate, about 25.1 radians a second, this limit of about 2.79 radians is reached after
// roughly 0.11 seconds of a held button.
constexpr double MaxLookAngle = 2.7925268809000654;

std::unique_ptr<DX8::CSprite> LoadSprite(DX8::CDirect3DDevice* device, const char* name, D3DCOLOR key, float alpha,
                                         bool linear)
{
    // The sprite from the device is owned by the returned pointer.
    std::unique_ptr<DX8::CSprite> sprite(device->CreateSpriteFromFile(name, key));
    sprite->SetAlpha(alpha);
    if (linear) {
        sprite->SetTextureStageState(D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
        sprite->SetTextureStageState(D3DTSS_MINFILTER, D3DTEXF_LINEAR);
    }
    return sprite;
}

} // namespace

CEngine::CEngine(GameData::CDataLoader* loader, GameData::CObjectPool* pool)
    : loader_(loader), pool_(pool), recenterStart_(Win32::GetTickCount64())
{
}

CEngine::~CEngine()
{
    // The polling thread goes first: it must not outlive the window's port.
    input_.reset();
    if (sound_) {
        for (int handle : {shutterSound_, engineSound_, crashSound_, smallCrashSound_})
            sound_->ReleaseSound(handle);
    }
    delete direction_;
    direction_ = nullptr;
}

void CEngine::SetCurrentScenario(GameData::CScenarioData* scenario, int ordinal)
{
    scenario_ = scenario;
    scenarioOrdinal_ = ordinal;
}

void CEngine::SetCourse(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas* objectSpecs)
{
    course_ = course;
    objectSpecs_ = objectSpecs;
}

void CEngine::CreateHud(IMousePort* mouse, DX8::CDirect3DDevice* device)
{
    int mode = Tavirno::CIniFile::GetInstance().IgaMode;
    // Mode 1 records the run and mode 2 replays a saved one; other values do neither.
    if (mode == 1) {
        recorder_ = std::make_unique<CIgaRecorder>();
    } else if (mode == 2) {
        player_ = std::make_unique<CIgaRecorder>();
        player_->Load();
    }
    // A replay must reuse the recorded seed. Otherwise a configured fixed seed is used, or failing
    // that, the current time.
    seed_ = player_ ? static_cast<std::uint32_t>(player_->GetSeed())
                    : fixedSeed_.value_or(static_cast<std::uint32_t>(std::time(nullptr)));
    CRandomMT world(seed_);
    // The rules draw too (rand/2): their generator restarts with the run, or only the first
    // run of a process could be replayed.
    CarLogic::LogicEngine::SeedBuiltinRandom(seed_);
    if (recorder_)
        recorder_->SetSeed(static_cast<std::int32_t>(seed_));

    mouse_ = mouse;
    device_ = device;
    // The countdown starts from the scenario's limit, and WorldUpdate lowers it each step.
    remaining_ = scenario_->TimeLimit;

    shutterSound_ = sound_->CreateSound(CString("Shutter.wav"));
    engineSound_ = sound_->CreateSound(CString(bikeData_->EngineSound.c_str()));
    crashSound_ = sound_->CreateSound(CString("Crash.wav"));
    smallCrashSound_ = sound_->CreateSound(CString("Crash-Small.wav"));
    // Advance does nothing while this shutter sound plays.
    sound_->StartSound(shutterSound_, false);

    fade_ = std::make_unique<Tavirno::CFadeInOut>(device_);
    road_ = std::make_unique<CRoad>();

    autoDriveSprite_ = LoadSprite(device_, "Bitmap/Engine/AutoDrive.bmp", 0, 0.8f, true);
    cursorRangeSprite_ = LoadSprite(device_, "Bitmap/Engine/CursorRange.bmp", 0, 0.6f, false);
    meterFrameSprite_ = LoadSprite(device_, "Bitmap/Engine/MeterFrame.bmp", 0xff80ffff, 0.99f, false);
    // Six kinds are filled; a kind beyond the scenario's rate lists gets a weight and smoking rate
    // of 0.
    for (int kind = 0; kind < 6; ++kind) {
        std::size_t k = static_cast<std::size_t>(kind);
        int weight = k < scenario_->AppearanceRates.size() ? scenario_->AppearanceRates[k] : 0;
        int smoking = k < scenario_->SmokingRates.size() ? scenario_->SmokingRates[k] : 0;
        kinds_[k] = {kind, weight, smoking};
    }

    velder_.height = 80.0;
    velder_.tilt = 0.0;
    velder_.heading = 0.0;

    factory_ = std::make_unique<C3DObjectFactory>(*loader_, device_, *objectSpecs_, *carSpec_, road_.get(), this,
                                                  sound_);
    // The factory is given its query vectors and scenario before BuildWorld runs.
    factory_->SetQueryVectors(
        {&taxiPassengers_, &signals_, &busStops_, &speedTraps_, &signalPolicemen_, &lanePolicemen_});
    factory_->SetCurrentScenario(scenarioOrdinal_ - 1);

    CCar::SetLogicLayer(driver_, GetLogicInterval());
    C3DObject::SetStepTime(StepTime);

    BuildWorld();

    // This is read after the engine sound exists, and UpdateEngineSound varies the pitch around
    // this base.
    engineBaseFrequency_ = sound_->GetSoundFrequency(engineSound_);

    auto input = std::make_unique<CInputDeviceMouse>(mouse_, 100, 80);
    // The input's centre is half the back buffer's width and 60% of its height, e.g. (400, 360) on
    // 800 x 600.
    input->SetCenter(static_cast<int>(device_->GetBackBufferWidth() / 2),
                     static_cast<int>(device_->GetBackBufferHeight() * 0.6));
    input->Recenter(0.0, 0.0);
    input_ = std::move(input);

    auto* start = new CStartDirection(this, device_, sound_);
    // A replay ends the start where the recording did, whatever the starter sound does.
    if (player_)
        start->EndOnlyBySkip();
    BeginDirection(start);
    // starting_ is set only if BeginDirection kept the sequence rather than dropping it.
    starting_ = direction_ != nullptr;
}

void CEngine::SetFrameRate(int framesPerSecond)
{
    frameRate_ = framesPerSecond;
    if (bike_)
        bike_->SetFrameRate(framesPerSecond);
}

void CEngine::Advance(double clock)
{
    // The run does not start before the shutter has closed.
    if (sound_->IsSoundPlaying(shutterSound_))
        return;
    input_->Capture();
    // Step runs as the loop's step callback, with the lag the loop passes; DebugKeys runs from the
    // other callback, and only in debug mode.
    loop_.Advance(clock, [this](double lag) { Step(lag); }, [this] {
        if (debugMode_)
            DebugKeys();
    });
    // Sequences replaced by SetDirection during the steps are freed here, after the loop has
    // returned.
    retired_.clear();
    if (direction_)
        direction_->Render();
    else
        DrawWorld();
    fade_->Draw();
}

void CEngine::Step(double lag)
{
    // While the exit question shows, only the camera moves and steps_ does not advance, so
    // recorded step numbers pause too.
    if (exitQuestion_) {
        UpdateCamera();
        return;
    }
    if (steps_ == 0)
        Tavirno::NoteProgress("run started");
    fade_->Update(StepTime);
    if (direction_)
        StepDirection();
    else
        WorldUpdate(lag);
    ++steps_;
    if (stepObserver_)
        stepObserver_();
}

// A sequence that is done is retired in its own step, so that how many steps a frame holds
// never changes what the world does.
void CEngine::StepDirection()
{
    // In a replay, a skip recorded at this step is fed to the sequence as Enter before the
    // sequence updates.
    if (player_ && (player_->Playback(steps_).flags & CIgaRecorder::SkipFlag))
        direction_->OnKey(Win32::VK_RETURN);
    direction_->Update();
    if (!direction_ || !direction_->IsDone())
        return;
    // Recording the step at which the start sequence ended lets a replay end it on the same step,
    // since a replayed start ends only by skip.
    if (recorder_ && starting_)
        recorder_->AddFlags(steps_, CIgaRecorder::SkipFlag);
    if (starting_)
        Tavirno::NoteProgress("start scene over");
    starting_ = false;
    direction_->Finish();
    // The follow-on sequence is taken before the finished one is deleted, and is then begun in its
    // place.
    CDirection* next = direction_->TakeNext();
    delete direction_;
    direction_ = nullptr;
    if (next)
        BeginDirection(next);
}

void CEngine::WorldUpdate(double lag)
{
    double horizontal = 0.0;
    double vertical = 0.0;
    // For the first second after recenterStart_, each step recentres by the positive part of the
    // vertical offset before the offset is read for driving.
    if (recentering_) {
        input_->GetOffset(lag, horizontal, vertical);
        input_->Recenter(0.0, -std::max(vertical, 0.0));
        if (Win32::GetTickCount64() - recenterStart_ > 1000)
            recentering_ = false;
    }
    input_->GetOffset(lag, horizontal, vertical);
    int buttons = (input_->IsLeftButtonDown(lag) ? CInputDevice::LeftButton : 0) |
                  (input_->IsRightButtonDown(lag) ? CInputDevice::RightButton : 0) |
                  (input_->IsMiddleButtonDown(lag) ? CInputDevice::MiddleButton : 0);
    if (player_) {
        CIgaRecorder::SRecord record = player_->Playback(steps_);
        // Replayed values replace the live ones. The record's x feeds vertical and its y feeds
        // horizontal, matching the order Record is given below.
        vertical = record.x;
        horizontal = record.y;
        buttons = record.buttons;
    }
    if (recorder_)
        recorder_->Record(steps_, vertical, horizontal, buttons);
    cursor_.SetValue(vertical);

    // Once an ending is set, endLock_ stops the clock and prevents a second time-up or goal.
    if (!endLock_) {
        elapsed_ += StepTime;
        remaining_ -= StepTime;
        if (remaining_ < 0.0)
            SetDirection(new CTimeUpDirection(this));
    }
    if (!endLock_ && road_->GetLength() - GoalBeforeRoadEnd < bike_->GetPosition().y)
        SetDirection(new CGoalDirection(this, device_, sound_));

    // Holding the middle button raises zoom by 0.1 a step, up to 1. Otherwise zoom decays by a
    // tenth each step: 1.0, then 0.9, then 0.81.
    zoom_ = (buttons & CInputDevice::MiddleButton) ? std::min(zoom_ + 0.1, 1.0) : zoom_ * 0.9;
    bool right = (buttons & CInputDevice::RightButton) != 0;
    bool left = (buttons & CInputDevice::LeftButton) != 0;
    // Holding both buttons cancels out within the limits; with neither held, the angle halves each
    // step toward 0.
    if (right)
        lookAngle_ = std::max(lookAngle_ - LookRate * StepTime, -MaxLookAngle);
    if (left)
        lookAngle_ = std::min(lookAngle_ + LookRate * StepTime, MaxLookAngle);
    if (!right && !left)
        lookAngle_ *= 0.5;

    // Everything advances its time before the bike's new position is read, the road surface under
    // it is queried and the input is applied.
    bike_->AdvanceTime();
    upCars_.UpdateAll();
    downCars_.UpdateAll();
    allObjects_.UpdateAll();

    C2DPoint position = bike_->GetPosition();
    double slope = 0.0;
    double drag = 0.0;
    double bump = 0.0;
    road_->GetSurface(position.x, position.y, slope, drag, bump);
    bike_->ApplyInput(vertical, horizontal, slope, drag, bump);

    // Movement runs for 1 and then 0 before any spawning or culling.
    MovementPass(1);
    MovementPass(0);
    SpawnAndCullPass(1);
    SpawnAndCullPass(0);

    UpdateActivators();
    UpdateCamera();
    UpdateEngineSound();
    UpdateHeadsUp();
}

void CEngine::UpdateActivators()
{
    activators_->Step(elapsed_, StepTime, direction_ != nullptr);
    activeActivator_ = activators_->GetActive();
}

void CEngine::UpdateEngineSound()
{
    double top = bike_->GetMaxSpeed();
    double share = top > 0.0 ? bike_->GetSpeed() / top : 0.0;
    // At half the top speed the pitch equals the base. With a base of 22050, for example, a stop
    // gives 11025 and top speed gives 33075.
    int frequency = engineBaseFrequency_ + static_cast<int>((share - 0.5) * engineBaseFrequency_);
    sound_->SetSoundFrequency(engineSound_, frequency);
}

void CEngine::UpdateHeadsUp()
{
    double total = road_->GetLength() - GoalBeforeRoadEnd - StartPosition;
    // Progress is capped at the total distance, and is negative before StartPosition.
    double covered = std::min(bike_->GetPosition().y - StartPosition, total);
    if (timeLimit_)
        timeLimit_->SetRemaining(remaining_);
    if (distance_) {
        distance_->SetTotal(total);
        distance_->SetPosition(covered);
    }
    bike_->SetMeterValues(covered, total, remaining_, scenario_->TimeLimit);
}

void CEngine::BeginDirection(CDirection* direction)
{
    // Sequences are begun only when none runs; one that comes meanwhile is dropped.
    if (!directionsOn_ || direction_) {
        // Ownership passes in either way, so a dropped sequence is deleted here.
        delete direction;
        return;
    }
    direction_ = direction;
    direction_->Begin();
}

void CEngine::SetDirection(CDirection* direction)
{
    // Only the first ending is played; later ones are deleted.
    if (endLock_) {
        delete direction;
        return;
    }
    if (direction_) {
        direction_->Finish();
        // The running sequence is finished but kept in retired_ until Advance clears it after the
        // steps.
        retired_.emplace_back(direction_);
        direction_ = nullptr;
        starting_ = false;
    }
    // directionsOn_ is forced on so that the ending begins even when sequences were off.
    directionsOn_ = true;
    BeginDirection(direction);
    endLock_ = true;
}

void CEngine::EndRun(int result)
{
    resultCode_ = result;
    // elapsed_ counts only unlocked steps, so the time stops at the ending: 83.25 s becomes 83250
    // ms.
    runTimeMs_ = static_cast<int>(elapsed_ * 1000.0);
    durability_ = static_cast<int>(bike_->GetDurability());
    // Result 0 reports a goal; any other value reports a failure.
    NotifyListener(result == 0 ? Tavirno::GameGoal : Tavirno::GameFailed);
}

void CEngine::AbortRun() { NotifyListener(Tavirno::GameExit); }

void CEngine::StopRecorder()
{
    if (recorder_)
        recorder_->Save();
}

void CEngine::StartArrest(IArrestEventSource* source)
{
    Tavirno::NoteProgress("arrest");
    BeginDirection(new CArrestDirection(this, sound_, device_, source));
}

void CEngine::OnCollision(C2DObject* blocker, double lostLateral, double lostForward)
{
    double step = StepTime;
    double speed = bike_->GetSpeed();
    // With the bike at x < 0 the speeds are subtracted, otherwise they are added: a bike at 30 and
    // a blocker at 10 give 20 or 40.
    double impact = bike_->GetPosition().x < 0.0 ? std::fabs(speed - blocker->GetSpeed())
                                                 : std::fabs(speed + blocker->GetSpeed());
    double hardImpact = 0.0;
    if (lostLateral != 0.0) {
        bike_->TakeDamage(std::fabs(lostLateral), 0.0);
        // A side hit lowers the speed by 0.01 / StepTime, never below 0. A forward hit instead
        // sets the bike to the blocker's speed minus 1 / StepTime.
        bike_->SetSpeed(std::max(bike_->GetSpeed() - 0.01 / step, 0.0));
        // Crash sounds are not restarted while they still play.
        if (!sound_->IsSoundPlaying(smallCrashSound_))
            sound_->StartSound(smallCrashSound_, false);
    }
    if (lostForward != 0.0) {
        bike_->SetSpeed(std::max(blocker->GetSpeed() - 1.0 / step, 0.0));
        bike_->TakeDamage(0.0, impact);
        hardImpact = impact;
        if (!sound_->IsSoundPlaying(crashSound_))
            sound_->StartSound(crashSound_, false);
    }
    // A worn-out bike ends the run through SetDirection and never reaches the hard-crash sequence.
    if (bike_->GetDurability() == 0.0) {
        SetDirection(new CBikeCrashDirection(this));
        return;
    }
    // Only a forward impact of 20 or more, with no sequence running, starts the hard-crash
    // sequence.
    if (hardImpact >= 20.0 && !direction_)
        BeginDirection(new CHardCrashDirection(this, sound_, scenarios_->HeavyDamageStopTime));
}

void CEngine::OnKeyDown(unsigned key, unsigned, unsigned flags)
{
    // A held key acts once: its repeats would flip the exit question on and off.
    if (flags & Win32::KF_REPEAT)
        return;
    if (exitQuestion_) {
        // Enter or Y aborts the run; Escape or N dismisses the question.
        if (key == Win32::VK_RETURN || key == 'Y')
            AbortRun();
        else if (key == Win32::VK_ESCAPE || key == 'N')
            exitQuestion_ = false;
    } else if (key == Win32::VK_ESCAPE) {
        exitQuestion_ = true;
        Tavirno::NoteProgress("exit question");
    }
    // The sequences react to Enter alone. A recording keeps it for the next step; a replay
    // takes it from the recording only.
    if (direction_ && key == Win32::VK_RETURN && recorder_)
        recorder_->AddFlags(steps_, CIgaRecorder::SkipFlag);
    if (direction_ && !player_)
        direction_->OnKey(key);
    if (!debugMode_)
        return;
    if (key == Win32::VK_MULTIPLY) {
        WriteStateFile();
    } else if (debugSelection_ == 7 && (key == Win32::VK_ADD || key == Win32::VK_SUBTRACT)) {
        // Add steps forward and Subtract steps back through the four camera types, so 0 with
        // Subtract becomes 3.
        cameraType_ = (cameraType_ + (key == Win32::VK_ADD ? 1 : 3)) % 4;
    } else if (key >= 'A' && key <= 'C') {
        // The keys A to C switch the bike between its own control and CarLogic01.txt to
        // CarLogic03.txt.
        if (bike_->IsDrivenByLogic()) {
            bike_->RemoveLogic();
        } else {
            char name[32];
            std::snprintf(name, sizeof name, "CarLogic0%d.txt", static_cast<int>(key - 'A' + 1));
            bike_->SetLogic(this, CString(name), *loader_);
        }
    } else {
        // Q, W, E and R toggle layers 0 to 3.
        const char toggles[] = "QWER";
        for (int layer = 0; layer < 4; ++layer) {
            if (key == static_cast<unsigned>(toggles[layer]))
                layers_[static_cast<std::size_t>(layer)] = !layers_[static_cast<std::size_t>(layer)];
        }
    }
}

void CEngine::DebugKeys()
{
    if (!mouse_)
        return;
    // A numpad digit picks which value Add and Subtract adjust. Selection 7 is handled in
    // OnKeyDown and does nothing here.
    for (unsigned n = 0; n <= 9; ++n) {
        if (mouse_->IsKeyDown(Win32::VK_NUMPAD0 + n))
            debugSelection_ = static_cast<int>(n);
    }
    int change = (mouse_->IsKeyDown(Win32::VK_ADD) ? 1 : 0) - (mouse_->IsKeyDown(Win32::VK_SUBTRACT) ? 1 : 0);
    if (change != 0) {
        D3DXVECTOR3 offset = bike_->GetViewpointOffset();
        switch (debugSelection_) {
        case 0: cameraDepth_ += change * 1.0; break;
        case 1: mipLine_ += change * 1.0; break;
        case 2: cameraFov_ += change * 0.01; break;
        case 3: zoomFov_ += change * 0.01; break;
        case 4: offset.x += change * 0.001f; break;
        case 5: offset.y += change * 0.001f; break;
        case 6: offset.z += change * 0.001f; break;
        default: break;
        }
        if (debugSelection_ >= 4 && debugSelection_ <= 6)
            bike_->SetViewpointOffset(offset);
    }
    double step = StepTime;
    C2DPoint at = velder_.GetPosition();
    // The arrow keys move velder_ 50 units a second sideways and 100 along the road, kept within
    // the road's length.
    if (mouse_->IsKeyDown(Win32::VK_RIGHT))
        at.x += 50.0 * step;
    if (mouse_->IsKeyDown(Win32::VK_LEFT))
        at.x -= 50.0 * step;
    if (mouse_->IsKeyDown(Win32::VK_UP))
        at.y += 100.0 * step;
    if (mouse_->IsKeyDown(Win32::VK_DOWN))
        at.y -= 100.0 * step;
    at.y = std::clamp(at.y, 0.0, road_->GetLength());
    velder_.SetPosition(at);
    if (mouse_->IsKeyDown(Win32::VK_PRIOR))
        velder_.height += 50.0 * step;
    if (mouse_->IsKeyDown(Win32::VK_NEXT))
        velder_.height -= 50.0 * step;
    // Height stays between 1 and cameraDepth_ - 10, or at 1 when that limit is smaller.
    velder_.height = std::clamp(velder_.height, 1.0, std::max(1.0, cameraDepth_ - 10.0));
    double turn = Pi * step / 3.0;
    if (mouse_->IsKeyDown('1'))
        velder_.tilt -= turn;
    if (mouse_->IsKeyDown('2'))
        velder_.tilt += turn;
    // Tilt stays between -Pi and -0.001; heading has no limit.
    velder_.tilt = std::clamp(velder_.tilt, -Pi, -0.001);
    if (mouse_->IsKeyDown('3'))
        velder_.heading -= turn;
    if (mouse_->IsKeyDown('4'))
        velder_.heading += turn;
}

void CEngine::ReleaseDeviceObjects()
{
    if (sky_)
        sky_->OnLostDevice();
    allObjects_.ReleaseDeviceObjects();
    upCars_.ReleaseDeviceObjects();
    downCars_.ReleaseDeviceObjects();
    edgeObjects_.ReleaseDeviceObjects();
    bike_->ReleaseDeviceObjects();
    road_->ReleaseDeviceObjects();
    // The preloaded spares hold mesh buffers too; the device cannot reset while they live.
    spareCars_.ReleaseDeviceObjects();
    spareObjects_.ReleaseDeviceObjects();
}

void CEngine::RestoreDeviceObjects()
{
    // Device states are set again first, since a reset discards them.
    SetDeviceStates();
    if (sky_)
        sky_->OnResetDevice();
    allObjects_.RestoreDeviceObjects();
    upCars_.RestoreDeviceObjects();
    downCars_.RestoreDeviceObjects();
    edgeObjects_.RestoreDeviceObjects();
    bike_->RestoreDeviceObjects();
    road_->RestoreDeviceObjects();
    // The spares are restored too, since ReleaseDeviceObjects released them as well.
    spareCars_.RestoreDeviceObjects();
    spareObjects_.RestoreDeviceObjects();
}

} // namespace Engine
