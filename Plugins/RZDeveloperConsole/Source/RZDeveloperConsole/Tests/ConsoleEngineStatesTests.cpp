// The states of the engine's cheats: their declarations on the cheat manager and what their
// readers report for cheat flight, players-only mode and the debug camera.

#include "Engine/DebugCameraController.h"
#include "Engine/Player.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleCatalogue.h"
#include "RZ_ConsoleCommandBuilder.h"
#include "RZ_ConsoleDefinitions.h"
#include "RZ_ConsoleEngineStates.h"
#include "RZ_ConsoleOrigin.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "RZ_ConsoleSubsystem.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Declares a state with the engine readers as its required reader class, but reads it itself.
class UTwForeignEngineStateReader : public URZ_ConsoleDefinitions
{
    DECLARE_CLASS(UTwForeignEngineStateReader, URZ_ConsoleDefinitions)

public:
    void Define(URZ_ConsoleRegistry* Registry) const override
    {
        // ReadForeign is a member of this class, so the reader itself can be found; only the class
        // required on the next line does not fit.
        URZ_ConsoleStateBuilder* State = URZ_ConsoleState::Boolean(TEXT("Foreign"))->ReadByName(TEXT("ReadForeign"));
        // Must be set before State is called, because the command keeps a copy of the state and
        // would miss a later change.
        State->NativeReaderClass = URZ_ConsoleEngineStates::StaticClass();
        Registry->ExecByName(UCheatManager::StaticClass(), TEXT("Walk"))->State(State);
    }
    // Reports a plain true; the test only looks at whether the declaration is accepted and does
    // not read it.
    void ReadForeign(URZ_ConsoleStateContext* Context) const { Context->Boolean(true); }
};
IMPLEMENT_CLASS(UTwForeignEngineStateReader).Function("ReadForeign", &ThisClass::ReadForeign, FUNC_Const, {"Context"});

// A cheat only the player's own controller has (the debug camera's cheat manager has no extension).
class UTwOwnControllerCheats : public UCheatManagerExtension
{
    DECLARE_CLASS(UTwOwnControllerCheats, UCheatManagerExtension)

public:
    // Empty because the test only looks the function up.
    void TwOwnCheat() {}
};
// FUNC_Exec makes the function a console command, and FUNC_BlueprintAuthorityOnly is what the
// lookup has to report through bAuthorityOnly.
IMPLEMENT_CLASS(UTwOwnControllerCheats).Function("TwOwnCheat", &ThisClass::TwOwnCheat, FUNC_Exec | FUNC_BlueprintAuthorityOnly);

namespace
{
// Gives each test a registry of the engine states, a world that has begun play, and a bare player
// controller. Cheats, a player and a pawn are left out, so tests can check the unavailable
// readings before adding them.
class FTwEngineStatesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Registry = URZ_ConsoleRegistry::BuildFrom({URZ_ConsoleEngineStates::StaticClass()});
        // The fixture is not a UObject, so the garbage collector does not see its pointers.
        // Rooting keeps the registry alive until TearDown.
        Registry->AddToRoot();
        ASSERT_TRUE(Registry->Errors.IsEmpty()) << *FString::Join(Registry->Errors, TEXT("\n"));
        // The world is taken through creation, initialization and BeginPlay in this order before
        // the controller is spawned into it.
        World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("EngineStatesMap")));
        World->InitWorld();
        World->InitializeActorsForPlay(FURL(TEXT("EngineStatesMap")));
        World->BeginPlay();
        Controller = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
        ASSERT_NE(Controller, nullptr);
    }
    void TearDown() override
    {
        // Unrooting the registry and destroying the world come before the collection, which could
        // not free a registry that is still rooted.
        Registry->RemoveFromRoot();
        World->DestroyWorld(false);
        CollectGarbage();
    }
    // Finds the command by name and returns its state only if it has exactly one. With none or
    // several the result is null, which Read turns into a visible marker.
    const URZ_ConsoleStateBuilder* StateOf(const TCHAR* Command) const
    {
        for (const URZ_ConsoleCommandBuilder* Builder : Registry->Commands)
        {
            if (Builder && Builder->CommandName == Command && Builder->States.Num() == 1) return Builder->States[0];
        }
        return nullptr;
    }
    // What the declared state's reader reports for the player (null: no player).
    FString Read(const TCHAR* Command, APlayerController* Player) const
    {
        const URZ_ConsoleStateBuilder* State = StateOf(Command);
        // A marker text instead of a crash, so a missing declaration shows up as an ordinary
        // mismatch in the comparison.
        if (!State) return TEXT("<no state>");
        const URZ_ConsoleStateContext* Context = State->Read(Player);
        // Folds both outcomes into one string: an available state gives its value, such as Off,
        // and the others give the reason after the prefix, such as Unavailable: No world.
        return Context->bAvailable ? Context->Value : TEXT("Unavailable: ") + Context->Detail;
    }

    URZ_ConsoleRegistry* Registry = nullptr;
    UWorld* World = nullptr;
    APlayerController* Controller = nullptr;
};
} // namespace

