#pragma once
// The on-screen keyboard for the ranking's user name: Latin letters, digits,
// symbols, hiragana and katakana and six command keys, typed with the mouse or,
// while it is open, the real keyboard. Shown as the child window of its owner.
#include "View/DGWindow.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameData {
class CSoundPlayer;
}

namespace View {

class CSoftwareKeyboard : public CViewBaseDGW<ESoftwareKeyboardEvent, CDGWindow> {
public:
    // Command keys: their codes lie below 32.
    enum Command { Delete = 8, Clear = 12, Enter = 13, Cancel = 27, Right = 28, Left = 29 };

    struct Key {
        int left, top, right, bottom; // relative to the keyboard's origin
        std::string label;
        unsigned code; // a character (double-byte ones lead byte x 256 + trail byte) or a command
    };

    static constexpr int Margin = 16;
    static constexpr int Cell = 20;
    static constexpr int DefaultMaxLength = 16;

    explicit CSoftwareKeyboard(Tavirno::CEventListener<ESoftwareKeyboardEvent>* listener);
    ~CSoftwareKeyboard() override;

    void Open(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool, const std::string& prompt);
    void SetMaxLength(int length) { maxLength_ = length; }
    // Where the beep of a full text plays; none keeps it silent.
    void SetSoundPlayer(GameData::CSoundPlayer* player) { player_ = player; }
    void SetText(const std::string& text);
    std::string GetText() const;
    // Opening phase again, no event chosen, transparent, no text.
    void Reset();

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnLButtonDown(int x, int y) override;
    void OnLButtonUp(int x, int y) override;
    void OnMouseMove(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void OnChar(unsigned character, unsigned repeat, unsigned flags) override;
    void DrawOverlay() override;
    void DrawFade(double darkness) override;

    // A key's press, from either input.
    void PressKey(unsigned code);

    const std::vector<Key>& GetKeys() const { return keys_; }
    // The key under a point relative to the keyboard's origin, or null.
    const Key* KeyAt(int x, int y) const;
    const Key* FindKey(unsigned code) const;
    const std::vector<unsigned>& GetCharacters() const { return text_; }
    int GetCursor() const { return cursor_; }
    int GetMaxLength() const { return maxLength_; }
    const Key* GetHoveredKey() const { return hovered_; }
    int GetWidth() const { return width_; }
    int GetHeight() const { return height_; }

    // Splits code page 932 text into characters.
    static std::vector<unsigned> SplitCharacters(const std::string& text);
    static std::string JoinCharacters(const std::vector<unsigned>& characters);

protected:
    // The text is full: a short tone of the game's own stands in for the system's beep.
    virtual void Beep();

private:
    void LayOutKeys();
    void AddRow(int left, int top, const char* row);
    void PaintKeyboard();
    void RedrawText();

    std::string prompt_;
    std::vector<Key> keys_;
    const Key* pressed_ = nullptr;
    const Key* hovered_ = nullptr;
    std::vector<unsigned> text_;
    std::vector<int> widths_;
    int cursor_ = 0;
    int maxLength_ = DefaultMaxLength;
    unsigned pendingLead_ = 0;
    int width_ = 0;
    int height_ = 0;
    std::unique_ptr<DX8::CSprite> textSprite_;
    std::unique_ptr<DX8::CSprite> caret_;
    std::unique_ptr<DX8::CSprite> highlight_;
    GameData::CSoundPlayer* player_ = nullptr;
};

} // namespace View
