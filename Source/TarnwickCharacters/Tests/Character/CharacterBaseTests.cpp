/*
 * Checks the character base together with its data assets, its walk, camera and inventory
 * components, the function library and the spawner and mover actors. Most tests run in a fixture
 * that starts an engine loop as a listen server and lets a local player possess a test gnome. The
 * input tests follow one path: a data asset is placed on the gnome, SetupPlayerInputComponent is
 * called again so the components read it, and input then goes through the player's enhanced input
 * subsystem to the movement or the controller. The replication test uses a session with a server
 * and a client, and the data asset and default-value tests need no world.
 */
#include "Character/CharacterPrimaryDataAsset.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Character/TarnwickCharacterActors.h"
#include "Character/TarnwickCameraComponent.h"
#include "Character/TarnwickInventoryComponent.h"
#include "Character/TarnwickWalkComponent.h"
#include "CharacterTestTypes.h"
#include "Components/BoxComponent.h"
#include "Components/CapsuleComponent.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "EnhancedInputComponent.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/EngineLoop.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Logging/LogCapture.h"
#include "DeveloperSettings/TarnwickTags.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Players get the test gnome.
class ACharacterTestGameMode : public AGameModeBase
{
    // The default pawn class is set in the constructor, so players who join through this game mode
    // get a gnome without further set-up. The fixture's cast, the remote player and the network
    // session all depend on it.
    DECLARE_CLASS(ACharacterTestGameMode, AGameModeBase)

public:
    ACharacterTestGameMode() { DefaultPawnClass = ACharacterTestGnome::StaticClass(); }
};
IMPLEMENT_CLASS(ACharacterTestGameMode);

// Flat ground for a character to stand on.
class ACharacterTestGround : public AActor
{
    DECLARE_CLASS(ACharacterTestGround, AActor)

public:
    // The box is the root component, so the actor's location is the centre of the box. The tests
    // set the extent after spawning.
    ACharacterTestGround()
    {
        Box = CreateDefaultSubobject<UBoxComponent>(TEXT("Box"));
        RootComponent = Box.Get();
    }
    TObjectPtr<UBoxComponent> Box;
};
// Registered so that reflection and garbage collection know the reference.
IMPLEMENT_CLASS(ACharacterTestGround)
    .Property("Box", &ThisClass::Box);

namespace
{
// A listen server whose own player possesses a test gnome.
struct FCharacterFixture : ::testing::Test
{
    // GoogleTest builds a new fixture object for each test, so each test starts and ends a loop of
    // its own and shares no world with the others.
    FEngineLoop Loop;
    UWorld* World = nullptr;
    ULocalPlayer* Player = nullptr;
    ACharacterTestGnome* Gnome = nullptr;

    // A failed ASSERT in here keeps the test body from running, while TearDown still does. The
    // bodies can therefore use World, Player and Gnome without checking them.
    void SetUp() override
    {
        FEngineLoop::FInitParams Params;
        Params.Map = TEXT("CharacterTestMap");
        Params.GameModeClass = ACharacterTestGameMode::StaticClass();
        ASSERT_TRUE(Loop.Init(Params));
        World = Loop.GetWorld();
        // Set before the player is created, so that its controller and pawn come into a world that
        // is already a listen server.
        World->SetNetMode(NM_ListenServer);
        FString Error;
        // The controller and its pawn exist as soon as this returns. The next lines read them
        // without ticking a frame.
        Player = ULocalPlayer::CreateLocalPlayer(Loop.GetGameInstance(), 0, Error, true);
        ASSERT_NE(Player, nullptr) << *Error;
        Gnome = Cast<ACharacterTestGnome>(Player->PlayerController->GetPawn());
        ASSERT_NE(Gnome, nullptr);
    }
    void TearDown() override { Loop.Exit(); }
    // Advances a thirtieth of a second, so the waits of up to 60 frames below are at most two
    // seconds and a run of 30 frames is one second.
    void Frame() { Loop.Tick(1.0f / 30.0f); }

    // Keeps the components in the order given, which matters because a lookup returns the first
    // match. The asset has no effect until it is stored on the gnome and input is set up again.
    UCharacterPrimaryDataAsset* MakeDataAsset(std::initializer_list<UCharacterComponentDataAsset*> Components)
    {
        UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(Loop.GetGameInstance());
        for (UCharacterComponentDataAsset* Component : Components) Asset->ComponentDataAssets.Add(Component);
        return Asset;
    }
};

// Two calls with the same name give equal ids, so a test can name an item without any asset behind
// it.
FPrimaryAssetId ItemId(const TCHAR* Name)
{
    return FPrimaryAssetId(FPrimaryAssetType(TEXT("Item")), FName(Name));
}
}

// ---- Data assets.

TEST(CharacterDataAssets, ComponentDataAssetIsTheFirstListedOfTheClass)
{
    UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>();
    UWalkComponentDataAsset* Walk = NewObject<UWalkComponentDataAsset>();
    UWalkComponentDataAsset* SecondWalk = NewObject<UWalkComponentDataAsset>();
    UCameraComponentDataAsset* Camera = NewObject<UCameraComponentDataAsset>();
    // The empty slot comes first on purpose: the lookup has to step over it. Camera before Walk
    // lets the base class query below tell order from type.
    Asset->ComponentDataAssets = {nullptr, Camera, Walk, SecondWalk};

    // Walk and SecondWalk both fit, and the earlier one wins.
    EXPECT_EQ(Asset->GetDataAssetForComponent(UWalkComponentDataAsset::StaticClass()), Walk);
    // A derived asset counts as a match for its base class, so the first entry that is not null,
    // Camera, is returned.
    EXPECT_EQ(Asset->GetDataAssetForComponent(UCharacterComponentDataAsset::StaticClass()), Camera);
    // A class that is not listed gives null, and so does a null class on the next line.
    EXPECT_EQ(Asset->GetDataAssetForComponent(UBehaviourComponentDataAsset::StaticClass()), nullptr);
    EXPECT_EQ(Asset->GetDataAssetForComponent(nullptr), nullptr);
}

