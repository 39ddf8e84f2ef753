/*
 * Checks the cheat manager from creation to console commands. Tests register callbacks that add
 * extensions to each cheat manager as it is made, then type commands into a player controller and
 * look at what changed: an extension's counters, a character's flight, the world's players-only
 * flags, or the controller that a player holds. Cheats have to be added to a controller before its
 * commands work. The counting actors and components exist for the players-only test, which
 * compares how often each one ticked. The callbacks are registered on the class, not on a world,
 * so the fixture removes them after each test.
 */
#include "Engine/DebugCameraController.h"
#include "Engine/Player.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/CheatManager.h"
#include "Camera/PlayerCameraManager.h"
#include "GameFramework/DefaultPawn.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

// Cheats added by an extension: digging and a flag for the order of routing.
class UCheatManagerTestExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(UCheatManagerTestExtension, UCheatManagerExtension)

public:
    // Adds up over calls, so a command that ran twice or not at all shows in the total. Where
    // holds the last call's text alone.
    int32 Depth = 0;
    FString Where;
    // Counts the notifications from the cheat manager; one add must give exactly one.
    int32 Added = 0;
    void Dig(int32 InDepth, const FString& InWhere)
    {
        Depth += InDepth;
        Where = InWhere;
    }
    void AddedToCheatManager() override { ++Added; }
};
// Registers Dig as a console command. InDepth has no default, while InWhere falls back to Garden
// when the command leaves it out, as "dig 2" does below.
IMPLEMENT_CLASS(UCheatManagerTestExtension)
    .Function("Dig", &ThisClass::Dig, FUNC_Exec, {"InDepth", {"InWhere", "Garden"}});

class UCheatManagerTestOtherExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(UCheatManagerTestOtherExtension, UCheatManagerExtension)

public:
    // Counts calls and ignores the depth, which is enough to show which of the two extensions
    // answered.
    int32 Digs = 0;
    // The same command as the first extension's: the first in the array answers it.
    void Dig(int32 InDepth) { ++Digs; }
};
IMPLEMENT_CLASS(UCheatManagerTestOtherExtension)
    .Function("Dig", &ThisClass::Dig, FUNC_Exec, {"InDepth"});

// Counts its ticks.
class UCheatTestTickCounter : public UActorComponent
{
    DECLARE_CLASS(UCheatTestTickCounter, UActorComponent)

public:
    // Ticking is asked for in the constructor, so the setting is there before the component is
    // registered.
    UCheatTestTickCounter() { PrimaryComponentTick.bCanEverTick = true; }
    void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override { ++Ticks; }
    int32 Ticks = 0;
};
IMPLEMENT_CLASS(UCheatTestTickCounter);

// A pawn, a controller and a plain actor that count their own ticks and their component's.
template <typename TBase>
class TCheatTestCounted : public TBase
{
public:
    // The base is a template parameter, so inherited names need "this->", and the call with its
    // own type argument also needs the word "template", or the compiler would read the bracket as
    // a less-than sign.
    TCheatTestCounted()
    {
        this->PrimaryActorTick.bCanEverTick = true;
        Counter = this->template CreateDefaultSubobject<UCheatTestTickCounter>(TEXT("Counter"));
    }
    void Tick(float DeltaSeconds) override
    {
        // The base runs first, so a pawn or controller still does its normal work in a counted
        // frame.
        TBase::Tick(DeltaSeconds);
        ++Ticks;
    }
    int32 Ticks = 0;
    // Counted apart from the actor, because a component has a tick function of its own and could
    // keep running while its actor is held back.
    TObjectPtr<UCheatTestTickCounter> Counter;
};

class ACheatTestPawn : public TCheatTestCounted<ADefaultPawn>
{
    // The parent named here is the engine class and not the counting template in between, which
    // has no class declaration of its own. The controller and the actor below do the same.
    DECLARE_CLASS(ACheatTestPawn, ADefaultPawn)
};
IMPLEMENT_CLASS(ACheatTestPawn);

class ACheatTestController : public TCheatTestCounted<APlayerController>
{
    DECLARE_CLASS(ACheatTestController, APlayerController)
};
IMPLEMENT_CLASS(ACheatTestController);

class ACheatTestActor : public TCheatTestCounted<AActor>
{
    DECLARE_CLASS(ACheatTestActor, AActor)
};
IMPLEMENT_CLASS(ACheatTestActor);

