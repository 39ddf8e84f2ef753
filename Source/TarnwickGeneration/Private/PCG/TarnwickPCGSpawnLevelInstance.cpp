/*
 * Places a level instance at each input point and lets a spatial loading service stream it in and
 * out. The element registers each location with a callback that loads the level and returns a
 * streaming data object, through which the service can later load or unload it. A managed resource
 * on the source component records levels and handles by instance name. That record prevents
 * duplicates while generating and lets Release undo everything.
 */
#include "PCG/TarnwickPCGSpawnLevelInstance.h"

#include "Async/TaskGraphInterfaces.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "PCGContext.h"
#include "PCGData.h"
#include "RZ_SpatialLoadingSubsystem.h"
#include "UObject/ReflectionBuilder.h"

namespace
{
class FTarnwickPCGSpawnLevelInstanceElement : public IPCGElement
{
protected:
    bool ExecuteInternal(FPCGContext* Context) const override
    {
        // Loading levels and registering with the loading service touch the world: game thread only
        // (the generation scheduler runs elements there).
        check(IsInGameThread());
        const UTarnwickPCGSpawnLevelInstance* Settings = Context->GetInputSettings<UTarnwickPCGSpawnLevelInstance>();
        UPCGComponent* Component = Context->SourceComponent.Get();
        AActor* Target = Component ? Component->GetOwner() : nullptr;
        if (!Settings || !IsValid(Target)) return true;
        UWorld* World = Target->GetWorld();
        URZ_SpatialLoadingSubsystem* LoadingService = World ? World->GetSubsystem<URZ_SpatialLoadingSubsystem>() : nullptr;

        for (const FPCGTaggedData& Item : Context->InputData.GetAllInputs())
        {
            const UPCGPointData* Points = Cast<UPCGPointData>(Item.Data);
            // Tested before the point cast result so that null or non-spatial data gets its own
            // message; spatial data that is not point data falls through to the next test.
            if (!Item.Data || !Item.Data->IsA<UPCGSpatialData>())
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("Invalid input data"));
                continue;
            }
            if (!Points)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Error, TEXT("Unable to get point data from input"));
                continue;
            }
            if (Points->GetNumPoints() == 0)
            {
                PCGLog::LogMessage(Context, ELogVerbosity::Verbose, TEXT("Skipped - no points"));
                continue;
            }
            URZ_PCGManagedLevelInstances* Managed = nullptr;
            for (UPCGManagedResource* Resource : Component->GetManagedResources())
            {
                URZ_PCGManagedLevelInstances* Found = Cast<URZ_PCGManagedLevelInstances>(Resource);
                // A resource from an earlier input or run is reused, because its Levels map tells
                // which instances already exist.
                if (IsValid(Found)) Managed = Found;
            }
            if (!Managed)
            {
                Managed = NewObject<URZ_PCGManagedLevelInstances>(Component);
                Component->AddToManagedResources(Managed);
            }
            // Set for a reused resource too, as Release unregisters through this service.
            Managed->LoadingService = LoadingService;
            if (!LoadingService) continue;

            for (const FPCGPoint& Point : Points->GetPoints())
            {
                const FVector Location = Point.GetLocation();
                // The point's scale is left out, and its rotation counts only when the setting
                // asks for it.
                const FTransform Transform(Settings->bUseRotation ? Point.Transform.GetRotation() : FQuat::Identity, Location);
                const FName Name = UTarnwickPCGSpawnLevelInstance::MakeInstanceName(Settings->Level, Location);
                // Names come from whole-number coordinates, so points that truncate to the same
                // location get one instance between them.
                if (Managed->Levels.Contains(Name)) continue;
                const FRZ_StreamingHandle Handle = LoadingService->RegisterElement(
                    Settings->StreamingGridName, Transform,
                    [Context, Settings, World, Managed, Transform, Name]() -> URZ_StreamingData*
                    {
                        bool bLoaded = false;
                        ULevelStreamingDynamic* Streaming = ULevelStreamingDynamic::LoadLevelInstanceBySoftObjectPtr(
                            World, Settings->Level, Transform.GetLocation(), Transform.Rotator(), bLoaded, Name.ToString());
                        if (!bLoaded || !Streaming)
                        {
                            PCGLog::LogMessage(Context, ELogVerbosity::Verbose, TEXT("Failed to load level instance"));
                            // Nothing was added to Levels, so no handle is stored below and a
                            // later run can try this name again.
                            return nullptr;
                        }
                        Managed->Levels.Add(Name, Streaming);
                        URZ_LevelInstanceStreamingData* Element = NewObject<URZ_LevelInstanceStreamingData>(Managed);
                        Element->LevelStreaming = Streaming;
                        return Element;
                    });
                // The handle is stored only if the callback has recorded its level by the time
                // RegisterElement returns.
                if (Handle.IsValid() && Managed->Levels.Contains(Name)) Managed->Handles.Add(Name, Handle);
            }
        }
        return true;
    }
};
}

