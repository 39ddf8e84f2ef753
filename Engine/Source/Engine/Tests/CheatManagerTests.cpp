#include "Engine/DebugCameraController.h"
#include "Engine/Player.h"
#include "GameFramework/Character.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/CheatManager.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "UObject/ReflectionBuilder.h"
#include "WorldTestTypes.h"

// Cheats added by an extension: digging and a flag for the order of routing.
class UCheatManagerTestExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(UCheatManagerTestExtension, UCheatManagerExtension)

public:
    int32 Depth = 0;
    FString Where;
    int32 Added = 0;
    void Dig(int32 InDepth, const FString& InWhere)
    {
        Depth += InDepth;
        Where = InWhere;
    }
    void AddedToCheatManager() override { ++Added; }
};
IMPLEMENT_CLASS(UCheatManagerTestExtension)
    .Function("Dig", &ThisClass::Dig, FUNC_Exec, {"InDepth", {"InWhere", "Garden"}});

class UCheatManagerTestOtherExtension : public UCheatManagerExtension
{
    DECLARE_CLASS(UCheatManagerTestOtherExtension, UCheatManagerExtension)

public:
    int32 Digs = 0;
    // The same command as the first extension's: the first in the array answers it.
    void Dig(int32 InDepth) { ++Digs; }
};
IMPLEMENT_CLASS(UCheatManagerTestOtherExtension)
    .Function("Dig", &ThisClass::Dig, FUNC_Exec, {"InDepth"});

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
        for (FDelegateHandle Handle : Handles) UCheatManager::UnregisterFromOnCheatManagerCreated(Handle);
        FWorldFixture::TearDown();
    }
    APlayerController* SpawnController()
    {
        return World->SpawnActor<APlayerController>(APlayerController::StaticClass());
    }
    void RegisterAdding(UClass* ExtensionClass, TArray<UCheatManager*>* Seen = nullptr)
    {
        Handles.Add(UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda(
            [ExtensionClass, Seen](UCheatManager* CheatManager)
            {
                if (Seen) Seen->Add(CheatManager);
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
    ASSERT_EQ(Loose, nullptr) << "cheat managers live in player controllers";

    TArray<UCheatManager*> Seen;
    RegisterAdding(UCheatManagerTestExtension::StaticClass(), &Seen);
    ASSERT_EQ(Seen.Num(), 1);
    EXPECT_EQ(Seen[0], Early->CheatManager);

    APlayerController* Late = SpawnController();
    Late->AddCheats(true);
    ASSERT_EQ(Seen.Num(), 2);
    EXPECT_EQ(Seen[1], Late->CheatManager);
    // Asking again does not make a second cheat manager or a second notification.
    Late->AddCheats(true);
    EXPECT_EQ(Seen.Num(), 2);

    for (APlayerController* PC : {Early, Late})
    {
        ASSERT_EQ(PC->CheatManager->CheatManagerExtensions.Num(), 1);
        UCheatManagerTestExtension* Extension = Cast<UCheatManagerTestExtension>(PC->CheatManager->CheatManagerExtensions[0]);
        ASSERT_NE(Extension, nullptr);
        EXPECT_EQ(Extension->Added, 1);
        EXPECT_EQ(Extension->GetOuterUCheatManager(), PC->CheatManager);
        EXPECT_EQ(Extension->GetPlayerController(), PC);
        EXPECT_EQ(Extension->GetWorld(), World);
        EXPECT_EQ(PC->CheatManager->FindCheatManagerExtension(UCheatManagerExtension::StaticClass()), Extension);
    }
    // An extension is added once.
    EXPECT_FALSE(Late->CheatManager->AddCheatManagerExtension(Late->CheatManager->CheatManagerExtensions[0]));
    EXPECT_FALSE(Late->CheatManager->AddCheatManagerExtension(nullptr));

    UCheatManager::UnregisterFromOnCheatManagerCreated(Handles.Pop());
    APlayerController* After = SpawnController();
    After->AddCheats(true);
    EXPECT_EQ(Seen.Num(), 2);
    EXPECT_TRUE(After->CheatManager->CheatManagerExtensions.IsEmpty());
}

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

    struct FCase
    {
        const TCHAR* Command;
        int32 Depth;
        const TCHAR* Where;
    };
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
    PC->ConsoleCommand(TEXT("Dig 1"), false);
    EXPECT_EQ(Other->Digs, 1);
    EXPECT_EQ(Digger->Depth, 9);

    const FString Unknown = PC->ConsoleCommand(TEXT("Burrow 2"), false);
    EXPECT_TRUE(Unknown.Contains(TEXT("Command not recognized: Burrow 2"))) << *Unknown;
}

// The flying cheats leave the character flying, with or without collision; Walk undoes both.
TEST_F(FCheatManagerTest, FlyGhostAndWalkSetTheCharactersCheatFlightAndCollision)
{
    APlayerController* Controller = SpawnController();
    ACharacter* Character = World->SpawnActor<ACharacter>(ACharacter::StaticClass());
    ASSERT_NE(Character, nullptr);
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
    World->Tick(LEVELTICK_All, 0.01f);
    EXPECT_TRUE(World->bPlayersOnly);
    EXPECT_FALSE(World->bPlayersOnlyPending);
    Controller->ConsoleCommand(TEXT("PlayersOnly"));
    EXPECT_FALSE(World->bPlayersOnly);
    EXPECT_FALSE(World->bPlayersOnlyPending);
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
    EXPECT_EQ(Debug->OriginalControllerRef.Get(), Controller);
    EXPECT_EQ(Controller->Player, nullptr);
    ASSERT_NE(Debug->CheatManager, nullptr);
    EXPECT_TRUE(Debug->CheatManager->IsDebugCameraActive());

    Debug->ConsoleCommand(TEXT("ToggleDebugCamera"));
    EXPECT_EQ(Player->PlayerController, Controller);
    EXPECT_EQ(Controller->Player, Player);
    EXPECT_FALSE(IsValid(Debug));
}
