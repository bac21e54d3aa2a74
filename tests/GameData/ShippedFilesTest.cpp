// Every model, picture, sound and rule file that the shipped data names is there and loads
// through the game's own readers, and the frames the world looks up by name are in the models.
#include "Engine/Engine.h"
#include "Engine/Road/Road.h"
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/CarLogicFileTable.h"
#include "GameData/DataLoader.h"
#include "GameData/DataSourceImpl.h"
#include "GameData/ScenarioData.h"
#include "GameDataTestHelpers.h"
#include "Platform/D3DX/ImageDecoder.h"
#include "Platform/XFile/XFileTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace GameData;

namespace {

class ShippedFiles : public ::testing::Test {
protected:
    std::unique_ptr<Storage::CStorage> previous =
        Storage::ReplaceStorage(std::make_unique<Storage::CStorageImplNoPack>(SourceDirectory() + "/data/"));
    ~ShippedFiles() override { Storage::ReplaceStorage(std::move(previous)); }

    std::string Bytes(const CMemoryBlockHandle& block)
    {
        return std::string(reinterpret_cast<const char*>(block.GetData()), block.GetSize());
    }

    // The frames of an X file by name, and the texture files its materials name; fails the test
    // when the file is missing or does not read.
    void ReadModel(const std::string& name, std::set<std::string>& frames, std::set<std::string>& textures)
    {
        SCOPED_TRACE(name);
        std::string bytes;
        try {
            bytes = Bytes(loader.GetObjectData(name));
        } catch (CGameDataException* error) {
            ADD_FAILURE() << "missing " << error->FileName;
            error->Delete();
            return;
        }
        Com::HRESULT result = Com::S_OK;
        std::vector<XFileTest::Summary> objects = XFileTest::ReadAll(bytes, &result);
        ASSERT_EQ(result, Com::S_OK);
        ASSERT_FALSE(objects.empty());
        std::vector<const XFileTest::Summary*> pending;
        for (const auto& object : objects)
            pending.push_back(&object);
        while (!pending.empty()) {
            const XFileTest::Summary* object = pending.back();
            pending.pop_back();
            if (object->type == XFile::TID_D3DRMFrame)
                frames.insert(object->name);
            if (object->type == XFile::TID_D3DRMTextureFilename)
                textures.insert(std::string(object->data.begin(), object->data.end()));
            for (const auto& child : object->children)
                pending.push_back(&child);
        }
    }

    void ExpectPicture(const std::string& name)
    {
        SCOPED_TRACE(name);
        try {
            std::string bytes = Bytes(loader.GetTextureData(name));
            std::optional<D3DX::DecodedImage> image = D3DX::DecodeImage(bytes.data(), bytes.size());
            ASSERT_TRUE(image.has_value());
            EXPECT_GT(image->width, 0);
        } catch (CGameDataException* error) {
            ADD_FAILURE() << "missing " << error->FileName;
            error->Delete();
        }
    }

    void ExpectSound(IWaveData* sound, const std::string& name)
    {
        SCOPED_TRACE(name);
        ASSERT_NE(sound, nullptr);
        EXPECT_TRUE(sound->IsValid());
        EXPECT_GT(sound->GetDataSize(), 0);
        EXPECT_EQ(sound->GetFormat()->wBitsPerSample, 16);
        sound->Release();
    }

    template <class Open>
    void ExpectSoundFile(Open open, const std::string& name)
    {
        try {
            ExpectSound(open(CString(name.c_str())), name);
        } catch (CGameDataException* error) {
            ADD_FAILURE() << "missing " << error->FileName;
            error->Delete();
        }
    }

