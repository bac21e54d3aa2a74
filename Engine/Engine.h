#pragma once
// One delivery run: owns every world object, runs the simulation in fixed steps of 0.02 s,
// hands control to the run's sequences, decides goal, time up and crash, and reports the
// result to the game state through one event.
#include "Engine/EngineController.h"
#include "Engine/FixedStepLoop.h"
#include "Engine/Host/DGWindowInterface.h"
#include "Engine/Host/GameEvent.h"
#include "Engine/Hud/Cursor.h"
#include "Engine/Road/Lane.h"
#include "Engine/Road/PlacedOrder.h"
#include "Engine/Road/RoadOrder.h"
#include "Engine/Roadside/AmbientObjectList.h"
#include "Engine/Vehicles/CarList.h"
#include "Engine/VirtualWorld.h"
#include "LibTavirno/Event.h"
#include "Platform/MFC/String.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Controller {
class CTextRenderer;
}
namespace DX8 {
class CDirect3DDevice;
class CFrame;
class CSprite;
} // namespace DX8
namespace GameData {
class CAmbientCarSpec;
class CAmbientObjectSpecDatas;
class CBikeData;
class CCourseData;
class CDataLoader;
class CObjectPool;
class COptionData;
class CScenarioData;
class CScenarioDatas;
class CSoundPlayer;
} // namespace GameData
namespace Tavirno {
class CFadeInOut;
}

namespace Engine {

class C3DObjectFactory;
class CDirection;
class CDistanceIndicator;
class CEventActivator;
class CEventActivatorList;
class CIgaRecorder;
class CInputDevice;
class CRoad;
class CTimeLimit;
class IMousePort;

class CEngine : public Tavirno::CEventSource<Tavirno::EGameEvent>,
                public View::CDGWindowInterface,
                public CVirtualWorld,
                public CEngineController {
public:
    static constexpr double StepTime = 1.0 / 50.0;
    // The bike starts this far along the road, and the goal line lies this far before its end.
    static constexpr double StartPosition = 200.0;
    static constexpr double GoalBeforeRoadEnd = 300.0;

    CEngine(GameData::CDataLoader* loader, GameData::CObjectPool* pool);
    ~CEngine() override;
    CEngine(const CEngine&) = delete;
    CEngine& operator=(const CEngine&) = delete;

    // Set by the game state before start-up.
    void SetSoundPlayer(GameData::CSoundPlayer* sound) { sound_ = sound; }
    // The switch "ShowFPS": the frame-rate counter, the debug overlay and the debug keys.
    void SetDebugMode(bool on) { debugMode_ = on; }
    // False when the switch "DisableDriver" is on: no car thinks.
    void SetDriver(bool on) { driver_ = on; }
    // False when the switch "DisableDirection" is on: the start, crashes and arrests are skipped.
    void SetSequencesOn(bool on) { directionsOn_ = on; }
    void SetScenarioList(GameData::CScenarioDatas* scenarios) { scenarios_ = scenarios; }
    void SetCurrentScenario(GameData::CScenarioData* scenario, int ordinal);
    void SetBikeData(GameData::CBikeData* bike) { bikeData_ = bike; }
    void SetCourse(GameData::CCourseData* course, GameData::CAmbientObjectSpecDatas* objectSpecs);
    void SetAmbientCarSpec(GameData::CAmbientCarSpec* spec) { carSpec_ = spec; }
    void SetOptionData(GameData::COptionData* options) { options_ = options; }
    void SetTextRenderer(Controller::CTextRenderer* renderer) { textRenderer_ = renderer; }
    // Called after every fixed step; the replay checks compare the world there.
    void SetStepObserver(std::function<void()> observer) { stepObserver_ = std::move(observer); }
    // A seed of the caller's instead of the calendar time, so that a run can be repeated; a
    // replay's own seed still wins.
    void SetSeed(std::uint32_t seed) { fixedSeed_ = seed; }

    // The start-up: recorder, sounds, lists, sprites, factory, the course and the input device
    // over the window's mouse port. Data errors end it with the data layer's exception.
    void CreateHud(IMousePort* mouse, DX8::CDirect3DDevice* device);
    void SetFrameRate(int framesPerSecond);
    // One frame at the game clock (seconds).
    void Advance(double clock);
    void ReleaseDeviceObjects();
    void RestoreDeviceObjects();
    // Saves the replay when recording.
    void StopRecorder();
    void AbortRun();
    // Makes d current when sequences are on; otherwise deletes it.
    void BeginDirection(CDirection* direction);
    // An ending: runs d and locks the run, or deletes d when the run is locked already.
    void SetDirection(CDirection* direction);

    // Result of the run, after EndRun.
    int GetResultCode() const { return resultCode_; }
    int GetRunTime() const { return runTimeMs_; }
    int GetDurability() const { return durability_; }
    double GetRemainingTime() const { return remaining_; }
    // The world random generator's seed of this run (the replay's when playing one back).
    std::uint32_t GetSeed() const { return seed_; }
    bool IsEndLocked() const { return endLock_; }
    bool IsExitQuestionShown() const { return exitQuestion_; }
    CDirection* GetCurrentDirection() const { return direction_; }
    CRoad* GetRoad() const { return road_.get(); }
    CAmbientObjectList* GetAllObjects() { return &allObjects_; }
    CAmbientObjectList* GetAmbientList(bool up) { return up ? &upObjects_ : &downObjects_; }
    C3DObjectFactory* GetFactory() const { return factory_.get(); }

    // The input target.
    void OnLButtonDown(int, int) override {}
    void OnLButtonUp(int, int) override {}
    void OnMouseMove(int, int) override {}
    void OnRButtonDown(int, int) override {}
    void OnRButtonUp(int, int) override {}
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned, unsigned, unsigned) override {}

