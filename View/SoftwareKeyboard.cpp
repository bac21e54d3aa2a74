/*
 * An on-screen keyboard window for CP932 text. The text is kept as one code per character, and a
 * double-byte character is packed as its lead byte shifted left by 8 ORed with its trail byte. The
 * constructor's LayOutKeys builds the key rectangles from the Latin and kana tables and the
 * command keys. PaintKeyboard paints those keys into the background, and RedrawText repaints the
 * text line and measures each character for the caret. Clicks, editing keys and typed characters
 * all go through PressKey, which edits the text or raises KeyboardEnter or KeyboardCancel to the
 * listener.
 */
#include "View/SoftwareKeyboard.h"

#include "Bitmap/MemoryDC.h"
#include "DX8/Sprite.h"
#include "Platform/Win32/CodePage.h"
#include "Platform/Win32/User.h"
#include "View/ClickSound.h"

namespace View {

using namespace Win32;

namespace {

constexpr const char* KeyboardFace = "ＭＳ Ｐゴシック";
// The Latin and kana tables share this column step, so column c starts at Margin + 103·c.
constexpr int ColumnStep = 103;
constexpr int LatinTop = CSoftwareKeyboard::Margin + 44;
constexpr int KanaTop = LatinTop + 123;
constexpr int CommandTop = KanaTop + 209;
constexpr int PromptTop = CSoftwareKeyboard::Margin;
constexpr int TextTop = CSoftwareKeyboard::Margin + 21;
// The 22 Latin rows fill columns six rows deep: columns 0 to 2 hold six rows each and column 3
// holds four.
constexpr int LatinRowsPerColumn = 6;
// AddRow skips full-width spaces but still gives them a cell, leaving a gap where they stand.
constexpr unsigned FullWidthSpace = 0x8140;
constexpr float CaretAlpha = 0.8f;
constexpr float HighlightAlpha = 0.5f;

const char* const LatinRows[] = {
    "ABCDE", "FGHIJ", "KLMNO", "PQRST", "UVWXY", "Z", "abcde", "fghij", "klmno", "pqrst", "uvwxy",
    "z",     "01234", "56789", "+-*/=", ",._  ", "'\"^~`", "!#%&|", "$\\:;@", "?",    "()[]",  "{}<>",
};

const char* const KanaColumns[4][10] = {
    {"あいうえお", "かきくけこ", "さしすせそ", "たちつてと", "なにぬねの", "はひふへほ", "まみむめも", "や　ゆ　よ",
     "らりるれろ", "わ　を　ん"},
    {"ぁぃぅぇぉ", "がぎぐげご", "ざじずぜぞ", "だぢづでど", "", "ばびぶべぼ", "ぱぴぷぺぽ", "ゃゅょっ", "ー", ""},
    {"アイウエオ", "カキクケコ", "サシスセソ", "タチツテト", "ナニヌネノ", "ハヒフヘホ", "マミムメモ", "ヤ　ユ　ヨ",
     "ラリルレロ", "ワ　ヲ　ン"},
    {"ァィゥェォ", "ガギグゲゴ", "ザジズゼゾ", "ダヂヅデド", "", "バビブベボ", "パピプペポ", "ャュョッ", "ーヴ", ""},
};

// cells is the key's width in Cell units. Keys with right set are laid out from the right edge of
// the key area.
struct CommandKey {
    const char* label;
    int cells;
    bool right;
    unsigned code;
};

const CommandKey CommandKeys[] = {
    {"戻る", 2, false, CSoftwareKeyboard::Left},    {"進む", 2, false, CSoftwareKeyboard::Right},
    {"削除", 2, false, CSoftwareKeyboard::Delete},  {"クリア", 3, false, CSoftwareKeyboard::Clear},
    {"キャンセル", 4, true, CSoftwareKeyboard::Cancel}, {"OK", 4, true, CSoftwareKeyboard::Enter},
};
constexpr int CommandGap = 4;

// A code above 0xFF becomes two bytes, high byte first; any other code becomes one byte.
std::string CharacterText(unsigned character)
{
    std::string text;
    if (character > 0xFF)
        text += static_cast<char>(character >> 8);
    text += static_cast<char>(character & 0xFF);
    return text;
}

} // namespace

CSoftwareKeyboard::CSoftwareKeyboard(Tavirno::CEventListener<ESoftwareKeyboardEvent>* listener)
    : CViewBaseDGW({}, 18, false, KeyboardFace)
{
    SetListener(listener);
    LayOutKeys();
}

CSoftwareKeyboard::~CSoftwareKeyboard() = default;

std::vector<unsigned> CSoftwareKeyboard::SplitCharacters(const std::string& text)
{
    std::vector<unsigned> characters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        auto byte = static_cast<unsigned char>(text[i]);
        // A lead byte starts a double-byte character only when a trail byte follows. A lone lead
        // at the end, or one before a non-trail byte, stays a character of its own.
        if (IsCp932Lead(byte) && i + 1 < text.size() && IsCp932Trail(static_cast<unsigned char>(text[i + 1]))) {
            characters.push_back(byte << 8 | static_cast<unsigned char>(text[i + 1]));
            ++i;
        } else {
            characters.push_back(byte);
        }
    }
    return characters;
}