// Owns the handles of the callbacks that a test registers, so that none of them outlives the test.
class FCheatManagerTest : public FWorldFixture
{
protected:
    void SetUp() override
    {
        FWorldFixture::SetUp();
        MakeWorld(true);
    }
    void TearDown() override
    {
        // The registration is static and would go on to the next test's cheat managers. A callback
        // may also hold a pointer to an array local to the test body, which is gone by now, so the
        // handles go before the world is torn down.
        for (FDelegateHandle Handle : Handles) UCheatManager::UnregisterFromOnCheatManagerCreated(Handle);
        FWorldFixture::TearDown();
    }
    APlayerController* SpawnController()
    {
        return World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    }
    // Registers a callback that gives each cheat manager a new extension of the class. Seen is
    // optional and records the managers in the order they were reported; it must live as long as
    // the registration. Managers that already exist are reported during this call.
    void RegisterAdding(UClass* ExtensionClass, TArray<UCheatManager*>* Seen = nullptr)
    {
        Handles.Add(UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda(
            [ExtensionClass, Seen](UCheatManager* CheatManager)
            {
                if (Seen) Seen->Add(CheatManager);
                // The cheat manager is the extension's outer. The extension finds its manager, its
                // player controller and its world through that chain, which the first test checks.
                CheatManager->AddCheatManagerExtension(NewObject<UCheatManagerExtension>(CheatManager, ExtensionClass));
            })));
    }
    TArray<FDelegateHandle> Handles;
};

TEST_F(FCheatManagerTest, CreationNotificationReachesExistingAndLaterCheatManagersOnce)
{
    APlayerController* Early = SpawnController();
    ASSERT_NE(Early, nullptr);
    Early->AddCheats(true);
    ASSERT_NE(Early->CheatManager, nullptr);
    // A cheat manager outside a player controller is not one of the controller cheats.
    UCheatManager* Loose = NewObject<UCheatManager>(World);
    // The outer is the world and not a player controller, so creation itself gives null.
    ASSERT_EQ(Loose, nullptr) << "cheat managers live in player controllers";

    TArray<UCheatManager*> Seen;
    RegisterAdding(UCheatManagerTestExtension::StaticClass(), &Seen);
    // Early had its cheats before the callback was registered, so this one entry shows that
    // registering also reaches managers made earlier.
    ASSERT_EQ(Seen.Num(), 1);
    EXPECT_EQ(Seen[0], Early->CheatManager);

    APlayerController* Late = SpawnController();
    Late->AddCheats(true);
    ASSERT_EQ(Seen.Num(), 2);
    EXPECT_EQ(Seen[1], Late->CheatManager);
    // Asking again does not make a second cheat manager or a second notification.
    Late->AddCheats(true);
    EXPECT_EQ(Seen.Num(), 2);

    // Both ways of being reported, at registration and at creation, must end in the same state.
    for (APlayerController* PC : {Early, Late})
    {
        ASSERT_EQ(PC->CheatManager->CheatManagerExtensions.Num(), 1);
        UCheatManagerTestExtension* Extension = Cast<UCheatManagerTestExtension>(PC->CheatManager->CheatManagerExtensions[0]);
        ASSERT_NE(Extension, nullptr);
        EXPECT_EQ(Extension->Added, 1);
        EXPECT_EQ(Extension->GetOuterUCheatManager(), PC->CheatManager);
        EXPECT_EQ(Extension->GetPlayerController(), PC);
        EXPECT_EQ(Extension->GetWorld(), World);
        // The search is by the base class and still finds the derived extension.
        EXPECT_EQ(PC->CheatManager->FindCheatManagerExtension(UCheatManagerExtension::StaticClass()), Extension);
    }
    // An extension is added once.
    EXPECT_FALSE(Late->CheatManager->AddCheatManagerExtension(Late->CheatManager->CheatManagerExtensions[0]));
    // Null is turned down with a false result, the same answer as for a duplicate.
    EXPECT_FALSE(Late->CheatManager->AddCheatManagerExtension(nullptr));

    // Pop takes the handle out of the list as well, so TearDown does not unregister it a second
    // time.
    UCheatManager::UnregisterFromOnCheatManagerCreated(Handles.Pop());
    APlayerController* After = SpawnController();
    After->AddCheats(true);
    EXPECT_EQ(Seen.Num(), 2);
    EXPECT_TRUE(After->CheatManager->CheatManagerExtensions.IsEmpty());
}