    // The logic engine's world.
    CSharedPtr<CarLogic::IAmbientCar> GetPlayerBike() override;
    CSharedPtr<CarLogic::ILane> GetLane(float x, int laneChoice) override;
    CSharedPtr<CarLogic::ISidewalk> GetSidewalk(int side) override;
    CSharedPtr<CarLogic::IAmbientObject> FindTaxiVisitor(float from, float to, bool up) override;
    int GetSpeedLimit(float y) override;
    double GetLogicInterval() override { return 0.2; }
    CSharedPtr<CarLogic::IBusStop> FindBusStop(float from, float to, bool up) override;
    CSharedPtr<CarLogic::IAmbientObject> FindObjectAhead(float reference, float lower, float upper,
                                                         bool up) override;
    float GetGoalPosition() override;

    // The world of the engine's own objects.
    CSharedPtr<CTaxi> FindEmptyTaxi(C2DObject* object) override;
    CBike* GetBike() override { return bike_.get(); }
    CCarList* GetCarList(bool up) override { return up ? &upCars_ : &downCars_; }
    CAmbientObjectVector& GetBusStops() override { return busStops_; }
    void AddObject(CSharedPtr<CAmbientObject> object) override;
    CSharedPtr<CAmbientObject> CreateAmbientObject(int type, double x, double y, double parameter) override;
    void RemoveObject(CAmbientObject* object) override;
    CSharedPtr<CAmbientObject> GetTaxiPassenger(CAmbientObject* object) override;
    CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CarLogic::IAmbientObject* searcher, bool up,
                                                           double centerX, double width, double y1,
                                                           double y2) override;
    bool IsDirectionActive() override { return direction_ != nullptr; }
    void StartArrest(IArrestEventSource* source) override;
    bool IsFreeAt(double x, double y) override;

    // The sequences' and the game state's controls.
    double GetStepTime() override { return StepTime; }
    double GetElapsedTime() override { return elapsed_; }
    void SetCamera(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, const D3DXVECTOR3& up) override;
    void Update() override { WorldUpdate(0.0); }
    void Refresh() override;
    void DrawWorld() override;
    bool SetFlag(bool culling) override;
    void SetReevaluate(bool curbLaneClosed) override;
    void PlaceObjects() override;
    void LoadGoal() override;
    bool IsBikeStopped() override;
    void SetFlag2(bool overlays) override { overlays_ = overlays; }
    void SetInputEnabled(bool enabled) override;
    void StartFadeIn() override;
    void StartFadeOut() override;
    bool IsFadeFinished() override;
    void SetBikeSound(bool on) override;
    void EndRun(int result) override;

    // The traffic passes of one side (1 up, 0 down).
    void MovementPass(int side);
    void SpawnAndCullPass(int side);
    // The side's cars and the bike, when it is on that side, into movers in the order of the
    // movement pass; false, with movers left empty, when the list's own sort must give it.
    bool SortMovers(int side, bool withBike, std::vector<CCar*>& movers);
    // What the movement pass does when the bike's move was cut short by a blocker.
    void OnCollision(C2DObject* blocker, double lostLateral, double lostForward);
    // The stretch of road an object covers, which the movement pass compares before clipping.
    using SReach = Engine::SReach;