TEST(CharacterDataAssets, PrimaryAssetIdComesFromTheTagThenTheAssetName)
{
    // The object is named explicitly because the id falls back on the object's own name in two of
    // the cases below.
    UCharacterPrimaryDataAsset* Asset = NewObject<UCharacterPrimaryDataAsset>(GetTransientPackage(), FName(TEXT("DA_Forager")));
    // Two leading parts of the character tag form the asset type, and the rest is the name. The
    // tagged case below depends on this default.
    EXPECT_EQ(Asset->TagIndentsAsType, 2);
    // No tag, no name: the player gnome's id.
    EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), TEXT("Character.Gnome:Player"));
    // With a name but no tag, the type is the object's name, DA_Forager, and the name part is
    // AssetName.
    Asset->AssetName = TEXT("Forager");
    EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), TEXT("DA_Forager:Forager"));
    // The tag now takes precedence. CharTest.Gnome.Forager is split after two parts, into the type
    // CharTest.Gnome and the name Forager.
    Asset->CharacterTag = CharacterTestTag("CharTest.Gnome.Forager");
    EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), TEXT("CharTest.Gnome:Forager"));
    // The override puts AssetName ahead of the tag again, although the tag is still set.
    Asset->OverrideAssetName = true;
    EXPECT_EQ(Asset->GetPrimaryAssetId().ToString(), TEXT("DA_Forager:Forager"));
}

TEST(CharacterDataAssets, WalkDefaultsHoldUntilADataAssetReplacesThem)
{
    // Reads the class default objects, so no component has to be created. Asset and component
    // share the default of 0.15, so an asset whose value was never edited changes nothing when it
    // is applied.
    const UWalkComponentDataAsset* AssetDefaults = GetDefault<UWalkComponentDataAsset>();
    EXPECT_FLOAT_EQ(AssetDefaults->RunSpeedPercentageAt0Stamina, 0.15f);
    EXPECT_EQ(AssetDefaults->InputActionMove, nullptr);
    EXPECT_FALSE(AssetDefaults->MoveSpeedTag.IsValid());
    const UTarnwickWalkComponent* Defaults = GetDefault<UTarnwickWalkComponent>();
    EXPECT_FLOAT_EQ(Defaults->RunSpeedPercentageAt0Stamina, 0.15f);
    EXPECT_FALSE(Defaults->DeadTag.IsValid());
    // A handle of -1 refers to no active effect. Together with the false flag on the next line it
    // says that no low stamina effect is in place.
    EXPECT_EQ(Defaults->LowStaminaEffectHandle.Handle, -1);
    EXPECT_FALSE(Defaults->LowStaminaEffectHandle.bPassedFiltersAndWasExecuted);
    EXPECT_EQ(Defaults->MoveInputsApplied, 0);
}

// ---- Hooks.

TEST_F(FCharacterFixture, ComponentsGetTheirHooksInOrderWithReferencesCached)
{
    // The hooks were recorded while the fixture created and possessed the gnome, so this test has
    // nothing to trigger.
    UCharacterTestHookComponent* Hooks = Gnome->HookComponent;
    // The whole sequence is compared, so a hook that is missing, repeated or out of order fails.
    // SetupInput comes last, after the restart that follows possession.
    const std::vector<std::string> Expected = {"DataAssetSet", "PreInitialize", "PostInitialize", "Restart", "SetupInput"};
    EXPECT_EQ(Hooks->Hooks, Expected);
    // The owner must already be cached at the first hook, because code in the hooks may ask for
    // the character.
    EXPECT_TRUE(Hooks->bOwnerCachedAtDataAssetSet);
    EXPECT_TRUE(Hooks->bOwnerCachedAtPreInitialize);
    EXPECT_EQ(Hooks->GetAsBaseCharacter(), Gnome);
    EXPECT_EQ(Hooks->CachedAbilitySystemComponent.Get(), Gnome->AbilitySystemComponent.Get());
    // The input component it was given is on the local player's input stack.
    ASSERT_NE(Hooks->InputSeen, nullptr);
    EXPECT_EQ(Hooks->InputSeen, Gnome->GetPlayerInputComponent());
    EXPECT_TRUE(Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->IsInInputStack(Hooks->InputSeen));

    // Letting go of the pawn takes its input off the stack.
    UEnhancedInputComponent* Input = Hooks->InputSeen;
    // The next test shows that the gnome no longer has an input component after this call. The
    // component is therefore looked up on the stack through the pointer saved beforehand.
    Player->PlayerController->UnPossess();
    EXPECT_FALSE(Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->IsInInputStack(Input));
}

