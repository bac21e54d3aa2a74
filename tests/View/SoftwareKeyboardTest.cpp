// The on-screen keyboard: its layout, typing with the mouse and the real keyboard,
// the length limit in characters, code page 932 text, and its two events.
#include "ViewFixture.h"

#include "Platform/Win32/User.h"
#include "View/SoftwareKeyboard.h"

using namespace View;

namespace {

// Replaces the sound with a counter so a test can assert how many times typing was refused (over
// the length limit) and that legal edits never beep.
class BeepCountingKeyboard : public CSoftwareKeyboard {
public:
    using CSoftwareKeyboard::CSoftwareKeyboard;
    int beeps = 0;

protected:
    void Beep() override { ++beeps; }
};

class SoftwareKeyboardTest : public ViewTest {
protected:
    // The keyboard gets the fixture's recording listener, so every event it raises lands in
    // listener.events in the order raised.
    SoftwareKeyboardTest() : keyboard(&listener)
    {
        keyboard.Open(wrapper.get(), &pool, "ユーザ名を入力してください");
        // Update, then 300 units of `now`, then Update again: the cancel test below asserts that
        // this same sequence ends in the Active phase, so every test starts on a keyboard that
        // accepts input.
        keyboard.Update();
        now += 300;
        keyboard.Update();
    }

    // Clicks the key of that code, as the window's client coordinates give it.
    void Type(unsigned code)
    {
        const CSoftwareKeyboard::Key* key = keyboard.FindKey(code);
        ASSERT_NE(key, nullptr) << code;
        // Key rectangles are relative to the keyboard, so the keyboard's own left and top are
        // added; the 5-pixel offset lands inside a key that is 20 wide.
        Click(keyboard, keyboard.GetLeft() + key->left + 5, keyboard.GetTop() + key->top + 5);
    }

