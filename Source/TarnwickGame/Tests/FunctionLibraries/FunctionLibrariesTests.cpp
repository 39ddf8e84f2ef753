/*
 * Checks two static function libraries: one splits gameplay tags into primary asset ids and finds
 * tags from class names, the other reaches a player's local save data from its controller. Tags go
 * into the process-wide tag manager and are not taken out here, so the tests work under root names
 * of their own, such as LibItem and LibSpawn. The save test builds one chain of objects link by
 * link, so its expectations depend on the order of the statements before them.
 */
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"
#include "Data/TarnwickPrimaryAssetFunctionLibrary.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameplayTagsManager.h"
#include "Logging/LogCapture.h"
#include "RZ_PlayerSaveComponent.h"
#include "Save/RZ_GameLocalPlayerSaveLoadObject.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
FGameplayTag FunctionLibraryTag(const char* Name)
{
    // The tag must be registered before it is requested, because a request for an unknown name
    // gives no valid tag.
    UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
    return FGameplayTag::RequestGameplayTag(FName(Name));
}
}

TEST(PrimaryAssetFunctionLibrary, TagsGiveTheTypeOfTheirAncestorAndTheRestAsName)
{
    const FGameplayTag Player = FunctionLibraryTag("LibCharacter.Gnome.Player");
    const FGameplayTag Axe = FunctionLibraryTag("LibItem.Axe");
    // Nobody registers "LibItem" itself; it exists as the parent of "LibItem.Axe", so this line
    // has to follow the one that makes Axe.
    const FGameplayTag Root = FGameplayTag::RequestGameplayTag(FName("LibItem"));
    ASSERT_TRUE(Root.IsValid());
    const struct
    {
        FGameplayTag Tag;
        // How many leading elements of the tag go into the type; the rest becomes the name. For
        // "LibCharacter.Gnome.Player", 1 splits after LibCharacter and 2 splits after Gnome.
        int32 Indents;
        bool bResult;
        // Type and Name are compared in rows that succeed; failing rows leave them empty.
        const char* Type;
        const char* Name;
    } Rows[] = {
        {Player, 1, true, "LibCharacter", "Gnome.Player"},
        {Player, 2, true, "LibCharacter.Gnome", "Player"},
        // Selects the tag itself or nothing at all.
        {Player, 3, false, "", ""},
        {Player, 0, false, "", ""},
        {Player, -1, false, "", ""},
        // A tag with one parent always takes its root.
        {Axe, 1, true, "LibItem", "Axe"},
        {Axe, 2, true, "LibItem", "Axe"},
        {Axe, 7, true, "LibItem", "Axe"},
        {Root, 1, false, "", ""},
        {FGameplayTag(), 1, false, "", ""},
    };
    int32 Index = 0;
    for (const auto& Row : Rows)
    {
        // The expectations are shared by the rows, so the trace tells which row failed.
        SCOPED_TRACE(testing::Message() << "row " << Index++ << " indents " << Row.Indents);
        FPrimaryAssetId Id;
        EXPECT_EQ(UTarnwickPrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(Id, Row.Tag, Row.Indents), Row.bResult);
        if (!Row.bResult) continue;
        EXPECT_EQ(Id.PrimaryAssetType.GetName(), FName(Row.Type));
        EXPECT_EQ(Id.PrimaryAssetName, FName(Row.Name));
    }
}

TEST(PrimaryAssetFunctionLibrary, ClassNameFindsTheFirstLeafBelowTheCategoryByItsLastElement)
{
    // The key is what follows the underscore in the class name: "BP_Mushroom" looks for a leaf
    // whose last element is "Mushroom".
    const FGameplayTag Category = FunctionLibraryTag("LibSpawn");
    const FGameplayTag Mushroom = FunctionLibraryTag("LibSpawn.Forest.Mushroom");
    // A second leaf ending in Mushroom makes the key ambiguous, so the expectations below also pin
    // down which match wins.
    FunctionLibraryTag("LibSpawn.Swamp.Mushroom");
    FunctionLibraryTag("LibSpawn.Forest.Fern");
    const FGameplayTag Lonely = FunctionLibraryTag("LibLonely");
    // Has the right last element but lies outside LibSpawn, so the search must not return it.
    const FGameplayTag Elsewhere = FunctionLibraryTag("LibOther.Mushroom");
    (void)Elsewhere;

    // Tree order: Forest before Swamp; the key compares without regard to case.
    EXPECT_EQ(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("BP_Mushroom"), Category), Mushroom);
    EXPECT_EQ(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("BP_mushroom"), Category), Mushroom);
    // A middle node is no leaf.
    EXPECT_FALSE(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("BP_Forest"), Category).IsValid());
    // No underscore: no key.
    EXPECT_FALSE(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("Mushroom"), Category).IsValid());
    EXPECT_FALSE(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("BP_Toadstool"), Category).IsValid());
    // A category without children is its own leaf.
    EXPECT_EQ(UTarnwickPrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName("BP_LibLonely"), Lonely), Lonely);
}

TEST(PrimaryAssetFunctionLibrary, UnsetSoftClassStartsNoLoadAndKeepsTheHandle)
{
    TSharedPtr<FStreamableHandle> Handle;
    EXPECT_FALSE(UTarnwickPrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(Handle, TSoftClassPtr<UObject>(), FStreamableDelegate()));
    EXPECT_FALSE(Handle);
    // A null object gives the default asset type, so callers can pass on an unset pointer.
    EXPECT_EQ(UTarnwickPrimaryAssetFunctionLibrary::GetPrimaryAssetType(nullptr), FPrimaryAssetType());
}

TEST(SaveFunctionLibrary, LocalPlayerDataNeedsEveryLink)
{
    // Follows the links controller, player state, save component and LocalPlayerData. While one is
    // missing or of the wrong class, the data is null and the flag reads as false.
    EXPECT_EQ(URZ_SaveFunctionLibrary::GetLocalPlayerData(nullptr), nullptr);
    EXPECT_FALSE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(nullptr));
    // Nothing is compared here: the check is that marking without a controller simply returns.
    URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(nullptr);

    APlayerController* Controller = NewObject<APlayerController>(GetTransientPackage());
    APlayerState* PlayerState = NewObject<APlayerState>(GetTransientPackage());
    EXPECT_FALSE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller));
    Controller->PlayerState = PlayerState;
    // A player state without a save component.
    EXPECT_FALSE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller));
    URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(Controller);

    URZ_PlayerSaveComponent* SaveComponent = NewObject<URZ_PlayerSaveComponent>(PlayerState);
    PlayerState->AddOwnedComponent(SaveComponent);
    // The component is there but its LocalPlayerData is still unset, so the lookup has nothing to
    // give.
    EXPECT_EQ(URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller), nullptr);
    // A local save that is not the game's kind.
    SaveComponent->LocalPlayerData = NewObject<URZ_LocalPlayerSaveLoadObject>(SaveComponent);
    EXPECT_EQ(URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller), nullptr);

    URZ_GameLocalPlayerSaveLoadObject* Data = NewObject<URZ_GameLocalPlayerSaveLoadObject>(SaveComponent);
    SaveComponent->LocalPlayerData = Data;
    EXPECT_EQ(URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller), Data);
    // New data starts unmarked, so the true values below can come from nothing but the marking
    // call.
    EXPECT_FALSE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller));
    URZ_SaveFunctionLibrary::MarkLocalPlayerInitialized(Controller);
    EXPECT_TRUE(Data->LocalPlayerInitialized);
    EXPECT_TRUE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller));
}

