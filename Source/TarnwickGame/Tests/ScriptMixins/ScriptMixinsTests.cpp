// The player and pawn libraries and the mixins, in a running engine; the mixins called from a script
// as methods of their first argument's class.

#include "Components/SkeletalMeshComponent.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "FunctionLibraries/TarnwickActorFunctionLibrary.h"
#include "FunctionLibraries/TarnwickPawnFunctionLibrary.h"
#include "FunctionLibraries/TarnwickPlayerFunctionLibrary.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Player/TarnwickPlayerController.h"
#include "ScriptHost.h"
#include "ScriptLibraryTestTypes.h"
#include "ScriptMixins/RZ_ActorComponentScriptMixinLibrary.h"
#include "ScriptMixins/RZ_ActorScriptMixinLibrary.h"
#include "ScriptMixins/RZ_PawnScriptMixinLibrary.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

// Hands the script its objects and takes back what the mixins answered.
class USMixTestLibrary : public UObject
{
    DECLARE_CLASS(USMixTestLibrary, UObject)

public:
    static AActor* GetActor() { return Actor; }
    static APawn* GetPawn() { return Pawn; }
    static UActorComponent* GetComponent() { return Component; }
    // The Take functions append in call order to one list per type. A test therefore matches an
    // answer to its question by position, and reordering the script's calls changes what it has to
    // expect.
    static void TakeBox(const FBox& Box) { Boxes.Add(Box); }
    static void TakeFlag(bool bFlag) { Flags.Add(bFlag); }
    static void TakeVector(const FVector& Vector) { Vectors.Add(Vector); }

    // Plain pointers that do not keep their objects alive. They are valid only while the test's
    // world is running.
    static inline AActor* Actor = nullptr;
    static inline APawn* Pawn = nullptr;
    static inline UActorComponent* Component = nullptr;
    static inline TArray<FBox> Boxes;
    static inline TArray<bool> Flags;
    static inline TArray<FVector> Vectors;
};
// The registered names are what the script calls, with the class written there as SMixTestLibrary,
// without the leading U.
IMPLEMENT_CLASS(USMixTestLibrary)
    .Function("GetActor", &USMixTestLibrary::GetActor, FUNC_BlueprintCallable)
    .Function("GetPawn", &USMixTestLibrary::GetPawn, FUNC_BlueprintCallable)
    .Function("GetComponent", &USMixTestLibrary::GetComponent, FUNC_BlueprintCallable)
    .Function("TakeBox", &USMixTestLibrary::TakeBox, FUNC_BlueprintCallable, {"Box"})
    .Function("TakeFlag", &USMixTestLibrary::TakeFlag, FUNC_BlueprintCallable, {"bFlag"})
    .Function("TakeVector", &USMixTestLibrary::TakeVector, FUNC_BlueprintCallable, {"Vector"});

class ASMixTestGameMode : public AGameModeBase
{
    DECLARE_CLASS(ASMixTestGameMode, AGameModeBase)

public:
    ASMixTestGameMode()
    {
        // AddLocalPlayer casts the new player's controller to this class and would return null if
        // the game mode used another one.
        PlayerControllerClass = ATarnwickPlayerController::StaticClass();
        // Players start without a pawn: the tests give them theirs.
        DefaultPawnClass = nullptr;
    }
};
IMPLEMENT_CLASS(ASMixTestGameMode);