std::string CSoftwareKeyboard::JoinCharacters(const std::vector<unsigned>& characters)
{
    std::string text;
    for (unsigned character : characters)
        text += CharacterText(character);
    return text;
}

void CSoftwareKeyboard::AddRow(int left, int top, const char* row)
{
    int x = left;
    for (unsigned character : SplitCharacters(row)) {
        if (character != FullWidthSpace)
            keys_.push_back(Key{x, top, x + Cell, top + Cell, CharacterText(character), character});
        x += Cell;
    }
}

void CSoftwareKeyboard::LayOutKeys()
{
    keys_.clear();
    for (std::size_t row = 0; row < std::size(LatinRows); ++row) {
        int column = static_cast<int>(row) / LatinRowsPerColumn;
        // Example: row 8 ("klmno") goes to column 1 at its row 2, so its top is LatinTop + 2·Cell.
        AddRow(Margin + column * ColumnStep, LatinTop + static_cast<int>(row) % LatinRowsPerColumn * Cell, LatinRows[row]);
    }
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 10; ++row)
            AddRow(Margin + column * ColumnStep, KanaTop + row * Cell, KanaColumns[column][row]);

    // The rightmost key edge sets the keyboard's width and where the right-aligned command keys
    // end.
    int keyAreaRight = 0;
    for (const Key& key : keys_)
        keyAreaRight = std::max(keyAreaRight, key.right);
    int leftX = Margin;
    int rightX = keyAreaRight;
    // The table is walked in reverse, so OK is placed at the right edge and Cancel to its left,
    // with CommandGap between them.
    for (auto it = std::rbegin(CommandKeys); it != std::rend(CommandKeys); ++it)
        if (it->right) {
            rightX -= it->cells * Cell;
            keys_.push_back(Key{rightX, CommandTop, rightX + it->cells * Cell, CommandTop + Cell, it->label, it->code});
            rightX -= CommandGap;
        }
    for (const CommandKey& command : CommandKeys)
        if (!command.right) {
            keys_.push_back(Key{leftX, CommandTop, leftX + command.cells * Cell, CommandTop + Cell, command.label,
                                command.code});
            leftX += command.cells * Cell + CommandGap;
        }
    // The picture spans the key area plus a margin on the right, and ends a margin below the
    // command row.
    width_ = keyAreaRight + Margin;
    height_ = CommandTop + Cell + Margin;
}

void CSoftwareKeyboard::Open(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool, const std::string& prompt)
{
    prompt_ = prompt;
    // PaintKeyboard reads prompt_, so it must be set before the keyboard is painted.
    Create(device, pool);
}

void CSoftwareKeyboard::OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool*)
{
    PaintKeyboard();
    // Centred on a 640 by 480 screen.
    SetOrigin((640 - width_) / 2, (480 - height_) / 2);
    caret_.reset(device->CreateSprite(3, Cell));
    caret_->SetColor(0xFF000000);
    caret_->SetAlpha(CaretAlpha);
    highlight_.reset(device->CreateSprite(Cell, Cell));
    highlight_->SetColor(0xFFFFC000);
    highlight_->SetAlpha(HighlightAlpha);
    // Reset also calls DrawFade(1.0), which sets every sprite's alpha to 0, so the keyboard starts
    // fully faded out.
    Reset();
}