FName UTarnwickPCGSpawnLevelInstance::MakeInstanceName(const TSoftObjectPtr<UWorld>& InLevel, const FVector& Location)
{
    // The casts truncate towards zero: a level Hut at (120.7, -3.9, 40.2) becomes Hut_120_-3_40,
    // and -0.5 and 0.5 both give 0.
    return FName(*FString::Printf(TEXT("%s_%d_%d_%d"), *InLevel.GetAssetName(), static_cast<int32>(Location.X), static_cast<int32>(Location.Y),
                                  static_cast<int32>(Location.Z)));
}

FPCGElementPtr UTarnwickPCGSpawnLevelInstance::CreateElement() const
{
    return MakeShared<FTarnwickPCGSpawnLevelInstanceElement>();
}

// Elements are unregistered before their levels are told to go, so the service no longer manages a
// level that is being removed. If the service is gone, the levels are still unloaded. Hard and
// soft release do the same work, and no actors are handed back for deletion.
bool URZ_PCGManagedLevelInstances::Release(bool bHardRelease, TSet<TSoftObjectPtr<AActor>>& OutActorsToDelete)
{
    URZ_SpatialLoadingSubsystem* Service = LoadingService.Get();
    for (const TPair<FName, FRZ_StreamingHandle>& Registered : Handles)
    {
        if (Service) Service->UnregisterElement(Registered.Value);
    }
    for (const TPair<FName, TObjectPtr<ULevelStreamingDynamic>>& Level : Levels)
    {
        if (!IsValid(Level.Value)) continue;
        Level.Value->SetShouldBeLoaded(false);
        // Goes further than Unload below, which keeps the streaming object for a later Load: this
        // also asks for the object itself to be removed.
        Level.Value->SetIsRequestingUnloadAndRemoval(true);
    }
    Handles.Reset();
    Levels.Reset();
    return true;
}

void URZ_LevelInstanceStreamingData::Load(URZ_SpatialLoadingSubsystem* Subsystem)
{
    // Only sets the wanted state; the streaming system does the loading, and an empty reference
    // makes this a no-op.
    if (ULevelStreamingDynamic* Streaming = LevelStreaming.Get()) Streaming->SetShouldBeLoaded(true);
}

void URZ_LevelInstanceStreamingData::Unload(URZ_SpatialLoadingSubsystem* Subsystem)
{
    if (ULevelStreamingDynamic* Streaming = LevelStreaming.Get()) Streaming->SetShouldBeLoaded(false);
}

bool URZ_LevelInstanceStreamingData::IsLoaded() const
{
    const ULevelStreamingDynamic* Streaming = LevelStreaming.Get();
    // Reports the actual state, so it can stay false for a while after Load.
    return Streaming && Streaming->IsLevelLoaded();
}

void URZ_LevelInstanceStreamingData::Release(URZ_SpatialLoadingSubsystem* Subsystem)
{
    // Drops the reference only and does not unload the level; that is left to the managed
    // resource's Release.
    LevelStreaming.Reset();
}

IMPLEMENT_CLASS(UTarnwickPCGSpawnLevelInstance)
    .Property("Level", &ThisClass::Level, CPF_Edit)
    .Property("StreamingGridName", &ThisClass::StreamingGridName, CPF_Edit)
    .Property("bUseRotation", &ThisClass::bUseRotation, CPF_Edit);
IMPLEMENT_CLASS(URZ_PCGManagedLevelInstances).Property("Levels", &ThisClass::Levels);
IMPLEMENT_CLASS(URZ_LevelInstanceStreamingData);