// Follows a typed line from the controller through its cheat manager to an extension's function,
// including how the arguments are split and who answers when two extensions share a command.
TEST_F(FCheatManagerTest, ConsoleRunsExtensionExecFunctionsWithParsedArguments)
{
    RegisterAdding(UCheatManagerTestExtension::StaticClass());
    RegisterAdding(UCheatManagerTestOtherExtension::StaticClass());
    APlayerController* PC = SpawnController();
    // Without a cheat manager there are no cheats.
    const FString Refused = PC->ConsoleCommand(TEXT("Dig 1"), false);
    EXPECT_TRUE(Refused.Contains(TEXT("Command not recognized"))) << *Refused;

    PC->AddCheats(true);
    ASSERT_EQ(PC->CheatManager->CheatManagerExtensions.Num(), 2);
    auto* Digger = Cast<UCheatManagerTestExtension>(PC->CheatManager->FindCheatManagerExtension(UCheatManagerTestExtension::StaticClass()));
    auto* Other = Cast<UCheatManagerTestOtherExtension>(PC->CheatManager->FindCheatManagerExtension(UCheatManagerTestOtherExtension::StaticClass()));
    // The first in the array answers a command both have; put the digger first.
    PC->CheatManager->CheatManagerExtensions = {Digger, Other};
    ASSERT_NE(Digger, nullptr);
    ASSERT_NE(Other, nullptr);

    // Depth is the running total after the command, not the number typed.
    struct FCase
    {
        const TCHAR* Command;
        int32 Depth;
        const TCHAR* Where;
    };
    // The totals go 3, then 3 + 2 = 5, then 5 + 4 = 9. The lower-case "dig" shows that letter case
    // doesn't matter, and its missing place becomes Garden, replacing the Cave of the call before.
    // The quotes keep Deep Mine together as one argument.
    for (const FCase& Case : {FCase{TEXT("Dig 3 Cave"), 3, TEXT("Cave")}, FCase{TEXT("dig 2"), 5, TEXT("Garden")},
                              FCase{TEXT("Dig 4 \"Deep Mine\""), 9, TEXT("Deep Mine")}})
    {
        PC->ConsoleCommand(Case.Command, false);
        EXPECT_EQ(Digger->Depth, Case.Depth) << Case.Command;
        EXPECT_EQ(Digger->Where, FString(Case.Where)) << Case.Command;
    }
    // The first extension that has the command answers it.
    EXPECT_EQ(Other->Digs, 0);

    // Taken out, the next one answers.
    PC->CheatManager->RemoveCheatManagerExtension(Digger);
    // The depth of 9 below shows that the removed extension no longer hears the command, although
    // the object is still there to be read.
    PC->ConsoleCommand(TEXT("Dig 1"), false);
    EXPECT_EQ(Other->Digs, 1);
    EXPECT_EQ(Digger->Depth, 9);

    // The reply repeats the whole line, argument included.
    const FString Unknown = PC->ConsoleCommand(TEXT("Burrow 2"), false);
    EXPECT_TRUE(Unknown.Contains(TEXT("Command not recognized: Burrow 2"))) << *Unknown;
}

// The flying cheats leave the character flying, with or without collision; Walk undoes both.
TEST_F(FCheatManagerTest, FlyGhostAndWalkSetTheCharactersCheatFlightAndCollision)
{
    APlayerController* Controller = SpawnController();
    ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass());
    ASSERT_NE(Character, nullptr);
    // The cheats act on the possessed character, so possession comes before the first command.
    Controller->Possess(Character);
    Controller->AddCheats(true);
    UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
    struct FCase
    {
        const TCHAR* Cheat;
        bool bFlying;
        bool bCollision;
        EMovementMode Mode;
    };
    // The order matters, because all three run on the same character. Ghost has to switch off the
    // collision that Fly left on, and Walk has to restore it and end the flight. Walk leaves the
    // character falling rather than walking; nothing was spawned here for it to stand on.
    const FCase Cases[] = {
        {TEXT("Fly"), true, true, MOVE_Flying},
        {TEXT("Ghost"), true, false, MOVE_Flying},
        {TEXT("Walk"), false, true, MOVE_Falling},
    };
    for (const FCase& Case : Cases)
    {
        Controller->ConsoleCommand(Case.Cheat);
        EXPECT_EQ(Movement->bCheatFlying, Case.bFlying) << Case.Cheat;
        EXPECT_EQ(Character->GetActorEnableCollision(), Case.bCollision) << Case.Cheat;
        EXPECT_EQ(Movement->MovementMode, Case.Mode) << Case.Cheat;
    }
    // Without a character the cheats change nothing.
    Controller->UnPossess();
    // Walk left the flag false, so a Ghost that still reached the old character would turn it
    // true.
    Controller->ConsoleCommand(TEXT("Ghost"));
    EXPECT_FALSE(Movement->bCheatFlying);
}