TEST_F(FCharacterFixture, APawnPossessedAgainTakesInputAgain)
{
    APlayerController* Controller = Player->PlayerController;
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    Controller->UnPossess();
    // The pawn has to drop its old input component here, otherwise the checks after the second
    // possession could pass on the old one.
    ASSERT_EQ(Gnome->GetPlayerInputComponent(), nullptr);
    // Capturing starts after UnPossess, so what is searched is the log of the second possession.
    FLogCapture Capture;
    Controller->Possess(Gnome);
    EXPECT_FALSE(Capture.Contains(TEXT("Can't create object PawnInputComponent")));
    ASSERT_NE(Gnome->GetPlayerInputComponent(), nullptr);
    EXPECT_TRUE(Input->IsInInputStack(Gnome->GetPlayerInputComponent()));
    // The hook must have run again and been given the present component, or the components would
    // stay bound to the old one.
    EXPECT_EQ(Gnome->HookComponent->InputSeen, Gnome->GetPlayerInputComponent());
}

TEST_F(FCharacterFixture, CachingANullComponentIsReportedAndChangesNothing)
{
    FLogCapture Capture;
    UCharacterTestHookComponent* Hooks = Gnome->HookComponent;
    // The null call must be refused before it touches the cache. The owner found during the
    // fixture's set-up is still there afterwards.
    Hooks->CacheReferences(nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("IRZ_CharacterActorComponentInterface::CacheReferences when Initializing from a component, the component was nullptr")));
    EXPECT_EQ(Hooks->GetAsBaseCharacter(), Gnome);
}

// ---- Dead state, ignored actors, crouch.

TEST_F(FCharacterFixture, DeadStateRaisesOnChangeAndARevivedLocalPlayerRefreshesOnce)
{
    // Collects the announced values in order, so both missing and surplus announcements show up.
    std::vector<bool> Seen;
    Gnome->OnDeadChanged.AddLambda([&](ARZ_CharacterBase*, bool bDead) { Seen.push_back(bDead); });
    // The gnome is alive already, so setting false again is no change and announces nothing.
    Gnome->SetIsDead(false);
    EXPECT_TRUE(Seen.empty());
    Gnome->SetIsDead(true);
    // Dying does not ask for a mesh refresh. The one request expected below comes from the
    // revival.
    EXPECT_EQ(Gnome->MeshBlendRefreshRequests, 0);
    // Of the four calls false, true, true, false, the second and the fourth change the state. Seen
    // is therefore true, false.
    Gnome->SetIsDead(true);
    Gnome->SetIsDead(false);
    EXPECT_EQ(Seen, (std::vector<bool>{true, false}));
    EXPECT_EQ(Gnome->MeshBlendRefreshRequests, 1);

    // A character no player controls is revived without a refresh.
    ACharacterTestGnome* Creature = World->SpawnActor<ACharacterTestGnome>(ACharacterTestGnome::StaticClass(), FVector(500, 0, 0), FRotator::ZeroRotator);
    ASSERT_NE(Creature, nullptr);
    // This gnome was spawned directly and has no controller. It goes through the same death and
    // revival, and its refresh count stays at 0.
    Creature->SetIsDead(true);
    Creature->SetIsDead(false);
    EXPECT_EQ(Creature->MeshBlendRefreshRequests, 0);
}

TEST_F(FCharacterFixture, IgnoredActorsAreKeptOnceAndFollowTheReplicatedList)
{
    AActor* A = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0, 300, 0), FRotator::ZeroRotator);
    AActor* B = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0, 600, 0), FRotator::ZeroRotator);
    AActor* C = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0, 900, 0), FRotator::ZeroRotator);
    Gnome->IgnoreActorWhenMoving(A, true);
    // The repeat must not add a second entry. The single removal further down then has to be
    // enough, since the adds are not counted.
    Gnome->IgnoreActorWhenMoving(A, true);
    EXPECT_EQ(Gnome->MoveIgnoreActorsReplicated.Num(), 1);
    EXPECT_TRUE(Gnome->IsIgnoringActorWhenMoving(A));
    Gnome->IgnoreActorWhenMoving(A, false);
    EXPECT_EQ(Gnome->MoveIgnoreActorsReplicated.Num(), 0);
    EXPECT_FALSE(Gnome->IsIgnoringActorWhenMoving(A));

    // A replicated list that swaps A for B, keeping C.
    Gnome->IgnoreActorWhenMoving(A, true);
    Gnome->IgnoreActorWhenMoving(C, true);
    // A copy and not a reference, because the list is overwritten on the next line. The handler
    // needs the earlier contents to find out which actors to stop ignoring.
    const TArray<TObjectPtr<AActor>> Old = Gnome->MoveIgnoreActorsReplicated;
    // Stands in for replication, which writes the property first and calls the handler afterwards.
    // Going from A, C to B, C has to drop A, add B and leave C alone.
    Gnome->MoveIgnoreActorsReplicated = {B, C};
    Gnome->OnRep_MoveIgnoreActorsReplicated(Old);
    EXPECT_FALSE(Gnome->IsIgnoringActorWhenMoving(A));
    EXPECT_TRUE(Gnome->IsIgnoringActorWhenMoving(B));
    EXPECT_TRUE(Gnome->IsIgnoringActorWhenMoving(C));
    // The count of 2 shows that A is really gone and that C was not added a second time.
    EXPECT_EQ(Gnome->GetMoveIgnoreActors().Num(), 2);
}