TEST_F(FTwEngineStatesTest, EachCheatHasOneLocalStateReadByTheEngineReaders)
{
    // The expected declaration of one cheat, compared field by field below.
    struct FRow
    {
        const TCHAR* Command;
        const TCHAR* Id;
        ERZ_ConsoleStateKind Kind;
        const TCHAR* Label;
        const TCHAR* Baseline;
        // Left unset when the state declares no category; of the three rows only the debug camera
        // has one.
        TOptional<ERZ_ConsoleStateCategory> Category;
        const TCHAR* Reader;
    };
    // The order matters: row 0 is compared with command 0 and so on, so the rows follow the order
    // in which the definitions class declares its commands.
    const FRow Rows[] = {
        {TEXT("Fly"), TEXT("CheatMovement"), ERZ_ConsoleStateKind::Text, TEXT("Cheat movement"), TEXT("Off"), {}, TEXT("ReadMovement")},
        {TEXT("PlayersOnly"), TEXT("PlayersOnly"), ERZ_ConsoleStateKind::Boolean, TEXT("Players only"), TEXT("false"), {}, TEXT("ReadPlayersOnly")},
        {TEXT("ToggleDebugCamera"), TEXT("DebugCamera"), ERZ_ConsoleStateKind::Boolean, TEXT("Debug camera"), TEXT("false"),
         ERZ_ConsoleStateCategory::DebugTools, TEXT("ReadDebugCamera")},
    };
    // Has to stop the test on a mismatch, because the loop indexes both lists from 0 to 2.
    ASSERT_EQ(Registry->Commands.Num(), 3);
    for (int32 Index = 0; Index < 3; ++Index)
    {
        const FRow& Row = Rows[Index];
        const URZ_ConsoleCommandBuilder* Command = Registry->Commands[Index];
        EXPECT_EQ(Command->CommandName, Row.Command);
        EXPECT_EQ(Command->ExecClass, UCheatManager::StaticClass());
        EXPECT_FALSE(Command->bInvalid) << Row.Command;
        // Compared as an optional, so an origin that was not set fails as well as a wrong one.
        EXPECT_EQ(Command->CommandOrigin, TOptional<ERZ_ConsoleOrigin>(ERZ_ConsoleOrigin::Unreal));
        ASSERT_EQ(Command->States.Num(), 1) << Row.Command;
        const URZ_ConsoleStateBuilder* State = Command->States[0];
        EXPECT_EQ(State->Id, FName(Row.Id));
        EXPECT_EQ(State->Kind, Row.Kind);
        EXPECT_EQ(State->DisplayLabel, Row.Label);
        EXPECT_EQ(State->Baseline, TOptional<FString>(FString(Row.Baseline)));
        EXPECT_EQ(State->StateCategory, Row.Category) << Row.Command;
        EXPECT_EQ(State->Scope, ERZ_ConsoleStateScope::Local);
        EXPECT_EQ(State->Reader, FName(Row.Reader));
        EXPECT_EQ(State->ReaderClass, URZ_ConsoleEngineStates::StaticClass());
        // ReaderClass and NativeReaderClass name the same class here. The next test requires the
        // engine readers for a reader held elsewhere, and that state is refused.
        EXPECT_EQ(State->NativeReaderClass, URZ_ConsoleEngineStates::StaticClass());
        EXPECT_TRUE(State->bValid);
    }
}

TEST_F(FTwEngineStatesTest, AStateThatRequiresTheEngineReadersIsRefusedFromAnotherClass)
{
    URZ_ConsoleRegistry* Foreign = URZ_ConsoleRegistry::BuildFrom({UTwForeignEngineStateReader::StaticClass()});
    ASSERT_EQ(Foreign->Commands.Num(), 1);
    ASSERT_EQ(Foreign->Commands[0]->States.Num(), 1);
    // The refused state is not dropped: it stays in the command's list, marked invalid, so code
    // walking States has to check bValid.
    EXPECT_FALSE(Foreign->Commands[0]->States[0]->bValid);
    // The error names both the state and the reader, which is enough to find the declaration.
    EXPECT_TRUE(Foreign->Errors.ContainsByPredicate([](const FString& Error) { return Error.Contains(TEXT("State Foreign, reader ReadForeign")); }))
        << *FString::Join(Foreign->Errors, TEXT("\n"));
}

