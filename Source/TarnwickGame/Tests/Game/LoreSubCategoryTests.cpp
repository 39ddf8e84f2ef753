/*
 * Checks how a lore component filters its loaded entries by category and sub-category tag. Two
 * small asset classes report different primary asset types, and that type is what the component's
 * queries take as the category. The test fills the component's loaded and unlocked lists directly,
 * so no asset loading is involved, and then asks for unlocked entries and for tags within a
 * category. An entry counts when its type matches, its id is unlocked and its tag equals the one
 * asked for.
 */
#include "Compendium/RZ_LoreComponent.h"
#include "Compendium/RZ_LoreDataAsset.h"
#include "GameplayTagsManager.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Two lore categories: each class is a primary asset type of its own.
class UTwBestiaryLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTwBestiaryLore, URZ_LoreDataAsset)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("TwBestiaryLore")); }
    FName GetPrimaryAssetName() const override { return GetFName(); }
};
class UTwHistoryLore : public URZ_LoreDataAsset
{
    DECLARE_CLASS(UTwHistoryLore, URZ_LoreDataAsset)

public:
    FName GetPrimaryAssetType() const override { return FName(TEXT("TwHistoryLore")); }
    FName GetPrimaryAssetName() const override { return GetFName(); }
};
IMPLEMENT_CLASS(UTwBestiaryLore);
IMPLEMENT_CLASS(UTwHistoryLore);

namespace
{
FGameplayTag LoreTag(const char* Name)
{
    // Registration comes first because a tag has to be known to the manager before it can be
    // requested by name.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}

TEST(LoreSubCategory, OnlyUnlockedEntriesOfTheCategoryWithExactlyTheTagCount)
{
    const FGameplayTag Creatures = LoreTag("Lore.Test.Creatures");
    const FGameplayTag Beetles = LoreTag("Lore.Test.Creatures.Beetles");
    const FGameplayTag Moths = LoreTag("Lore.Test.Creatures.Moths");

    URZ_LoreComponent* Lore = NewObject<URZ_LoreComponent>(GetTransientPackage());
    auto AddEntry = [&](UClass* Category, const TCHAR* Name, FGameplayTag SubCategory, bool bUnlocked) {
        URZ_LoreDataAsset* Entry = NewObject<URZ_LoreDataAsset>(GetTransientPackage(), Category, FName(Name));
        Entry->SubCategory = SubCategory;
        Lore->LoadedLorePrimaryAssets.Add(Entry);
        // A locked entry stays in the loaded list and is merely absent here, which is how the Luna
        // moth below is made.
        if (bUnlocked) Lore->UnlockedLoreAssets.Add(Entry->GetPrimaryAssetId());
        return Entry;
    };
    URZ_LoreDataAsset* Stag = AddEntry(UTwBestiaryLore::StaticClass(), TEXT("Lore_StagBeetle"), Beetles, true);
    AddEntry(UTwBestiaryLore::StaticClass(), TEXT("Lore_LunaMoth"), Moths, false);
    URZ_LoreDataAsset* MothWar = AddEntry(UTwHistoryLore::StaticClass(), TEXT("Lore_MothWar"), Moths, true);
    URZ_LoreDataAsset* Ground = AddEntry(UTwBestiaryLore::StaticClass(), TEXT("Lore_GroundBeetle"), Beetles, true);
    const FPrimaryAssetType Bestiary = Stag->GetPrimaryAssetId().PrimaryAssetType;
    ASSERT_TRUE(Bestiary.IsValid());
    ASSERT_NE(Bestiary, MothWar->GetPrimaryAssetId().PrimaryAssetType);

    // The order is compared as well as the members: the two beetles must come back in the order
    // they were loaded, with the locked moth left out.
    const TArray<URZ_LoreDataAsset*> Expected = {Stag, Ground};
    EXPECT_EQ(Lore->GetUnlockedLoreEntries(Bestiary), Expected);

    struct FCase
    {
        const char* Name;
        FGameplayTag Tag;
        bool bExpected;
    };
    const FCase Cases[] = {
        {"an unlocked entry has it", Beetles, true},
        {"only a locked entry of the category has it", Moths, false},
        {"the parent of an entry's tag", Creatures, false},
        {"the empty tag", FGameplayTag(), false},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(Lore->HasSubCategoryAnyUnlockedLoreAssets(Bestiary, Case.Tag), Case.bExpected) << Case.Name;
    }
    // The tag that gave false for the bestiary gives true here, so the earlier answer came from
    // the category and the lock, not from the tag itself.
    EXPECT_TRUE(Lore->HasSubCategoryAnyUnlockedLoreAssets(MothWar->GetPrimaryAssetId().PrimaryAssetType, Moths));
    EXPECT_FALSE(Lore->HasSubCategoryAnyUnlockedLoreAssets(FPrimaryAssetType(), Beetles)) << "no category";
    CollectGarbage();
}
}
