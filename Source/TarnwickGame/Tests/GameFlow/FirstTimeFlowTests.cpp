/*
 * Checks how the intro and customization tasks treat a new and a returning player, told apart by
 * the initialized flag in the local player's save data. SetUp names the world before it adds the
 * player, and StartSession must run before the flag is read, since it loads that data. Finished
 * counts the finishes of all tasks a test starts, the load-game task included, so the expected
 * numbers grow through a test.
 */
#include "CharacterTestTypes.h"
#include "Components/RZ_CustomizationScreenComponent.h"
#include "Engine/World.h"
#include "FunctionLibraries/RZ_SaveFunctionLibrary.h"
#include "GameFlow/RZ_GameFlowTasks.h"
#include "GameFlow/RZ_VideoTasks.h"
#include "GameFlowTestFixture.h"
#include "Player/TarnwickPlayerController.h"
#include "RZ_SaveSubsystem.h"
#include "Save/RZ_GameLocalPlayerSaveLoadObject.h"
#include "World/RZ_WorldLifecycleSubsystem.h"

#include <gtest/gtest.h>

namespace
{
// A game of the world "Mossbank" with one local player whose controller holds no pawn.
struct FFirstTimeFlowTest : FGameFlowTestFixture
{
    // Holds no pawn after SetUp; each test possesses a gnome itself and so decides whether that
    // happens before or after a task starts.
    ATarnwickPlayerController* Controller = nullptr;

    void SetUp() override
    {
        FGameFlowTestFixture::SetUp();
        FRZ_WorldInfo Info;
        Info.Name = TEXT("Mossbank");
        URZ_WorldLifecycleSubsystem::Get(Loop.GetGameInstance())->SetWorldInfo(Info);
        Controller = AddLocalPlayerWithoutPawn();
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override
    {
        // Lets pending saves end while the game they belong to still exists.
        SettleSaves();
        FGameFlowTestFixture::TearDown();
    }
    // The customization screen as content sets it up.
    void ConfigureCustomizationScreen() const
    {
        Controller->CustomizationScreenComponent->CustomizationWidgetClass =
            TSoftClassPtr<UObject>(FSoftObjectPath(TEXT("/Game/UI/W_Customization.W_Customization_C")));
        // The false asks for no error when the tag is not registered; the result is then an empty
        // tag.
        Controller->CustomizationScreenComponent->LayerTag = FGameplayTag::RequestGameplayTag(TEXT("UI.Layer.Modal"), false);
    }
    // The world's save session starts, as world creation's load-game task starts it.
    void StartSession()
    {
        // Counts as one finish, which is why the tests that call this expect 2 after their next
        // task.
        Start<URZ_LoadGame_Task>();
        SettleSaves();
    }
};
}

TEST_F(FFirstTimeFlowTest, ACustomizationScreenThatCannotOpenLeavesTheCharacterShown)
{
    ASSERT_NE(Controller->CustomizationScreenComponent, nullptr);
    ASSERT_TRUE(Controller->CustomizationScreenComponent->CustomizationWidgetClass.IsNull()) << "no screen configured";
    // Started while the controller has no pawn, so the character arrives only afterwards; it must
    // still end up visible.
    Start<URZ_StartCustomization_Task>();
    ACharacterTestGnome* Gnome = World->SpawnActor<ACharacterTestGnome>();
    ASSERT_NE(Gnome, nullptr);
    Controller->Possess(Gnome);
    EXPECT_EQ(Finished, 1);
    EXPECT_FALSE(Controller->CustomizationScreenComponent->IsScreenOpen());
    EXPECT_FALSE(Gnome->IsHidden()) << "nothing would ever show the character again";
}

TEST_F(FFirstTimeFlowTest, TheLocalPlayersFileTellsANewPlayerFromAReturningOne)
{
    ConfigureCustomizationScreen();
    StartSession();
    URZ_GameLocalPlayerSaveLoadObject* Data = URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller);
    ASSERT_NE(Data, nullptr) << "the session gives the local player the game's data object";
    EXPECT_FALSE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller)) << "a new player";

    // A new player gets the customization screen and is marked.
    ACharacterTestGnome* Gnome = World->SpawnActor<ACharacterTestGnome>();
    // Possessed before the task this time, so the task finds a character at once.
    Controller->Possess(Gnome);
    Start<URZ_StartCustomization_Task>();
    EXPECT_EQ(Finished, 2);
    EXPECT_TRUE(Controller->CustomizationScreenComponent->IsScreenOpen());
    // The mark is set while the screen is still open, not when the player closes it.
    EXPECT_TRUE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller));
    Controller->CustomizationScreenComponent->CloseCustomizationScreen();
    Data->Save();
    // The file is looked for only after the save has settled.
    SettleSaves();
    ASSERT_TRUE(Data->ExistsOnDisk());
}

TEST_F(FFirstTimeFlowTest, AReturningPlayerSkipsTheIntroAndTheCustomization)
{
    // The file a first visit of this world left behind.
    URZ_GameLocalPlayerSaveLoadObject* Earlier = NewObject<URZ_GameLocalPlayerSaveLoadObject>(URZ_SaveSubsystem::Get());
    // Uses the world's name and the save path the session will look under, so that the session
    // below finds this file.
    Earlier->Initialize(World, TEXT("Mossbank"), nullptr, TEXT("LocalPlayerData/Mossbank"));
    Earlier->LocalPlayerInitialized = true;
    Earlier->Save();
    SettleSaves();
    ASSERT_TRUE(Earlier->ExistsOnDisk());

    ConfigureCustomizationScreen();
    StartSession();
    ASSERT_NE(URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller), nullptr);
    // A different object, so the flag checked next came through the file and not from the object
    // set by hand above.
    EXPECT_NE(URZ_SaveFunctionLibrary::GetLocalPlayerData(Controller), Earlier);
    EXPECT_TRUE(URZ_SaveFunctionLibrary::IsLocalPlayerInitialized(Controller)) << "read from the player's file";

    ACharacterTestGnome* Gnome = World->SpawnActor<ACharacterTestGnome>();
    Controller->Possess(Gnome);
    // Video and widget class are both filled in before the task starts, so a skipped intro cannot
    // be put down to missing content.
    URZ_PlayIntroVideo_Task* Intro = Start<URZ_PlayIntroVideo_Task>([](URZ_PlayIntroVideo_Task& Task) {
        Task.VideoData = TSoftObjectPtr<URZ_VideoData>(FSoftObjectPath(TEXT("/Game/Videos/VD_Intro.VD_Intro")));
        Task.VideoPlayerWidgetClass = TSoftClassPtr<URZ_VideoPlayerWidget>(FSoftObjectPath(TEXT("/Script/TarnwickGame.RZ_VideoPlayerWidget")));
    });
    EXPECT_EQ(Finished, 2) << "the intro finishes at once";
    EXPECT_EQ(Intro->VideoPlayerWidget, nullptr);
    Start<URZ_StartCustomization_Task>();
    EXPECT_EQ(Finished, 3);
    // The screen was configured above, so it stays closed because of the player's mark, unlike in
    // the first test.
    EXPECT_FALSE(Controller->CustomizationScreenComponent->IsScreenOpen());
    EXPECT_FALSE(Gnome->IsHidden());
}
