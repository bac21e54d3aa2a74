/*
 * Loads and saves the player's progress and settings as positional values. Saving writes each
 * value through a writer into the storage's pending text and then commits the file. Loading reads
 * the same values in the same order, so it is the order, not the keys, that ties the two together.
 * Commit failures become data exceptions like read and write failures.
 */
#include "GameData/UserData.h"

#include "GameData/Reader.h"
#include "GameData/Writer.h"
#include "Storage/Storage.h"

#include <algorithm>

namespace GameData {

namespace {

// Saving commits the pending text; a failure is a data exception like any other.
void CommitFile(const char* path)
{
    try {
        Storage::GetStorage().Commit(path);
    } catch (Storage::CStorageException* raw) {
        std::unique_ptr<Storage::CStorageException> e(raw);
        // Throws the mapped storage code with the path as file name and no item name.
        throw new CGameDataException(CGameDataException::MapStorageCode(e->Code), path);
    }
}

} // namespace

void CUserDatas::AddCrashedBike(int bikeIndex)
{
    // A duplicate is ignored; adding 2 to [1,4] gives [1,2,4].
    if (std::find(CrashedBikes.begin(), CrashedBikes.end(), bikeIndex) != CrashedBikes.end())
        return;
    CrashedBikes.push_back(bikeIndex);
    std::sort(CrashedBikes.begin(), CrashedBikes.end());
}

void CUserDatas::AddClearRecord(int clearTime, int bikeIndex, int damage)
{
    auto record = std::make_unique<CUserData>();
    record->ClearTime = clearTime;
    record->BikeIndex = bikeIndex;
    record->Damage = damage;
    Add(std::move(record));
}

void CUserDatas::Clear()
{
    CrashedBikes.clear();
    RemoveAll();
}

void CUserDatas::Write() const
{
    {
        // The block closes the writer before the same path is committed.
        CWriter writer(FileName);
        // These keys differ from the reader's ("バイク利用可否情報", "クリア時間"); only the order of values has
        // to match CBuildUserDatas.
        writer.WriteIntList(CrashedBikes, "バイク利用状況");
        // The count tells the reader how many three-value records follow.
        writer.WriteInt(GetSize(), "シナリオクリア情報");
        for (int i = 0; i < GetSize(); ++i) {
            writer.SetIndex(i);
            writer.WriteInt((*this)[i]->ClearTime, "クリア時のタイム");
            writer.WriteInt((*this)[i]->BikeIndex, "クリア時のバイク");
            writer.WriteInt((*this)[i]->Damage, "クリア時のダメージ");
        }
    }
    CommitFile(FileName);
}

CBuildUserDatas::CBuildUserDatas(CReader& reader)
{
    reader.ReadIntList(CrashedBikes, "バイク利用可否情報");
    // A count of 0 or less reads no records.
    int count = reader.ReadIntValue("シナリオクリア情報");
    for (int i = 0; i < count; ++i) {
        reader.SetIndex(i);
        // A damaged count must not read zeros for ever.
        int clearTime = reader.ReadRequiredIntValue("クリア時間");
        int bikeIndex = reader.ReadRequiredIntValue("クリア時のバイク");
        int damage = reader.ReadRequiredIntValue("クリア時のダメージ");
        AddClearRecord(clearTime, bikeIndex, damage);
    }
    reader.ClearIndex();
}

void COptionData::Save() const
{
    {
        CWriter writer(FileName);
        writer.WriteInt(DisplayLevel, "オブジェクト表示レベル");
        // Stored as 1 or 0; reading treats any nonzero value as on.
        writer.WriteInt(Bgm ? 1 : 0, "BGM設定");
        writer.WriteInt(SoundEffect ? 1 : 0, "効果音設定");
        writer.WriteDouble(BgmVolume, "BGMボリューム");
        writer.WriteDouble(SoundEffectVolume, "効果音ボリューム");
        writer.WriteInt(WindowMode ? 1 : 0, "ウィンドウモード");
        writer.WriteInt(Ranking ? 1 : 0, "ランキング");
        // A string has no escape: a quote would cut the name when it is read back.
        std::string name = UserName;
        // A name a"b is saved as ab, while UserName itself keeps the quote.
        name.erase(std::remove(name.begin(), name.end(), '"'), name.end());
        writer.WriteString(name, "ユーザ名");
    }
    CommitFile(FileName);
}

CBuildOptionData::CBuildOptionData(CReader& reader)
{
    reader.ReadInt(DisplayLevel, "オブジェクト表示レベル");
    Bgm = reader.ReadIntValue("BGM設定") != 0;
    SoundEffect = reader.ReadIntValue("効果音設定") != 0;
    reader.ReadDouble(BgmVolume, "BGMボリューム");
    reader.ReadDouble(SoundEffectVolume, "効果音ボリューム");
    // A volume runs from silent to full; the sound player turns it into an integer.
    BgmVolume = std::clamp(BgmVolume, 0.0, 1.0);
    SoundEffectVolume = std::clamp(SoundEffectVolume, 0.0, 1.0);
    WindowMode = reader.ReadIntValue("ウィンドウモード") != 0;
    Ranking = reader.ReadIntValue("ランキング") != 0;
    reader.ReadString(UserName, "ユーザ名");
}

} // namespace GameData
