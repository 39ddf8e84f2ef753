#include "HAL/FileManager.h"
#include "Misc/DateTime.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Save/RZ_DepartedPlayerFiles.h"
#include "TempSavedFolder.h"

#include <gtest/gtest.h>

namespace
{
// A player's file as the server writes it: the player state with its visibility component, the
// controller, the gnome with its ability system, inventory and customization, the header with
// the three GUIDs, the layouts and the checksum. Each piece of data is given by the case.
FString PlayerFile(const FString& VisibleTags, const FString& Inventory, const FString& GnomeData)
{
    return FString::Printf(TEXT(R"({
 "4DFB": {"Type": 2048, "Path": "/Script/TarnwickGame.TarnwickPlayerState", "Outer": "8A9D",
          "Transform": "0,0,0|0,0,0|1,1,1", "Components": ["BF4C"]},
 "BF4C": {"Type": 8, "Path": "/Script/TarnwickGame.RZ_UIVisibilityComponent", "Outer": "4DFB", "Name": "UIVisibilityComponent",
          "Data": [{"Data": [%s]}]},
 "544A": {"Type": 4096, "Path": "/Script/TarnwickGame.TarnwickPlayerController", "Outer": "8A9D",
          "Transform": "1000,2000,100|0,0,0|1,1,1"},
 "FCFB": {"Type": 8192, "Path": "/Script/TarnwickGame.TarnwickPlayerGnome", "Outer": "8A9D",
          "Transform": "1250.5,-80,100|0,90,0|1,1,1", "Components": ["EC36", "D77E", "F547"], "Data": [%s]},
 "EC36": {"Type": 8, "Path": "/Script/TarnwickGame.TarnwickAbilitySystemComponent", "Outer": "FCFB", "Name": "AbilitySystemComponent"},
 "D77E": {"Type": 8, "Path": "/Script/TarnwickGame.TarnwickInventoryComponent", "Outer": "FCFB", "Name": "InventoryComponent",
          "Data": [%s]},
 "F547": {"Type": 8, "Path": "/Script/TarnwickGame.RZ_CharacterCustomizationComponent", "Outer": "FCFB", "Name": "CustomizationComponent"},
 "d724e962": {"Data": [{"Data": [4244364805, 4255085230, 2413825856, 3930575928]}]},
 "StructLayouts": {"/Script/TarnwickGame.RZ_UIVisibilityComponent": [{"Name": "PlayerVisibleUIGameplayTags", "Type": "StructProperty"}]},
 "SaveSystemVersion": 3,
 "SaveChecksum": "0123abcd"
})"),
                           *VisibleTags, *GnomeData, *Inventory);
}

FString StrangersFile()
{
    return PlayerFile(TEXT("[]"), TEXT("[]"), TEXT("false"));
}

struct FPlayersFolder
{
    FTempSavedFolder Saved{"tw-departed-players"};
    FString Folder = FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("SaveGames"), TEXT("W"), TEXT("AutoSave_0"), TEXT("ServerPlayerData"));

    FString Write(const FString& Id, const FString& Text, int32 SecondsAgo)
    {
        const FString Path = FPaths::Combine(Folder, Id + TEXT(".json"));
        EXPECT_TRUE(FFileHelper::SaveStringToFile(Text, *Path));
        EXPECT_TRUE(IFileManager::Get().SetTimeStamp(*Path, FDateTime(2026, 12, 1, 12, 0, 0) - FTimespan::FromSeconds(SecondsAgo)));
        return Path;
    }
    bool Has(const FString& Name) const { return IFileManager::Get().FileExists(*FPaths::Combine(Folder, Name)); }
};
}

