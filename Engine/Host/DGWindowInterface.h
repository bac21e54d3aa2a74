#pragma once
// The input target: the window hands its mouse and key messages to whichever
// screen (or the game world) is registered. Coordinates are client coordinates.
namespace View {

class CDGWindowInterface {
public:
    virtual ~CDGWindowInterface() = default;
    virtual void OnLButtonDown(int x, int y) = 0;
    virtual void OnLButtonUp(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnRButtonDown(int x, int y) = 0;
    virtual void OnRButtonUp(int x, int y) = 0;
    // key: a virtual-key code.
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) = 0;
    // character: one byte of code page 932 text.
    virtual void OnChar(unsigned character, unsigned repeat, unsigned flags) = 0;
};

} // namespace View
