/*
 * Builds scenario records from a positional reader: a header of signal and penalty timings, then
 * scenarios until the number -1. Each scenario brings its events, congestion pairs and a
 * twelve-value light list. Reads name their items by a one-based scenario index so that failures
 * point at the scenario. Checks throw codes 7, 2 and 8 between reads and code 13 after them. Each
 * scenario's course comes from the caller's loader right after the scenario is read.
 */
#include "GameData/ScenarioData.h"

#include "GameData/Reader.h"

#include <limits>
#include <numeric>

namespace GameData {

namespace {

std::uint32_t ScaleToByte(double value)
{
    // Out of range values would spill into the neighbouring colour byte.
    double scaled = value * 255.0;
    // Negatives and NaN fail this test and give 0; 0.5 gives 127.5, truncated to 127; 1.2 clamps
    // to 255.
    if (!(scaled > 0.0))
        return 0;
    if (scaled >= 255.0)
        return 255;
    return static_cast<std::uint32_t>(scaled);
}

SColorValue Rgb(const std::vector<double>& values, std::size_t first)
{
    // Alpha stays 0; the caller guarantees that first+2 is in range.
    return SColorValue{static_cast<float>(values[first]), static_cast<float>(values[first + 1]),
                       static_cast<float>(values[first + 2]), 0.0f};
}

void ReadEvents(CReader& reader, CEventList& events)
{
    for (int position = 0;; ++position) {
        reader.SetIndex(position);
        // A required read, so a list without its -1 terminator ends in code 3 instead of reading 0
        // for ever.
        int number = reader.ReadRequiredIntValue("イベント番号");
        if (number == -1)
            break;
        auto event = std::make_unique<CEvent>();
        event->EventNumber = number;
        reader.ReadInt(event->Start, "イベント開始位置");
        reader.ReadInt(event->End, "イベント終了位置");
        events.Add(std::move(event));
    }
    reader.ClearIndex();
}

} // namespace

std::uint32_t PackAmbientColor(double first, double second, double third)
{
    // The three bytes fill bits 0-7, 8-15 and 16-23 in turn, and the top byte stays 0: (1, 0.5, 0)
    // packs to 0x00007FFF.
    return ScaleToByte(first) | ScaleToByte(second) << 8 | ScaleToByte(third) << 16;
}

int CScenarioData::LookupCongestion(double position, bool up) const
{
    // With pairs at positions 100 and 300 holding values 2 and 5, position 50 gives 2, 150 gives 5
    // and 400 gives 0.
    for (const SPositionValue& pair : up ? UpCongestion : DownCongestion)
        if (pair.Position >= position)
            return pair.Value;
    return 0;
}

CBuildScenarioData::CBuildScenarioData(CReader& reader, int index, int scenarioNumber)
{
    ScenarioNumber = scenarioNumber;
    std::vector<int> up, down;
    std::vector<double> light;

    // Items read from here on are named key[index+1].
    reader.SetIndex(index);
    reader.ReadInt(CourseNumber, "コース番号");
    reader.ReadInt(TimeLimit, "コースの制限時間");
    reader.ReadInt(Fare, "運賃");
    reader.ReadString(ClearCondition, "クリア条件");
    reader.ReadStringList(SenderAddress, "荷送人住所");
    reader.ReadString(SenderName, "荷送人名称");
    reader.ReadStringList(RecipientAddress, "荷受人住所");
    reader.ReadString(RecipientName, "荷受人名称");
    reader.ReadStringList(Goods, "品名/荷姿");
    reader.ReadString(Bgm, "BGM");
    reader.ReadIntList(SelectableBikes, "選択可能バイクリスト");
    reader.ReadIntList(up, "上り車線混雑具合");
    reader.ReadIntList(down, "下り車線混雑具合");
    reader.ReadIntList(AppearanceRates, "環境車出現率リスト");
    reader.ThrowIf(7, AppearanceRates.size() != KindCount);
    // The kind of each new car is drawn in proportion to these weights, from an int-sized sum.
    bool negative = false;
    for (int rate : AppearanceRates)
        negative = negative || rate < 0;
    // The sum is taken in 64 bits so that six large weights cannot overflow before the range
    // check; six zeros give a sum of 0 and code 2.
    long long sum = std::accumulate(AppearanceRates.begin(), AppearanceRates.end(), 0LL);
    reader.ThrowIf(2, negative || sum <= 0 || sum > std::numeric_limits<int>::max());
    reader.ReadIntList(SmokingRates, "環境車喫煙率リスト");
    reader.ThrowIf(8, SmokingRates.size() != KindCount);
    ReadEvents(reader, Events);
    reader.ReadString(SkyObject, "空オブジェクト");
    reader.ReadString(RoadTexture, "道路テクスチャ");
    reader.ReadDoubleList(light, "ライト");
    reader.ClearIndex();

    reader.SetItemName("上り車線混雑具合");
    // Checked after all reads with the index cleared, so the message names the bare key; each
    // position needs its value.
    reader.ThrowIf(13, up.size() % 2 != 0);
    UpCongestion = ToPositionValues(up);
    reader.SetItemName("下り車線混雑具合");
    reader.ThrowIf(13, down.size() % 2 != 0);
    DownCongestion = ToPositionValues(down);

    // Padding with zeros or truncating to twelve makes indices 0..11 valid. Values 0-2 pack the
    // ambient colour, and 3-5, 6-8 and 9-11 give the light's diffuse, ambient and specular
    // colours.
    light.resize(LightValueCount, 0.0);
    AmbientColor = PackAmbientColor(light[0], light[1], light[2]);
    SceneLight.Diffuse = Rgb(light, 3);
    SceneLight.Ambient = Rgb(light, 6);
    SceneLight.Specular = Rgb(light, 9);
}

CBuildScenarioDatas::CBuildScenarioDatas(CReader& reader, const CourseLoader& loadCourse)
{
    reader.ReadDouble(StopLinePosition, "信号機停止ライン位置");
    reader.ReadInt(GreenLampTime, "信号機青ランプ点灯時間(ms)");
    reader.ReadInt(YellowLampTime, "信号機黄ランプ点灯時間(ms)");
    reader.ReadInt(RedLampTime, "信号機赤ランプ点灯時間(ms)");
    reader.ReadInt(AllRedTime, "縦横赤ランプ点灯時間(ms)");
    reader.ReadInt(CrossYellowTime, "横黄ランプ点灯時間(ms)");
    reader.ReadDouble(HeavyDamageStopTime, "大ダメージ時停車時間");
    reader.ReadDouble(SignalIgnoreStopTime, "信号無視時停車時間");
    reader.ReadDouble(SpeedingStopTime, "速度違反時停車時間");
    reader.ReadDouble(WrongWayStopTime, "逆走違反時停車時間");
    reader.ReadString(EndingBgm, "エンディングBGM名");
    for (;;) {
        // A required read like the event numbers: the list must end with -1.
        int number = reader.ReadRequiredIntValue("シナリオ番号");
        if (number == -1)
            break;
        // The count of scenarios so far serves as the index, so the first scenario's items are
        // named key[1].
        auto scenario = std::make_unique<CBuildScenarioData>(reader, GetSize(), number);
        // Uses the course number the constructor has just read.
        scenario->Course = loadCourse(scenario->CourseNumber);
        Add(std::move(scenario));
    }
}

} // namespace GameData