void CSoftwareKeyboard::PaintKeyboard()
{
    CMemoryDC picture(width_, height_);
    HDC dc = picture.GetSafeHdc();
    picture.FillSolidRect(RECT{0, 0, width_, height_}, RGB(224, 224, 232));
    HGDIOBJ previousBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Rectangle(dc, 0, 0, width_, height_);
    Rectangle(dc, Margin, TextTop, width_ - Margin, TextTop + Cell);
    for (const Key& key : keys_)
        Rectangle(dc, key.left, key.top, key.right, key.bottom);
    SelectObject(dc, previousBrush);
    for (const Key& key : keys_)
        DrawTextBox(dc, key.left, key.top, key.right - key.left, key.bottom - key.top, key.label, RGB(0, 0, 0),
                    DT_CENTER | DT_VCENTER);
    DrawTextBox(dc, Margin, PromptTop, width_ - 2 * Margin, Cell, prompt_, RGB(0, 0, 0), DT_LEFT);
    SetBackground(CreateSprite(picture));
}

void CSoftwareKeyboard::RedrawText()
{
    if (!GetFont())
        return;
    // The text image is 4 pixels narrower and 2 shorter than the text box. DrawOverlay draws it 2
    // pixels right and 1 pixel down, so it sits inside the box's border.
    int width = width_ - 2 * Margin - 4;
    CMemoryDC picture(width, Cell - 2);
    picture.FillSolidRect(RECT{0, 0, width, Cell - 2}, RGB(255, 255, 255));
    HGDIOBJ previousFont = picture.SelectObject(GetFont());
    widths_.clear();
    // Each character is measured on its own in the keyboard font. DrawOverlay sums the widths
    // before the cursor to place the caret.
    for (unsigned character : text_) {
        std::string one = CharacterText(character);
        widths_.push_back(picture.GetTextExtent(one.c_str(), static_cast<int>(one.size())).cx);
    }
    picture.SelectObject(previousFont);
    DrawTextBox(picture.GetSafeHdc(), 0, 0, width, Cell - 2, GetText(), RGB(0, 0, 0), DT_LEFT | DT_VCENTER);
    // Without a device the widths are still measured, but no sprite is made.
    if (GetDevice())
        textSprite_.reset(CreateSprite(picture));
}

void CSoftwareKeyboard::SetText(const std::string& text)
{
    text_ = SplitCharacters(text);
    cursor_ = static_cast<int>(text_.size());
    RedrawText();
}

std::string CSoftwareKeyboard::GetText() const { return JoinCharacters(text_); }

void CSoftwareKeyboard::Reset()
{
    ResetPhase();
    pressed_ = nullptr;
    pendingLead_ = 0;
    text_.clear();
    cursor_ = 0;
    RedrawText();
    DrawFade(1.0);
}

void CSoftwareKeyboard::PressKey(unsigned code)
{
    int length = static_cast<int>(text_.size());
    // Every code from 32 upward is inserted as a character, so a command code must be below 32 to
    // reach the switch.
    if (code >= 32) {
        // maxLength_ counts characters, not bytes, so a double-byte kana counts once. A full text
        // beeps instead of growing.
        if (length >= maxLength_) {
            Beep();
            return;
        }
        text_.insert(text_.begin() + cursor_, code);
        ++cursor_;
        RedrawText();
        return;
    }
    switch (code) {
    case Delete:
        // Delete removes the character before the cursor, like Backspace; at position 0 it does
        // nothing.
        if (cursor_ > 0 && cursor_ <= length) {
            text_.erase(text_.begin() + cursor_ - 1);
            cursor_ = std::min(cursor_, static_cast<int>(text_.size()));
            RedrawText();
        }
        break;
    case Clear:
        if (!text_.empty()) {
            text_.clear();
            cursor_ = 0;
            RedrawText();
        }
        break;
    case Enter: ChooseEvent(KeyboardEnter); break;
    case Cancel: ChooseEvent(KeyboardCancel); break;
    // Right and Left keep the cursor within 0 to the text length.
    case Right: cursor_ = std::min(cursor_ + 1, length); break;
    case Left: cursor_ = std::max(cursor_ - 1, 0); break;
    default: break;
    }
}

const CSoftwareKeyboard::Key* CSoftwareKeyboard::KeyAt(int x, int y) const
{
    for (const Key& key : keys_)
        if (x >= key.left && x < key.right && y >= key.top && y < key.bottom)
            return &key;
    return nullptr;
}

