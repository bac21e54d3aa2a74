#pragma once
// The ending: the notes of every cleared order and then the credits scroll up
// under the title, and end on the fin picture.
#include "View/DGWindow.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace GameData {
class CScenarioDatas;
class CSoundPlayer;
class CUserDatas;
} // namespace GameData

namespace View {

class CEndView : public CViewBaseDGW<Tavirno::EEndEvent, CDGWindow> {
public:
    enum ScrollPhase { NotScrolling = 0, Scrolling = 1, Finished = 3 };
    static constexpr int LineX = 140;
    static constexpr int FirstLineY = 479;
    static constexpr int LineStep = 20;
    static constexpr double PixelsPerMillisecond = 0.02;

    CEndView(GameData::CSoundPlayer* player, const GameData::CScenarioDatas* scenarios,
             const GameData::CUserDatas* userDatas, const std::string& creditText);
    ~CEndView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnLButtonDown(int x, int y) override;
    void OnRButtonDown(int x, int y) override;
    void OnKeyDown(unsigned key, unsigned repeat, unsigned flags) override;
    void DrawOverlay() override;

    // The lines at the text's line feeds; what follows the last one is dropped.
    static std::vector<std::string> SplitCredits(const std::string& text);

    int GetLineCount() const { return static_cast<int>(lines_.size()); }
    int GetScrollPhase() const { return scrollPhase_; }

private:
    struct Line {
        std::unique_ptr<DX8::CSprite> sprite;
        int y;
    };

    void AddRecordLines(int index, Win32::HFONT font);
    void AddLine(int width, const std::vector<std::pair<int, std::string>>& texts, Win32::HFONT font);
    void Finish();

    GameData::CSoundPlayer* player_;
    const GameData::CScenarioDatas* scenarios_;
    const GameData::CUserDatas* userDatas_;
    std::vector<std::string> credits_;
    std::unique_ptr<DX8::CSprite> title_;
    std::unique_ptr<DX8::CSprite> itemBackground_;
    std::unique_ptr<DX8::CSprite> fin_;
    std::vector<Line> lines_;
    int scrollPhase_ = NotScrolling;
    std::uint32_t scrollStart_ = 0;
};

} // namespace View