TEST_F(FCharacterFixture, CrouchingTwiceShrinksTheColliderOnce)
{
    int32 Shrinks = 0, Unshrinks = 0;
    Gnome->ShrinkColliderDelegate.AddLambda([&] { ++Shrinks; });
    Gnome->UnshrinkColliderDelegate.AddLambda([&] { ++Unshrinks; });
    // Called in pairs: the second start and the second end find nothing to change, so each
    // delegate fires once for two calls.
    Gnome->OnStartCrouch(20.0f, 20.0f);
    Gnome->OnStartCrouch(20.0f, 20.0f);
    Gnome->OnEndCrouch(20.0f, 20.0f);
    Gnome->OnEndCrouch(20.0f, 20.0f);
    EXPECT_EQ(Shrinks, 1);
    EXPECT_EQ(Unshrinks, 1);
}

TEST_F(FCharacterFixture, ACrouchedCharacterMayJump)
{
    // The box centre is at -1000 and its half height is set to 50, so the top surface is at -950.
    ACharacterTestGround* Ground = World->SpawnActor<ACharacterTestGround>(ACharacterTestGround::StaticClass(), FVector(0.0, 0.0, -1000.0),
                                                                           FRotator::ZeroRotator);
    Ground->Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
    // Puts the capsule's lower end one unit above that surface: the actor's location is the
    // capsule's centre, hence the half height.
    Gnome->SetActorLocation(FVector(0.0, 0.0, -950.0 + Gnome->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 1.0));
    // Waits for the landing and stops at the first frame on the ground. The limit of 60 frames
    // keeps a gnome that never lands from looping forever.
    for (int32 Step = 0; Step < 60 && !Gnome->GetCharacterMovement()->IsMovingOnGround(); ++Step) Frame();
    ASSERT_TRUE(Gnome->GetCharacterMovement()->IsMovingOnGround());
    // Checked first while upright, so the later check differs in the crouched flag alone.
    ASSERT_TRUE(Gnome->CanJump());
    // The engine's character refuses a jump while crouched; this one does not.
    Gnome->bIsCrouched = true;
    EXPECT_TRUE(Gnome->CanJump());
    // The jump rule must be exactly JumpIsAllowedInternal, with no crouch condition added on top.
    EXPECT_EQ(Gnome->CanJumpInternal(), Gnome->JumpIsAllowedInternal());
}

TEST_F(FCharacterFixture, HeldMoveKeysWalkTheGnomeAlongTheControlYaw)
{
    ACharacterTestGround* Ground = World->SpawnActor<ACharacterTestGround>(ACharacterTestGround::StaticClass(), FVector(0.0, 0.0, -1000.0),
                                                                           FRotator::ZeroRotator);
    Ground->Box->SetBoxExtent(FVector(5000.0, 5000.0, 50.0));
    Gnome->SetActorLocation(FVector(0.0, 0.0, -950.0 + Gnome->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() + 1.0));
    UInputAction* Move = NewObject<UInputAction>(Loop.GetGameInstance(), TEXT("IA_Move"));
    Move->ValueType = EInputActionValueType::Axis2D;
    UInputMappingContext* Walking = NewObject<UInputMappingContext>(Loop.GetGameInstance(), TEXT("IMC_Walking"));
    // Maps a physical stick to the action, so this test also covers the way from key to action,
    // which the injected input further down skips.
    Walking->MapKey(Move, EKeys::Gamepad_Left2D);
    UWalkComponentDataAsset* WalkAsset = NewObject<UWalkComponentDataAsset>();
    WalkAsset->InputActionMove = Move;
    // The asset has to be on the gnome before input is set up again, because that is when the walk
    // component picks up its move action. In the other order there would be no action to bind.
    Gnome->CharacterDataAsset = MakeDataAsset({WalkAsset});
    Gnome->SetupPlayerInputComponent(Gnome->GetPlayerInputComponent());
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    Input->AddMappingContext(Walking, 0);
    for (int32 Step = 0; Step < 60 && !Gnome->GetCharacterMovement()->IsMovingOnGround(); ++Step) Frame();
    ASSERT_TRUE(Gnome->GetCharacterMovement()->IsMovingOnGround());

    // Stick forward, the control turned to yaw 90: the gnome walks along +Y on the ground.
    Player->PlayerController->SetActorRotation(FRotator(0.0, 90.0, 0.0));
    // Taken after the landing, so the drop onto the ground does not count as movement.
    const FVector Start = Gnome->GetActorLocation();
    // The stick value is given once and stays held over the 30 frames, until it is set back to
    // zero below.
    Input->InputKey(EKeys::Gamepad_Left2D, FVector(0.0, 1.0, 0.0));
    for (int32 Step = 0; Step < 30; ++Step) Frame();
    Input->InputKey(EKeys::Gamepad_Left2D, FVector::ZeroVector);
    const FVector Moved = Gnome->GetActorLocation() - Start;
    // One second of walking has to cover more than 50 units along Y. Stick forward is +X at yaw 0,
    // so the X check on the next line proves that the control yaw was applied.
    EXPECT_GT(Moved.Y, 50.0) << *Moved.ToString();
    EXPECT_NEAR(Moved.X, 0.0, 1.0);
    EXPECT_NEAR(Moved.Z, 0.0, 2.4) << "stays on the ground (within the floor distance)";
    EXPECT_TRUE(Gnome->GetCharacterMovement()->IsMovingOnGround());
}

// ---- Queries.

