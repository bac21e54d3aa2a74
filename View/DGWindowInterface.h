#pragma once
// The input target: the main window hands its mouse and key messages to whichever
// screen or world registered itself. Coordinates are client coordinates.

namespace View {

class CDGWindowInterface {
public:
    virtual ~CDGWindowInterface() = default;
    virtual void OnLButtonDown(int x, int y) = 0;
    virtual void OnLButtonUp(int x, int y) = 0;
    virtual void OnMouseMove(int x, int y) = 0;
    virtual void OnRButtonDown(int x, int y) = 0;
    virtual void OnRButtonUp(int x, int y) = 0;
    virtual void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) = 0;
    virtual void OnChar(unsigned character, unsigned repeat, unsigned flags) = 0;
};

} // namespace View