// Only data makes a file worth keeping: a stranger's file, whose records hold only empty lists,
// false and the places of its actors, is not; an item, a tag, a flag or a number is, unless its
// record is of a class every joining player gets from the world; a file that cannot be read is
// kept too.
TEST(DepartedPlayerFiles, AFileIsWorthKeepingOnlyForTheDataItsRecordsHold)
{
    const FString Shown = TEXT(R"([{"Data": ["UI.HUD.Shortcut.QuestJournal"]}])");
    const TSet<FString> VisibilityGivenOnJoin{TEXT("/Script/TarnwickGame.RZ_UIVisibilityComponent")};
    struct FCase
    {
        const char* Name;
        FString Text;
        TSet<FString> GivenOnJoin;
        bool bWorthKeeping;
    };
    const FCase Cases[] = {
        {"a stranger who came and went", StrangersFile(), {}, false},
        {"an empty document", TEXT("{}"), {}, false},
        {"an item carried", PlayerFile(TEXT("[]"), TEXT(R"([[{"Item": "/Game/Items/DA_Stone.DA_Stone", "Count": 3}]])"), TEXT("false")), {}, true},
        {"a tag shown", PlayerFile(Shown, TEXT("[]"), TEXT("false")), {}, true},
        {"a tag shown that every joining player gets", PlayerFile(Shown, TEXT("[]"), TEXT("false")), VisibilityGivenOnJoin, false},
        {"an item beside a tag every joining player gets", PlayerFile(Shown, TEXT(R"([[{"Count": 1}]])"), TEXT("false")), VisibilityGivenOnJoin,
         true},
        {"a flag set on the gnome", PlayerFile(TEXT("[]"), TEXT("[]"), TEXT("true")), {}, true},
        {"a number that is not zero", PlayerFile(TEXT("[]"), TEXT("[]"), TEXT("0.25")), {}, true},
        {"a zero and an empty text", PlayerFile(TEXT("[]"), TEXT(R"([0, "", null, {}])"), TEXT("false")), {}, false},
        {"not JSON", TEXT("{\"4DFB\": {\"Type\": 2048, "), {}, true},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FPlayersFolder Players;
        const FString Path = Players.Write(TEXT("player"), Case.Text, 0);
        EXPECT_EQ(RZ_DepartedPlayerFiles::HoldsDataWorthKeeping(Path, Case.GivenOnJoin), Case.bWorthKeeping);
    }
    // A file that is not there is never taken for a stranger's.
    FPlayersFolder Players;
    EXPECT_TRUE(RZ_DepartedPlayerFiles::HoldsDataWorthKeeping(FPaths::Combine(Players.Folder, TEXT("missing.json"))));
}

// Strangers beyond the newest MaxStrangers go, oldest first, with their backups; players in the
// game, files worth keeping and files of other kinds stay whatever their age.
TEST(DepartedPlayerFiles, OnlyTheNewestStrangersAreKept)
{
    struct FCase
    {
        const char* Name;
        int32 MaxStrangers;
        TArray<FString> WantStrangersKept;
    };
    const FCase Cases[] = {
        {"no limit", -1, {TEXT("s1"), TEXT("s2"), TEXT("s3"), TEXT("s4"), TEXT("s5")}},
        {"more room than strangers", 10, {TEXT("s1"), TEXT("s2"), TEXT("s3"), TEXT("s4"), TEXT("s5")}},
        {"room for two", 2, {TEXT("s1"), TEXT("s2")}},
        {"none", 0, {}},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FPlayersFolder Players;
        // s1 is the newest stranger, s5 the oldest.
        for (int32 Index = 1; Index <= 5; ++Index)
        {
            const FString Id = FString::Printf(TEXT("s%d"), Index);
            const FString Path = Players.Write(Id, StrangersFile(), Index * 60);
            ASSERT_TRUE(FFileHelper::SaveStringToFile(StrangersFile(), *(Path + TEXT(".bak"))));
        }
        Players.Write(TEXT("keeper"), PlayerFile(TEXT("[]"), TEXT(R"([[{"Count": 1}]])"), TEXT("false")), 100000);
        Players.Write(TEXT("playing"), StrangersFile(), 100000);
        ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("kept aside"), *FPaths::Combine(Players.Folder, TEXT("s9.json.unreadable"))));

        TSet<FString> PrunedNames;
        const int32 Pruned = RZ_DepartedPlayerFiles::PruneDepartedStrangers(Players.Folder, {TEXT("playing")}, Case.MaxStrangers, {}, &PrunedNames);
        EXPECT_EQ(Pruned, 5 - Case.WantStrangersKept.Num());
        EXPECT_EQ(PrunedNames.Num(), Pruned);
        for (int32 Index = 1; Index <= 5; ++Index)
        {
            const FString Id = FString::Printf(TEXT("s%d"), Index);
            const bool bWanted = Case.WantStrangersKept.Contains(Id);
            EXPECT_EQ(Players.Has(Id + TEXT(".json")), bWanted) << *Id;
            EXPECT_EQ(Players.Has(Id + TEXT(".json.bak")), bWanted) << *Id;
            // The names given back are the players whose files went (their identities go with them).
            EXPECT_EQ(PrunedNames.Contains(Id), !bWanted) << *Id;
        }
        EXPECT_TRUE(Players.Has(TEXT("keeper.json")));
        EXPECT_TRUE(Players.Has(TEXT("playing.json")));
        EXPECT_TRUE(Players.Has(TEXT("s9.json.unreadable")));
    }
}