TEST_F(FCharacterFixture, CharacterTagAndQueriesOfTheLibrary)
{
    FLogCapture Capture;
    // Without a data asset the character answers with an invalid tag and logs it. The library
    // passes the same answer on and also accepts a null actor.
    EXPECT_FALSE(Gnome->GetCharacterTag().IsValid());
    EXPECT_TRUE(Capture.Contains(TEXT("ARZ_CharacterBase::GetCharacterTag When returning CharacterTag, no CharacterDataAsset was found for")));
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::GetCharacterTag(nullptr).IsValid());
    EXPECT_EQ(URZ_CharacterFunctionLibrary::GetComponentDataAssetByType(Gnome, UWalkComponentDataAsset::StaticClass()), nullptr);

    UWalkComponentDataAsset* Walk = NewObject<UWalkComponentDataAsset>();
    // With the asset in place, the same queries as above now find the tag and the walk asset,
    // which ties the earlier null results to the missing asset.
    Gnome->CharacterDataAsset = MakeDataAsset({Walk});
    Gnome->CharacterDataAsset->CharacterTag = CharacterTestTag("CharTest.Gnome.Player");
    EXPECT_EQ(Gnome->GetCharacterTag(), Gnome->CharacterDataAsset->CharacterTag);
    EXPECT_EQ(URZ_CharacterFunctionLibrary::GetCharacterTag(Gnome), Gnome->CharacterDataAsset->CharacterTag);
    EXPECT_EQ(URZ_CharacterFunctionLibrary::GetComponentDataAssetByType(Gnome, UWalkComponentDataAsset::StaticClass()), Walk);
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::IsDead(Gnome));
    Gnome->SetIsDead(true);
    EXPECT_TRUE(URZ_CharacterFunctionLibrary::IsDead(Gnome));
    // No character counts as not dead, so callers that treat false as alive have to check for null
    // themselves.
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::IsDead(nullptr));
}

TEST_F(FCharacterFixture, FeetAreTheUnscaledHalfHeightBelowTheRootWhateverTheScale)
{
    // With a half height of 40 and the root at 100, the feet are expected at 60.
    Gnome->GetCapsuleComponent()->SetCapsuleSize(20.0f, 40.0f);
    Gnome->SetActorLocation(FVector(10.0, 20.0, 100.0));
    // The expectation stays at 60 for each scale. If the scaled half height were used, scale 2
    // would give 100 - 80 = 20 and scale 0.5 would give 80.
    for (double Scale : {1.0, 2.0, 0.5})
    {
        Gnome->SetActorScale3D(FVector(Scale));
        EXPECT_NEAR(URZ_CharacterFunctionLibrary::GetFeetTransform(Gnome).GetLocation().Z, 60.0, 1e-6) << Scale;
    }
    // A null character gives the identity transform and not an error.
    EXPECT_TRUE(URZ_CharacterFunctionLibrary::GetFeetTransform(nullptr).Equals(FTransform()));
}

TEST_F(FCharacterFixture, OnTheListenServerOnlyTheHostsPawnIsLocallyControlled)
{
    EXPECT_TRUE(URZ_CharacterFunctionLibrary::IsLocallyControlled(Gnome));
    // A remote player's pawn: its controller is not the first local player controller.
    AGameModeBase* GameMode = World->GetAuthGameMode();
    ASSERT_NE(GameMode, nullptr);
    FString Error;
    // Adds a second player without a network connection. The autonomous proxy role marks it as one
    // who plays from another machine, while its controller and pawn live in this world.
    APlayerController* Remote = GameMode->JoinPlayer(NewObject<UPlayer>(World), ROLE_AutonomousProxy, FString(), TEXT("remote"), Error);
    ASSERT_NE(Remote, nullptr) << *Error;
    ASSERT_NE(Remote->GetPawn(), nullptr);
    // The pawn does have a player controller, but not the host's. Asking merely whether any player
    // controls it would give the wrong answer on a listen server.
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::IsLocallyControlled(Remote->GetPawn()));
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::IsLocallyControlled(nullptr));
    // A controller is an actor but not a pawn, so it is not locally controlled in this sense.
    EXPECT_FALSE(URZ_CharacterFunctionLibrary::IsLocallyControlled(Remote));
}

TEST_F(FCharacterFixture, SavedPlayerTransformMovesOnlyWithAuthorityAndATransform)
{
    const FVector Start = Gnome->GetActorLocation();
    // An empty value means there is no saved place, so the gnome stays where it is.
    URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(Gnome, {});
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(Start));
    // A null character must be ignored without touching anything else.
    URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(nullptr, FTransform(FVector(1.0, 2.0, 3.0)));
    const FTransform Saved(FRotator(0.0, 45.0, 0.0), FVector(300.0, -200.0, 50.0));
    URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(Gnome, Saved);
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(Saved.GetLocation(), 1e-6));
    EXPECT_NEAR(Gnome->GetActorRotation().Yaw, 45.0, 1e-6);
    // A copy without authority is not moved.
    Gnome->SetRole(ROLE_SimulatedProxy);
    URZ_CharacterFunctionLibrary_ApplySavedPlayerTransform(Gnome, FTransform(FVector(0.0, 0.0, 900.0)));
    Gnome->SetRole(ROLE_Authority);
    // Still the saved place at height 50 and not the 900 asked for without authority.
    EXPECT_TRUE(Gnome->GetActorLocation().Equals(Saved.GetLocation(), 1e-6));
}

// ---- Walk and look input.

