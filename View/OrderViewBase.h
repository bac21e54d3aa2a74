#pragma once
// The order sheet: the paper of one scenario painted with today's date, the
// sender, the recipient, the goods, the condition, the fare and the time limit.
#include "View/DGWindow.h"

#include <string>

namespace GameData {
class CScenarioData;
class CScenarioDatas;
} // namespace GameData

namespace View {

class COrderViewBase : public CDGWindow {
public:
    static constexpr const char* SheetPicture = "View/Order.bmp";

    explicit COrderViewBase(const GameData::CScenarioDatas* scenarios);
    ~COrderViewBase() override;

    void OnCreate(DX8::CDirect3DDevice* device, GameData::CObjectPool* pool) override;
    virtual const GameData::CScenarioData* GetScenario() const = 0;

    // "1234567" -> "1,234,567".
    static std::string FormatFare(int fare);

protected:
    const GameData::CScenarioDatas* GetScenarios() const { return scenarios_; }

private:
    void PaintSheet(Win32::HDC dc, const GameData::CScenarioData& scenario) const;

    const GameData::CScenarioDatas* scenarios_;
    Win32::HFONT font25_;
    Win32::HFONT font30_;
    Win32::HFONT font35_;
};

} // namespace View
