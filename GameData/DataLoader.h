#pragma once
// The one door to the game data: it knows every path of the data tree and
// builds the records from the files.
#include "GameData/AmbientCarSpec.h"
#include "GameData/AmbientObjectSpec.h"
#include "GameData/BikeData.h"
#include "GameData/CarLogicFileTable.h"
#include "GameData/MemoryBlockHandle.h"
#include "GameData/ScenarioData.h"
#include "GameData/UserData.h"

#include "Platform/COM/Com.h"
#include "Storage/Storage.h"
#include "WaveData/SoundDataLoader.h"

#include <memory>
#include <string>
#include <vector>

namespace GameData {

struct TextReplacement;

class CDataLoader : public ISoundDataLoader {
public:
    virtual ~CDataLoader() = default;

    std::unique_ptr<CScenarioDatas> LoadScenarioDatas() const;
    std::unique_ptr<CBikeDatas> LoadBikeDatas() const;
    std::unique_ptr<CAmbientCarSpec> LoadAmbientCarSpec() const;
    std::unique_ptr<CAmbientObjectSpecDatas> LoadAmbientObjectSpecDatas() const;
    std::unique_ptr<CCarLogicFileTable> LoadCarLogicFileTable() const;
    // The text of "GameData/CarLogic/"+name up to its first zero byte, with every
    // replacement applied in order.
    CMemoryBlockHandle CreateDataSource(const std::string& name, const std::vector<TextReplacement>& replacements) const;

    // A missing file gives the defaults, written back at once.
    std::unique_ptr<CUserDatas> LoadUserDatas() const;
    void SaveUserDatas(const CUserDatas& userDatas) const { userDatas.Write(); }
    // A missing file or a wrong value gives the defaults, written back at once.
    std::unique_ptr<COptionData> LoadOptionData() const;
    void SaveOptionData(const COptionData& options) const { options.Save(); }

    // Rejects what the game would otherwise use out of range or divide by: a
    // selectable bike that is not in the bike list, or a kind of ambient
    // vehicle with an appearance weight but no spec record.
    static void CheckCrossReferences(const CScenarioDatas& scenarios, const CBikeDatas& bikes,
                                     const CAmbientCarSpec& carSpec);

    static std::string GetCourseFileName(int courseNumber);
    CMemoryBlockHandle ReadFileBlock(const std::string& path) const { return CMemoryBlockHandle::ReadFile(path); }
    CMemoryBlockHandle GetBitmapData(const std::string& name) const;
    CMemoryBlockHandle GetObjectData(const std::string& name) const;
    CMemoryBlockHandle GetTextureData(const std::string& name) const;

    // The credits, up to the first zero byte; an empty file is an empty text.
    std::string LoadCreditText() const;
    std::string GetNoticeText() const;

    // Wave data of "GameData/BGM/"+name and "GameData/SOUND/"+name; a missing file
    // is a data exception naming the full path.
    IWaveData* OpenBgm(const CString& name) override;
    IWaveData* OpenSound(const CString& name) override;
    // A stream on a sound file for the decoders; a failure names the full path.
    Com::IStream* OpenWaveStream(const std::string& path) const;

    // Hands every data file of the digest list to the collector once and keeps it
    // in the storage cache, so the records are built from the digested bytes.
    void CollectDataFiles(const Storage::CStorageCollector& collector) const;

    static constexpr const char* ScenarioFile = "GameData/Scenario.txt";
    static constexpr const char* BikeFile = "GameData/BikeData.txt";
    static constexpr const char* CreditFile = "GameData/Credit.txt";
    static constexpr const char* CarTypeFile = "GameData/AmbientCarSpec/AmbientCarSpec.txt";
    static constexpr const char* ObjectSpecFile = "GameData/AmbientObjectSpec.txt";
    static constexpr const char* CarLogicTableFile = "GameData/CarLogic/Table.txt";
    static constexpr const char* CarLogicFolder = "GameData/CarLogic/";
    static constexpr const char* BitmapFolder = "GameData/Bitmap/";
    static constexpr const char* ObjectFolder = "GameData/Object/binary/";
    static constexpr const char* TextureFolder = "GameData/Object/Texture/";
    static constexpr const char* BgmFolder = "GameData/BGM/";
    static constexpr const char* SoundFolder = "GameData/SOUND/";
    // "GameData/AmbientCarSpec/AmbientCarSpec%02d.txt" of files 00 to 05.
    static std::string GetCarSpecFileName(int kind);
};

} // namespace GameData