TEST_F(FCharacterFixture, WalkInputMovesAlongTheControlYawUnlessDeadOrBlocked)
{
    UInputAction* Move = NewObject<UInputAction>(Loop.GetGameInstance(), TEXT("IA_Move"));
    Move->ValueType = EInputActionValueType::Axis2D;
    UWalkComponentDataAsset* WalkAsset = NewObject<UWalkComponentDataAsset>();
    WalkAsset->InputActionMove = Move;
    // Chosen to differ from the default of 0.15, so the check below shows that the value was
    // copied from the asset.
    WalkAsset->RunSpeedPercentageAt0Stamina = 0.4f;
    Gnome->CharacterDataAsset = MakeDataAsset({WalkAsset});
    // Input is set up again once the data asset is there.
    Gnome->SetupPlayerInputComponent(Gnome->GetPlayerInputComponent());
    EXPECT_EQ(Gnome->Walk->InputActionMove, Move);
    EXPECT_FLOAT_EQ(Gnome->Walk->RunSpeedPercentageAt0Stamina, 0.4f);

    // One input pass at a time, so the movement input is seen before the movement takes it.
    UEnhancedInputLocalPlayerSubsystem* Input = Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
    // The pitch of 30 is there to be ignored. If it were used, the forward vector would gain a Z
    // part and lose length along Y.
    Player->PlayerController->SetActorRotation(FRotator(30.0, 90.0, 0.0));
    // Empties input left over from earlier frames, so the next read contains this test's input
    // alone.
    Gnome->ConsumeMovementInputVector();
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(0.0, 1.0)));
    Input->ProcessInput(1.0f / 30.0f);
    // Forward at yaw 90 is +Y, whatever the pitch.
    EXPECT_TRUE(Gnome->ConsumeMovementInputVector().Equals(FVector(0.0, 1.0, 0.0), 1e-6));
    // At yaw 90 the right vector points along -X, so an input of -1 to the right comes out as +X.
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(-1.0, 0.0)));
    Input->ProcessInput(1.0f / 30.0f);
    EXPECT_TRUE(Gnome->ConsumeMovementInputVector().Equals(FVector(1.0, 0.0, 0.0), 1e-6)) << "left at yaw 90 is +X";

    // The dead tag and the movement-blocking tag each stop it.
    const FGameplayTag Dead = CharacterTestTag("CharTest.Status.Dead");
    // The dead tag is invalid by default, so it has to be set before an owned tag can match it.
    Gnome->Walk->DeadTag = Dead;
    Gnome->TestAbilities()->OwnedTags.AddTag(Dead);
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(0.0, 1.0)));
    Input->ProcessInput(1.0f / 30.0f);
    EXPECT_TRUE(Gnome->ConsumeMovementInputVector().IsZero());
    // Clears the dead tag, so the next block has to come from the movement tag.
    Gnome->TestAbilities()->OwnedTags = FGameplayTagContainer();
    // The project's movement-blocking ability tag, set for this test.
    UTarnwickTags* Tags = const_cast<UTarnwickTags*>(UTarnwickTags::Get());
    ASSERT_NE(Tags, nullptr);
    const FGameplayTag SavedMovement = Tags->TagAbilities.Movement;
    Tags->TagAbilities.Movement = CharacterTestTag("CharTest.Ability.Movement");
    // The owned tag is a child of the configured one, so the block must match by hierarchy and not
    // by equality.
    Gnome->TestAbilities()->OwnedTags.AddTag(CharacterTestTag("CharTest.Ability.Movement.Locked"));
    Input->InjectInputForAction(Move, FInputActionValue(FVector2D(0.0, 1.0)));
    Input->ProcessInput(1.0f / 30.0f);
    // Restored before the expectation, so later tests find the project's own tag whatever the
    // result is.
    Tags->TagAbilities.Movement = SavedMovement;
    EXPECT_TRUE(Gnome->ConsumeMovementInputVector().IsZero()) << "a tag under the movement tag blocks too";
}

TEST_F(FCharacterFixture, WalkWithoutADataAssetLogsAndKeepsItsDefaults)
{
    FLogCapture Capture;
    // Called directly on a gnome without an asset: the call logs which character lacks it and
    // leaves the walk values as they were.
    Gnome->Walk->InitializeFromDataAsset();
    EXPECT_TRUE(Capture.Contains(FString::Printf(TEXT("UTarnwickWalkComponent::InitializeFromDataAsset No UWalkComponentDataAsset found for %s"),
                                                 *Gnome->GetName())));
    EXPECT_FLOAT_EQ(Gnome->Walk->RunSpeedPercentageAt0Stamina, 0.15f);
}

TEST_F(FCharacterFixture, LookInputTurnsTheControllerTimesTheSensitivity)
{
    UInputAction* Look = NewObject<UInputAction>(Loop.GetGameInstance(), TEXT("IA_Look"));
    Look->ValueType = EInputActionValueType::Axis2D;
    UCameraComponentDataAsset* CameraAsset = NewObject<UCameraComponentDataAsset>();
    CameraAsset->InputActionLook = Look;
    Gnome->CharacterDataAsset = MakeDataAsset({CameraAsset});
    Gnome->SetupPlayerInputComponent(Gnome->GetPlayerInputComponent());
    ASSERT_EQ(Gnome->Camera->GetLookAction(), Look);
    // Set after input set-up, so it acts on the bound action when the input is handled. It is 2
    // rather than 1 so that a missing multiplication would show.
    Gnome->Camera->SetSensMultiplier(2.0f);

    Player->PlayerController->SetActorRotation(FRotator::ZeroRotator);
    // The Y half of the input turns the pitch: 0.5 times the sensitivity of 2 gives 1 degree. X is
    // 0, so the yaw must not move.
    Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->InjectInputForAction(Look, FInputActionValue(FVector2D(0.0, 0.5)));
    Frame();
    EXPECT_NEAR(Player->PlayerController->GetActorRotation().Pitch, 1.0, 1e-6);
    EXPECT_NEAR(Player->PlayerController->GetActorRotation().Yaw, 0.0, 1e-6);
}

