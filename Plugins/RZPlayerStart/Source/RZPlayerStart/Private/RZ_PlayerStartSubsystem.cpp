/*
 * Keeps the world's list of player starts and answers where players may spawn. Starts enter the
 * list when they initialize with authority and again through a sweep when the world begins play;
 * duplicates are dropped. Each new start is also offered to controllers that have no usable start
 * spot before the match begins. Location queries average the registered starts and fall back to an
 * actor tagged StartPOI when there are none. The spawn point provider at the end picks one of the
 * same starts for a spawn point component.
 */
#include "RZ_PlayerStartSubsystem.h"

#include "RZ_PlayerStart.h"

#include "Components/SceneComponent.h"
#include "EngineUtils.h"
#include "GameFramework/Controller.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/PlayerState.h"
#include "GameFramework/WorldSettings.h"
#include "RZ_PlayerStartConsoleVariables.h"
#include "UObject/ReflectionBuilder.h"

#include <algorithm>
#include <cstdlib>

namespace
{
// An actor that is null or has no root component yields the origin, so callers need no check of
// their own.
FVector RootLocationOf(const AActor* Actor)
{
    const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
    return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}
}

void URZ_PlayerStartSubsystem::AddPlayerStart(APlayerStart* PlayerStart)
{
    // Both registration paths can bring the same start, so a repeated one must have no effect,
    // including on the start spots.
    if (!IsValid(PlayerStart) || PlayerStarts.Contains(PlayerStart)) return;
    PlayerStarts.Add(PlayerStart);
    AssignStartSpotsBeforeMatch(PlayerStart);
}

// Gives waiting players a start spot when the starts register later than the players join. It does
// nothing on clients or once the match has started.
void URZ_PlayerStartSubsystem::AssignStartSpotsBeforeMatch(APlayerStart* PlayerStart) const
{
    const UWorld* World = GetWorld();
    if (!World || World->GetNetMode() == NM_Client) return;
    // Without a game mode there is no match and no player to place.
    const AGameModeBase* GameMode = World->GetAuthGameMode();
    if (!GameMode || GameMode->HasMatchStarted()) return;
    const AGameStateBase* GameState = World->GetGameState();
    if (!GameState) return;
    for (APlayerState* PlayerState : GameState->PlayerArray)
    {
        AController* Controller = PlayerState ? PlayerState->GetOwningController() : nullptr;
        if (!Controller) continue;
        const AActor* Current = Controller->StartSpot.Get();
        // World settings count as a placeholder and are replaced like a missing spot. A real spot
        // is kept, so the first start to register wins and later ones do not move the player.
        if (!IsValid(Current) || Current->IsA<AWorldSettings>()) Controller->StartSpot = PlayerStart;
    }
}

void URZ_PlayerStartSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
    Super::OnWorldBeginPlay(InWorld);
    // Picks up starts that did not register themselves, without the authority check used in
    // PostInitializeComponents.
    for (TActorIterator<ARZ_PlayerStart> It(&InWorld); It; ++It) AddPlayerStart(*It);
}

bool URZ_PlayerStartSubsystem::CanSpawn() const
{
    // While the flow is being simulated this is false even if starts exist.
    return HasAnyPlayerStarts() && !RZ_PlayerStartCVars::SimulateSpawnFlow.GetValueOnGameThread();
}

bool URZ_PlayerStartSubsystem::IsSimulatingSpawnFlow()
{
    return RZ_PlayerStartCVars::SimulateSpawnFlow.GetValueOnGameThread();
}

// Returns the first match in registration order, or null if no start carries the tag.
APlayerStart* URZ_PlayerStartSubsystem::GetRandomPlayerStartWithTag(const FName& Tag) const
{
    for (APlayerStart* Start : PlayerStarts)
    {
        if (Start && Start->PlayerStartTag == Tag) return Start;
    }
    return nullptr;
}

TArray<APlayerStart*> URZ_PlayerStartSubsystem::GetPlayerStarts() const
{
    TArray<APlayerStart*> Result;
    Result.Reserve(PlayerStarts.Num());
    for (APlayerStart* Start : PlayerStarts) Result.Add(Start);
    return Result;
}

APlayerStart* URZ_PlayerStartSubsystem::GetRandomPlayerStart() const
{
    const int32 Count = PlayerStarts.Num();
    if (Count == 0) return nullptr;
    // The mask keeps 15 bits, so Unit runs from 0 to 1 with both ends included.
    const float Unit = static_cast<float>(std::rand() & 32767) * (1.0f / 32767.0f);
    // With four starts, 16384 gives about 2.0001 and index 2. The top value 32767 gives about 4,
    // which is past the end, so it is clamped to 3.
    const int32 Index = std::min(static_cast<int32>(Unit * static_cast<float>(Count)), Count - 1);
    return PlayerStarts[Index];
}

