/*
 * Drives a character along planned paths on the authority side. Restart creates the path follower
 * and connects the owner to a grid controller; BeginMovement hands a plan to the follower, and
 * TickComponent turns the follower's next move into movement input. A finished move goes through
 * the active move task if there is one, otherwise straight to EndMovement, which resets the state.
 * Blocked tiles are counted and may be removed from navigation, with a teleport to a recent tile
 * as the last resort. Keyed state messages are collected along the way for the debug display.
 */
#include "Navigation/TarnwickNavigationComponent.h"

#include "AIController.h"
#include "Character/RZ_CharacterBase.h"
#include "Character/RZ_CharacterFunctionLibrary.h"
#include "Components/CapsuleComponent.h"
#include "DeveloperSettings/TarnwickNavigationDeveloperSettings.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/Character.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "Navigation/NavGenerationData.h"
#include "Navigation/RZ_WorldGridController.h"
#include "Navigation/TarnwickAITask_MoveTo.h"
#include "Navigation/TarnwickNavigationFunctionLibrary.h"
#include "Navigation/TarnwickPurroNavigationSubsystem.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

IMPLEMENT_CLASS(UNavigationComponentDataAsset)
    .Property("PathFollower", &ThisClass::PathFollower)
    .Property("NavGenerationDataAsset", &ThisClass::NavGenerationDataAsset)
    .Property("UseBlockDetection", &ThisClass::UseBlockDetection)
    .Property("BlockDetectionDistance", &ThisClass::BlockDetectionDistance)
    .Property("BlockDetectionInterval", &ThisClass::BlockDetectionInterval)
    .Property("BlockDetectionSampleCount", &ThisClass::BlockDetectionSampleCount);

IMPLEMENT_CLASS(UTarnwickNavigationComponent)
    .Property("PathFollower", &ThisClass::PathFollower, CPF_None)
    .Property("ActiveMoveTask", &ThisClass::ActiveMoveTask, CPF_None)
    .Function("AddOnScreenNavigationStateMessage", &ThisClass::AddOnScreenNavigationStateMessage, FUNC_BlueprintCallable,
              {"InText", "Duration", "Key"})
    .Function("RemoveOnScreenNavigationStateMessage", &ThisClass::RemoveOnScreenNavigationStateMessage, FUNC_BlueprintCallable, {"Key"})
    .Event("ReceiveOnPathFinished", &ThisClass::ReceiveOnPathFinished_Implementation, FUNC_BlueprintEvent, {"InType"});

namespace
{
constexpr float InputTolerance = 1e-8f;

// -1 means no request and matches nothing, while 0 matches any other id. So 5 and 5 match, 0 and 7
// match, 5 and 7 do not, and -1 and 0 do not.
bool IdMatches(int32 Mine, int32 Given)
{
    return Mine != -1 && Given != -1 && (Mine == Given || Mine == 0 || Given == 0);
}
}

UTarnwickNavigationComponent::UTarnwickNavigationComponent()
{
    PrimaryComponentTick.bCanEverTick = true;
    PrimaryComponentTick.bStartWithTickEnabled = true;
}

URZ_WorldGridController* UTarnwickNavigationComponent::GetWorldGridController() const
{
    return WorldGridController.Get();
}

void UTarnwickNavigationComponent::ReceiveOnPathFinished(uint8 InType)
{
    // Dispatched by name through reflection, so the string must equal the event name registered
    // above.
    ProcessEventWithArgs(this, TEXT("ReceiveOnPathFinished"), InType);
}

bool UTarnwickNavigationComponent::OwnerHasAuthority() const
{
    const AActor* Owner = GetOwner();
    return IsValid(Owner) && Owner->HasAuthority();
}

FVector UTarnwickNavigationComponent::OwnerFeetLocation() const
{
    return URZ_CharacterFunctionLibrary::GetFeetTransform(GetOwner()).GetLocation();
}

