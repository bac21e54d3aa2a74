/*
 * Turns the files of the data tree into records and raw blocks. Each Load method opens a reader on
 * a fixed path and hands it to the matching builder, while the Get methods read whole files
 * through the storage. Failures reach callers as CGameDataException pointers: storage exceptions
 * are caught, deleted and thrown again as data exceptions naming the file. User and option data
 * fall back to saved defaults for chosen codes. CollectDataFiles enumerates the same fixed paths
 * the loaders open.
 */
#include "GameData/DataLoader.h"

#include "GameData/DataSourceImpl.h"
#include "GameData/Reader.h"
#include "LibTavirno/TextHelpers.h"
#include "WaveData/CreateWaveData.h"
#include "WaveData/WaveDataException.h"

#include <cstdio>
#include <cstring>

namespace GameData {

namespace {

// Takes ownership of raw: when its code is one of tolerated the exception is deleted and a
// default-constructed Record is returned, otherwise the same pointer is thrown again for an outer
// catcher to delete.
template <typename Record>
std::unique_ptr<Record> TakeDefaultsUnless(CGameDataException* raw, std::initializer_list<int> tolerated)
{
    std::unique_ptr<CGameDataException> e(raw);
    for (int code : tolerated)
        if (e->Code == code)
            return std::make_unique<Record>();
    throw e.release();
}

} // namespace

std::string CDataLoader::GetCourseFileName(int courseNumber)
{
    char name[64];
    // Two-digit zero-padded number, so course 7 is "GameData/Course/Course07.txt"; the 64-byte
    // buffer holds the path for any int.
    std::snprintf(name, sizeof name, "GameData/Course/Course%02d.txt", courseNumber);
    return name;
}

std::string CDataLoader::GetCarSpecFileName(int kind)
{
    char name[64];
    std::snprintf(name, sizeof name, "GameData/AmbientCarSpec/AmbientCarSpec%02d.txt", kind);
    return name;
}

std::unique_ptr<CScenarioDatas> CDataLoader::LoadScenarioDatas() const
{
    CReader reader(ScenarioFile);
    // The builder gets a way to read any course by number; each call opens that course's file and
    // builds its record from a reader that lasts only for the call.
    return std::make_unique<CBuildScenarioDatas>(reader, [](int courseNumber) -> std::unique_ptr<CCourseData> {
        CReader courseReader(GetCourseFileName(courseNumber));
        return std::make_unique<CBuildCourseData>(courseReader);
    });
}

std::unique_ptr<CBikeDatas> CDataLoader::LoadBikeDatas() const
{
    CReader reader(BikeFile);
    return std::make_unique<CBuildBikeDatas>(reader);
}

std::unique_ptr<CAmbientCarSpec> CDataLoader::LoadAmbientCarSpec() const
{
    // Every file is opened before anything is built, so a missing one fails first.
    CReader typeTable(CarTypeFile);
    // files owns the readers and outlives the builder call below; readers is the plain pointer
    // array the builder takes, one per kind in kind order.
    std::unique_ptr<CReader> files[CAmbientCarSpec::KindCount];
    CReader* readers[CAmbientCarSpec::KindCount];
    for (int kind = 0; kind < CAmbientCarSpec::KindCount; ++kind) {
        files[kind] = std::make_unique<CReader>(GetCarSpecFileName(kind));
        readers[kind] = files[kind].get();
    }
    return std::make_unique<CBuildAmbientCarSpec>(typeTable, readers);
}

std::unique_ptr<CAmbientObjectSpecDatas> CDataLoader::LoadAmbientObjectSpecDatas() const
{
    CReader reader(ObjectSpecFile);
    return std::make_unique<CBuildAmbientObjectSpecDatas>(reader);
}

std::unique_ptr<CCarLogicFileTable> CDataLoader::LoadCarLogicFileTable() const
{
    CReader reader(CarLogicTableFile);
    return std::make_unique<CBuildCarLogicFileTable>(reader);
}

CMemoryBlockHandle CDataLoader::CreateDataSource(const std::string& name,
                                                 const std::vector<TextReplacement>& replacements) const
{
    CMemoryBlockHandle file = ReadFileBlock(CarLogicFolder + name);
    const char* bytes = reinterpret_cast<const char*>(file.GetData());
    // strnlen stops at the first zero byte or at the block's end, whichever comes first, so a file
    // without a terminator is taken whole.
    std::string text(bytes, strnlen(bytes, file.GetSize()));
    // Matches only at character starts, so a trail byte is never taken for the search text.
    for (const TextReplacement& pair : replacements)
        ReplaceAll(text, pair.Search, pair.Replacement);
    return CMemoryBlockHandle(new Storage::CMemoryBlockImpl(text.data(), text.size()));
}

std::unique_ptr<CUserDatas> CDataLoader::LoadUserDatas() const
{
    try {
        CReader reader(CUserDatas::FileName);
        return std::make_unique<CBuildUserDatas>(reader);
    } catch (CGameDataException* e) {
        // Only code 0, the code a missing file maps to, yields defaults; they are written at once
        // so the next start finds a file.
        auto defaults = TakeDefaultsUnless<CUserDatas>(e, {0});
        defaults->Write();
        return defaults;
    }
}

std::unique_ptr<COptionData> CDataLoader::LoadOptionData() const
{
    try {
        CReader reader(COptionData::FileName);
        return std::make_unique<CBuildOptionData>(reader);
    } catch (CGameDataException* e) {
        // Code 2, the code for a wrong value and for unmapped storage failures, is tolerated here
        // too, so an option file with a bad entry is replaced by saved defaults.
        auto defaults = TakeDefaultsUnless<COptionData>(e, {0, 2});
        defaults->Save();
        return defaults;
    }
}

void CDataLoader::CheckCrossReferences(const CScenarioDatas& scenarios, const CBikeDatas& bikes,
                                       const CAmbientCarSpec& carSpec)
{
    // Throws code 2 against the scenario file with the list's name and a one-based scenario
    // number, so the third scenario is reported as key[3].
    auto fail = [](const char* key, int index) {
        ThrowGameDataException(2, ScenarioFile, FormatStdString("%s[%d]", key, index + 1).c_str());
    };
    for (int i = 0; i < scenarios.GetSize(); ++i) {
        const CScenarioData& scenario = *scenarios[i];
        // A bike is an index into the bike list and must lie in 0 to GetSize()-1.
        for (int bike : scenario.SelectableBikes)
            if (bike < 0 || bike >= bikes.GetSize())
                fail("選択可能バイクリスト", i);
        // Kinds are the positions in the rate list; a kind with a zero rate may have no spec
        // record.
        for (std::size_t kind = 0; kind < scenario.AppearanceRates.size(); ++kind)
            if (scenario.AppearanceRates[kind] > 0 && carSpec.GetCount(static_cast<int>(kind)) == 0)
                fail("環境車出現率リスト", i);
    }
}

CMemoryBlockHandle CDataLoader::GetBitmapData(const std::string& name) const
{
    return ReadFileBlock(BitmapFolder + name);
}

CMemoryBlockHandle CDataLoader::GetObjectData(const std::string& name) const
{
    return ReadFileBlock(ObjectFolder + name);
}

CMemoryBlockHandle CDataLoader::GetTextureData(const std::string& name) const
{
    return ReadFileBlock(TextureFolder + name);
}

std::string CDataLoader::LoadCreditText() const
{
    std::unique_ptr<Storage::CMemoryBlock> block;
    try {
        // The block is owned at once so it is freed on every path below.
        block.reset(Storage::GetStorage().ReadFile(CreditFile));
    } catch (Storage::CStorageException* raw) {
        std::unique_ptr<Storage::CStorageException> e(raw);
        // The ending screen shows nothing rather than fail in the middle of a frame.
        if (e->Code == Storage::CStorageException::EmptyFile)
            return "";
        throw new CGameDataException(CGameDataException::MapStorageCode(e->Code), CreditFile);
    }
    const char* text = reinterpret_cast<const char*>(block->GetData());
    return std::string(text, strnlen(text, block->GetSize()));
}

std::string CDataLoader::GetNoticeText() const
{
    return "この物語はフィクションです。\n"
           "登場する人物・団体・地名は実在のものとは関係ありません。\n"
           "実際の道路では交通ルールを守り、安全運転を心がけてください。\n";
}

Com::IStream* CDataLoader::OpenWaveStream(const std::string& path) const
{
    try {
        // ThrowConvertedStorageException never returns, so no value is needed after the catch.
        return Storage::GetStorage().OpenStream(path);
    } catch (Storage::CStorageException* e) {
        ThrowConvertedStorageException(e);
    }
}

namespace {

// A sound file that is there but does not decode is reported as one that cannot be opened: the
// wave data's own exception is no class-library exception and nothing on the way would catch it.
IWaveData* DecodeWave(Com::IStream* stream, const std::string& path)
{
    try {
        return WaveData::CreateWaveData(stream);
    } catch (const WaveData::CWaveDataException&) {
        ThrowGameDataException(1, path.c_str());
    }
}

} // namespace

IWaveData* CDataLoader::OpenBgm(const CString& name)
{
    // The path is built once so the stream and any decode failure name the same file.
    std::string path = BgmFolder + name.Std();
    return DecodeWave(OpenWaveStream(path), path);
}

IWaveData* CDataLoader::OpenSound(const CString& name)
{
    std::string path = SoundFolder + name.Std();
    return DecodeWave(OpenWaveStream(path), path);
}

void CDataLoader::CollectDataFiles(const Storage::CStorageCollector& collector) const
{
    Storage::CStorage& storage = Storage::GetStorage();
    // A file that cannot be read is told by its name, as every other reading of the data does.
    try {
        storage.Enumerate(ObjectSpecFile, collector);
        storage.Enumerate(BikeFile, collector);
        storage.Enumerate(ScenarioFile, collector);
        storage.Enumerate(CarTypeFile, collector);
        // One enumeration per car spec file, by the same names LoadAmbientCarSpec opens.
        for (int kind = 0; kind < CAmbientCarSpec::KindCount; ++kind)
            storage.Enumerate(GetCarSpecFileName(kind), collector);
        // Course and logic files are read by number or by name at load time, so their folders are
        // enumerated by pattern.
        storage.Enumerate("GameData/CarLogic/*.txt", collector);
        storage.Enumerate("GameData/CarLogic/\\Common/*.txt", collector);
        storage.Enumerate("GameData/Course/*.txt", collector);
    } catch (Storage::CStorageException* e) {
        ThrowConvertedStorageException(e);
    }
}

} // namespace GameData
