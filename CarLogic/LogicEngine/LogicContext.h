#pragma once
// The state of one driven object that every built-in sees: the world, the object, its rule
// set, the judgements of the current decision pass and the terms it memorised, which outlive
// the pass.
#include "CarLogic/IVirtualWorld.h"
#include "CarLogic/LogicEngine/RuleSet.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace CarLogic::LogicEngine {

class CLogicContext {
public:
    CLogicContext(IVirtualWorld* world, IDrivableObject* self, CSharedPtr<CRuleSet> ruleSet)
        : world(world), self(self), ruleSet(std::move(ruleSet))
    {
    }

    // The term memorised under key, or null.
    CSharedPtr<ITerm> FindMemorized(const CString& key) const;
    // The same without copying the key or the handle.
    const CSharedPtr<ITerm>* FindMemorizedSlot(std::string_view key) const
    {
        auto entry = memorized.find(key);
        return entry == memorized.end() ? nullptr : &entry->second;
    }
    void ClearJudgements();

    // Binders that resolution gives Self and CurrentLane, kept between queries: the object
    // never changes and its lane seldom does.
    const CSharedPtr<ITerm>& SelfBinder();
    // The binder of the lane under the object; null when it is on none.
    const CSharedPtr<ITerm>* CurrentLaneBinder();
    // A binder of object for a built-in's result. The context keeps the binders it made: one
    // that binds object already is handed out as it is, terms never changing, and one that
    // nothing else holds is handed out again for another object, so that the objects a pass
    // finds take no heap.
    template <class Interface>
    CSharedPtr<ITerm> BinderOf(const CSharedPtr<Interface>& object)
    {
        return BinderOfObject(CSharedPtr<IBindable>(object));
    }

    // A decision pass runs between these. Nothing moves while it runs, so an object search
    // that the pass asks again finds what it found the first time; EndPass forgets the
    // searches, releases the binders and keeps no object alive.
    void BeginPass()
    {
        searches_.clear(); // what an unfinished pass left is forgotten
        inPass_ = true;
    }
    void EndPass()
    {
        inPass_ = false;
        searches_.clear(); // first: the searches hold binders
        if (!binders_.empty())
            ReleaseBinders();
    }
    // Whether a decision pass runs: its table then holds Self and the lane under the object
    // from its start, and nothing moves that would change them.
    bool InPass() const { return inPass_; }
    // The binder of the object that ask() finds in [lower, upper] of the strip or lane choice
    // of source, null when it finds none. Within a pass a search asked before is answered as
    // it was, found or not.
    template <class Ask>
    CSharedPtr<ITerm> SearchOnce(const void* source, int choice, float lower, float upper, Ask ask)
    {
        if (!inPass_)
            return BinderOfFound(ask());
        for (const CSearch& search : searches_) {
            if (search.source == source && search.choice == choice && search.lower == lower && search.upper == upper)
                return search.binder;
        }
        return searches_.emplace_back(source, choice, lower, upper, BinderOfFound(ask())).binder;
    }

    IVirtualWorld* world; // not owned
    IDrivableObject* self; // not owned
    CSharedPtr<CRuleSet> ruleSet;
    CSharedPtr<ITerm> higherJudgement;
    CSharedPtr<ITerm> moveJudgement;
    CSharedPtr<ITerm> speedJudgement;
    // Byte-wise key order; looked up by any text without making a string of it.
    std::map<std::string, CSharedPtr<ITerm>, std::less<>> memorized;

private:
    CSharedPtr<ITerm> BinderOfObject(CSharedPtr<IBindable> object);
    // Lets go of the objects of the kept binders that nothing else holds.
    void ReleaseBinders();
    CSharedPtr<ITerm> BinderOfFound(const CSharedPtr<IAmbientObject>& found)
    {
        return found ? BinderOf(found) : CSharedPtr<ITerm>();
    }

    CSharedPtr<ITerm> selfBinder_;
    CSharedPtr<ITerm> laneBinder_;
    std::vector<CSharedPtr<ITerm>> binders_;
    struct CSearch {
        const void* source;
        int choice;
        float lower;
        float upper;
        CSharedPtr<ITerm> binder; // null: nothing found
    };
    std::vector<CSearch> searches_;
    bool inPass_ = false;
};

} // namespace CarLogic::LogicEngine