void UTarnwickNavigationComponent::OnCharacterPrimaryDataAssetSet()
{
    Super::OnCharacterPrimaryDataAssetSet();
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(GetOwner());
    const UCharacterPrimaryDataAsset* Data = Character ? Character->GetCharacterDataAsset() : nullptr;
    UNavigationComponentDataAsset* Navigation = Data ? Data->GetDataAssetForComponent<UNavigationComponentDataAsset>() : nullptr;
    NavigationComponentData = Navigation;
    // Without navigation data the earlier NavGenerationDataAsset is left as it was, but Restart
    // then stops because NavigationComponentData is null.
    if (!Navigation)
    {
        AddOnScreenNavigationStateMessage(TEXT("Has no NavigationComponentDataAsset in its CharacterPrimaryDataAsset"), StateLineDuration, StateLineKey);
        return;
    }
    NavGenerationDataAsset = Navigation->NavGenerationDataAsset.Get();
}

// Sets up the follower, the grid controller and the starting goal for the current owner. It needs
// authority and the data stored by OnCharacterPrimaryDataAssetSet, and returns early without them.
void UTarnwickNavigationComponent::Restart()
{
    Super::Restart();
    ACharacter* Owner = Cast<ACharacter>(GetOwner());
    if (!IsValid(Owner) || !Owner->HasAuthority()) return;
    const UNavigationComponentDataAsset* Data = NavigationComponentData.Get();
    if (!Data) return;
    UNavGenerationDataAsset* Asset = NavGenerationDataAsset.Get();
    if (!Asset)
    {
        AddOnScreenNavigationStateMessage(TEXT("Has no NavGenerationDataAsset in its NavigationComponentDataAsset"), StateLineDuration, StateLineKey);
        return;
    }
    const FNavGenerationData& Generation = Asset->GetNavGenerationData();
    // A follower is made only from a class derived from UTarnwickPathFollower. With no such class
    // the rest of the setup still runs, and BeginMovement reports Invalid if no follower exists.
    if (UClass* FollowerClass = Data->PathFollower.Get(); FollowerClass && FollowerClass->IsChildOf(UTarnwickPathFollower::StaticClass()))
    {
        PathFollower = NewObject<UTarnwickPathFollower>(this, FollowerClass);
        TileSize = Generation.TileSize;
        GridSize = Generation.GridSize;
        PathFollower->Initialize(this, Generation.GetCapsuleHalfHeight(false), Generation.GetCapsuleRadius(false), Data->UseBlockDetection,
                                 Data->BlockDetectionDistance, Data->BlockDetectionInterval, Data->BlockDetectionSampleCount, GridSize, TileSize,
                                 Asset->GridTileSearches);
    }
    WorldGridController = UTarnwickNavigationFunctionLibrary::GetGridForAgent(Asset, this);
    if (URZ_WorldGridController* Controller = WorldGridController.Get())
    {
        Controller->RegisterCharacter(Owner);
        UTarnwickNavigationFunctionLibrary::RegisterNavGridAgent(Owner, Asset, this);
    }
    const USceneComponent* Root = Owner->GetRootComponent();
    // Until a move succeeds, the owner's starting place serves as the goal that
    // TeleportToRecentTile plans towards.
    LastGoalLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

void UTarnwickNavigationComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
    Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
    if (!OwnerHasAuthority()) return;
    if (PathFollower && MovementStatus == EPathFollowingStatus::Moving && ActiveMoveTask)
    {
        // Refreshed before UpdatePathing, so the follower works from this tick's position and not
        // from where the move began.
        UpdateAgentMoveData(AgentMoveData);
        if (PurroNavigationDebug::bAllowedToMove) PathFollower->UpdatePathing(AgentMoveData, DeltaTime);
        // The follower may have ended the move (and the owner may be gone) meanwhile.
        const FVector Input = PathFollower ? PathFollower->GetNextMoveLocation().GetSafeNormal(InputTolerance) : FVector::ZeroVector;
        // Looked up after UpdatePathing, because that call can end the move or remove the owner.
        ACharacter* Owner = Cast<ACharacter>(GetOwner());
        if (IsValid(Owner) && PathFollower && PurroNavigationDebug::bAllowedToMove) Owner->AddMovementInput(Input, PathFollower->InputScale, false);
    }
    DrawNavigationState(DeltaTime);
}

