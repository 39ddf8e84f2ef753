/*
 * Gives the streaming module's small classes their behaviour, leaving the grid work to the
 * subsystem. The element base stops the program if one of its four unimplemented operations is
 * reached. The source component reports to its world's subsystem when play begins and ends, and
 * each report leads to an update there. The settings find the grids configured for an object. The
 * debug hooks defined at the end are process-wide, so the subsystems of all worlds share them.
 */
#include "RZ_SpatialLoadingSubsystem.h"
#include "RZ_SpatialStreamingDebugDelegates.h"
#include "RZ_SpatialStreamingSettings.h"
#include "RZ_SpatialStreamingSourceComponent.h"
#include "RZ_StreamingData.h"
#include "RZSpatialStreamingLog.h"

#include "Engine/World.h"

// A Fatal log ends the process, so a concrete element must override Load, Unload, IsLoaded and
// Release. GetCurrentTransform may be left alone: its default of false means the element is not
// followed as it moves.
void URZ_StreamingData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    UE_LOG(LogRZSpatialStreaming, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_StreamingData::Load"));
}

void URZ_StreamingData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    UE_LOG(LogRZSpatialStreaming, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_StreamingData::Unload"));
}

bool URZ_StreamingData::IsLoaded() const
{
    UE_LOG(LogRZSpatialStreaming, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_StreamingData::IsLoaded"));
    // Not reached after the Fatal log; it is there because the function has to return a value.
    return false;
}

void URZ_StreamingData::Release(URZ_SpatialLoadingSubsystem* Subsystem)
{
    UE_LOG(LogRZSpatialStreaming, Fatal, TEXT("Pure virtual not implemented (%s)"), TEXT("URZ_StreamingData::Release"));
}

IMPLEMENT_CLASS(URZ_StreamingData)
    .Abstract()
    .Property("Transform", &ThisClass::Transform, CPF_None)
    .Property("CellKey", &ThisClass::CellKey, CPF_None)
    .Property("Handle", &ThisClass::Handle, CPF_None);

void URZ_SpatialStreamingSourceComponent::BeginPlay()
{
    Super::BeginPlay();
    if (URZ_SpatialLoadingSubsystem* Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(GetWorld()))
    {
        Subsystem->RegisterStreamingSource(this);
    }
}

void URZ_SpatialStreamingSourceComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
    Super::EndPlay(EndPlayReason);
    // The subsystem can be null, since a world may be without one; the source then has nothing to
    // leave.
    if (URZ_SpatialLoadingSubsystem* Subsystem = UWorld::GetSubsystem<URZ_SpatialLoadingSubsystem>(GetWorld()))
    {
        Subsystem->UnregisterStreamingSource(this);
    }
}

IMPLEMENT_CLASS(URZ_SpatialStreamingSourceComponent);

bool URZ_SpatialStreamingSettings::GetGridNamesForObject(const UObject* Object, TArray<FName>& OutGridNames) const
{
    if (!Object)
    {
        return false;
    }
    // Matching goes by path, so a configured entry is compared without its object having to be
    // loaded.
    const FSoftObjectPath Path(Object);
    for (const FRZ_ObjectGridSettings& Entry : ObjectGrids)
    {
        if (Entry.GridObject.ToSoftObjectPath() == Path)
        {
            // Replaces what the caller's array held. When no entry matches, the array is left
            // untouched, so callers must go by the return value.
            OutGridNames = Entry.GridNames;
            return true;
        }
    }
    return false;
}

IMPLEMENT_CLASS(URZ_SpatialStreamingSettings)
    .Config("Game")
    .DefaultConfig()
    .Property("StartStreamingOnBeginPlay", &ThisClass::StartStreamingOnBeginPlay, CPF_Config | CPF_Edit)
    .Property("GridSettings", &ThisClass::GridSettings, CPF_Config | CPF_Edit)
    .Property("LevelInstanceGrids", &ThisClass::LevelInstanceGrids, CPF_Config | CPF_Edit)
    .Property("UpdateRate", &ThisClass::UpdateRate, CPF_Config | CPF_Edit)
    .Property("UpdateDistance", &ThisClass::UpdateDistance, CPF_Config | CPF_Edit)
    .Property("ObjectGrids", &ThisClass::ObjectGrids, CPF_Config | CPF_Edit);

FRZ_SpatialStreamingDebugDelegates::FOnSubsystemUpdate FRZ_SpatialStreamingDebugDelegates::OnUpdateElements;
FRZ_SpatialStreamingDebugDelegates::FOnSubsystemUpdate FRZ_SpatialStreamingDebugDelegates::OnElementsUpdated;
FRZ_SpatialStreamingDebugDelegates::FOnGridUpdate FRZ_SpatialStreamingDebugDelegates::OnGridUpdate;
FRZ_SpatialStreamingDebugDelegates::FOnGridCellUpdate FRZ_SpatialStreamingDebugDelegates::OnGridCellUpdate;
int32 FRZ_SpatialStreamingDebugDelegates::UpdateListenerCount = 0;
FRZ_SpatialStreamingDebugDelegates::FOnComponentElement FRZ_SpatialStreamingDebugDelegates::OnComponentElement;
int32 FRZ_SpatialStreamingDebugDelegates::ComponentListenerCount = 0;
