// The game's input pieces around the engine's enhanced input: the look modifiers that read the
// player's shared settings, the registration of the rebindable mapping contexts, and key names from
// the "InputKeys" string table.

#include "DeveloperSettings/RZ_LocalizationDeveloperSettings.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "GameFramework/PlayerController.h"
#include "Input/RZ_EnhancedInputUserSettings.h"
#include "Input/RZ_InputModifiers.h"
#include "InputMappingContext.h"
#include "Internationalization/StringTable.h"
#include "Player/TarnwickLocalPlayer.h"
#include "Settings/RZ_GameSettingSettings.h"
#include "Settings/TarnwickSettingsShared.h"
#include "System/RZ_LocalizationSubsystem.h"
#include "TempSavedFolder.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

namespace
{
// The process id keeps apart the folders of test programs that run at the same time.
std::string InputSavedPrefix()
{
    return "tw-input-settings-" + std::to_string(getpid());
}

// A running game in a saved-data folder of its own; players are added by the tests, after they set
// what the players' subsystems read at creation.
struct FInputSettingsGame : ::testing::Test
{
    // Declared before Loop, because members are destroyed in reverse order: the folder has to be
    // there before the loop is made and until after it is gone.
    FTempSavedFolder Saved{InputSavedPrefix().c_str()};
    FEngineLoop Loop;
    TArray<FRZ_InputMappingContextAndPriority> PreviousMappings;

    void SetUp() override
    {
        // The default object is shared by the whole process, so the list is copied here and put
        // back in TearDown. Otherwise one test's contexts would be registered for the players of
        // the next.
        PreviousMappings = GetDefault<URZ_GameSettingSettings>()->InputMappingsToRegister;
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
    }
    void TearDown() override
    {
        Loop.Exit();
        GetMutableDefault<URZ_GameSettingSettings>()->InputMappingsToRegister = PreviousMappings;
    }
    // EXPECT is used because gtest's ASSERT macros return without a value and don't compile in a
    // function that returns one. The player can therefore be null, and each caller asserts on it.
    ULocalPlayer* AddPlayer(UClass* PlayerClass)
    {
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true, PlayerClass);
        EXPECT_NE(Player, nullptr) << *Error;
        return Player;
    }
    // Gives null for a null player or one without the enhanced input subsystem, so callers check
    // the result before relying on it.
    static const UEnhancedPlayerInput* InputOf(const ULocalPlayer* Player)
    {
        const UEnhancedInputLocalPlayerSubsystem* Input = Player ? Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
        return Input ? Input->GetPlayerInput() : nullptr;
    }
};
}

TEST_F(FInputSettingsGame, LookModifiersApplyThePlayersInversionAndSensitivity)
{
    UTarnwickLocalPlayer* Player = Cast<UTarnwickLocalPlayer>(AddPlayer(UTarnwickLocalPlayer::StaticClass()));
    ASSERT_NE(Player, nullptr);
    const UEnhancedPlayerInput* PlayerInput = InputOf(Player);
    ASSERT_NE(PlayerInput, nullptr);
    UTarnwickSettingsShared* Shared = Player->GetSharedSettings();
    ASSERT_NE(Shared, nullptr);
    URZ_InputModifierAimInversion* Inversion = NewObject<URZ_InputModifierAimInversion>();
    URZ_InputModifierSensitivity* Sensitivity = NewObject<URZ_InputModifierSensitivity>();
    const FInputActionValue Look(FVector2D(0.5, -0.25));

    FInputActionValue Out = Inversion->ModifyRaw(PlayerInput, Look, 0.016f);
    EXPECT_EQ(Out, FInputActionValue(FVector(0.5, -0.25, 0.0))) << "not inverted: the same axes, as three";
    Shared->SetInvertVerticalAxis(true);
    // Only the vertical sign turns: (0.5, -0.25) becomes (0.5, 0.25, 0), and X stays as it was.
    Out = Inversion->ModifyRaw(PlayerInput, Look, 0.016f);
    EXPECT_EQ(Out, FInputActionValue(FVector(0.5, 0.25, 0.0)));

    Shared->SetMouseSensitivityX(2.0);
    Shared->SetMouseSensitivityY(0.5);
    // X is 1 * 2 = 2 and Y is 4 * 0.5 = 2, while Z has no sensitivity and stays 3. The vertical
    // inversion is still on in the shared settings, yet Y stays positive, because this modifier
    // only scales.
    Out = Sensitivity->ModifyRaw(PlayerInput, FInputActionValue(FVector(1.0, 4.0, 3.0)), 0.016f);
    EXPECT_EQ(Out, FInputActionValue(FVector(2.0, 2.0, 3.0)));
    // The single axis is X, so the result is 0.75 * 2 = 1.5 with the other two axes at zero.
    Out = Sensitivity->ModifyRaw(PlayerInput, FInputActionValue(0.75f), 0.016f);
    EXPECT_EQ(Out.GetValueType(), EInputActionValueType::Axis3D) << "a 1-axis value comes back with three";
    EXPECT_EQ(Out.Value, FVector(1.5, 0.0, 0.0));
}

