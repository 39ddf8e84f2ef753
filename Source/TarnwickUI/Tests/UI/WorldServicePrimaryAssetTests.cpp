/*
 * Checks how gameplay tags become primary asset ids, how stat assets are found by tag, and how a
 * visibility event carries its tag. A helper registers each tag before it is used, because the tag
 * manager is shared by the process. The stat lookup also depends on the shared asset manager and
 * on a class default object, so that test puts both back at the end.
 */
#include "Data/RZ_StatPrimaryDataAsset.h"
#include "Data/TarnwickPrimaryDataAsset.h"
#include "Engine/AssetManager.h"
#include "GameplayTagsManager.h"
#include "UI/RZ_UIVisibilityComponent.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/SoftObjectPath.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// A primary data asset named by a tag, as the game's tagged assets are.
class UTarnwickTaggedTestAsset : public UTarnwickPrimaryDataAsset
{
    DECLARE_CLASS(UTarnwickTaggedTestAsset, UTarnwickPrimaryDataAsset)

public:
    UTarnwickTaggedTestAsset() = default;
    FGameplayTag GetAssetGameplayTag() const override { return Tag; }
    // Starts empty, which is the case where the id falls back to the asset's own names.
    FGameplayTag Tag;
};
IMPLEMENT_CLASS(UTarnwickTaggedTestAsset);

// Records the visibility events it hears.
class URZ_UIVisibilityTestListener : public UObject
{
    DECLARE_CLASS(URZ_UIVisibilityTestListener, UObject)

public:
    URZ_UIVisibilityTestListener() = default;
    // Keeps every tag but only the latest flag, so the flag has to be checked after each
    // broadcast.
    void OnVisibility(FGameplayTag Tag, bool bVisible)
    {
        Heard.Add(Tag);
        LastVisible = bVisible;
    }
    TArray<FGameplayTag> Heard;
    bool LastVisible = false;
};
IMPLEMENT_CLASS(URZ_UIVisibilityTestListener)
    .Function("OnVisibility", &ThisClass::OnVisibility, FUNC_None, {"Tag", "bVisible"});

namespace
{
// Registers the tag before requesting it, since a request for an unknown tag does not give a valid
// one.
FGameplayTag NativeTag(const char* Name)
{
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

TEST(WorldServicePrimaryAssets, TagsGiveTheirTypeByDepthAndTheRestAsName)
{
    const FGameplayTag Player = NativeTag("TestAsset.Gnome.Player");
    const FGameplayTag Axe = NativeTag("TestItem.Axe");
    // Never added by itself: registering TestItem.Axe also creates its parent, so the request
    // succeeds.
    const FGameplayTag Root = FGameplayTag::RequestGameplayTag(FName("TestItem"));
    // Indents is the number of leading tag parts that form the type; the rest becomes the name.
    // TestAsset.Gnome.Player with 2 splits into TestAsset.Gnome and Player. Axe has two parts, so
    // a depth of 3 is cut back to leave one part for the name. A single-part tag has nothing left
    // for a name and fails, as does an empty tag.
    const struct
    {
        FGameplayTag Tag;
        int32 Indents;
        bool bResult;
        const char* Type;
        const char* Name;
    } Cases[] = {
        {Player, 1, true, "TestAsset", "Gnome.Player"},
        {Player, 2, true, "TestAsset.Gnome", "Player"},
        {Axe, 1, true, "TestItem", "Axe"},
        {Axe, 3, true, "TestItem", "Axe"},
        {Root, 1, false, "", ""},
        {FGameplayTag(), 1, false, "", ""},
    };
    for (const auto& Case : Cases)
    {
        FPrimaryAssetId Id;
        EXPECT_EQ(UTarnwickPrimaryDataAsset::ConvertGameplayTagToPrimaryAssetId(Id, Case.Tag, Case.Indents), Case.bResult)
            << *Case.Tag.ToString();
        // After a refusal only the return value counts; the id is not examined.
        if (!Case.bResult) continue;
        EXPECT_EQ(Id.PrimaryAssetType.GetName(), FName(Case.Type)) << *Case.Tag.ToString();
        EXPECT_EQ(Id.PrimaryAssetName, FName(Case.Name)) << *Case.Tag.ToString();
    }
}

TEST(WorldServicePrimaryAssets, AnOverriddenNameIgnoresTheTag)
{
    UTarnwickTaggedTestAsset* Asset = NewObject<UTarnwickTaggedTestAsset>(GetTransientPackage(), FName(TEXT("DA_TaggedGnome")));
    Asset->Tag = NativeTag("TestAsset.Gnome.Player");
    Asset->AssetName = FName(TEXT("Character"));
    // With the default depth of one, a valid tag decides the id and AssetName is ignored.
    EXPECT_EQ(Asset->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("TestAsset")), FName(TEXT("Gnome.Player"))));
    Asset->TagIndentsAsType = 2;
    EXPECT_EQ(Asset->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("TestAsset.Gnome")), FName(TEXT("Player"))));
    // The override takes AssetName as the type and the object's own name as the name, even though
    // the tag is still valid.
    Asset->OverrideAssetName = true;
    EXPECT_EQ(Asset->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("Character")), FName(TEXT("DA_TaggedGnome"))));
    Asset->OverrideAssetName = false;
    // With no valid tag the same fallback applies without the override.
    Asset->Tag = FGameplayTag();
    EXPECT_EQ(Asset->GetPrimaryAssetId(), FPrimaryAssetId(FPrimaryAssetType(TEXT("Character")), FName(TEXT("DA_TaggedGnome"))));
}

