/*
 * Declares the results list, whose buttons send BackCode, UpCode and DownCode to OnCommand. It
 * keeps the user data, scenario list and sound player it is given as plain pointers, and owns the
 * row and no-results sprites. firstRow_ indexes the top visible entry of rows_, and RowsPerPage
 * rows are drawn from there.
 */
#pragma once
// The list of cleared orders, seven rows a page, scrolled row by row.
#include "View/DGWindow.h"
#include "View/ViewBaseDGW.h"
#include "View/ViewEvents.h"

#include <memory>
#include <vector>

namespace GameData {
class CScenarioDatas;
class CSoundPlayer;
class CUserDatas;
} // namespace GameData

namespace View {

class CResultsView : public CViewBaseDGW<Tavirno::EResultsEvent, CDGWindow> {
public:
    enum { BackCode = 0, UpCode = 1, DownCode = 2 };
    static constexpr int RowsPerPage = 7;

    CResultsView(const GameData::CUserDatas* userDatas, const GameData::CScenarioDatas* scenarios,
                 GameData::CSoundPlayer* player);
    ~CResultsView() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    void OnCommand(int code) override;
    void OnRButtonDown(int x, int y) override;
    void DrawOverlay() override;

    int GetFirstRow() const { return firstRow_; }
    int GetRowCount() const { return static_cast<int>(rows_.size()); }

private:
    DX8::CSprite* MakeRow(int index);

    const GameData::CUserDatas* userDatas_;
    const GameData::CScenarioDatas* scenarios_;
    GameData::CSoundPlayer* player_;
    // Never below 0; Down raises it only while some row lies below the page.
    int firstRow_ = 0;
    std::unique_ptr<DX8::CSprite> noResults_;
    std::vector<std::unique_ptr<DX8::CSprite>> rows_;
};

} // namespace View
