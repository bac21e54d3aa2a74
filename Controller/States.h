/*
 * Declares the states of the game flow. Most derive from CStateBase, which makes their screen on
 * begin, draws it each frame and releases it on end; each adds its own Begin and OnEvent. The
 * start menu is a plain CState: its dialog shows with the main window hidden, so it asks for no
 * frames. CNextGameState and CExitAppState have no screen at all and act entirely in Begin. All of
 * them hold the controller without owning it, and each moves on by handing a new state to
 * ChangeState.
 */
#pragma once
// The screens of the game flow, each a state that makes its screen, waits for the
// screen's one event and requests the next state.
#include "Controller/StateBase.h"
#include "LibTavirno/Progress.h"

#include <memory>

namespace Controller {

class CStartMenuState : public CState, public Tavirno::CEventListener<Tavirno::EStartMenuEvent> {
public:
    CStartMenuState(CController* controller, bool skipMenu) : m_controller(controller), m_skipMenu(skipMenu) {}
    // Only the Dialog flag is set: there are no idle frames and no Direct3D scene while the menu
    // shows.
    int GetFlags() override { return Dialog; }
    void Begin() override;
    void End() override;
    void Update(double) override {}
    void OnEvent(Tavirno::EStartMenuEvent event) override;

private:
    CController* m_controller;
    // When set, Begin starts the game at once instead of waiting for the player.
    bool m_skipMenu;
    // The dialog view is created in Begin and destroyed in End.
    std::unique_ptr<CStartMenuScreen> m_view;
};

class COrderState : public CStateBase<Tavirno::EOrderEvent> {
public:
    // Each screen state draws a Direct3D scene and asks for a frame on every idle call.
    explicit COrderState(CController* controller) : CStateBase(controller, WantsFrames | Direct3D) {}
    void Begin() override;
    void Update(double clock) override;
    void OnEvent(Tavirno::EOrderEvent event) override;
};

class CConfigState : public CStateBase<Tavirno::EConfigEvent> {
public:
    explicit CConfigState(CController* controller);
    void Begin() override;
    void End() override;
    void OnEvent(Tavirno::EConfigEvent event) override;

private:
    // The window mode as it was when the settings screen was opened.
    bool m_windowMode;
    // Set only by OK, so End reacts to a changed mode only when it was saved.
    bool m_okPressed = false;
};

class CResultsState : public CStateBase<Tavirno::EResultsEvent> {
public:
    explicit CResultsState(CController* controller) : CStateBase(controller, WantsFrames | Direct3D) {}
    void Begin() override;
    void OnEvent(Tavirno::EResultsEvent event) override;
};

class CBikeSelectState : public CStateBase<Tavirno::CBikeSelectEvent> {
public:
    explicit CBikeSelectState(CController* controller) : CStateBase(controller, WantsFrames | Direct3D) {}
    void Begin() override;
    void Update(double clock) override;
    void OnEvent(Tavirno::CBikeSelectEvent event) override;
};

class CDeliveryResultState : public CStateBase<Tavirno::EDeliveryResultEvent> {
public:
    explicit CDeliveryResultState(CController* controller) : CStateBase(controller, WantsFrames | Direct3D) {}
    void Begin() override;
    void Update(double clock) override;
    void OnEvent(Tavirno::EDeliveryResultEvent event) override;
};

// Commits the finished order and moves on at once; it has no frames of its own.
class CNextGameState : public CState {
public:
    explicit CNextGameState(CController* controller) : m_controller(controller) {}
    // Direct3D without WantsFrames: the state changes away in Begin before any frame is needed.
    int GetFlags() override { return Direct3D; }
    void Begin() override;
    void End() override {}
    void Update(double) override {}

private:
    CController* m_controller;
};

class CEndState : public CStateBase<Tavirno::EEndEvent> {
public:
    explicit CEndState(CController* controller) : CStateBase(controller, WantsFrames | Direct3D) {}
    void Begin() override;
    void End() override;
    void Update(double clock) override;
    void OnEvent(Tavirno::EEndEvent event) override;
};

class CExitAppState : public CState {
public:
    explicit CExitAppState(CController* controller) : m_controller(controller) {}
    // No flags: no frames, no scene and no dialog.
    int GetFlags() override { return 0; }
    // Closes the window, which deletes this state: nothing of it may be touched afterwards.
    void Begin() override
    {
        Tavirno::NoteProgress("screen exit");
        m_controller->CloseWindow();
    }
    void End() override {}
    void Update(double) override {}

private:
    CController* m_controller;
};

} // namespace Controller