TEST_F(FCharacterFixture, CameraWithoutADataAssetLogsAndBindsNoLook)
{
    FLogCapture Capture;
    // The fixture's gnome has no asset, so the camera looks for one, logs that it is missing and
    // goes on without a look action.
    Gnome->Camera->SetupInput(Gnome->GetPlayerInputComponent());
    EXPECT_TRUE(Capture.Contains(TEXT("UTarnwickCameraComponent::InitializeFromDataAsset No CameraComponentDataAsset found for")));
    EXPECT_EQ(Gnome->Camera->GetLookAction(), nullptr);
}

// ---- Item-count inventory.

TEST_F(FCharacterFixture, RemovingItemsConsumesEntriesFromTheLast)
{
    // The stone entries before, the amount to remove and the stone entries expected after, in list
    // order.
    struct FCase
    {
        std::vector<int32> Entries;
        int32 Remove;
        std::vector<int32> Left;
    };
    // The first case takes 4 from the last entry, drops it, and takes the remaining 1 from the 3,
    // leaving 2. Removing 9 from 2 and 3 empties both and does not go below zero. Removing 3 from
    // 4, 1, 2 uses up the 2 and the 1 and never reaches the 4.
    const FCase Cases[] = {
        {{3, 4}, 5, {2}},
        {{5}, 5, {}},
        {{2, 3}, 5, {}},
        {{2, 3}, 9, {}},
        {{4, 1, 2}, 3, {4}},
        {{6, 2}, 1, {6, 1}},
    };
    UTarnwickInventoryComponent* Inventory = Gnome->Inventory;
    const FPrimaryAssetId Stone = ItemId(TEXT("Stone"));
    const FPrimaryAssetId Berry = ItemId(TEXT("Berry"));
    for (const FCase& Case : Cases)
    {
        TArray<FInventoryItem> Items;
        for (int32 Amount : Case.Entries) Items.Emplace(Stone, Amount);
        // Another item stands last in the list, where the removal starts. It has to be passed over
        // and keep its 7.
        Items.Emplace(Berry, 7);
        Inventory->SetInventoryItems(Items);
        int32 Updates = 0;
        // Added after the items were set, so the count covers the removal alone. One update is
        // expected even when several entries disappear.
        const FDelegateHandle Handle = Inventory->InventoryUpdatedDelegate.AddLambda([&] { ++Updates; });
        Inventory->RemoveInventoryItem(Stone, Case.Remove);
        // The handler refers to Updates, which ends with this pass of the loop. It must be gone
        // before the next pass changes the inventory.
        Inventory->InventoryUpdatedDelegate.Remove(Handle);
        std::vector<int32> Left;
        for (const FInventoryItem& Item : Inventory->GetInventoryItems())
        {
            if (Item.ItemAssetId == Stone) Left.push_back(Item.Amount);
        }
        EXPECT_EQ(Left, Case.Left) << "remove " << Case.Remove;
        EXPECT_EQ(Inventory->GetItemCount(Berry), 7);
        EXPECT_EQ(Updates, 1);
    }
}

TEST_F(FCharacterFixture, AddingMergesIntoTheFirstEntryAndRefusesLessThanOne)
{
    UTarnwickInventoryComponent* Inventory = Gnome->Inventory;
    const FPrimaryAssetId Stone = ItemId(TEXT("Stone"));
    Inventory->AddInventoryItem(Stone, 2);
    // 2 and 3 end up as one entry of 5, not as two entries.
    Inventory->AddInventoryItem(Stone, 3);
    ASSERT_EQ(Inventory->GetInventoryItems().Num(), 1);
    EXPECT_EQ(Inventory->GetItemCount(Stone), 5);
    EXPECT_TRUE(Inventory->HasItemCount(Stone, 5));
    EXPECT_FALSE(Inventory->HasItemCount(Stone, 6));

    FLogCapture Capture;
    // An amount of 0 is refused with a log line for adding and for removing alike, and the count
    // of 5 stays.
    Inventory->AddInventoryItem(Stone, 0);
    Inventory->RemoveInventoryItem(Stone, 0);
    EXPECT_TRUE(Capture.Contains(TEXT("Inventory: Tried adding < 1 items")));
    EXPECT_TRUE(Capture.Contains(TEXT("Inventory: Tried removing < 1 items")));
    EXPECT_EQ(Inventory->GetItemCount(Stone), 5);
    // Needs no amount: the entry itself goes, so HasItem is false and not merely the count 0.
    Inventory->RemoveAllItemsOfId(Stone);
    EXPECT_FALSE(Inventory->HasItem(Stone));
}

// ---- What a client may ask of the server.