TEST_F(FTwEngineStatesTest, CheatMovementIsOffFlyOrGhostForACharacterAndUnavailableWithoutOne)
{
    // The controller exists but possesses nothing, so there is no movement to read. A null player
    // gives the same reason and not a crash.
    EXPECT_EQ(Read(TEXT("Fly"), Controller), TEXT("Unavailable: No character movement component."));
    EXPECT_EQ(Read(TEXT("Fly"), nullptr), TEXT("Unavailable: No character movement component."));
    ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass());
    ASSERT_NE(Character, nullptr);
    Controller->Possess(Character);
    // Passing true forces the cheat manager to be created. It has to exist before the commands
    // below, which are its functions.
    Controller->AddCheats(true);
    // Having cheats is not enough to change the reading; it stays Off until one is used.
    EXPECT_EQ(Read(TEXT("Fly"), Controller), TEXT("Off"));
    // Each pair is a command and the reading expected after it. The steps build on each other: Off
    // becomes Fly, then Ghost, and Walk brings it back to Off. All are read through the state
    // declared on Fly.
    const TCHAR* const Cheats[][2] = {{TEXT("Fly"), TEXT("Fly")}, {TEXT("Ghost"), TEXT("Ghost")}, {TEXT("Walk"), TEXT("Off")}};
    for (const auto& Cheat : Cheats)
    {
        Controller->ConsoleCommand(Cheat[0]);
        EXPECT_EQ(Read(TEXT("Fly"), Controller), Cheat[1]) << Cheat[0];
    }
}

TEST_F(FTwEngineStatesTest, PlayersOnlyIsOnWhilePendingOrSetAndUnavailableWithoutAWorld)
{
    EXPECT_EQ(Read(TEXT("PlayersOnly"), nullptr), TEXT("Unavailable: No world."));
    // No cheat manager exists yet and the state is still available: this reader needs only a
    // world, unlike the one for the debug camera.
    EXPECT_EQ(Read(TEXT("PlayersOnly"), Controller), TEXT("false"));
    Controller->AddCheats(true);
    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    // The world has not ticked since the command, so the request is still pending; it must already
    // read as on.
    EXPECT_EQ(Read(TEXT("PlayersOnly"), Controller), TEXT("true"));
    // The tick turns the pending request into the actual mode, checked through bPlayersOnly, and
    // the reading must not change on the way.
    World->Tick(LEVELTICK_All, 0.01f);
    EXPECT_TRUE(World->bPlayersOnly);
    EXPECT_EQ(Read(TEXT("PlayersOnly"), Controller), TEXT("true"));
    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    // Switching off shows at once, with no tick in between.
    EXPECT_EQ(Read(TEXT("PlayersOnly"), Controller), TEXT("false"));
}

TEST_F(FTwEngineStatesTest, TheDebugCameraIsOnForItsOwnControllerAndUnavailableWithoutCheats)
{
    // Without a cheat manager the answer is a reason and not false, so a missing source cannot be
    // mistaken for a camera that is off.
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Controller), TEXT("Unavailable: No cheat manager."));
    Controller->AddCheats(true);
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Controller), TEXT("false"));
    // The cheat swaps the controller of a player, so the controller needs one. The active
    // controller is then read from Player, as Controller still points at the original.
    UPlayer* Player = NewObject<UPlayer>();
    Player->SwitchController(Controller);
    Controller->ConsoleCommand(TEXT("ToggleDebugCamera"));
    APlayerController* Debug = Player->PlayerController;
    ASSERT_TRUE(Debug && Debug->IsA<ADebugCameraController>());
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Debug), TEXT("true"));
    // Sent through the camera's controller, which is the one the player is using at this point.
    Debug->ConsoleCommand(TEXT("ToggleDebugCamera"));
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Player->PlayerController), TEXT("false"));
}