namespace
{
// Runs a complete engine loop for each test, so the library functions find a real world, game
// state and players.
class ScriptMixinsInGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.GameModeClass = ASMixTestGameMode::StaticClass();
        // A fatal failure in SetUp keeps the test body from running, so the tests use World and
        // its game state without checking them again.
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        ASSERT_NE(World, nullptr);
        ASSERT_NE(World->GetGameState(), nullptr);
    }
    void TearDown() override
    {
        // The statics would outlast the world, so they are cleared before the loop exits and takes
        // their objects with it.
        USMixTestLibrary::Actor = nullptr;
        USMixTestLibrary::Pawn = nullptr;
        USMixTestLibrary::Component = nullptr;
        USMixTestLibrary::Boxes.Empty();
        USMixTestLibrary::Flags.Empty();
        USMixTestLibrary::Vectors.Empty();
        Loop.Exit();
    }

    // Returns null if no player was created or if its controller is of another class, so callers
    // assert on the result. EXPECT is used inside because the ASSERT macros return without a value
    // and do not compile in a function that returns one.
    ATarnwickPlayerController* AddLocalPlayer()
    {
        FString Error;
        ULocalPlayer* Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), -1, Error, true);
        EXPECT_NE(Player, nullptr) << *Error;
        return Player ? Cast<ATarnwickPlayerController>(Player->PlayerController.Get()) : nullptr;
    }

    FEngineLoop Loop;
    UWorld* World = nullptr;
};

TEST_F(ScriptMixinsInGame, PlayersAndTheirPawnsFollowTheGameStatesOrder)
{
    ATarnwickPlayerController* Local = AddLocalPlayer();
    ASSERT_NE(Local, nullptr);
    // Spawned directly and not through a ULocalPlayer, so this controller stands for a player who
    // is not local.
    ATarnwickPlayerController* Remote = World->SpawnActor<ATarnwickPlayerController>();
    // A controller of the engine's own class, which lets the checks below tell "any player
    // controller" from the game's own type.
    APlayerController* Plain = World->SpawnActor<APlayerController>();
    ASSERT_NE(Remote, nullptr);
    ASSERT_NE(Plain, nullptr);
    const TArray<APlayerState*> States = UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(World);
    // Each of the three controllers has brought its own player state, and the states are listed in
    // the order the controllers were created.
    ASSERT_EQ(States.Num(), 3);
    EXPECT_EQ(States[0], Local->PlayerState.Get());
    EXPECT_EQ(States[1], Remote->PlayerState.Get());
    EXPECT_EQ(States[2], Plain->PlayerState.Get());
    const TArray<APlayerController*> Controllers = UTarnwickPlayerFunctionLibrary::GetAllPlayerControllers(World);
    ASSERT_EQ(Controllers.Num(), 3);
    EXPECT_EQ(Controllers[1], Remote);

    // Only the remote player and the plain one have pawns: the local one's state is skipped.
    APawn* RemotePawn = World->SpawnActor<APawn>();
    APawn* PlainPawn = World->SpawnActor<APawn>();
    Remote->Possess(RemotePawn);
    Plain->Possess(PlainPawn);
    // Three player states give two pawns, because a player without a pawn leaves no null entry
    // behind. Positions therefore do not match between the lists: the remote player is States[1],
    // but its pawn is Pawns[0].
    const TArray<APawn*> Pawns = UTarnwickPawnFunctionLibrary::GetAllPlayerPawns(World);
    ASSERT_EQ(Pawns.Num(), 2);
    EXPECT_EQ(Pawns[0], RemotePawn);
    EXPECT_EQ(Pawns[1], PlainPawn);
    // There is a local player here but it has no pawn yet, so the answer is null and not another
    // player's pawn.
    EXPECT_EQ(UTarnwickPawnFunctionLibrary::GetLocalPlayerPawn(World), nullptr);
    APawn* LocalPawn = World->SpawnActor<APawn>();
    Local->Possess(LocalPawn);
    EXPECT_EQ(UTarnwickPawnFunctionLibrary::GetLocalPlayerPawn(World), LocalPawn);

    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetLocalPlayerController(World), Local);
    EXPECT_NE(UTarnwickPlayerFunctionLibrary::GetLocalPlayer(Local), nullptr);
    // Remote has no ULocalPlayer behind it, so there is none to return.
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetLocalPlayer(Remote), nullptr);
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetTarnwickPlayerController(RemotePawn), Remote);
    // The plain pawn does have a controller, but not one of the game's class, so the typed lookup
    // gives null.
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetTarnwickPlayerController(PlainPawn), nullptr);

    // A player state that is gone is skipped.
    Plain->PlayerState->MarkAsGarbage();
    // The pointer to the garbage state is still not null, so the library has to check validity and
    // not just for null. Three states become two.
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(World).Num(), 2);
}

