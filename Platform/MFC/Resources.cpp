/*
 * Builds the program's cursors and icon from character pictures and sets the window system's
 * cursor. LoadCursor and LoadIcon look up a picture by id and kind. MakeIcon turns the picture
 * into 32x32 mask and colour bitmaps and then an icon, and LoadPicture caches the result so
 * repeated loads return the same handle. SetCursor turns a cursor handle into an SDL colour cursor
 * through CreateIconSurface and keeps the SDL cursor in use alive.
 */
#include "Platform/MFC/Resources.h"

#include "Platform/GDI/Gdi.h"
#include "Platform/MFC/IconSurface.h"

#include <SDL.h>
#include <map>
#include <memory>
#include <vector>

namespace Win32 {

namespace {

// A picture drawn in characters: '.' is transparent, every other character a colour of
// the palette below. Rows shorter than the picture are transparent to the right.
struct Picture {
    unsigned id;
    // Decides whether LoadCursor or LoadIcon finds the picture, and sets the icon-or-cursor flag
    // of ICONINFO.
    bool cursor;
    // Hot spot in picture pixels from the top-left, which reaches the SDL cursor through the icon.
    int hotX, hotY;
    // Rows run from the top. At most 32 rows and 32 columns are used, and missing rows are
    // transparent.
    std::vector<const char*> rows;
};

// Every picture becomes a square bitmap of this size.
constexpr std::size_t PictureSize = 32;

// Returns colours as 0x00RRGGBB; any character not listed falls back to black.
std::uint32_t PaletteColor(char c)
{
    switch (c) {
    case 'X': return 0x000000;
    case 'o': return 0xFFFFFF;
    case 'r': return 0xD02020;
    case 'y': return 0xF0C040;
    case 'b': return 0x8A5A2A;
    case 'g': return 0x808080;
    default: return 0x000000;
    }
}

// The arrow, the pointing hand and the program icon (a delivery bike with its parcel).
const std::vector<Picture>& Pictures()
{
    // Built once on first use; the rows point at string literals, which last for the whole run.
    static const std::vector<Picture> pictures = {
        {104, true, 0, 0, {
            "X",
            "XX",
            "XoX",
            "XooX",
            "XoooX",
            "XooooX",
            "XoooooX",
            "XooooooX",
            "XoooooooX",
            "XooooooooX",
            "XoooooooooX",
            "XooooooXXXXX",
            "XoooXooX",
            "XooXXooX",
            "XoX..XooX",
            "XX...XooX",
            "X.....XooX",
            "......XooX",
            ".......XX",
        }},
        {105, true, 5, 0, {
            "....XX",
            "...XooX",
            "...XooX",
            "...XooX",
            "...XooX",
            "...XooXXX",
            "...XooXooXXX",
            "...XooXooXooXX",
            "XX.XooXooXooXoX",
            "XoXXooooooooXooX",
            "XooXoooooooooooX",
            ".XoXoooooooooooX",
            "..XooooooooooooX",
            "..XoooooooooooX",
            "...XooooooooooX",
            "...XoooooooooX",
            "....XoooooooX",
            "....XoooooooX",
            "....XXXXXXXXX",
        }},
        {128, false, 0, 0, {
            "",
            "",
            "",
            "",
            "",
            "",
            "..........XXXXXXXXXX",
            "..........XbbbbbbbbX",
            "..........XbbyybbbbX",
            "..........XbbyybbbbX",
            "..........XbbbbbbbbX",
            "..........XXXXXXXXXX.......XX",
            "..........XX..............XgX",
            ".........XX..............XgX",
            "........XrrrrrrrrrrrrrrXXgX",
            ".......XrrrrrrrrrrrrrrrrrXX",
            "......XrrrrrrrrrrrrrrrrrrX",
            ".....XrrrXXXXXXrrrrrrrrrX",
            "....XXXXX.....XXXXXXXXXXXX",
            "...XgggggX..........XgggggX",
            "..XgXXXXXgX........XgXXXXXgX",
            "..XgXoooXgX........XgXoooXgX",
            "..XgXoXoXgX........XgXoXoXgX",
            "..XgXoooXgX........XgXoooXgX",
            "..XgXXXXXgX........XgXXXXXgX",
            "...XgggggX..........XgggggX",
            "....XXXXX............XXXXX",
        }},
    };
    return pictures;
}

// GDI's kind of icon: an AND mask (white where the screen shows through) and the colours.
HICON MakeIcon(const Picture& picture)
{
    // Starts fully transparent: a white mask and black colour everywhere.
    std::vector<std::uint32_t> mask(PictureSize * PictureSize, 0xFFFFFF), colors(PictureSize * PictureSize, 0);
    // Each row stops at its terminator or at 32 columns, so short rows leave the rest transparent.
    for (std::size_t y = 0; y < picture.rows.size() && y < PictureSize; ++y)
        for (std::size_t x = 0; x < PictureSize && picture.rows[y][x]; ++x)
            if (picture.rows[y][x] != '.') {
                // A drawn pixel clears its mask bit so that the colour shows there.
                mask[y * PictureSize + x] = 0;
                colors[y * PictureSize + x] = PaletteColor(picture.rows[y][x]);
            }
    // The icon flag is the inverse of the cursor flag, and the hot spot is carried along with the
    // icon.
    ICONINFO info{!picture.cursor, static_cast<DWORD>(picture.hotX),
                  static_cast<DWORD>(picture.hotY), CreateBitmap(PictureSize, PictureSize, 1, 32, mask.data()),
                  CreateBitmap(PictureSize, PictureSize, 1, 32, colors.data())};
    HICON icon = CreateIconIndirect(&info);
    // Both bitmaps are released once the icon exists, so only the icon handle is kept.
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    return icon;
}

struct IconDeleter {
    void operator()(IconObject* icon) const { DestroyIcon(icon); }
};

HICON LoadPicture(unsigned id, bool cursor)
{
    // The cache is keyed by id and owns each icon until program exit, when IconDeleter destroys
    // it. Callers therefore get borrowed handles.
    static std::map<unsigned, std::unique_ptr<IconObject, IconDeleter>> loaded;
    for (const Picture& picture : Pictures()) {
        // An id asked for as the wrong kind, such as a cursor id passed to LoadIcon, yields null.
        if (picture.id != id || picture.cursor != cursor)
            continue;
        auto found = loaded.find(id);
        if (found == loaded.end())
            found = loaded.emplace(id, MakeIcon(picture)).first;
        return found->second.get();
    }
    return nullptr;
}

// The handle last passed to SetCursor, which GetCursor returns.
HCURSOR current = nullptr;
// The SDL cursor in use. It is freed only after a replacement has been set, so the cursor being
// shown is never freed.
SDL_Cursor* currentSdlCursor = nullptr;

} // namespace

HCURSOR LoadCursor(unsigned id) { return LoadPicture(id, true); }
HICON LoadIcon(unsigned id) { return LoadPicture(id, false); }

HCURSOR SetCursor(HCURSOR cursor)
{
    HCURSOR previous = current;
    current = cursor;
    // A null cursor hides the pointer and leaves the SDL cursor as it was.
    if (!cursor) {
        SDL_ShowCursor(SDL_DISABLE);
        return previous;
    }
    int hotX = 0, hotY = 0;
    SDL_Surface* surface = CreateIconSurface(cursor, &hotX, &hotY);
    SDL_Cursor* made = surface ? SDL_CreateColorCursor(surface, hotX, hotY) : nullptr;
    // The surface is needed only to create the cursor.
    SDL_FreeSurface(surface);
    // If the cursor cannot be made, the previous SDL cursor stays shown.
    if (made) {
        SDL_SetCursor(made);
        SDL_FreeCursor(currentSdlCursor);
        currentSdlCursor = made;
    }
    // Shows the pointer again, in case an earlier null cursor hid it.
    SDL_ShowCursor(SDL_ENABLE);
    return previous;
}

HCURSOR GetCursor() { return current; }

} // namespace Win32