void UTarnwickNavigationComponent::UpdateAgentMoveData(FAgentMovementData& Out) const
{
    const AActor* Owner = GetOwner();
    // With no valid owner the structure keeps its earlier values.
    if (!IsValid(Owner)) return;
    const FVector Feet = OwnerFeetLocation();
    const USceneComponent* Root = Owner->GetRootComponent();
    Out.CurrentLocation = Feet;
    Out.ForwardVector = Root ? Root->GetForwardVector() : FVector(1.0, 0.0, 0.0);
    Out.CurrentTile = UTileFunctionLibrary::GetTileByWorld(Feet, TileSize);
    Out.CurrentGridTile = UTileFunctionLibrary::GetGridTileByWorld(Feet, GridSize, TileSize);
    Out.BreakingDistance = 5.0f;
    Out.IsAccelerationBased = true;
    Out.ShouldDecelerate = false;
}

void UTarnwickNavigationComponent::BeginMovement(const TSharedPtr<FPathPlan>& Plan, int32 InRequestId)
{
    // A plan that belongs to another request is dropped here, so a late result cannot start a move
    // that has been superseded.
    if (!IdMatches(RequestId, InRequestId)) return;
    if (!PathFollower)
    {
        ReceiveOnPathFinished(EPathFollowingResult::Invalid);
        const FPathFollowingResult Invalid(EPathFollowingResult::Invalid, FPathFollowingResultFlags::None);
        // The task is given its own request id; without a valid task the move is closed here
        // directly.
        if (UTarnwickAITask_MoveTo* Task = ActiveMoveTask.Get(); IsValid(Task)) Task->MoveToTaskFinished(Task->RequestId, Invalid);
        else EndMovement(RequestId, Invalid);
        return;
    }
    // Data and status are brought up to date before SetPathPlan, so the follower starts from the
    // current position and a move it ends at once is not marked Moving again afterwards.
    UpdateAgentMoveData(AgentMoveData);
    MovementStatus = EPathFollowingStatus::Moving;
    AddOnScreenNavigationStateMessage(TEXT("Moving"), StateLineDuration, StateLineKey);
    PathFollower->SetPathPlan(Plan, MoveRequest, AgentMoveData);
}

void UTarnwickNavigationComponent::OnMovementFinished(const FPathFollowingResult& Result, const TSharedPtr<FPathPlan>& /*Plan*/)
{
    ReceiveOnPathFinished(Result.Code);
    if (UTarnwickAITask_MoveTo* Task = ActiveMoveTask.Get(); IsValid(Task)) Task->MoveToTaskFinished(Task->RequestId, Result);
    else EndMovement(RequestId, Result);
}

// Closes the current move, whatever its result. Only a success with a follower updates
// LastGoalLocation and shows the idle message. Listeners of OnPathFinished are called before the
// status, plan and task are cleared, so during the broadcast they still see the old move.
void UTarnwickNavigationComponent::EndMovement(int32 /*InRequestId*/, const FPathFollowingResult& Result)
{
    if (Result.Code == EPathFollowingResult::Success && PathFollower)
    {
        if (MoveRequest.GoalLocation) LastGoalLocation = *MoveRequest.GoalLocation;
        AddOnScreenNavigationStateMessage(TEXT("Idling"), StateLineDuration, StateLineKey);
    }
    OnPathFinished.Broadcast(Result.Code);
    MovementStatus = EPathFollowingStatus::Idle;
    if (PathFollower) PathFollower->ClearPathPlan();
    ActiveMoveTask = nullptr;
}

