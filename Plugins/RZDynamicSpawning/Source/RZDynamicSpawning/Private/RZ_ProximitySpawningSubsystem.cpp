/*
 * Owns the spawn managers of a world, drives them and reports on them. StartSpawning makes one
 * manager for each enabled actor type in memory, unless the array already holds managers, then
 * samples them at once and on a looping timer. The debug display and the counters read the same
 * array and skip entries that are no longer valid. The subsystem exists only where
 * RZ_DynamicSpawning::IsSpawningAuthorityWorld allows it, so network clients have none.
 */
#include "RZ_ProximitySpawningSubsystem.h"

#include "Engine/AssetManager.h"
#include "Engine/Canvas.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "Libraries/RZ_ActorGridBlueprintFunctionLibrary.h"
#include "Components/SceneComponent.h"
#include "RZ_ActorTypeSettings.h"
#include "RZ_DynamicSpawningConsoleVariables.h"
#include "RZ_ProximitySpawnManager.h"
#include "RZ_SpawnRegistries.h"
#include "TimerManager.h"
#include "UObject/ReflectionBuilder.h"

// The SaveGame flag carries the managers through a save, which is what CreateManagers relies on
// when it finds the array filled.
IMPLEMENT_CLASS(URZ_ProximitySpawningSubsystem)
    .Property("ProximitySpawnManagers", &ThisClass::ProximitySpawnManagers, CPF_SaveGame);

bool URZ_ProximitySpawningSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
    return Super::ShouldCreateSubsystem(Outer) && RZ_DynamicSpawning::IsSpawningAuthorityWorld(Outer);
}

void URZ_ProximitySpawningSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    // The delegate is static and shared by the HUDs of all worlds, so the handle is kept for
    // Deinitialize to take this one binding off again.
    ShowDebugInfoHandle = AHUD::OnShowDebugInfo.AddWeakLambda(
        this, [this](AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos) { OnShowDebugInfo(HUD, Canvas, DisplayInfo, YL, YPos); });
}

void URZ_ProximitySpawningSubsystem::Deinitialize()
{
    AHUD::OnShowDebugInfo.Remove(ShowDebugInfoHandle);
    ShowDebugInfoHandle.Reset();
    Super::Deinitialize();
}

// May be called again: existing managers are kept and the timer is replaced, as it goes by the
// same handle.
void URZ_ProximitySpawningSubsystem::StartSpawning()
{
    CreateManagers();
    if (UWorld* World = GetWorld())
    {
        // The interval is read here once; a later change of the console variable does not reach
        // the running timer.
        World->GetTimerManager().SetTimer(UpdateTimerHandle, this, &ThisClass::UpdateManagers,
                                          RZ_DynamicSpawningCVars::ProximitySpawningUpdateIntervalSeconds, true);
    }
    // A looping timer first fires after a full interval, so the first sampling is done by hand.
    UpdateManagers();
}

void URZ_ProximitySpawningSubsystem::CreateManagers()
{
    // Managers restored from the save keep their records and stay as they are.
    if (!ProximitySpawnManagers.IsEmpty()) return;
    const UAssetManager* Assets = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> TypeIds;
    if (!Assets || !Assets->GetPrimaryAssetIdList(URZ_ActorTypeSettings::PrimaryAssetType, TypeIds)) return;
    for (const FPrimaryAssetId& Id : TypeIds)
    {
        // Types not in memory now get no manager for the life of this world.
        URZ_ActorTypeSettings* Type = Assets->GetPrimaryAssetObject<URZ_ActorTypeSettings>(Id);
        if (!IsValid(Type) || !Type->Enabled) continue;
        URZ_ProximitySpawnManager* Manager = NewObject<URZ_ProximitySpawnManager>(this);
        Manager->InitializeForActorType(Type);
        ProximitySpawnManagers.Add(Manager);
    }
}

void URZ_ProximitySpawningSubsystem::UpdateManagers()
{
    for (URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers)
    {
        if (IsValid(Manager)) Manager->SampleProximityForSpawning();
    }
}

// Unset without a first player or pawn, as on a dedicated server before anyone joins; a pawn
// without a root counts as standing at the world origin.
TOptional<FIntPoint> URZ_ProximitySpawningSubsystem::GetViewerCell() const
{
    TOptional<FIntPoint> CurrentCell;
    const UWorld* World = GetWorld();
    const APlayerController* Controller = World ? World->GetFirstPlayerController() : nullptr;
    if (const APawn* Pawn = Controller ? Controller->GetPawn() : nullptr)
    {
        const USceneComponent* Root = Pawn->GetRootComponent();
        CurrentCell = URZ_ActorGridBlueprintFunctionLibrary::GetGridCoordinatesForLocation(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
    }
    return CurrentCell;
}

// Collects the report as text lines and needs no canvas; the other overload draws it.
void URZ_ProximitySpawningSubsystem::OnShowDebugInfo(const AHUD* HUD, TArray<FString>& OutLines) const
{
    if (!HUD || !HUD->ShouldDisplayDebug(FName(TEXT("ProximitySpawning")))) return;
    // The current cell is the one of the first player's pawn.
    const TOptional<FIntPoint> CurrentCell = GetViewerCell();
    for (const URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers)
    {
        if (!IsValid(Manager)) continue;
        OutLines.Append(Manager->BuildDebugReport(CurrentCell));
        OutLines.Append(Manager->BuildDebugRecordLabels());
    }
}

void URZ_ProximitySpawningSubsystem::OnShowDebugInfo(AHUD* HUD, UCanvas* Canvas, const FDebugDisplayInfo& DisplayInfo, float& YL, float& YPos)
{
    if (!DisplayInfo.IsDisplayOn(FName(TEXT("ProximitySpawning"))) || !Canvas) return;
    // Only the HUDs of this world's players show this world's managers.
    if (HUD && HUD->GetWorld() != GetWorld()) return;
    const TOptional<FIntPoint> CurrentCell = GetViewerCell();
    for (const URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers)
    {
        if (!IsValid(Manager)) continue;
        Manager->DrawDebugReport(Canvas, CurrentCell);
        Manager->DrawDebugRecords(HUD);
    }
    // Hands back the canvas position after drawing, so the next debug section starts below this
    // one.
    YPos = Canvas->DisplayDebugManager.GetYPos();
}

// Counts records with and without an actor, including those waiting to respawn.
int32 URZ_ProximitySpawningSubsystem::GetRecordCount() const
{
    int32 Count = 0;
    for (const URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers) Count += IsValid(Manager) ? Manager->GetAllActorRecords().Num() : 0;
    return Count;
}

int32 URZ_ProximitySpawningSubsystem::GetSpawnedActorCount() const
{
    int32 Count = 0;
    for (const URZ_ProximitySpawnManager* Manager : ProximitySpawnManagers)
    {
        if (!IsValid(Manager)) continue;
        for (const FRZ_ActorRecordHandle& Handle : Manager->GetActiveActors())
        {
            FRZ_ActorRecord Record;
            // An active handle may still be waiting for its spawn, so only records with a live
            // actor count. With ten records, four active and one of those pending, GetRecordCount
            // gives 10 and this gives 3.
            if (Manager->GetActorRecord(Handle, Record) && Record.SpawnedActor.IsValid()) ++Count;
        }
    }
    return Count;
}