TEST(CharacterNet, NoInventoryChangeOrHidingIsAServerCallAClientCanMake)
{
    // Looks at reflection and not at behaviour. A function may be unregistered or registered, but
    // it must not carry the server-call flag, which would let an owning client run it on the
    // server.
    for (const TCHAR* Name : {TEXT("ServerAddInventoryItem"), TEXT("ServerRemoveInventoryItem"), TEXT("ServerRemoveAllItemsOfId")})
    {
        const UFunction* Function = UTarnwickInventoryComponent::StaticClass()->FindFunctionByName(FName(Name));
        EXPECT_TRUE(!Function || !(Function->FunctionFlags & FUNC_NetServer)) << *FString(Name);
    }
    const UFunction* Hide = ARZ_CharacterBase::StaticClass()->FindFunctionByName(FName(TEXT("Server_SetCharacterHiddenInGame")));
    EXPECT_TRUE(!Hide || !(Hide->FunctionFlags & FUNC_NetServer));
}

TEST(CharacterNet, OnlyTheServerChangesTheInventoryAndHidesTheCharacter)
{
    FNetTestSession::FParams Params;
    Params.GameModeClass = ACharacterTestGameMode::StaticClass();
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    // The server's own copy of the first client's pawn. The client's copy is a separate object and
    // is found below.
    ACharacterTestGnome* Server = Session.ServerControllerOf(0)->GetPawn<ACharacterTestGnome>();
    ASSERT_NE(Server, nullptr);
    ACharacterTestGnome* Client = nullptr;
    // The predicate looks the copy up again on each tick and stores it in Client. It also waits
    // for the autonomous role, because the copy can exist before the client knows that it owns it.
    ASSERT_TRUE(Session.TickUntil([&] { return (Client = Session.FindClientCopy(0, Server)) && Client->GetLocalRole() == ROLE_AutonomousProxy; }));
    // The owning client restarted its pawn and got its own input component.
    ASSERT_TRUE(Session.TickUntil([&] { return Client->GetPlayerInputComponent() != nullptr; }));
    EXPECT_EQ(Client->HookComponent->Hooks.back(), "SetupInput");

    // The owning client asks for a thousand stones and to be hidden: nothing changes anywhere.
    const FPrimaryAssetId Stone = ItemId(TEXT("Stone"));
    // Three requests made on the client's copy: the server-named call, the plain add and the
    // hiding.
    Client->Inventory->ServerAddInventoryItem(Stone, 1000);
    Client->Inventory->AddInventoryItem(Stone, 1000);
    Client->Server_SetCharacterHiddenInGame(true);
    // Gives a request time to reach the server and a change time to come back. Without these ticks
    // the zeros below would prove nothing.
    Session.Tick(10);
    EXPECT_EQ(Server->Inventory->GetItemCount(Stone), 0);
    EXPECT_EQ(Client->Inventory->GetItemCount(Stone), 0);
    EXPECT_FALSE(Server->IsHidden());

    // The server's gameplay decides: its changes reach the client.
    int32 ClientUpdates = 0;
    // Attached before the server's change, so the update that comes with replication is counted.
    Client->Inventory->InventoryUpdatedDelegate.AddLambda([&] { ++ClientUpdates; });
    // The same functions called on the server's copy do take effect. This shows that the checks
    // above fail for lack of authority and not because the functions do nothing.
    Server->Inventory->ServerAddInventoryItem(Stone, 3);
    Server->Server_SetCharacterHiddenInGame(true);
    EXPECT_TRUE(Server->IsHidden());
    // Inventory and hidden state may arrive in different ticks, so the wait ends when both are
    // there.
    ASSERT_TRUE(Session.TickUntil([&] { return Client->Inventory->GetItemCount(Stone) == 3 && Client->IsHidden(); }));
    // At least one, because the number of updates the client sees depends on how replication
    // splits the change.
    EXPECT_GE(ClientUpdates, 1);
    // Showing the character again has to replicate too, not just hiding it.
    Server->Server_SetCharacterHiddenInGame(false);
    ASSERT_TRUE(Session.TickUntil([&] { return !Client->IsHidden(); }));
}

TEST(CharacterActors, ExternalMoverTellsWhoLeavesAndSpawnersStartQuiet)
{
    URZ_ExternalMoverComponent* Mover = NewObject<URZ_ExternalMoverComponent>();
    AActor* Left = NewObject<AActor>();
    std::vector<AActor*> Seen;
    Mover->GetOnActorLeavesMover().AddLambda([&](AActor* Actor) { Seen.push_back(Actor); });
    Mover->ActorLeavesMover(Left);
    // A null actor is passed on to listeners like any other, so handlers of this delegate have to
    // cope with null.
    Mover->ActorLeavesMover(nullptr);
    EXPECT_EQ(Seen, (std::vector<AActor*>{Left, nullptr}));

    const ATarnwickCharacterSpawner* Spawner = GetDefault<ATarnwickCharacterSpawner>();
    EXPECT_FALSE(Spawner->GetIsReplicated());
    // The spawner is able to tick but starts with ticking off, so it does no work per frame until
    // something enables it.
    EXPECT_TRUE(Spawner->PrimaryActorTick.bCanEverTick);
    EXPECT_FALSE(Spawner->PrimaryActorTick.bStartWithTickEnabled);
    EXPECT_TRUE(GetDefault<ATarnwickExternalMover>()->PrimaryActorTick.bCanEverTick);
    // The attack receiver cannot tick at all, so enabling its tick later would have no effect.
    EXPECT_FALSE(GetDefault<UTarnwickAttackReceiverComponent>()->PrimaryComponentTick.bCanEverTick);
}