void UTarnwickNavigationComponent::RepathToTile(const TSharedPtr<PurroGridTilePart>& NextGridTilePart, const FTarnwickTile& Tile)
{
    UTarnwickAITask_MoveTo* Task = ActiveMoveTask.Get();
    // Repathing is the task's work; without a task the move cannot continue and ends as Aborted.
    if (!IsValid(Task))
    {
        EndMovement(RequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
        return;
    }
    // A known next part is handed over together with its tile; otherwise the path is sought again
    // from the owner's feet.
    if (NextGridTilePart) Task->PerformMoveToTile(NextGridTilePart, Tile);
    else Task->TryRepath(OwnerFeetLocation());
}

void UTarnwickNavigationComponent::RepathToLocation(const TOptional<FTarnwickTile>& Tile)
{
    UTarnwickAITask_MoveTo* Task = ActiveMoveTask.Get();
    if (!IsValid(Task))
    {
        EndMovement(RequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
        return;
    }
    // With a tile given, the repath starts from the world position of that tile, otherwise from
    // the owner's feet.
    Task->TryRepath(Tile ? UTileFunctionLibrary::GetWorldByTile(*Tile, TileSize, true) : OwnerFeetLocation());
}

void UTarnwickNavigationComponent::PushRecentLocation(const FTarnwickTile& Tile)
{
    // Newest first, so teleporting tries the latest tile first and trimming drops the oldest.
    RecentTiles.Insert(Tile, 0);
    if (RecentTiles.Num() > MaxRecentTiles) RecentTiles.SetNum(MaxRecentTiles);
    // Reaching a new tile breaks the run of blocked reports, so the next report restarts its
    // tile's stored time.
    LastBlockedTile.Reset();
}

// Counts reports per tile and acts once the count reaches MarkCountUntilTileRemoval. With a limit
// of 3 and the same tile reported at 10, 11 and 12 s, the third report removes the tile and
// measures 2 s of being stuck. The owner is teleported only if that is more than
// StuckTeleportTimeThreshold.
void UTarnwickNavigationComponent::ReportBlockedTile(const FTarnwickTile& Tile, const TSharedPtr<FPathPlan>& /*Plan*/)
{
    URZ_WorldGridController* Controller = WorldGridController.Get();
    if (!Controller) return;
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    const bool bIsNew = !BlockedTiles.Contains(Tile);
    FNonNavigatableTileData& Entry = BlockedTiles.FindOrAdd(Tile);
    // A tile reported for the first time counts its stuck time from now, not from the world's start.
    if (bIsNew) Entry.TimeLastAccessed = Now;
    // Read before the stored time may be overwritten below. If tile A is reported at 10 s, B at 11
    // s and A again at 12 s, this report of A still measures from 10, and the next one from 12.
    const double FirstReport = Entry.TimeLastAccessed;
    ++Entry.Count;
    // The stored time is kept only while the same tile is reported repeatedly; a first report or a
    // change of tile sets it to now.
    if (!(LastBlockedTile && *LastBlockedTile == Tile && Entry.Count != 1)) Entry.TimeLastAccessed = Now;
    LastBlockedTile = Tile;
    const UTarnwickNavigationDeveloperSettings* Settings = UTarnwickNavigationDeveloperSettings::Get();
    if (Entry.Count < Settings->MarkCountUntilTileRemoval) return;
    Controller->RemoveTileFromNavigation(Tile);
    if (Now - FirstReport > Settings->StuckTeleportTimeThreshold) TeleportToRecentTile();
}

// Tries recent tiles from newest to oldest until a teleport succeeds. Each tile is removed before
// it is tried, so the loop always ends and a failed tile is not tried again. A tile qualifies only
// if a path leads from it to LastGoalLocation and walkable ground is found near it.
void UTarnwickNavigationComponent::TeleportToRecentTile()
{
    while (!RecentTiles.IsEmpty())
    {
        const FTarnwickTile Tile = RecentTiles[0];
        RecentTiles.RemoveAt(0);
        const FVector Centre = UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
        const FPathPlan Plan = UTarnwickNavigationFunctionLibrary::TryFindPath(this, Centre, LastGoalLocation, NavGenerationDataAsset.Get(),
                                                                              WorldGridController.Get());
        if (!Plan.IsValid()) continue;
        const URZ_WorldGridController* Controller = WorldGridController.Get();
        ACharacter* Owner = Cast<ACharacter>(GetOwner());
        if (!Controller || !IsValid(Owner)) continue;
        const TOptional<FVector> Walkable = Controller->FindClosestWalkableLocation(Centre);
        if (!Walkable) continue;
        const FVector Ground = *Walkable;
        const UCapsuleComponent* Capsule = Owner->GetCapsuleComponent();
        // The ground point is where the feet belong, while a character is placed by its capsule's
        // centre. A half height of 88 at scale 1.5 raises the target by 132.
        const double Raise = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentScale().Z : 0.0;
        const USceneComponent* Root = Owner->GetRootComponent();
        if (Owner->TeleportTo(Ground + FVector(0.0, 0.0, Raise), Root ? Root->GetComponentRotation() : FRotator::ZeroRotator, false, false)) return;
    }
}

void UTarnwickNavigationComponent::RequestMovementLaunch()
{
    if (!CacheOwnerAsBaseCharacter()) return;
    if (ARZ_CharacterBase* Character = GetAsBaseCharacter(); IsValid(Character)) Character->Jump();
}

void UTarnwickNavigationComponent::AddOnScreenNavigationStateMessage(const FString& Message, float Duration, int32 Key)
{
    const UWorld* World = GetWorld();
    // Adding under a key already in use replaces the text and restarts its time.
    StateMessages.Add(Key, FTarnwickNavigationStateMessage{Message, Duration, World ? World->GetTimeSeconds() : 0.0});
}

void UTarnwickNavigationComponent::RemoveOnScreenNavigationStateMessage(int32 Key)
{
    StateMessages.Remove(Key);
}

// Builds the display text and drops messages whose time is up, so calling it changes the stored
// messages. The result is the character tag, the state line and the remaining messages, each
// starting on a new line even if the part before is empty.
FString UTarnwickNavigationComponent::TakeNavigationStateText()
{
    const UWorld* World = GetWorld();
    const double Now = World ? World->GetTimeSeconds() : 0.0;
    FString StateLine;
    FString Block;
    TArray<int32> Expired;
    for (const auto& [Key, Message] : StateMessages)
    {
        // The state line is recognised by its key and a duration within 0.5 of StateLineDuration.
        // It skips the expiry check and stays until replaced or removed. The same key with another
        // duration is treated as an ordinary message.
        if (Key == StateLineKey && std::abs(Message.Duration - StateLineDuration) <= 0.5f)
        {
            StateLine = Message.Text;
            continue;
        }
        if (!Block.IsEmpty()) Block += TEXT("\n");
        Block += Message.Text;
        // Shown until it has been up for its duration.
        if (Now - Message.AddedTime > Message.Duration) Expired.Add(Key);
    }
    // Removed after the loop, since the map must not change while it is iterated. An expired
    // message is still part of this call's text: one added at 10 s for 2 s is last returned by the
    // first call after 12 s.
    for (const int32 Key : Expired) StateMessages.Remove(Key);
    if (!Expired.IsEmpty()) StateMessages.Shrink();
    const ARZ_CharacterBase* Character = Cast<ARZ_CharacterBase>(GetOwner());
    const FString Tag = Character ? Character->GetCharacterTag().ToString() : FString();
    return Tag + TEXT("\n") + StateLine + TEXT("\n") + Block;
}

void UTarnwickNavigationComponent::DrawNavigationState(float DeltaTime)
{
    if (!PurroNavigationDebug::bDrawNavigationState) return;
    UWorld* World = GetWorld();
    AActor* Owner = GetOwner();
    // A dedicated server has no local screen to draw on.
    if (!World || !IsValid(Owner) || World->GetNetMode() == NM_DedicatedServer) return;
    const FString Text = TakeNavigationStateText();
    const FVector Current = Owner->GetActorLocation();
    // A position at exactly the origin is treated as not usable, and the text then stays at the
    // last drawn location.
    const FVector Toward = Current.IsZero() ? LastDebugDrawLocation : Current;
    for (TActorIterator<APlayerController> It(World); It; ++It)
    {
        APlayerController* Player = *It;
        // Only local controllers are used, so on a listen server the remote players' controllers
        // are passed over.
        AHUD* HUD = Player && Player->IsLocalController() ? Player->GetHUD() : nullptr;
        if (!HUD) continue;
        HUD->AddDebugText(Text, Owner, DeltaTime, LastDebugDrawLocation, Toward, FColor::Yellow, true, true, true, 1.0f, true);
    }
    // Updated after the loop, so all HUDs in this pass get the same previous location as the
    // text's starting point.
    LastDebugDrawLocation = Current;
}