// The state summary hands readers the player's own controller, also while the player looks through
// the debug camera it made: the camera reads as on through either controller, and off once it is
// given back; another player's camera does not count.
TEST_F(FTwEngineStatesTest, TheDebugCameraReadsAsOnThroughThePlayersOwnController)
{
    Controller->AddCheats(true);
    APlayerController* Other = World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    ASSERT_NE(Other, nullptr);
    // Gives the second controller its own cheat manager, so its reading below is a real false and
    // not the unavailable answer.
    Other->AddCheats(true);
    UPlayer* Player = NewObject<UPlayer>();
    // Only a local pointer refers to the player, so it is rooted for the test and released at the
    // end.
    Player->AddToRoot();
    Player->SwitchController(Controller);
    Controller->CheatManager->ToggleDebugCamera();
    APlayerController* Debug = Player->PlayerController;
    ASSERT_TRUE(Debug && Debug->IsA<ADebugCameraController>());
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Controller), TEXT("true"));
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Debug), TEXT("true"));
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Other), TEXT("false"));
    // Toggled on the camera's own cheat manager, which hands the player back to the controller it
    // came from.
    Debug->CheatManager->ToggleDebugCamera();
    EXPECT_EQ(Player->PlayerController, Controller);
    EXPECT_EQ(Read(TEXT("ToggleDebugCamera"), Controller), TEXT("false"));
    Player->RemoveFromRoot();
}

// While the player looks through the debug camera, commands run through its controller, which
// stands for the player's own controller: the console finds that controller's receivers and cheats
// after the camera's own.
TEST_F(FTwEngineStatesTest, TheDebugCameraRunsCommandsAndFindsTheOwnControllersCheatsLast)
{
    Controller->AddCheats(true);
    UTwOwnControllerCheats* Extension = NewObject<UTwOwnControllerCheats>(Controller->CheatManager);
    ASSERT_TRUE(Controller->CheatManager->AddCheatManagerExtension(Extension));
    UPlayer* Player = NewObject<UPlayer>();
    Player->AddToRoot();
    Player->SwitchController(Controller);
    // With no debug camera in use, the controller stands for itself.
    EXPECT_EQ(RZ_Console::GetCommandController(Controller), Controller);
    bool bAuthorityOnly = false;
    // Checks that the extension's function can be found normally, so the later lookup tests the
    // route through the camera alone.
    EXPECT_EQ(RZ_Console::FindExecFunction(Controller, TEXT("TwOwnCheat"), bAuthorityOnly)->GetName(), TEXT("TwOwnCheat"));

    Controller->ConsoleCommand(TEXT("ToggleDebugCamera"));
    APlayerController* Debug = Player->PlayerController;
    ASSERT_TRUE(Debug && Debug->IsA<ADebugCameraController>());
    EXPECT_EQ(RZ_Console::GetCommandController(Controller), Debug);
    // The reverse of the lookup above: one goes from the own controller to the camera's, the other
    // back. A controller that is not a debug camera is its own owner.
    EXPECT_EQ(RZ_Console::GetOwningController(Debug), Controller);
    EXPECT_EQ(RZ_Console::GetOwningController(Controller), Controller);
    const TArray<UObject*> Receivers = RZ_Console::GetCommandReceivers(Debug);
    ASSERT_FALSE(Receivers.IsEmpty());
    EXPECT_EQ(Receivers[0], Debug);
    // Find gives -1 for an object that is not in the list, so a missing Controller fails the first
    // comparison below and a missing Extension the second. The order checked is the camera, its
    // cheat manager, the own controller, then that controller's extension.
    const int32 Own = Receivers.Find(Controller);
    EXPECT_GT(Own, Receivers.Find(Debug->CheatManager));
    EXPECT_GT(Receivers.Find(Extension), Own);
    // Reset because the earlier lookup wrote to the same variable; a true below then comes from
    // this call.
    bAuthorityOnly = false;
    UFunction* Found = RZ_Console::FindExecFunction(Debug, TEXT("TwOwnCheat"), bAuthorityOnly);
    ASSERT_NE(Found, nullptr);
    // A function's outer is the class that declares it, which proves that the match came from the
    // extension.
    EXPECT_EQ(Found->GetOuter(), UTwOwnControllerCheats::StaticClass());
    EXPECT_TRUE(bAuthorityOnly);
    // The camera's own cheat is found on the camera first.
    EXPECT_NE(RZ_Console::FindExecFunction(Debug, TEXT("ToggleDebugCamera"), bAuthorityOnly), nullptr);

    // Back to the player's controller: commands run through it again.
    Debug->ConsoleCommand(TEXT("ToggleDebugCamera"));
    EXPECT_EQ(Player->PlayerController, Controller);
    EXPECT_EQ(RZ_Console::GetCommandController(Controller), Controller);
    // Releases the player so that the collection in TearDown can free it.
    Player->RemoveFromRoot();
}