TEST_F(ScriptMixinsInGame, TheRandomPlayerOfASinglePlayerIsThatPlayer)
{
    // Without any players there is nothing to draw from, and the answer is null.
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetRandomPlayer(World), nullptr);
    ATarnwickPlayerController* Local = AddLocalPlayer();
    ASSERT_NE(Local, nullptr);
    // With one player every draw has to give that player. Repeating it makes a pick outside the
    // list likely to show.
    for (int32 Draw = 0; Draw < 20; ++Draw) EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetRandomPlayer(World), Local);
    // The mouse cursor follows the pawn's controller.
    APawn* Pawn = World->SpawnActor<APawn>();
    // The cursor functions are given the pawn and not the controller, so the pawn must be
    // possessed before they can reach bShowMouseCursor.
    Local->Possess(Pawn);
    UTarnwickPlayerFunctionLibrary::ToggleShowMouseCursor(Pawn, true, TEXT("test"));
    EXPECT_TRUE(Local->bShowMouseCursor);
    UTarnwickPlayerFunctionLibrary::ToggleShowMouseCursor(Pawn, false, TEXT("test"));
    EXPECT_FALSE(Local->bShowMouseCursor);
}

TEST_F(ScriptMixinsInGame, MissingInputsGetNeutralAnswers)
{
    AActor* Dying = World->SpawnActor<AActor>();
    ASSERT_NE(Dying, nullptr);
    // The object is marked but not yet collected, so the pointer can still be passed around while
    // validity checks reject it.
    Dying->MarkAsGarbage();
    // Its outer is the transient package, so the component has no owning actor and no world to be
    // found through one.
    UActorComponent* Loose = NewObject<USLibTestMesh>(GetTransientPackage());
    // Player and pawn library.
    for (const UObject* Context : {static_cast<const UObject*>(nullptr), static_cast<const UObject*>(Dying), static_cast<const UObject*>(Loose)})
    {
        EXPECT_TRUE(UTarnwickPlayerFunctionLibrary::GetAllValidPlayerStates(Context).IsEmpty());
        EXPECT_TRUE(UTarnwickPlayerFunctionLibrary::GetAllPlayerControllers(Context).IsEmpty());
        EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetLocalPlayerController(Context), nullptr);
        EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetRandomPlayer(Context), nullptr);
        EXPECT_TRUE(UTarnwickPawnFunctionLibrary::GetAllPlayerPawns(Context).IsEmpty());
        EXPECT_EQ(UTarnwickPawnFunctionLibrary::GetLocalPlayerPawn(Context), nullptr);
    }
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetLocalPlayer(nullptr), nullptr);
    EXPECT_EQ(UTarnwickPlayerFunctionLibrary::GetTarnwickPlayerController(nullptr), nullptr);
    // There is no result to check. The call passes by returning without touching a controller.
    UTarnwickPlayerFunctionLibrary::ToggleShowMouseCursor(nullptr, true, TEXT("test"));
    // Actor library and actor mixin.
    for (AActor* Actor : {static_cast<AActor*>(nullptr), Dying})
    {
        EXPECT_FALSE(UTarnwickActorFunctionLibrary::IsBeingDelayedDestroyed(Actor));
        // An FBox with IsValid unset is how these functions say that they found no bounds. Callers
        // have to test it before using Min and Max.
        EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetCapsuleBoundingBox(Actor).IsValid);
        EXPECT_FALSE(UTarnwickActorFunctionLibrary::GetVisibleBoundingBox(Actor).IsValid);
        EXPECT_FALSE(URZ_ActorScriptMixinLibrary::GetCapsuleBoundingBox(Actor).IsValid);
        EXPECT_FALSE(URZ_ActorScriptMixinLibrary::GetVisibleBoundingBox(Actor).IsValid);
        EXPECT_EQ(URZ_ActorScriptMixinLibrary::GetTarnwickAbilitySystemComponent(Actor), nullptr);
        // Comes last in the loop and has no result to check; it only has to accept a null or
        // garbage actor.
        UTarnwickActorFunctionLibrary::DelayedDestroyActor(Actor, 1.0f);
    }
    // Component mixin: no component, and a component without a pawn owner.
    for (const UActorComponent* Component : {static_cast<const UActorComponent*>(nullptr), static_cast<const UActorComponent*>(Loose)})
    {
        EXPECT_FALSE(URZ_ActorComponentScriptMixinLibrary::IsRegistered(Component));
        EXPECT_EQ(URZ_ActorComponentScriptMixinLibrary::GetController(Component), nullptr);
        EXPECT_FALSE(URZ_ActorComponentScriptMixinLibrary::IsPlayerControlled(Component));
        EXPECT_FALSE(URZ_ActorComponentScriptMixinLibrary::IsLocalPlayerController(Component));
        // The requested type is null here as well, so this checks both missing inputs together.
        EXPECT_EQ(URZ_ActorComponentScriptMixinLibrary::GetComponentDataAssetByType(Component, nullptr), nullptr);
    }
    // Responses: the primitive's own; every channel blocking for anything else.
    USLibTestMesh* Primitive = NewObject<USLibTestMesh>(GetTransientPackage());
    // Only the pawn channel is changed. The answers below must show Ignore for it and still Block
    // for the camera, so they come from this component and are not one fixed value.
    Primitive->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
    EXPECT_EQ(URZ_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Primitive).GetResponse(ECC_Pawn), ECR_Ignore);
    EXPECT_EQ(URZ_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Primitive).GetResponse(ECC_Camera), ECR_Block);
    UActorComponent* Plain = NewObject<UActorComponent>(GetTransientPackage());
    for (const UActorComponent* Component : {static_cast<const UActorComponent*>(nullptr), static_cast<const UActorComponent*>(Plain)})
    {
        const FCollisionResponseContainer Responses = URZ_ActorComponentScriptMixinLibrary::GetCollisionResponseToChannels(Component);
        // A sample of channels, among them one from the range left to the game, so the blocking
        // answer is not tied to a single channel.
        for (const ECollisionChannel Channel : {ECC_WorldStatic, ECC_Pawn, ECC_Visibility, ECC_GameTraceChannel1})
        {
            EXPECT_EQ(Responses.GetResponse(Channel), ECR_Block) << static_cast<int32>(Channel);
        }
    }
    // Pawn mixin: no pawn, and a pawn that is not one of the game's characters.
    APawn* PlainPawn = World->SpawnActor<APawn>();
    // A zero offset stands for "no character", so a caller that adds it to a position stays at
    // that position.
    EXPECT_EQ(URZ_PawnScriptMixinLibrary::GetCharacterHeadOffset(nullptr), FVector(0, 0, 0));
    EXPECT_EQ(URZ_PawnScriptMixinLibrary::GetCharacterHeadOffset(PlainPawn), FVector(0, 0, 0));
    EXPECT_FALSE(URZ_PawnScriptMixinLibrary::IsLocalPlayerController(nullptr));
    EXPECT_FALSE(URZ_PawnScriptMixinLibrary::IsLocalPlayerController(PlainPawn));
    // Without a pawn the teleport reports failure through its return value.
    EXPECT_FALSE(URZ_PawnScriptMixinLibrary::TryTeleportTo(nullptr, FVector(0, 0, 100), FRotator(0, 0, 0), false, true));
}