TEST(WorldServicePrimaryAssets, StatAssetsAreFoundByTheirExactTagAmongTheLoadedOnes)
{
    // Remembers whether a manager was already there, so that the test removes only one it
    // installed itself.
    const bool bInstalledHere = !UAssetManager::IsInitialized();
    UAssetManager* Manager = UAssetManager::InstallAssetManager();
    ASSERT_NE(Manager, nullptr);
    // The lookup is static and has no instance to ask, so the asset type is set on the class
    // default object. Later code would see this value too, hence the saved copy.
    URZ_StatPrimaryDataAsset* Defaults = URZ_StatPrimaryDataAsset::StaticClass()->GetDefaultObject<URZ_StatPrimaryDataAsset>();
    const FName OldAssetName = Defaults->AssetName;
    Defaults->AssetName = FName(TEXT("TestStat"));

    URZ_StatPrimaryDataAsset* Speed = NewObject<URZ_StatPrimaryDataAsset>(GetTransientPackage(), FName(TEXT("DA_TestStatSpeed")));
    // Rooted so that garbage collection cannot take the asset while it is looked up.
    Speed->AddToRoot();
    Speed->StatTag = NativeTag("TestStat.Speed");
    // The lookup goes through the asset manager, so the asset must be registered under the type
    // set above, with a path that leads to the loaded object.
    ASSERT_TRUE(Manager->AddPrimaryAsset(FPrimaryAssetId(FPrimaryAssetType(TEXT("TestStat")), Speed->GetFName()),
                                         FSoftObjectPath(Speed->GetPathName())));

    EXPECT_EQ(URZ_StatPrimaryDataAsset::GetStatDataAssetFromTag(Speed->StatTag), Speed);
    EXPECT_EQ(URZ_StatPrimaryDataAsset::GetStatDataAssetFromTag(NativeTag("TestStat")), nullptr) << "parents do not match";
    // A registered tag that no asset carries gives null.
    EXPECT_EQ(URZ_StatPrimaryDataAsset::GetStatDataAssetFromTag(NativeTag("TestStat.Strength")), nullptr);

    Speed->RemoveFromRoot();
    Defaults->AssetName = OldAssetName;
    if (bInstalledHere) UAssetManager::UninstallAssetManager();
}

TEST(WorldServiceUIVisibility, TheBroadcastCarriesTheTagAndTheVisibility)
{
    URZ_UIVisibilityComponent* Component = NewObject<URZ_UIVisibilityComponent>();
    URZ_UIVisibilityTestListener* Listener = NewObject<URZ_UIVisibilityTestListener>();
    Component->OnUIGameplayTagVisibilityEvent.AddDynamic(Listener, &URZ_UIVisibilityTestListener::OnVisibility);
    const FGameplayTag Compass = NativeTag("TestUI.Compass");
    Component->BroadcastVisibleUIGameplayTagEvent(Compass, true);
    ASSERT_EQ(Listener->Heard.Num(), 1);
    EXPECT_EQ(Listener->Heard[0], Compass);
    EXPECT_TRUE(Listener->LastVisible);
    // LastVisible is true from the first broadcast, so reading false proves that the second one
    // arrived.
    Component->BroadcastVisibleUIGameplayTagEvent(Compass, false);
    EXPECT_FALSE(Listener->LastVisible);
}
