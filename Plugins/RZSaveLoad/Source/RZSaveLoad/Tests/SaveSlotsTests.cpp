#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "RZ_SaveBlueprintFunctionLibrary.h"
#include "SaveTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{
// A base folder of its own below the shared temporary saved-data folder.
struct FSlotFolder
{
    std::filesystem::path Root;
    explicit FSlotFolder(const char* Name)
    {
        Root = SaveTestSupport::TemporarySavedDir() / "Slots" / Name;
        std::filesystem::remove_all(Root);
        std::filesystem::create_directories(Root);
    }
    ~FSlotFolder() { std::filesystem::remove_all(Root); }
    FString Base() const { return FString(Root.string().c_str()); }
    FString Write(const std::string& Relative, size_t Bytes, int64 SecondsAgo = 0) const
    {
        const std::filesystem::path Path = Root / Relative;
        std::filesystem::create_directories(Path.parent_path());
        std::ofstream(Path, std::ios::binary) << std::string(Bytes, 'x');
        const FString File(Path.string().c_str());
        IFileManager::Get().SetTimeStamp(*File, FDateTime::UtcNow() - FTimespan::FromSeconds(static_cast<double>(SecondsAgo)));
        return File;
    }
};

const FRZ_SaveFileInfo* FindByName(const TArray<FRZ_SaveFileInfo>& Slots, const TCHAR* Name)
{
    for (const FRZ_SaveFileInfo& Slot : Slots)
    {
        if (Slot.Name.Equals(Name, ESearchCase::CaseSensitive)) return &Slot;
    }
    return nullptr;
}
}

TEST(SaveSlots, TheSaveGameDirectoryIsTheSavedDataFolderWithSaveGames)
{
    SaveTestSupport::TemporarySavedDir();
    const FString Directory = URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory();
    EXPECT_TRUE(FPaths::IsSamePath(Directory, FPaths::Combine(FPaths::ProjectSavedDir(), FString(TEXT("SaveGames"))))) << *Directory;
    EXPECT_EQ(URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory(), Directory);
}

TEST(SaveSlots, ListsJsonFilesDirectlyInSubFoldersWithTheWholeFolderSize)
{
    FSlotFolder Folder("Listing");
    Folder.Write("World1/World1.json", 100);
    Folder.Write("World1/Extra.json", 50);
    Folder.Write("World1/ServerPlayerData/P1.json", 25);
    Folder.Write("World1/notes.txt", 5);
    Folder.Write("World2/World2.json", 10);
    Folder.Write("Empty/readme.txt", 1);
    Folder.Write("Loose.json", 7);

    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(Folder.Base(), Slots, false);
    ASSERT_EQ(Slots.Num(), 3);
    const FRZ_SaveFileInfo* World1 = FindByName(Slots, TEXT("World1"));
    const FRZ_SaveFileInfo* Extra = FindByName(Slots, TEXT("Extra"));
    const FRZ_SaveFileInfo* World2 = FindByName(Slots, TEXT("World2"));
    ASSERT_TRUE(World1 && Extra && World2);
    EXPECT_EQ(World1->Size, 180);
    EXPECT_EQ(Extra->Size, 180);
    EXPECT_EQ(World2->Size, 10);
    EXPECT_TRUE(FPaths::IsSamePath(World1->Path, FPaths::Combine(Folder.Base(), FString(TEXT("World1/World1.json"))))) << *World1->Path;
    EXPECT_EQ(FindByName(Slots, TEXT("Loose")), nullptr);
    EXPECT_EQ(FindByName(Slots, TEXT("P1")), nullptr);
}

TEST(SaveSlots, SortedListingsPutTheNewestFirstAndAppendToTheOutput)
{
    FSlotFolder Folder("Sorted");
    Folder.Write("Old/Old.json", 1, 3600);
    Folder.Write("New/New.json", 1, 10);
    Folder.Write("Mid/Mid.json", 1, 600);

    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(Folder.Base(), Slots, true);
    ASSERT_EQ(Slots.Num(), 3);
    EXPECT_EQ(Slots[0].Name, TEXT("New"));
    EXPECT_EQ(Slots[1].Name, TEXT("Mid"));
    EXPECT_EQ(Slots[2].Name, TEXT("Old"));
    EXPECT_GT(Slots[0].LastModified, Slots[1].LastModified);

    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(Folder.Base(), Slots, false);
    EXPECT_EQ(Slots.Num(), 6);
}

TEST(SaveSlots, AMissingBaseFolderListsNothing)
{
    TArray<FRZ_SaveFileInfo> Slots;
    URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(FString(TEXT("/nonexistent/tw_saveb/none")), Slots, true);
    EXPECT_TRUE(Slots.IsEmpty());
}