TEST_F(ScriptMixinsInGame, ScriptsCallTheMixinsAsMethodsOfTheirFirstArgument)
{
    ATarnwickPlayerController* Local = AddLocalPlayer();
    ASSERT_NE(Local, nullptr);
    APawn* Pawn = World->SpawnActor<APawn>(APawn::StaticClass(), FTransform(FVector(0, 0, 0)));
    ASSERT_NE(Pawn, nullptr);
    // Possessing the pawn before the script runs is what makes the component's IsPlayerControlled
    // and GetController answers positive.
    Local->Possess(Pawn);
    USLibTestMesh* Mesh = NewObject<USLibTestMesh>(Pawn);
    Mesh->SetSkeletalMesh(NewObject<USkeletalMesh>(Pawn));
    // The mesh becomes the root before it is moved, so setting its world location below also moves
    // the pawn to (10, 20, 30).
    Pawn->SetRootComponent(Mesh);
    Mesh->RegisterComponent();
    Mesh->SetWorldLocation(FVector(10, 20, 30));
    // The same pawn is handed out as an actor and as a pawn, and its mesh as a plain component.
    // The script can thus call the mixins of each of the three classes on one set of objects.
    USMixTestLibrary::Actor = Pawn;
    USMixTestLibrary::Pawn = Pawn;
    USMixTestLibrary::Component = Mesh;

    FScriptHost Host;
    // The module is compiled here, so a mixin method that is not bound already fails at this
    // point, before anything runs.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Mixins"), TEXT("Mixins.as"), R"(
        void main()
        {
            AActor@ Actor = SMixTestLibrary::GetActor();
            SMixTestLibrary::TakeBox(Actor.GetVisibleBoundingBox());
            SMixTestLibrary::TakeBox(Actor.GetCapsuleBoundingBox());
            SMixTestLibrary::TakeFlag(Actor.GetTarnwickAbilitySystemComponent() is null);
            UActorComponent@ Component = SMixTestLibrary::GetComponent();
            SMixTestLibrary::TakeFlag(Component.IsRegistered());
            SMixTestLibrary::TakeFlag(Component.IsPlayerControlled());
            SMixTestLibrary::TakeFlag(Component.GetController() !is null);
            SMixTestLibrary::TakeFlag(Component.IsLocalPlayerController());
            APawn@ Pawn = SMixTestLibrary::GetPawn();
            FVector Destination;
            Destination.Z = 500;
            SMixTestLibrary::TakeFlag(Pawn.TryTeleportTo(Destination, FRotator(), false, true));
            SMixTestLibrary::TakeVector(Pawn.GetCharacterHeadOffset());
            SMixTestLibrary::TakeFlag(Pawn.IsLocalPlayerController());
        }
    )"));
    ASSERT_TRUE(Host.CallFunction(TEXT("Mixins"), TEXT("void main()")));

    // The count is asserted first because the checks below index into the list, which would be too
    // short if the script had stopped early.
    ASSERT_EQ(USMixTestLibrary::Boxes.Num(), 2);
    EXPECT_TRUE(USMixTestLibrary::Boxes[0].IsValid);
    // The box is centred on the mesh at (10, 20, 30) and reaches 10 units each way: 10 - 10 = 0 up
    // to 10 + 10 = 20 on X, and likewise 10 to 30 on Y and 20 to 40 on Z. It was taken before the
    // script teleported the pawn.
    EXPECT_EQ(USMixTestLibrary::Boxes[0].Min, FVector(0, 10, 20));
    EXPECT_EQ(USMixTestLibrary::Boxes[0].Max, FVector(20, 30, 40));
    // The pawn has no capsule, so the second box is the invalid one.
    EXPECT_FALSE(USMixTestLibrary::Boxes[1].IsValid);
    // The plain pawn is no character: not locally controlled in the character's sense.
    const TArray<bool> Expected = {true, true, true, true, false, true, false};
    // In the script's order: no ability system component, component registered, player controlled,
    // controller present, component not local, teleport succeeded, pawn not local. The two local
    // answers are false although a local player possesses the pawn.
    EXPECT_EQ(USMixTestLibrary::Flags, Expected);
    // The script sets only Z of the destination, and X and Y stay 0. The pawn has therefore moved
    // from (10, 20, 30) to (0, 0, 500).
    EXPECT_EQ(Pawn->GetActorLocation(), FVector(0, 0, 500));
    ASSERT_EQ(USMixTestLibrary::Vectors.Num(), 1);
    EXPECT_EQ(USMixTestLibrary::Vectors[0], FVector(0, 0, 0));
}
}