// Players-only mode is asked for at once and taken at the next tick; asking again turns it off.
TEST_F(FCheatManagerTest, PlayersOnlyIsPendingUntilTheNextTickAndTogglesOff)
{
    APlayerController* Controller = SpawnController();
    Controller->AddCheats(true);
    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    EXPECT_TRUE(World->bPlayersOnlyPending);
    EXPECT_FALSE(World->bPlayersOnly);
    // The request moves from the pending flag to the real one inside this tick. Until then the
    // world still counts as running normally.
    World->Tick(LEVELTICK_All, 0.01f);
    EXPECT_TRUE(World->bPlayersOnly);
    EXPECT_FALSE(World->bPlayersOnlyPending);
    // Turning the mode off is not delayed: both flags are false without another tick.
    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    EXPECT_FALSE(World->bPlayersOnly);
    EXPECT_FALSE(World->bPlayersOnlyPending);
}

// In players-only mode only the players' own actors tick: the controller, the pawn it possesses
// and their components; a pawn nobody plays and any other actor wait until the mode is off.
TEST_F(FCheatManagerTest, PlayersOnlyTicksOnlyPlayerPawnsTheirControllersAndComponents)
{
    ACheatTestController* Controller = World->SpawnActor<ACheatTestController>(ACheatTestController::StaticClass());
    ACheatTestPawn* Played = World->SpawnActor<ACheatTestPawn>(ACheatTestPawn::StaticClass());
    ACheatTestPawn* Idle = World->SpawnActor<ACheatTestPawn>(ACheatTestPawn::StaticClass());
    ACheatTestActor* Other = World->SpawnActor<ACheatTestActor>(ACheatTestActor::StaticClass());
    ASSERT_TRUE(Controller && Played && Idle && Other);
    // Possession is what sets Played apart from Idle; the two pawns are otherwise spawned alike.
    Controller->Possess(Played);
    ASSERT_EQ(Played->GetController(), Controller);
    ASSERT_EQ(Controller->GetViewTarget(), Played);
    Controller->AddCheats(true);
    TickFrames(1);
    struct FCase
    {
        const char* What;
        const int32* Ticks;
        bool bTicksInPlayersOnly;
    };
    // The table holds pointers to the counters, so reading it later gives the current counts. The
    // actors must stay alive as long as it is used.
    const FCase Cases[] = {
        {"controller", &Controller->Ticks, true},           {"controller's component", &Controller->Counter->Ticks, true},
        {"played pawn", &Played->Ticks, true},             {"played pawn's component", &Played->Counter->Ticks, true},
        {"pawn nobody plays", &Idle->Ticks, false},        {"its component", &Idle->Counter->Ticks, false},
        {"other actor", &Other->Ticks, false},             {"other actor's component", &Other->Counter->Ticks, false},
    };
    // Ticks already counted are taken as a baseline, and the checks below look at differences.
    TArray<int32> Before;
    for (const FCase& Case : Cases) Before.Add(*Case.Ticks);

    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    // The mode is still pending when the first of these frames starts. The expected 3 and 0
    // therefore also say that it takes hold before any of the actors tick; otherwise the idle ones
    // would show 1.
    TickFrames(3);
    ASSERT_TRUE(World->bPlayersOnly);
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index)
    {
        EXPECT_EQ(*Cases[Index].Ticks - Before[Index], Cases[Index].bTicksInPlayersOnly ? 3 : 0) << Cases[Index].What;
        // Moves the baseline up to this point for the next comparison.
        Before[Index] = *Cases[Index].Ticks;
    }
    // The player's camera follows the pawn meanwhile.
    ASSERT_TRUE(Played->SetActorLocation(FVector(300.0, 0.0, 0.0)));
    TickFrames(1);
    ASSERT_NE(Controller->PlayerCameraManager, nullptr);
    EXPECT_EQ(Controller->PlayerCameraManager->GetCameraLocation(), FVector(300.0, 0.0, 0.0));
    // The frame run for the camera was counted by the player's actors too, so the baseline is
    // taken again.
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index) Before[Index] = *Cases[Index].Ticks;

    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    TickFrames(2);
    // The mode ended at the command, so everything ticks in both frames, the idle pawn and the
    // other actor included.
    for (int32 Index = 0; Index < static_cast<int32>(UE_ARRAY_COUNT(Cases)); ++Index) EXPECT_EQ(*Cases[Index].Ticks - Before[Index], 2) << Cases[Index].What;
}