private:
    void Step(double lag);
    void StepDirection();
    void WorldUpdate(double lag);
    void DebugKeys();
    void UpdateCamera();
    void UpdateEngineSound();
    void UpdateHeadsUp();
    void UpdateActivators();
    void ClearCarsAroundBike();
    // The bike's x at the start and when put back on the road: 0.1 m clear of the kerb.
    double GetBikeKerbX() const;
    CSharedPtr<CCar> CreateRandomCar(double laneX);
    // Places a walker candidate on its side's sidewalk; false when it cannot be placed.
    bool PlaceWalker(CCar* walker, int side, double y, std::vector<double>& entries);
    void SetDeviceStates();
    bool IsVisible(const C2DObject& object) const;
    void DrawObjects(bool firstPass);
    void DrawCars(bool pass);
    void DrawOverlay();
    // The meters, the pointers and the cursor gauges.
    void DrawHeadsUp();
    D3DXMATRIX PlacementMatrix(const C2DObject& object, const D3DXMATRIX& local, double lift, bool flat) const;

    // Course construction.
    void BuildWorld();
    void AddBuildObject(const CSharedPtr<CAmbientObject>& object);
    bool OverlapsAnyObject(const C2DObject& object, bool ignoreBuildings) const;
    void PreloadModels();
    void SortObjectsToSides();
    void CreateLanes();
    void CreateMedianStrip();
    void CreateBuildings();
    void CreateStreetTrees();
    void CreateInitialTraffic();
    void WriteStateFile() const;
    void ReadStateFile();

    GameData::CDataLoader* loader_;
    GameData::CObjectPool* pool_;
    GameData::CSoundPlayer* sound_ = nullptr;
    bool debugMode_ = false;
    bool driver_ = true;
    bool directionsOn_ = true;
    GameData::CScenarioDatas* scenarios_ = nullptr;
    GameData::CScenarioData* scenario_ = nullptr;
    int scenarioOrdinal_ = 1;
    GameData::CBikeData* bikeData_ = nullptr;
    GameData::CCourseData* course_ = nullptr;
    GameData::CAmbientObjectSpecDatas* objectSpecs_ = nullptr;
    GameData::CAmbientCarSpec* carSpec_ = nullptr;
    GameData::COptionData* options_ = nullptr;
    Controller::CTextRenderer* textRenderer_ = nullptr;
    DX8::CDirect3DDevice* device_ = nullptr;
    IMousePort* mouse_ = nullptr;

    double elapsed_ = 0.0;
    double remaining_ = 0.0;
    CFixedStepLoop loop_{StepTime};

    double zoom_ = 0.0;
    double lookAngle_ = 0.0;
    int cameraType_ = 0;
    D3DXVECTOR3 eye_{0.0f, 0.0f, 0.0f};
    D3DXVECTOR3 target_{0.0f, 0.0f, 1.0f};
    D3DXVECTOR3 up_{0.0f, 1.0f, 0.0f};
    C2DObject* viewer_ = nullptr;
    double cameraDepth_ = 300.0;
    double mipLine_ = 100.0;
    double cameraFov_ = 1.0471975803375244;
    double zoomFov_ = 0.5235987901687622;
    int debugSelection_ = 0;
    std::array<bool, 4> layers_{true, true, true, true};

    bool exitQuestion_ = false;
    bool endLock_ = false;
    bool recentering_ = true;
    std::uint64_t recenterStart_ = 0;
    bool culling_ = true;
    bool curbLaneClosed_ = false;
    bool overlays_ = true;

    int shutterSound_ = 0;
    int engineSound_ = 0;
    int crashSound_ = 0;
    int smallCrashSound_ = 0;
    int engineBaseFrequency_ = 0;

    std::unique_ptr<CBike> bike_;
    std::unique_ptr<CRoad> road_;
    CLaneList lanes_;
    CAmbientObjectList allObjects_;
    CCarList upCars_;
    CCarList downCars_;
    CAmbientObjectList upObjects_;
    CAmbientObjectList downObjects_;
    CAmbientObjectList edgeObjects_;
    CCarList spareCars_;
    // Room kept from one movement pass to the next.
    // The movers of the pass by plain pointers; their handles are held only where a pass may
    // lose cars from its list.
    std::vector<CCar*> movers_;
    CCarList moversHeld_;
    std::vector<SReach> reaches_;
    // The roadside lists by place along the road: the up side, the down side, all of it.
    CRoadOrder upOrder_;
    CRoadOrder downOrder_;
    CRoadOrder allOrder_;
    // All of the roadside by place along the road while the world is built, and what a placement
    // looks at, kept for its room.
    CPlacedOrder placedOrder_;
    mutable std::vector<CAmbientObject*> placedFound_;
    // The car lists by place along the road for the lane searches, and the cars a search looks
    // at, kept for its room.
    CRoadOrder upCarOrder_;
    CRoadOrder downCarOrder_;
    std::vector<int> searchFound_;
    std::vector<int> moverOrder_;
    std::vector<int> moverPlace_;
    std::vector<double> moverLows_;
    std::vector<int> near_;
    // The order the movers of each side (0 down, 1 up) were sorted in by the last pass, as
    // indices into the side's list (its size for the bike), and the list's revision then.
    std::vector<int> sideSorted_[2];
    std::uint64_t sideSortedRevision_[2] = {};
    std::vector<double> sideKeys_;
    CAmbientObjectList spareObjects_;
    CAmbientObjectVector taxiPassengers_;
    CAmbientObjectVector signals_;
    CAmbientObjectVector busStops_;
    CAmbientObjectVector speedTraps_;
    CAmbientObjectVector signalPolicemen_;
    CAmbientObjectVector lanePolicemen_;
    CSharedPtr<CSidewalk> leftSidewalk_;
    CSharedPtr<CSidewalk> rightSidewalk_;
    std::unique_ptr<C3DObjectFactory> factory_;
    std::unique_ptr<CEventActivatorList> activators_;
    CEventActivator* activeActivator_ = nullptr;
    std::uint32_t seed_ = 0;
    std::optional<std::uint32_t> fixedSeed_;

    std::unique_ptr<Tavirno::CFadeInOut> fade_;
    CCursor cursor_;
    std::unique_ptr<CTimeLimit> timeLimit_;
    std::unique_ptr<CDistanceIndicator> distance_;
    std::unique_ptr<DX8::CSprite> autoDriveSprite_;
    std::unique_ptr<DX8::CSprite> cursorRangeSprite_;
    std::unique_ptr<DX8::CSprite> meterFrameSprite_;
    std::unique_ptr<DX8::CFrame> sky_;
    int drawnCars_ = 0;
    int drawnObjects_ = 0;
    // The debug camera: a point on the road with a height, tilt and heading.
    struct SVelder : C2DObject {
        double height = 80.0;
        double tilt = 0.0;
        double heading = 0.0;
    } velder_;
    // Kind number, appearance weight and smoking percentage of each ambient-car kind.
    std::array<std::array<int, 3>, 6> kinds_{};

    CDirection* direction_ = nullptr;
    // The current sequence is the start: its end is part of a recording.
    bool starting_ = false;
    // Steps that were not frozen by the exit question: the replay's sample index.
    std::size_t steps_ = 0;
    std::function<void()> stepObserver_;
    // Sequences replaced by an ending while their own update may still be on the stack;
    // deleted once the frame's steps are done.
    std::vector<std::unique_ptr<CDirection>> retired_;
    std::unique_ptr<CInputDevice> input_;
    std::unique_ptr<CIgaRecorder> recorder_;
    std::unique_ptr<CIgaRecorder> player_;

    int resultCode_ = 0;
    int runTimeMs_ = 0;
    int durability_ = 0;
    int frameRate_ = 0;
};

} // namespace Engine