const CSoftwareKeyboard::Key* CSoftwareKeyboard::FindKey(unsigned code) const
{
    for (const Key& key : keys_)
        if (key.code == code)
            return &key;
    return nullptr;
}

void CSoftwareKeyboard::OnLButtonDown(int x, int y)
{
    // A press already in progress is kept, and the key under it is remembered for the release.
    if (!pressed_)
        pressed_ = KeyAt(x - GetLeft(), y - GetTop());
}

void CSoftwareKeyboard::OnLButtonUp(int x, int y)
{
    const Key* key = KeyAt(x - GetLeft(), y - GetTop());
    const Key* pressed = pressed_;
    pressed_ = nullptr;
    // A key fires only when released over the same key it was pressed on; releasing over another
    // key, or over none, does nothing.
    if (pressed && key == pressed)
        PressKey(key->code);
}

void CSoftwareKeyboard::OnMouseMove(int x, int y)
{
    hovered_ = KeyAt(x - GetLeft(), y - GetTop());
    if (hovered_ && highlight_)
        highlight_->SetSize(static_cast<float>(hovered_->right - hovered_->left),
                            static_cast<float>(hovered_->bottom - hovered_->top));
}

void CSoftwareKeyboard::OnRButtonDown(int, int)
{
    pressed_ = nullptr;
    ChooseEvent(KeyboardCancel);
}

void CSoftwareKeyboard::OnKeyDown(unsigned key, unsigned, unsigned)
{
    switch (key) {
    case VK_BACK: PressKey(Delete); break;
    case VK_RETURN: PressKey(Enter); break;
    case VK_ESCAPE: PressKey(Cancel); break;
    case VK_LEFT: PressKey(Left); break;
    case VK_RIGHT: PressKey(Right); break;
    default: break;
    }
}

void CSoftwareKeyboard::OnChar(unsigned character, unsigned, unsigned)
{
    // Double-byte characters come as their lead byte, then their trail byte.
    auto byte = static_cast<unsigned char>(character);
    // A pending lead byte not followed by a trail byte is dropped, and the new byte is then
    // handled on its own.
    if (pendingLead_) {
        unsigned lead = pendingLead_;
        pendingLead_ = 0;
        if (IsCp932Trail(byte)) {
            PressKey(lead << 8 | byte);
            return;
        }
    }
    if (IsCp932Lead(byte)) {
        pendingLead_ = byte;
        return;
    }
    // Control bytes below 32 and 0x7F are ignored here; the editing keys arrive through OnKeyDown
    // instead.
    if (byte >= 32 && byte != 0x7F)
        PressKey(byte);
}

void CSoftwareKeyboard::DrawOverlay()
{
    float left = static_cast<float>(GetLeft());
    float top = static_cast<float>(GetTop());
    if (textSprite_)
        textSprite_->Draw(left + Margin + 2, top + TextTop + 1);
    // The caret blinks: it is shown for the first 500 ms of each second.
    if (caret_ && View::GetTickCount() % 1000 < 500) {
        int before = 0;
        // Example: with the cursor at 2 after characters 10 and 18 pixels wide, the caret sits 28
        // pixels in.
        for (int i = 0; i < cursor_ && i < static_cast<int>(widths_.size()); ++i)
            before += widths_[static_cast<std::size_t>(i)];
        caret_->Draw(left + Margin + 2 + static_cast<float>(before), top + TextTop);
    }
    if (hovered_ && highlight_)
        highlight_->Draw(left + static_cast<float>(hovered_->left), top + static_cast<float>(hovered_->top));
}

void CSoftwareKeyboard::DrawFade(double darkness)
{
    // Darkness 0 gives alpha 1 and darkness 1 gives alpha 0. For example, 0.25 gives 0.75 here,
    // 0.6 for the caret and 0.375 for the highlight.
    auto alpha = static_cast<float>(1.0 - darkness);
    if (GetBackground())
        GetBackground()->SetAlpha(alpha);
    if (textSprite_)
        textSprite_->SetAlpha(alpha);
    // The caret and the highlight fade with the keyboard, never above their own translucency.
    if (caret_)
        caret_->SetAlpha(CaretAlpha * alpha);
    if (highlight_)
        highlight_->SetAlpha(HighlightAlpha * alpha);
}

void CSoftwareKeyboard::Beep()
{
    // Without a sound player the beep is silent.
    if (player_)
        player_->PlaySound(BeepSoundName);
}

} // namespace View