// The debug camera starts at the player's view and is what the player sees until it is turned off.
TEST_F(FCheatManagerTest, TheDebugCameraIsThePlayersViewWhileItIsOn)
{
    APlayerController* Controller = SpawnController();
    Controller->AddCheats(true);
    UPlayer* Player = NewObject<UPlayer>();
    // The player must hold the controller first, since the debug camera is found below by looking
    // at which controller the player has.
    Player->SwitchController(Controller);
    ASSERT_NE(Controller->PlayerCameraManager, nullptr);
    Controller->SetActorLocationAndRotation(FVector(10.0, 20.0, 30.0), FRotator(0.0, 90.0, 0.0));
    // One frame lets the camera manager take up the controller's new place before the debug camera
    // copies the view.
    TickFrames(1);

    Controller->ConsoleCommand(TEXT("ToggleDebugCamera"));
    ADebugCameraController* Debug = Cast<ADebugCameraController>(Player->PlayerController.Get());
    ASSERT_NE(Debug, nullptr);
    APlayerCameraManager* Seen = Player->PlayerController->PlayerCameraManager;
    ASSERT_NE(Seen, nullptr);
    // The debug controller has a camera manager of its own, so moving its view can't disturb the
    // one that the player returns to.
    EXPECT_NE(Seen, Controller->PlayerCameraManager.Get());
    // The debug controller is its own view target, which is why moving that actor moves the
    // camera.
    EXPECT_EQ(Seen->GetViewTarget(), Debug);
    EXPECT_EQ(Seen->GetCameraLocation(), FVector(10.0, 20.0, 30.0));
    EXPECT_TRUE(Seen->GetCameraRotation().Equals(FRotator(0.0, 90.0, 0.0), 1e-3)) << *Seen->GetCameraRotation().ToString();
    // The debug camera moves on its own; the player's controller stays where it was.
    Debug->SetActorLocation(FVector(500.0, 0.0, 0.0));
    TickFrames(1);
    EXPECT_EQ(Player->PlayerController->PlayerCameraManager->GetCameraLocation(), FVector(500.0, 0.0, 0.0));
    EXPECT_EQ(Controller->PlayerCameraManager->GetCameraLocation(), FVector(10.0, 20.0, 30.0));

    // Sent through the debug controller, because that is the one the player holds now.
    Debug->ConsoleCommand(TEXT("ToggleDebugCamera"));
    EXPECT_EQ(Player->PlayerController, Controller);
    // Switching back also destroys the debug camera's manager; the pointer is only tested here,
    // not used.
    EXPECT_FALSE(IsValid(Seen));
    EXPECT_EQ(Player->PlayerController->PlayerCameraManager, Controller->PlayerCameraManager);
}

// The debug camera takes the player over with cheats of its own and gives it back when toggled off.
TEST_F(FCheatManagerTest, TheDebugCameraTakesThePlayerAndGivesItBack)
{
    APlayerController* Controller = SpawnController();
    Controller->AddCheats(true);
    UPlayer* Player = NewObject<UPlayer>();
    Player->SwitchController(Controller);
    EXPECT_FALSE(Controller->CheatManager->IsDebugCameraActive());

    Controller->ConsoleCommand(TEXT("ToggleDebugCamera"));
    ADebugCameraController* Debug = Cast<ADebugCameraController>(Player->PlayerController.Get());
    ASSERT_NE(Debug, nullptr);
    // The debug controller remembers whom it replaced, and that is where the player goes back to.
    EXPECT_EQ(Debug->OriginalControllerRef.Get(), Controller);
    // The link is cut on both sides, so the player is never held by two controllers at once.
    EXPECT_EQ(Controller->Player, nullptr);
    ASSERT_NE(Debug->CheatManager, nullptr);
    // The command to switch back is a cheat as well, so the debug controller needs its own cheat
    // manager to answer it.
    EXPECT_TRUE(Debug->CheatManager->IsDebugCameraActive());

    Debug->ConsoleCommand(TEXT("ToggleDebugCamera"));
    EXPECT_EQ(Player->PlayerController, Controller);
    // Both directions of the link are checked, from player to controller above and from controller
    // to player here.
    EXPECT_EQ(Controller->Player, Player);
    EXPECT_FALSE(IsValid(Debug));
}