    CDataLoader loader;
};

TEST_F(ShippedFiles, ModelsAndTheFramesTheWorldLooksUp)
{
    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    auto cars = loader.LoadAmbientCarSpec();
    auto objects = loader.LoadAmbientObjectSpecDatas();
    std::set<std::string> textures;
    auto model = [&](const std::string& name) {
        std::set<std::string> frames;
        ReadModel(name, frames, textures);
        return frames;
    };
    for (const auto& scenario : *scenarios)
        model(scenario->SkyObject);
    for (const auto& bike : *bikes) {
        model(bike->SelectObjectFile);
        EXPECT_TRUE(model(bike->ObjectFile).count(bike->MeterFrame)) << bike->ObjectFile;
    }
    for (const auto& type : cars->CarTypes.Rows)
        model(type.HandXFile);
    model("ev_cigaret_1-1.x"); // the car's smoking hand, by the fixed name it loads
    auto vehicle = [&](const CCarSpec& spec) {
        model(spec.MipXFile);
        std::set<std::string> frames = model(spec.BodyXFile);
        // Lamps are "%s%s.x" of the base name and the lamp's suffix.
        if (!spec.BrakeLampXFile.empty())
            for (const char* lamp : {"_break_off", "_break_on"})
                model(spec.BrakeLampXFile + lamp + ".x");
        if (!spec.WinkerXFile.empty())
            for (const char* lamp : {"_wink_l_off", "_wink_r_off", "_wink_l_on", "_wink_r_on"})
                model(spec.WinkerXFile + lamp + ".x");
        return frames;
    };
    for (const auto& car : cars->NormalCars)
        vehicle(*car);
    for (const auto& car : cars->NormalCars2)
        vehicle(*car);
    for (const auto& truck : cars->Trucks) {
        EXPECT_TRUE(vehicle(*truck).count(truck->ContainerFrame)) << truck->BodyXFile;
        model(truck->ContainerXFile);
    }
    for (const auto& bus : cars->Buses) {
        vehicle(*bus);
        model(bus->StopLampXFile);
    }
    for (const auto& taxi : cars->Taxis) {
        std::set<std::string> frames = vehicle(*taxi);
        EXPECT_TRUE(frames.count(taxi->LeftDoorFrame)) << taxi->BodyXFile;
        EXPECT_TRUE(frames.count(taxi->RightDoorFrame)) << taxi->BodyXFile;
    }
    for (const auto& walker : cars->Walkers) {
        vehicle(*walker);
        model(walker->AnimationSetFile);
    }
    for (const auto& object : *objects) {
        if (object->XFile.empty())
            continue;
        std::set<std::string> frames = model(object->XFile);
        if (auto* light = dynamic_cast<const CSAO_TrafficLight*>(object.get())) {
            for (const std::string* lamp : {&light->BlueOn, &light->BlueOff, &light->YellowOn, &light->YellowOff,
                                            &light->RedOn, &light->RedOff})
                EXPECT_TRUE(frames.count(*lamp)) << object->XFile << ": " << *lamp;
        }
        if (auto* gate = dynamic_cast<const CSAO_CrossingGate*>(object.get())) {
            for (const std::string* part : {&gate->GateFrame, &gate->LampFrame1, &gate->LampFrame2,
                                            &gate->LampOffFrame1, &gate->LampOffFrame2})
                EXPECT_TRUE(frames.count(*part)) << object->XFile << ": " << *part;
        }
    }
    // The textures that the models' materials name.
    for (const std::string& texture : textures)
        ExpectPicture(texture);
}

// The goal line of a course, on the road as the game builds it from the course's points.
double GoalOf(const CScenarioData& scenario)
{
    Engine::CRoad road;
    road.Build(*scenario.Course, scenario);
    return road.GetLength() - Engine::CEngine::GoalBeforeRoadEnd;
}

TEST_F(ShippedFiles, EveryKindOfWorldObjectAndTrafficEventComesWellBeforeSomeGoal)
{
    // A player meets a thing only before the goal line, and needs room to stop for it.
    constexpr double Room = 100.0;
    auto scenarios = loader.LoadScenarioDatas();
    auto cars = loader.LoadAmbientCarSpec();
    std::set<int> placed;
    std::set<int> carKinds;
    std::set<int> events;
    for (const auto& scenario : *scenarios) {
        const CCourseData& course = *scenario->Course;
        const double last = GoalOf(*scenario) - Room;
        SCOPED_TRACE("course " + std::to_string(scenario->CourseNumber) + ", met up to " + std::to_string(last));
        bool busStop = false;
        for (const auto& placement : course.Placements) {
            if (placement->Y <= last)
                placed.insert(placement->ObjectNumber);
            busStop = busStop || (placement->ObjectNumber >= 510 && placement->ObjectNumber <= 512 &&
                                  placement->Y <= last);
        }
        // Buildings line the whole road; a median kind runs from the end of the one before it.
        placed.insert(course.BuildingNumbers.begin(), course.BuildingNumbers.end());
        int from = 0;
        for (const SPositionValue& strip : course.MedianStrips) {
            if (from <= last)
                placed.insert(strip.Value);
            from = strip.Position;
        }
        for (std::size_t kind = 0; kind < scenario->AppearanceRates.size(); ++kind)
            if (scenario->AppearanceRates[kind] > 0)
                carKinds.insert(static_cast<int>(kind));
        // An event stages its scene with a car of its kind from the traffic (truck, bus, taxi
        // by the appearance rates' order); a bus pulls in at a stop ahead of it.
        for (const auto& event : scenario->Events) {
            const int kind = event->EventNumber == 1 ? 3 : event->EventNumber == 2 ? 2 : 1;
            const bool traffic = scenario->AppearanceRates.at(static_cast<std::size_t>(kind)) > 0;
            if (event->Start <= last && traffic && (event->EventNumber != 2 || busStop))
                events.insert(event->EventNumber);
        }
    }
    struct Kind {
        const char* what;
        int first, last;
    };
    // Gates and trains come with the railroad crossing, kerbs with the road.
    for (const Kind& kind : {Kind{"plain median", 400, 400}, Kind{"planted median", 401, 401},
                             Kind{"building", 410, 419}, Kind{"crosswalk", 500, 500},
                             Kind{"traffic light", 501, 503}, Kind{"intersection", 504, 504},
                             Kind{"railroad crossing", 505, 505}, Kind{"bus stop", 510, 512},
                             Kind{"billboard", 520, 520}, Kind{"parked car", 590, 590},
                             Kind{"taxi passenger", 600, 600}, Kind{"speed-trap policeman", 700, 700},
                             Kind{"signal policeman", 710, 710}, Kind{"lane policeman", 720, 720}}) {
        EXPECT_TRUE(placed.lower_bound(kind.first) != placed.upper_bound(kind.last)) << kind.what;
    }
    // The appearance rates run ordinary car, truck, bus, taxi, walker, second ordinary car.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_TRUE(carKinds.count(kind)) << "car kind " << kind;
    EXPECT_GT(cars->NormalCars.GetSize(), 0);
    EXPECT_GT(cars->Trucks.GetSize(), 0);
    EXPECT_GT(cars->Buses.GetSize(), 0);
    EXPECT_GT(cars->Taxis.GetSize(), 0);
    EXPECT_GT(cars->Walkers.GetSize(), 0);
    EXPECT_GT(cars->NormalCars2.GetSize(), 0);
    for (int event : {1, 2, 3})
        EXPECT_TRUE(events.count(event)) << "traffic event " << event;
}

TEST_F(ShippedFiles, TheRoadsideFiguresStandOnThePavementFacingTheRoad)
{
    // The waiting passenger and the policemen: in the kerb lane the cars would drive through
    // them. Turned a quarter, a figure looks across the road (its model faces +z).
    auto scenarios = loader.LoadScenarioDatas();
    auto objects = loader.LoadAmbientObjectSpecDatas();
    const Engine::CRoad road;
    const double kerb = road.GetEdge(false);
    for (const auto& scenario : *scenarios) {
        for (const auto& placement : scenario->Course->Placements) {
            const int number = placement->ObjectNumber;
            if (number != 600 && number != 700 && number != 710 && number != 720)
                continue;
            SCOPED_TRACE("course " + std::to_string(scenario->CourseNumber) + ": " + std::to_string(number) +
                         " at " + std::to_string(placement->Y));
            double half = 0.0;
            for (const auto& object : *objects)
                if (object->ObjectNumber == number)
                    half = object->SizeX * 0.5;
            ASSERT_GT(half, 0.0);
            const double x = std::fabs(placement->X);
            EXPECT_GT(x - half, kerb);
            EXPECT_LT(x + half, kerb + road.GetSidewalkWidth());
            EXPECT_EQ((placement->Rotation + 360) % 360, placement->X < 0.0 ? 90 : 270);
        }
    }
}

TEST_F(ShippedFiles, EachBikeHasAModelOfItsOwn)
{
    auto bikes = loader.LoadBikeDatas();
    std::set<std::string> models;
    std::set<std::string> textures;
    for (const auto& bike : *bikes) {
        EXPECT_TRUE(models.insert(bike->ObjectFile).second) << bike->ObjectFile;
        std::set<std::string> frames;
        ReadModel(bike->ObjectFile, frames, textures);
        for (const char* part : {"Handle", "FrontWheel", "RearWheel", "Rider"})
            EXPECT_TRUE(frames.count(part)) << bike->ObjectFile << ": " << part;
        // The garage shows the bike alone, with the same parts but for the rider.
        std::set<std::string> shown;
        ReadModel(bike->SelectObjectFile, shown, textures);
        EXPECT_TRUE(shown.count("Handle")) << bike->SelectObjectFile;
        EXPECT_FALSE(shown.count("Rider")) << bike->SelectObjectFile;
    }
}

TEST_F(ShippedFiles, BuildingsAndWalkersHaveTheFramesTheirUsersTurn)
{
    auto objects = loader.LoadAmbientObjectSpecDatas();
    std::set<std::string> textures;
    for (const auto& object : *objects) {
        if (object->ObjectNumber < 410 || object->ObjectNumber > 419)
            continue;
        std::set<std::string> frames;
        ReadModel(object->XFile, frames, textures);
        // The roof box the world hides on every building.
        EXPECT_TRUE(frames.count("Frame1_buil_box_Layer1")) << object->XFile;
    }
    auto cars = loader.LoadAmbientCarSpec();
    for (const auto& walker : cars->Walkers) {
        std::set<std::string> frames;
        ReadModel(walker->BodyXFile, frames, textures);
        // The walk cycle turns the walker's own limbs, found by name in the body.
        std::vector<XFileTest::Summary> pending = XFileTest::ReadAll(Bytes(loader.GetObjectData(walker->AnimationSetFile)));
        int references = 0;
        while (!pending.empty()) {
            XFileTest::Summary object = std::move(pending.back());
            pending.pop_back();
            if (!object.reference.empty()) {
                ++references;
                EXPECT_TRUE(frames.count(object.reference)) << walker->AnimationSetFile << ": " << object.reference;
            }
            for (auto& child : object.children)
                pending.push_back(std::move(child));
        }
        EXPECT_GT(references, 0) << walker->AnimationSetFile;
    }
}

TEST_F(ShippedFiles, ObjectsTheWorldMakesByNumberAreSpecified)
{
    // Median pieces, a railroad crossing's gates and either of its two trains (drawn at
    // random), and the kerbs: none of them is placed by a course, so no course names them.
    auto objects = loader.LoadAmbientObjectSpecDatas();
    for (int number : {400, 401, 506, 507, 508, 900}) {
        bool specified = false;
        for (const auto& object : *objects)
            specified = specified || object->ObjectNumber == number;
        EXPECT_TRUE(specified) << number;
    }
}

TEST_F(ShippedFiles, BayTapersRunTheFiftyMetresTheRoadsideWidensOver)
{
    // A part kind holds from its control point to the next one, and a taper widens or
    // narrows the roadside by the position modulo 50 m: a taper off those 50 m saws the
    // kerb back and forth.
    auto scenarios = loader.LoadScenarioDatas();
    for (const auto& scenario : *scenarios) {
        const std::vector<double>& points = scenario->Course->Coordinates;
        for (std::size_t i = 0; i + 4 < points.size(); i += 4) {
            int kind = static_cast<int>(points[i + 3]);
            if (kind != 1 && kind != 3)
                continue;
            SCOPED_TRACE(std::to_string(scenario->CourseNumber) + " at " + std::to_string(points[i + 2]));
            EXPECT_EQ(std::fmod(points[i + 2], 50.0), 0.0);
            EXPECT_EQ(points[i + 6] - points[i + 2], 50.0);
        }
    }
}

TEST_F(ShippedFiles, TheDeliveryStampsKeepTheirLabelsInsideTheFrame)
{
    // The stamp is paper with a frame drawn 4 pixels in from its edges: that margin stays paper.
    for (const char* name : {"DeriveryResult_Finished.bmp", "DeriveryResult_Failed.bmp"}) {
        SCOPED_TRACE(name);
        std::string bytes = Bytes(loader.GetBitmapData(std::string("View/") + name));
        std::optional<D3DX::DecodedImage> image = D3DX::DecodeImage(bytes.data(), bytes.size());
        ASSERT_TRUE(image.has_value());
        const std::uint32_t paper = image->texels[0];
        int inked = 0;
        for (int y = 0; y < image->height; ++y)
            for (int x : {0, 1, 2, 3, image->width - 4, image->width - 3, image->width - 2, image->width - 1})
                inked += image->texels[static_cast<std::size_t>(y * image->width + x)] != paper;
        EXPECT_EQ(inked, 0);
    }
}

TEST_F(ShippedFiles, TheIntersectionPavesTheWholeBandTheRoadLeavesToIt)
{
    // The road draws nothing, ground and sidewalks included, over the 10 m sections from
    // 10 m before an intersection to 10 m after it; its cross-section reaches out to half
    // the roadway (10.3 m) + the sidewalk (10 m) + the ground strip (100 m) on each side.
    std::vector<XFileTest::Summary> objects = XFileTest::ReadAll(Bytes(loader.GetObjectData("Crossing.x")));
    float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
    std::vector<const XFileTest::Summary*> pending;
    for (const auto& object : objects)
        pending.push_back(&object);
    while (!pending.empty()) {
        const XFileTest::Summary* object = pending.back();
        pending.pop_back();
        if (object->type == XFile::TID_D3DRMMesh) {
            auto count = XFileTest::ValueAt<std::uint32_t>(object->data, 0);
            for (std::uint32_t i = 0; i < count; ++i) {
                float x = XFileTest::ValueAt<float>(object->data, 4 + 12 * i);
                float z = XFileTest::ValueAt<float>(object->data, 4 + 12 * i + 8);
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minZ = std::min(minZ, z), maxZ = std::max(maxZ, z);
            }
        }
        for (const auto& child : object->children)
            pending.push_back(&child);
    }
    EXPECT_LE(minX, -120.3f);
    EXPECT_GE(maxX, 120.3f);
    EXPECT_LE(minZ, -10.0f);
    EXPECT_GE(maxZ, 10.0f);
}

TEST_F(ShippedFiles, PicturesSoundsAndRuleFiles)
{
    auto scenarios = loader.LoadScenarioDatas();
    auto bikes = loader.LoadBikeDatas();
    auto cars = loader.LoadAmbientCarSpec();
    auto objects = loader.LoadAmbientObjectSpecDatas();
    auto openBgm = [&](const CString& name) { return loader.OpenBgm(name); };
    auto openSound = [&](const CString& name) { return loader.OpenSound(name); };

    ExpectSoundFile(openBgm, scenarios->EndingBgm);
    for (const auto& scenario : *scenarios) {
        ExpectSoundFile(openBgm, scenario->Bgm);
        ExpectPicture(scenario->RoadTexture);
    }
    for (const auto& bike : *bikes) {
        ExpectPicture(bike->PictureFile);
        for (const std::string* sound : {&bike->StartEngineSound, &bike->EngineSound, &bike->StarterSound})
            ExpectSoundFile(openSound, *sound);
    }
    // The sounds the world plays by fixed names.
    for (const char* sound : {"Shutter.wav", "ButtonClick.wav", "Crash.wav", "Crash-Small.wav", "RCWarning.wav",
                              "Train.wav", "Whistle.wav"})
        ExpectSoundFile(openSound, sound);
    for (const auto& object : *objects) {
        if (auto* billboard = dynamic_cast<const CSAO_Billboard*>(object.get()))
            ExpectPicture(billboard->TextureFile);
    }

    std::set<std::string> ruleFiles;
    auto table = loader.LoadCarLogicFileTable();
    for (const auto& [number, name] : table->FileNames)
        ruleFiles.insert(name);
    for (const auto& bus : cars->Buses)
        ruleFiles.insert(bus->LogicFile);
    for (const auto& taxi : cars->Taxis)
        ruleFiles.insert(taxi->LogicFile);
    for (const auto& walker : cars->Walkers)
        ruleFiles.insert(walker->LogicFile);
    for (const char* name : {"WalkerLogic_RunOut.txt", "BikeLogic_Goal.txt", "CarLogic_Direction.txt"})
        ruleFiles.insert(name);
    for (const std::string& name : ruleFiles) {
        try {
            EXPECT_GT(loader.CreateDataSource(name, {}).GetSize(), 0u) << name;
        } catch (CGameDataException* error) {
            ADD_FAILURE() << "missing " << error->FileName;
            error->Delete();
        }
    }
}

} // namespace