FVector URZ_PlayerStartSubsystem::GetAverageSpawnLocation() const
{
    // Also keeps the division below from dividing by zero.
    if (PlayerStarts.Num() == 0) return GetStartPOILocation(GetWorld());
    FVector Sum = FVector::ZeroVector;
    for (const APlayerStart* Start : PlayerStarts) Sum += RootLocationOf(Start);
    // Starts at (0, 0, 0) and (100, 200, 0) give (50, 100, 0). A start without a root component
    // adds nothing to the sum but still counts in the divisor.
    return Sum * (1.0 / PlayerStarts.Num());
}

// A fixed world-space offset, added to the average start location without any rotation.
const FVector URZ_PlayerStartSubsystem::StartPointOffsetOutsideOfCave(4838.357, -10364.892, 2331.483);

FVector URZ_PlayerStartSubsystem::GetStartPointLocationOutsideOfCave() const
{
    return GetAverageSpawnLocation() + StartPointOffsetOutsideOfCave;
}

FVector URZ_PlayerStartSubsystem::GetStartPOILocation(const UObject* WorldContextObject)
{
    static const FName StartPOITag(TEXT("StartPOI"));
    const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
    FVector Result = FVector::ZeroVector;
    if (!World) return Result;
    for (TActorIterator<AActor> It(World); It; ++It)
    {
        // There is no early exit, so with several tagged actors the last one visited decides. The
        // origin is returned when none is found.
        if ((*It)->ActorHasTag(StartPOITag)) Result = RootLocationOf(*It);
    }
    return Result;
}

// Also reports in OutSource where the location came from. On false, both outputs keep the values
// the caller gave them.
bool URZ_PlayerStartSubsystem::FindWorldStartLocation(const UWorld* World, FVector& OutLocation, FString& OutSource)
{
    if (!World) return false;
    const URZ_PlayerStartSubsystem* Subsystem = World->GetSubsystem<URZ_PlayerStartSubsystem>();
    if (Subsystem && Subsystem->HasAnyPlayerStarts())
    {
        OutLocation = Subsystem->GetAverageSpawnLocation();
        OutSource = FString::Printf(TEXT("average of %d player start(s)"), Subsystem->PlayerStarts.Num());
        return true;
    }
    const FVector Location = GetStartPOILocation(World);
    // The lookup returns the origin for "not found", so a tagged actor standing at the origin is
    // treated as absent too.
    if (Location.IsNearlyZero(0.0001)) return false;
    OutLocation = Location;
    OutSource = TEXT("actor tagged StartPOI");
    return true;
}

void ARZ_PlayerStart::PostInitializeComponents()
{
    Super::PostInitializeComponents();
    // Only the authoritative copy registers here, before play begins.
    if (GetLocalRole() != ROLE_Authority) return;
    UWorld* World = GetWorld();
    if (URZ_PlayerStartSubsystem* Subsystem = World ? World->GetSubsystem<URZ_PlayerStartSubsystem>() : nullptr) Subsystem->AddPlayerStart(this);
}

// Ignores the component's own owner and picks a registered start, possibly another one on each
// call. Null if the component or its world is gone or no start is registered.
AActor* URZ_PlayerStart_SpawnPointProvider::GetSpawnPoint() const
{
    const URZ_SpawnPointComponent* Component = SpawnPointComponent.Get();
    const UWorld* World = Component ? Component->GetWorld() : nullptr;
    const URZ_PlayerStartSubsystem* Subsystem = World ? World->GetSubsystem<URZ_PlayerStartSubsystem>() : nullptr;
    return Subsystem ? Subsystem->GetRandomPlayerStart() : nullptr;
}

IMPLEMENT_CLASS(ARZ_PlayerStart);
IMPLEMENT_CLASS(URZ_PlayerStart_SpawnPointProvider);

IMPLEMENT_CLASS(URZ_PlayerStartSubsystem)
    .Property("PlayerStarts", &ThisClass::PlayerStarts, CPF_Transient)
    .Function("AddPlayerStart", &ThisClass::AddPlayerStart, FUNC_BlueprintCallable, {"PlayerStart"})
    .Function("CanSpawn", &ThisClass::CanSpawn, FUNC_BlueprintCallable | FUNC_Const)
    .Function("HasAnyPlayerStarts", &ThisClass::HasAnyPlayerStarts, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetPlayerStarts", &ThisClass::GetPlayerStarts, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetRandomPlayerStart", &ThisClass::GetRandomPlayerStart, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetRandomPlayerStartWithTag", &ThisClass::GetRandomPlayerStartWithTag, FUNC_BlueprintCallable | FUNC_Const, {"Tag"})
    .Function("GetAverageSpawnLocation", &ThisClass::GetAverageSpawnLocation, FUNC_BlueprintCallable | FUNC_Const)
    .Function("GetStartPointLocationOutsideOfCave", &ThisClass::GetStartPointLocationOutsideOfCave, FUNC_BlueprintCallable | FUNC_Const)
    .Function("IsSimulatingSpawnFlow", &ThisClass::IsSimulatingSpawnFlow, FUNC_Static | FUNC_BlueprintCallable)
    .Function("GetStartPOILocation", &ThisClass::GetStartPOILocation, FUNC_Static | FUNC_BlueprintCallable, {"WorldContextObject"});