TEST_F(FInputSettingsGame, WithoutTheGamesPlayerTheModifiersPassValuesThrough)
{
    ULocalPlayer* Plain = AddPlayer(ULocalPlayer::StaticClass());
    ASSERT_NE(Plain, nullptr);
    UEnhancedPlayerInput* Orphan = NewObject<UEnhancedPlayerInput>(GetTransientPackage());
    // Three ways to be without the game's player: no input object, the input of a plain local
    // player, and an input object in the transient package that belongs to no player.
    const UEnhancedPlayerInput* Inputs[] = {nullptr, InputOf(Plain), Orphan};
    const FInputActionValue Value(FVector2D(0.5, -0.25));
    for (const UEnhancedPlayerInput* Input : Inputs)
    {
        EXPECT_EQ(NewObject<URZ_InputModifierAimInversion>()->ModifyRaw(Input, Value, 0.0f), Value);
        EXPECT_EQ(NewObject<URZ_InputModifierSensitivity>()->ModifyRaw(Input, Value, 0.0f), Value);
    }
}

TEST_F(FInputSettingsGame, TheSettingsContextsAreRegisteredWithThePlayersInputSettingsThenMappingsRebuilt)
{
    // The objects have names because a soft pointer refers to its object by path.
    UInputMappingContext* Walking = NewObject<UInputMappingContext>(GetTransientPackage(), FName(TEXT("IMC_TwWalking")));
    UInputMappingContext* Building = NewObject<UInputMappingContext>(GetTransientPackage(), FName(TEXT("IMC_TwBuilding")));
    UObject* NotAContext = NewObject<UStringTable>(GetTransientPackage(), FName(TEXT("ST_TwNotAContext")));
    FRZ_InputMappingContextAndPriority Empty;
    FRZ_InputMappingContextAndPriority WalkingEntry;
    WalkingEntry.InputMapping = Walking;
    FRZ_InputMappingContextAndPriority WrongEntry;
    // The pointer is built from a path, since a string table can't be assigned to a pointer to
    // mapping contexts. The path is valid but leads to an object of the wrong class.
    WrongEntry.InputMapping = TSoftObjectPtr<UInputMappingContext>(FSoftObjectPath(NotAContext));
    FRZ_InputMappingContextAndPriority BuildingEntry;
    BuildingEntry.InputMapping = Building;
    // Set before the player is added, because the contexts are registered while the player is
    // being created. The empty and the wrong entry each stand before a good one, so a bad entry
    // must be passed over without ending the list: of four entries, Walking and Building remain,
    // in that order.
    GetMutableDefault<URZ_GameSettingSettings>()->InputMappingsToRegister = {Empty, WalkingEntry, WrongEntry, BuildingEntry};

    ULocalPlayer* Player = AddPlayer(UTarnwickLocalPlayer::StaticClass());
    ASSERT_NE(Player, nullptr);
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    ASSERT_NE(Input, nullptr);
    UEnhancedInputUserSettings* Settings = Input->GetUserSettings();
    ASSERT_NE(Settings, nullptr);
    EXPECT_TRUE(Settings->IsA<URZ_EnhancedInputUserSettings>()) << "the class the game configuration names";
    EXPECT_EQ(Settings->GetRegisteredInputMappingContexts(), (TArray<TObjectPtr<const UInputMappingContext>>{Walking, Building}));
    // Creating a player may ask for more than one rebuild, so the count is a lower bound and the
    // checks below look at the last request.
    ASSERT_GE(Input->GetNumRebuildRequests(), 1);
    EXPECT_EQ(Input->GetLastRebuildType(), EInputMappingRebuildType::Rebuild);
    // Keys held down during the rebuild are ignored until released, so a held key doesn't set off
    // an action of the new mappings.
    EXPECT_TRUE(Input->GetLastRebuildOptions().bIgnoreAllPressedKeysUntilRelease);
    EXPECT_FALSE(Input->GetLastRebuildOptions().bForceImmediately);
    EXPECT_FALSE(Input->GetLastRebuildOptions().bNotifyUserSettings);
}

