#pragma once
// The world as its own objects see it: the logic engine's view plus what the roadside
// objects, cars, traffic events and sequences ask of the engine.
#include "CarLogic/IVirtualWorld.h"
#include "LibTavirno/SharedPtr.h"

#include <vector>

namespace Engine {

class C2DObject;
class CAmbientObject;
class CBike;
class CCarList;
class CTaxi;
class IArrestEventSource;

// One of the object factory's query vectors (signals, bus stops, taxi passengers, policemen).
using CAmbientObjectVector = std::vector<CSharedPtr<CAmbientObject>>;

class CVirtualWorld : public CarLogic::IVirtualWorld {
public:
    // The nearest empty taxi on the object's side of the road; null when none.
    virtual CSharedPtr<CTaxi> FindEmptyTaxi(C2DObject* object) = 0;
    virtual CBike* GetBike() = 0;
    // The cars running up the road (x < 0) when up is true, else those running down.
    virtual CCarList* GetCarList(bool up) = 0;
    virtual CAmbientObjectVector& GetBusStops() = 0;
    // An object made at run time: a roadside object that the up-side traffic respects.
    virtual void AddObject(CSharedPtr<CAmbientObject> object) = 0;
    // Made by the factory from (number, x, y, parameter) and added to the roadside objects.
    virtual CSharedPtr<CAmbientObject> CreateAmbientObject(int type, double x, double y, double parameter) = 0;
    // Takes the object out of every list of the world.
    virtual void RemoveObject(CAmbientObject* object) = 0;
    // The shared handle of a waiting taxi passenger, null when the object is none.
    virtual CSharedPtr<CAmbientObject> GetTaxiPassenger(CAmbientObject* object) = 0;
    // The nearest object in the window cx ± width/2 across and y1..y2 along, from the
    // searcher's y; never the searcher. The lanes answer their search with it.
    virtual CSharedPtr<CarLogic::IAmbientObject> FindAmbientObject(CarLogic::IAmbientObject* searcher, bool up,
                                                                   double centerX, double width, double y1,
                                                                   double y2) = 0;
    // True while a start, arrest, crash or ending sequence runs.
    virtual bool IsDirectionActive() = 0;
    // Stops the bike for an offence that the source describes.
    virtual void StartArrest(IArrestEventSource* source) = 0;
    // False off the plain road or where a roadside object reaching the left edge stands.
    virtual bool IsFreeAt(double x, double y) = 0;
};

} // namespace Engine
