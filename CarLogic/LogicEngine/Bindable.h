#pragma once
// The base of every world object that a rule may name. Interfaces that derive from it do
// so virtually, so one world object can implement several of them and still be one
// IBindable; the engine moves between its interfaces by checked casts.

namespace CarLogic::LogicEngine {

class IBindable {
public:
    virtual ~IBindable() = default;
};

} // namespace CarLogic::LogicEngine