TEST_F(FInputSettingsGame, WithNoContextsToRegisterTheRebuildIsStillAskedFor)
{
    // Emptied before the player is added, so whatever the configuration lists is not registered
    // either.
    GetMutableDefault<URZ_GameSettingSettings>()->InputMappingsToRegister.Reset();
    ULocalPlayer* Player = AddPlayer(UTarnwickLocalPlayer::StaticClass());
    ASSERT_NE(Player, nullptr);
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    ASSERT_NE(Input, nullptr);
    EXPECT_GE(Input->GetNumRebuildRequests(), 1);
    EXPECT_TRUE(Input->GetUserSettings()->GetRegisteredInputMappingContexts().IsEmpty());
}

TEST(RZLocalizationSubsystem, KeyNamesComeFromTheInputKeysTableWithTheEnginesNamesBehind)
{
    URZ_LocalizationDeveloperSettings* Localization = GetMutableDefault<URZ_LocalizationDeveloperSettings>();
    // A copy of the shared settings' map, put back at the end so that the test's table doesn't
    // stay behind for later tests.
    const TMap<FName, FReferencedStringTableData> Previous = Localization->StringTableReferences;
    UStringTable* Table = NewObject<UStringTable>(GetTransientPackage(), FName(TEXT("ST_TwInputKeys")));
    Table->Entries.Add(TEXT("INPUTKEYS_SpaceBar"), TEXT("Space Bar"));
    Table->Entries.Add(TEXT("INPUTKEYS_SpaceBar_Short"), TEXT("Space"));
    // LeftShift gets no _Short entry and the E key gets none at all, which sets up the two
    // fallbacks checked below.
    Table->Entries.Add(TEXT("INPUTKEYS_LeftShift"), TEXT("Left Shift"));
    FReferencedStringTableData Reference;
    Reference.StringTable = Table;
    Localization->StringTableReferences.Add(FName(TEXT("InputKeys")), Reference);
    // Rooted so that a garbage collection while the loop runs can't take the table.
    Table->AddToRoot();

    {
        FEngineLoop Loop;
        ASSERT_TRUE(Loop.Init(FEngineLoop::FInitParams()));
        URZ_LocalizationSubsystem* Subsystem = Loop.GetWorld()->GetSubsystem<URZ_LocalizationSubsystem>();
        ASSERT_NE(Subsystem, nullptr);
        struct FCase
        {
            FKey Key;
            bool bLong;
            const TCHAR* Expected;
        };
        // A short name is looked for first under the _Short entry: SpaceBar gives "Space".
        // LeftShift has none, so its short name is the long one, "Left Shift". E is not in the
        // table, so both lengths give the engine's own "E".
        const FCase Cases[] = {
            {EKeys::SpaceBar, true, TEXT("Space Bar")},
            {EKeys::SpaceBar, false, TEXT("Space")},
            {EKeys::LeftShift, false, TEXT("Left Shift")},
            {EKeys::LeftShift, true, TEXT("Left Shift")},
            {EKeys::E, false, TEXT("E")},
            {EKeys::E, true, TEXT("E")},
        };
        for (const FCase& Case : Cases)
        {
            SCOPED_TRACE(*(Case.Key.ToString() + (Case.bLong ? TEXT(" long") : TEXT(" short"))));
            EXPECT_EQ(Subsystem->GetKeyDisplayText(Case.Key, Case.bLong).ToString(), Case.Expected);
        }
        Loop.Exit();
    }
    // The table is let go and the references put back only after the loop has ended, so the
    // subsystem has both for as long as it runs.
    Table->RemoveFromRoot();
    Localization->StringTableReferences = Previous;
}