    RecordingListener<ESoftwareKeyboardEvent> listener;
    BeepCountingKeyboard keyboard;
};

// For a double-byte character the first split code holds both bytes, e.g. "ア" gives one value, not
// two.
unsigned Code(const char* character) { return CSoftwareKeyboard::SplitCharacters(character).at(0); }

TEST_F(SoftwareKeyboardTest, KeysAreLaidOutInTheirBlocks)
{
    struct Case {
        const char* character;
        int left, top;
    };
    // Block starts step by 103 (16, 119, 222), and keys within a block step by 40 across and 20 or
    // 40 down.
    const Case cases[] = {
        {"A", 16, 60},       {"Z", 16, 160},       {"a", 119, 60},  {"0", 222, 60},       {"_", 262, 120},
        {"|", 302, 160},     {"$", 325, 60},       {"<", 365, 120}, {"あ", 16, 183},       {"ゆ", 56, 323},
        {"ん", 96, 363},      {"ぁ", 119, 183},     {"ー", 119, 343}, {"ア", 222, 183},      {"ヴ", 345, 343},
    };
    for (const Case& c : cases) {
        const CSoftwareKeyboard::Key* key = keyboard.FindKey(Code(c.character));
        ASSERT_NE(key, nullptr) << c.character;
        EXPECT_EQ(key->left, c.left) << c.character;
        EXPECT_EQ(key->top, c.top) << c.character;
        // Every character key is 20 wide whatever block it sits in.
        EXPECT_EQ(key->right - key->left, 20);
    }
    // Full-width spaces leave their cells empty; half-width spaces are keys.
    EXPECT_EQ(keyboard.KeyAt(36, 323), nullptr);
    ASSERT_NE(keyboard.KeyAt(282, 125), nullptr);
    EXPECT_EQ(keyboard.KeyAt(282, 125)->code, ' ');
    // Command keys share one row, OK against the right end of the key area.
    const CSoftwareKeyboard::Key* ok = keyboard.FindKey(CSoftwareKeyboard::Enter);
    const CSoftwareKeyboard::Key* back = keyboard.FindKey(CSoftwareKeyboard::Left);
    EXPECT_EQ(ok->top, 392);
    EXPECT_EQ(ok->right - ok->left, 80);
    // 425 is 441 minus 16, so OK keeps the same 16-pixel margin on the right that the back key
    // keeps on the left.
    EXPECT_EQ(ok->right, 425);
    EXPECT_EQ(back->left, 16);
    EXPECT_EQ(keyboard.GetWidth(), 441);
    // Centred in a 640-wide area by integer division: (640 − 441) / 2 = 99.
    EXPECT_EQ(keyboard.GetLeft(), (640 - 441) / 2);
}

TEST_F(SoftwareKeyboardTest, TypingInsertsAtTheCursor)
{
    // Trace: "A" cursor 1, "Aあ" cursor 2, Left to 1, 'b' inserted there gives "Abあ" with the
    // cursor after it at 2.
    Type('A');
    Type(Code("あ"));
    Type(CSoftwareKeyboard::Left);
    Type('b');
    EXPECT_EQ(keyboard.GetText(), "Abあ");
    EXPECT_EQ(keyboard.GetCursor(), 2);
    Type(CSoftwareKeyboard::Delete);
    EXPECT_EQ(keyboard.GetText(), "Aあ");
    EXPECT_EQ(keyboard.GetCursor(), 2) << "the cursor keeps its place, within the shorter text";
    Type(CSoftwareKeyboard::Right);
    EXPECT_EQ(keyboard.GetCursor(), 2) << "not beyond the end";
    Type(CSoftwareKeyboard::Left);
    Type(CSoftwareKeyboard::Left);
    // Two Lefts from 2 put the cursor at 0, where Delete has nothing before it to remove.
    Type(CSoftwareKeyboard::Delete);
    EXPECT_EQ(keyboard.GetText(), "Aあ") << "nothing before the cursor";
    Type(CSoftwareKeyboard::Clear);
    EXPECT_EQ(keyboard.GetText(), "");
    EXPECT_EQ(keyboard.GetCursor(), 0);
    // On empty text Left, Delete and Clear change nothing, and the beep count below shows none of
    // them counts as refused.
    Type(CSoftwareKeyboard::Left);
    Type(CSoftwareKeyboard::Delete);
    Type(CSoftwareKeyboard::Clear);
    EXPECT_EQ(keyboard.GetCursor(), 0);
    EXPECT_EQ(keyboard.GetText(), "");
    EXPECT_EQ(keyboard.beeps, 0);
}

TEST_F(SoftwareKeyboardTest, TheLimitCountsCharactersNotBytes)
{
    // The limit is checked against GetCharacters, not the byte string.
    keyboard.SetMaxLength(10);
    for (int i = 0; i < 10; ++i)
        Type(Code("ア"));
    EXPECT_EQ(keyboard.GetCharacters().size(), 10u);
    // Each katakana is two bytes in code page 932: 10 characters, 20 bytes.
    EXPECT_EQ(keyboard.GetText().size(), 20u);
    Type('X');
    EXPECT_EQ(keyboard.beeps, 1);
    EXPECT_EQ(keyboard.GetCharacters().size(), 10u);
    // Typing from the real keyboard is refused at the limit the same way, with a second beep.
    keyboard.OnChar('x', 1, 0);
    EXPECT_EQ(keyboard.beeps, 2);
}

TEST_F(SoftwareKeyboardTest, APressOnOneKeyAndReleaseOnAnotherTypesNothing)
{
    const CSoftwareKeyboard::Key* a = keyboard.FindKey('A');
    const CSoftwareKeyboard::Key* b = keyboard.FindKey('B');
    int left = keyboard.GetLeft(), top = keyboard.GetTop();
    keyboard.OnLButtonDown(left + a->left + 5, top + a->top + 5);
    // The release lands on B, so the press on A is not completed and no key is typed.
    keyboard.OnLButtonUp(left + b->left + 5, top + b->top + 5);
    EXPECT_EQ(keyboard.GetText(), "");
    // The press was forgotten: a release on A alone types nothing either.
    keyboard.OnLButtonUp(left + a->left + 5, top + a->top + 5);
    EXPECT_EQ(keyboard.GetText(), "");
    // Hovering follows the pointer.
    keyboard.OnMouseMove(left + b->left + 1, top + b->top + 1);
    EXPECT_EQ(keyboard.GetHoveredKey(), b);
}

TEST_F(SoftwareKeyboardTest, SetTextSplitsCodePage932)
{
    // A lead byte without a valid trail byte is a character by itself.
    const std::string text = std::string("Aアイ") + "\x82" + "\x20" + "\x81";
    // 0x82 followed by 0x20 does not form a pair, so both stand alone, and the final 0x81 has no
    // byte after it at all; the cursor ends after all 6 characters.
    keyboard.SetText(text);
    EXPECT_EQ(keyboard.GetCharacters(),
              (std::vector<unsigned>{'A', Code("ア"), Code("イ"), 0x82, 0x20, 0x81}));
    EXPECT_EQ(keyboard.GetCursor(), 6);
    // Splitting keeps every byte, so joining the characters gives back the exact input.
    EXPECT_EQ(keyboard.GetText(), text);
    // The table shift-JIS byte 0x5C inside a double-byte character stays part of it.
    keyboard.SetText("ソ表");
    // Each code is lead byte times 256 plus trail byte; the trail 0x5C is not split off as a
    // character of its own.
    EXPECT_EQ(keyboard.GetCharacters(), (std::vector<unsigned>{0x835C, 0x955C}));
}

TEST_F(SoftwareKeyboardTest, TheRealKeyboardTypesAndCommands)
{
    const char* kana = "カ";
    keyboard.OnChar('Q', 1, 0);
    // The two bytes of one double-byte character arrive as two separate OnChar calls and are
    // joined into one character; the tab after them types nothing.
    keyboard.OnChar(static_cast<unsigned char>(kana[0]), 1, 0);
    keyboard.OnChar(static_cast<unsigned char>(kana[1]), 1, 0);
    keyboard.OnChar('\t', 1, 0);
    EXPECT_EQ(keyboard.GetText(), "Qカ");
    keyboard.OnKeyDown(Win32::VK_LEFT, 1, 0);
    // Left moves the cursor between Q and カ, and Back removes the Q before it.
    keyboard.OnKeyDown(Win32::VK_BACK, 1, 0);
    EXPECT_EQ(keyboard.GetText(), "カ");
    keyboard.OnKeyDown(Win32::VK_RIGHT, 1, 0);
    EXPECT_EQ(keyboard.GetCursor(), 1);
    keyboard.OnKeyDown(Win32::VK_RETURN, 1, 0);
    keyboard.OnKeyDown(Win32::VK_ESCAPE, 1, 0);
    Close(keyboard);
    // Only one event is recorded although both Return and Escape were pressed after each other.
    EXPECT_EQ(listener.events, std::vector<ESoftwareKeyboardEvent>{KeyboardEnter});
}

TEST_F(SoftwareKeyboardTest, CancelByKeyOrRightButtonAndResetForTheNextTime)
{
    for (bool rightButton : {false, true}) {
        // Clearing first means the second round's expectation also proves that the right button
        // pressed during Opening in the first round raised nothing.
        listener.events.clear();
        Type('A');
        if (rightButton)
            keyboard.OnRButtonDown(0, 0);
        else
            Type(CSoftwareKeyboard::Cancel);
        Close(keyboard);
        EXPECT_EQ(listener.events, std::vector<ESoftwareKeyboardEvent>{KeyboardCancel});
        // Reset brings the keyboard back to Opening with empty text, so it can be shown again
        // without a fresh Open.
        keyboard.Reset();
        EXPECT_EQ(keyboard.GetPhase(), keyboard.Opening);
        EXPECT_EQ(keyboard.GetText(), "");
        keyboard.OnRButtonDown(0, 0); // while opening: no event
        keyboard.Update();
        now += 300;
        keyboard.Update();
        ASSERT_EQ(keyboard.GetPhase(), keyboard.Active);
    }
}

} // namespace
