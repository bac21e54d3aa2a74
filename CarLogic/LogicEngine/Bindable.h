#pragma once
// The base of every world object that a rule may name. Interfaces that derive from it do
// so virtually, so one world object can implement several of them and still be one
// IBindable.
//
// Rules ask the same objects through the same few interfaces on every decision pass, so the
// engine moves between the interfaces of an object without a run-time cast: each interface
// answers for itself through the accessor of its name, which every other object answers
// with null. That is the checked cast on the complete object, one virtual call long.

namespace CarLogic {
class IAmbientObject;
class IDrivableObject;
class IAmbientCar;
class IAmbientCarWithDoor;
class ITaxi;
class IBus;
class IRoad;
class ILane;
class ISignal;
class IBusStop;
} // namespace CarLogic

namespace CarLogic::LogicEngine {

class IBindable {
public:
    virtual ~IBindable() = default;

    virtual IAmbientObject* AsAmbientObject() { return nullptr; }
    virtual IDrivableObject* AsDrivableObject() { return nullptr; }
    virtual IAmbientCar* AsAmbientCar() { return nullptr; }
    virtual IAmbientCarWithDoor* AsAmbientCarWithDoor() { return nullptr; }
    virtual ITaxi* AsTaxi() { return nullptr; }
    virtual IBus* AsBus() { return nullptr; }
    virtual IRoad* AsRoad() { return nullptr; }
    virtual ILane* AsLane() { return nullptr; }
    virtual ISignal* AsSignal() { return nullptr; }
    virtual IBusStop* AsBusStop() { return nullptr; }
};

// The object as Interface, or null: one of the accessors above.
template <class Interface>
Interface* InterfaceOf(IBindable& object);

template <>
inline IAmbientObject* InterfaceOf<IAmbientObject>(IBindable& object) { return object.AsAmbientObject(); }
template <>
inline IDrivableObject* InterfaceOf<IDrivableObject>(IBindable& object) { return object.AsDrivableObject(); }
template <>
inline IAmbientCar* InterfaceOf<IAmbientCar>(IBindable& object) { return object.AsAmbientCar(); }
template <>
inline IAmbientCarWithDoor* InterfaceOf<IAmbientCarWithDoor>(IBindable& object)
{
    return object.AsAmbientCarWithDoor();
}
template <>
inline ITaxi* InterfaceOf<ITaxi>(IBindable& object) { return object.AsTaxi(); }
template <>
inline IBus* InterfaceOf<IBus>(IBindable& object) { return object.AsBus(); }
template <>
inline IRoad* InterfaceOf<IRoad>(IBindable& object) { return object.AsRoad(); }
template <>
inline ILane* InterfaceOf<ILane>(IBindable& object) { return object.AsLane(); }
template <>
inline ISignal* InterfaceOf<ISignal>(IBindable& object) { return object.AsSignal(); }
template <>
inline IBusStop* InterfaceOf<IBusStop>(IBindable& object) { return object.AsBusStop(); }

} // namespace CarLogic::LogicEngine
