#pragma once
// A view of the game flow as the screen its state drives: the views' own operations
// under the names the states call.
#include "Controller/Screens.h"

#include <memory>

namespace Controller {

template <typename ViewClass, typename Event, typename Screen = CEventScreen<Event>>
class CViewScreen : public Screen {
public:
    explicit CViewScreen(ViewClass* view) : m_view(view) {}
    void Create(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override { m_view->Create(device, pool); }
    void Update() override { m_view->Update(); }
    void ReleaseBackground() override { m_view->ReleaseBackground(); }
    void OnLostDevice() override { m_view->OnLostDevice(); }
    void OnResetDevice() override { m_view->OnResetDevice(); }
    View::CDGWindowInterface* GetInputTarget() override { return m_view.get(); }
    void SetListener(Tavirno::CEventListener<Event>* listener) override { m_view->SetListener(listener); }

protected:
    std::unique_ptr<ViewClass> m_view;
};

} // namespace Controller
