/*
 * Declares the state for one delivery run. It owns the game world through m_world and receives the
 * world's game events as its listener. It asks for a frame on every idle call with a Direct3D
 * scene, and it takes device loss and reset.
 */
#pragma once
// One delivery run: the game world in place of a screen.
#include "Controller/Controller.h"
#include "Controller/Screens.h"
#include "Controller/State.h"

#include <memory>

namespace Controller {

class CGameState : public CState, public Tavirno::CEventListener<Tavirno::EGameEvent> {
public:
    explicit CGameState(CController* controller) : m_controller(controller) {}
    int GetFlags() override { return WantsFrames | Direct3D; }
    void Begin() override;
    void End() override;
    void Update(double clock) override;
    void OnLostDevice() override;
    void OnResetDevice(IDirect3DDevice8* device) override;
    void OnEvent(Tavirno::EGameEvent event) override;

private:
    void ShowLoadingPicture();

    CController* m_controller;
    // The world is owned here and is deleted with the state or when the pointer is reset.
    std::unique_ptr<CGameWorld> m_world;
};

} // namespace Controller
