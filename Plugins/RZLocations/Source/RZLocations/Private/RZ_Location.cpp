/*
 * Runs one placed location: it streams up to two level instances at the placement and reports
 * their progress to the world subsystem that is its outer. With split levels the generation level
 * and the content level stream separately; otherwise a single level carries both. Initialize sets
 * the asset and transform and starts the generation level in a game world, Activate and Deactivate
 * turn the content on and off, and the level-shown handlers take the location off the subsystem's
 * waiting lists. Release ends it by removing both instances and destroying the temporary actors.
 */
#include "RZ_Location.h"

#include "Engine/Level.h"
#include "Engine/LevelStreamingDynamic.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZLocationsLog.h"
#include "RZ_LocationFragment.h"
#include "RZ_LocationPrimaryDataAsset.h"
#include "RZ_LocationsWorldSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

namespace
{
// Halves go up rather than away from zero: 2.5 gives 3, while -2.5 gives -2.
int64 RoundHalfUp(double Value)
{
    return static_cast<int64>(std::floor(Value + 0.5));
}

// A level reference counts as set when it names a package; whether the package exists is the
// engine's to find out.
bool IsSetLevel(const TSoftObjectPtr<UWorld>& Level)
{
    return !Level.ToSoftObjectPath().GetLongPackageFName().IsNone();
}

}

// The world is reached through the outer, so a location whose outer is not the subsystem has none.
// Initialize then starts no level, and Deactivate treats it as it would an editor world.
UWorld* URZ_Location::GetWorld() const
{
    const URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem();
    return Subsystem ? Subsystem->GetWorld() : nullptr;
}

// Asset and transform are set before the fragments hear of the location, so OnLocationCreated can
// already read both. RegisterLocation calls this before it files the location, so the fragments
// run while the registry does not hold it yet.
void URZ_Location::Initialize(URZ_LocationPrimaryDataAsset* InLocationAsset, const FTransform& InTransform)
{
    LocationAsset = InLocationAsset;
    Transform = InTransform;
    if (LocationAsset)
    {
        // A fragment may add fragments or drop them: walk a copy.
        const TArray<TObjectPtr<URZ_LocationFragment>> Fragments = LocationAsset->Fragments;
        for (URZ_LocationFragment* Fragment : Fragments)
        {
            if (IsValid(Fragment))
            {
                Fragment->OnLocationCreated(this);
            }
        }
    }
    const UWorld* World = GetWorld();
    // A game world wants the generation level at once, however far away the sources are.
    // Deactivate matches this by leaving that level on in a game world.
    if (World && World->IsGameWorld())
    {
        ActivateGen();
    }
}

// Null means there is no asset. A non-null result may still name no package, so Activate also asks
// IsSetLevel. The pointer leads into the asset and is good only as long as the asset lives.
const TSoftObjectPtr<UWorld>* URZ_Location::GetContentLevel() const
{
    if (!LocationAsset)
    {
        return nullptr;
    }
    return LocationAsset->UsesSplitLevels() ? &LocationAsset->ContentLevel : &LocationAsset->Level;
}

// HandlerName is bound by name and so must match a function registered in the reflection block at
// the end. A failed load is logged and gives null, which leaves the caller's pointer empty and
// lets a later activation try again.
ULevelStreamingDynamic* URZ_Location::LoadLevelInstance(const TSoftObjectPtr<UWorld>& Level, const FString& InstanceName, FName HandlerName)
{
    // Level instances stand upright: only the placement's yaw and position reach them.
    const FTransform InstanceTransform(FRotator(0.0, Transform.Rotator().Yaw, 0.0), Transform.GetLocation(), FVector::OneVector);
    FLoadLevelInstanceParams Params(GetWorld(), Level.GetLongPackageName(), InstanceTransform);
    Params.OptionalLevelNameOverride = &InstanceName;
    Params.bLoadAsTempPackage = true;
    // Kept invisible until the caller asks for visibility, by which time the OnLevelShown handler
    // is bound and cannot miss the event.
    Params.bInitiallyVisible = false;
    // A location made again at the same spot gets a fresh instance instead of taking over one that
    // is still unloading.
    Params.bAllowReuseExitingLevelStreaming = false;
    bool bSuccess = false;
    ULevelStreamingDynamic* Instance = ULevelStreamingDynamic::LoadLevelInstance(Params, bSuccess);
    if (!Instance || !IsValid(Instance) || !bSuccess)
    {
        UE_LOG(LogRZLocations, Error, TEXT("Failed to load level instance %s (%s) for location %s"), *InstanceName,
               *Level.ToSoftObjectPath().ToString(), *GetLocationName());
        return nullptr;
    }
    // Neither loading nor unloading may block, which is why arrival is followed through the
    // handlers and the waiting lists.
    Instance->bShouldBlockOnLoad = false;
    Instance->bShouldBlockOnUnload = false;
    FScriptDelegate Handler;
    Handler.BindUFunction(this, HandlerName);
    Instance->OnLevelShown.AddUnique(Handler);
    return Instance;
}

// Does nothing for a single-level asset, whose generation content arrives with StreamingDynamic.
// Otherwise it creates the instance on the first call and reuses it later, so a level that
// DeactivateGen switched off is simply asked for again.
void URZ_Location::ActivateGen()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::ActivateGen");
    if (!LocationAsset || !LocationAsset->UsesSplitLevels() || !IsSetLevel(LocationAsset->GenLevel))
    {
        return;
    }
    if (!GenStreamingDynamic || !IsValid(GenStreamingDynamic))
    {
        GenStreamingDynamic = LoadLevelInstance(LocationAsset->GenLevel, GetLocationName() + TEXT("_Gen"), FName(TEXT("OnGenLevelLoaded")));
        if (!GenStreamingDynamic)
        {
            return;
        }
    }
    GenStreamingDynamic->SetShouldBeLoaded(true);
    GenStreamingDynamic->SetShouldBeVisible(true);
    // Only a level still to be shown joins the wait: OnGenLevelLoaded takes the entry off again,
    // and a level that is already visible has no such event to come from this call.
    if (!GenStreamingDynamic->IsLevelVisible())
    {
        if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
        {
            Subsystem->LoadingGenerationLocations.AddUnique(this);
        }
    }
}

// Keeps the instance so that ActivateGen can switch it back on; Release is what removes it.
void URZ_Location::DeactivateGen()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::DeactivateGen");
    if (GenStreamingDynamic)
    {
        GenStreamingDynamic->SetShouldBeLoaded(false);
        GenStreamingDynamic->SetShouldBeVisible(false);
    }
}

// Generation comes first, so a location without a content level still starts its generation level.
// A call while the content is already wanted stops early and broadcasts nothing. If the instance
// cannot be created, OnActivated stays silent and the next call tries again.
void URZ_Location::Activate()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::Activate");
    ActivateGen();
    if (StreamingDynamic && IsValid(StreamingDynamic) && StreamingDynamic->ShouldBeVisible())
    {
        return;
    }
    const TSoftObjectPtr<UWorld>* ContentLevel = GetContentLevel();
    if (!ContentLevel || !IsSetLevel(*ContentLevel))
    {
        // With no content to stream the location counts as activated straight away; OnLoadStarted
        // is not sent and LoadingLocations is left alone.
        OnActivated.Broadcast();
        return;
    }
    const bool bSplit = LocationAsset->UsesSplitLevels();
    if (!StreamingDynamic || !IsValid(StreamingDynamic))
    {
        // A split location owns two instances, and the suffixes keep their names apart, as in
        // Camp_1201_-300_Gen and Camp_1201_-300_Content.
        const FString InstanceName = bSplit ? GetLocationName() + TEXT("_Content") : GetLocationName();
        StreamingDynamic = LoadLevelInstance(*ContentLevel, InstanceName, FName(TEXT("OnLevelLoaded")));
        if (!StreamingDynamic)
        {
            return;
        }
    }
    // The location is listed as loading before visibility is requested, so OnLevelLoaded finds an
    // entry to remove however soon it runs.
    if (!StreamingDynamic->IsLevelVisible())
    {
        if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
        {
            Subsystem->LoadingLocations.AddUnique(this);
            if (!bSplit)
            {
                // The single level carries the generation content as well.
                Subsystem->LoadingGenerationLocations.AddUnique(this);
            }
        }
        OnLoadStarted.Broadcast(this);
    }
    StreamingDynamic->SetShouldBeLoaded(true);
    StreamingDynamic->SetShouldBeVisible(true);
    // Marks the request, not the arrival: the content may still be streaming, and OnLoadedChanged
    // with true follows once it is shown.
    OnActivated.Broadcast();
}

// Switches the content off but keeps its instance for the next Activate. The generation level goes
// too only outside a game world.
void URZ_Location::Deactivate()
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("URZ_Location::Deactivate");
    const UWorld* World = GetWorld();
    if (!World || !World->IsGameWorld())
    {
        DeactivateGen();
    }
    if (!StreamingDynamic)
    {
        return;
    }
    // Content let go of before it was shown will not be shown now: it is no longer loading, and a
    // single level no longer holds up the generation wait.
    if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
    {
        if (!StreamingDynamic->IsLevelVisible())
        {
            if (LocationAsset && !LocationAsset->UsesSplitLevels())
            {
                Subsystem->LoadingGenerationLocations.Remove(this);
            }
            // RemoveLoadingLocation announces that all is loaded whenever the list ends up empty,
            // so it is called only for a location that was really waiting.
            if (Subsystem->LoadingLocations.Contains(this))
            {
                Subsystem->RemoveLoadingLocation(this);
            }
        }
    }
    // Sent before the level is told to go, so a handler can still reach a loaded level through
    // GetLevel. It also goes out when the content was never shown.
    OnLoadedChanged.Broadcast(this, false);
    StreamingDynamic->SetShouldBeLoaded(false);
    StreamingDynamic->SetShouldBeVisible(false);
}

// Runs when the content instance is shown. The waiting lists are cleared before the broadcast, so
// listeners no longer find the location among the loading ones. With split levels the generation
// entry is left to OnGenLevelLoaded.
void URZ_Location::OnLevelLoaded()
{
    if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
    {
        Subsystem->RemoveLoadingLocation(this);
        if (!LocationAsset || !LocationAsset->UsesSplitLevels())
        {
            Subsystem->LoadingGenerationLocations.Remove(this);
        }
    }
    OnLoadedChanged.Broadcast(this, true);
}

void URZ_Location::OnGenLevelLoaded()
{
    UE_LOG(LogRZLocations, Log, TEXT("Gen level shown for location %s"), *GetLocationName());
    if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
    {
        Subsystem->LoadingGenerationLocations.Remove(this);
    }
}

// The lists are cleared first, so the Deactivate below does not find the location in
// LoadingLocations and cannot announce the end of loading a second time. After a first call both
// instances are null and the actor list is empty, so a repeat has nothing left to remove.
void URZ_Location::Release()
{
    if (URZ_LocationsWorldSubsystem* Subsystem = GetLocationsWorldSubsystem())
    {
        Subsystem->RemoveLoadingLocation(this);
        Subsystem->LoadingGenerationLocations.Remove(this);
    }
    if (StreamingDynamic)
    {
        Deactivate();
        StreamingDynamic->SetIsRequestingUnloadAndRemoval(true);
        StreamingDynamic->MarkAsGarbage();
        StreamingDynamic = nullptr;
    }
    // Switched off here because Deactivate leaves this level on in a game world, and is not even
    // called when there is no content instance.
    if (GenStreamingDynamic)
    {
        DeactivateGen();
        GenStreamingDynamic->SetIsRequestingUnloadAndRemoval(true);
        GenStreamingDynamic->MarkAsGarbage();
        GenStreamingDynamic = nullptr;
    }
    // Destroying an actor can run code that comes back to this location. The list is moved out
    // first, so that code finds TempActors empty and cannot disturb the loop.
    const TArray<TObjectPtr<AActor>> Actors = MoveTemp(TempActors);
    TempActors.Reset();
    for (AActor* Actor : Actors)
    {
        if (IsValid(Actor) && !Actor->IsActorBeingDestroyed())
        {
            Actor->Destroy();
        }
    }
}

// The level world generation has to wait for: the generation instance with split levels, otherwise
// the single instance that carries everything. Null until that instance exists.
ULevelStreamingDynamic* URZ_Location::GetGenerationStreamingLevel() const
{
    return LocationAsset && LocationAsset->UsesSplitLevels() ? GenStreamingDynamic : StreamingDynamic;
}

// Gives the content level as soon as it is loaded, which can be before it is visible. With split
// levels it says nothing of the generation level; IsGenLoaded covers that.
ULevel* URZ_Location::GetLevel() const
{
    return StreamingDynamic && IsValid(StreamingDynamic) ? StreamingDynamic->GetLoadedLevel() : nullptr;
}

bool URZ_Location::IsLoaded() const
{
    return GetLevel() != nullptr;
}

bool URZ_Location::IsGenLoaded() const
{
    return GenStreamingDynamic && IsValid(GenStreamingDynamic) && GenStreamingDynamic->GetLoadedLevel() != nullptr;
}

// X and Y are rounded and Z is left out: asset Camp at (1200.5, -300.5, 80) gives Camp_1201_-300.
// The object's own name, from MakeLocationName, truncates instead and includes Z, so the two are
// not interchangeable.
FString URZ_Location::GetLocationName() const
{
    const FVector Position = GetWorldPosition();
    return FString::Printf(TEXT("%s_%lld_%lld"), LocationAsset ? *LocationAsset->GetName() : TEXT("None"),
                           static_cast<long long>(RoundHalfUp(Position.X)), static_cast<long long>(RoundHalfUp(Position.Y)));
}

FText URZ_Location::GetLocationDisplayName() const
{
    return LocationAsset ? LocationAsset->DisplayName : FText();
}

// Without an asset the result is a default box, so GetIndexBounds tests IsValid before using it.
FBox URZ_Location::GetLocationBounds() const
{
    return LocationAsset ? LocationAsset->LevelBounds.TransformBy(Transform) : FBox();
}

// The class must match exactly: asking for a base class does not find a fragment of a derived one.
// With several of the same class the first in the asset's list is returned.
URZ_LocationFragment* URZ_Location::GetFragment(TSubclassOf<URZ_LocationFragment> FragmentClassToGet) const
{
    const UClass* Wanted = FragmentClassToGet.Get();
    if (!LocationAsset || !Wanted || !Wanted->IsChildOf(URZ_LocationFragment::StaticClass()))
    {
        return nullptr;
    }
    for (URZ_LocationFragment* Fragment : LocationAsset->Fragments)
    {
        if (IsValid(Fragment) && Fragment->GetClass() == Wanted)
        {
            return Fragment;
        }
    }
    return nullptr;
}

URZ_LocationsWorldSubsystem* URZ_Location::GetLocationsWorldSubsystem() const
{
    return Cast<URZ_LocationsWorldSubsystem>(GetOuter());
}

// Everything but a network client has authority, including a location that has no world.
bool URZ_Location::HasAuthority() const
{
    const UWorld* World = GetWorld();
    return !World || World->GetNetMode() != NM_Client;
}

bool URZ_Location::IsAlwaysLoaded() const
{
    return LocationAsset && LocationAsset->AlwaysLoaded;
}

// These names are looked up at run time. OnLevelLoaded and OnGenLevelLoaded carry no Blueprint
// flags but must stay registered, since LoadLevelInstance binds them by these very names.
IMPLEMENT_CLASS(URZ_Location)
    .Property("LocationAsset", &ThisClass::LocationAsset, CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("StreamingDynamic", &ThisClass::StreamingDynamic, CPF_Transient)
    .Property("GenStreamingDynamic", &ThisClass::GenStreamingDynamic, CPF_Transient)
    .Property("TempActors", &ThisClass::TempActors, CPF_BlueprintVisible)
    .Property("OnActivated", &ThisClass::OnActivated, CPF_BlueprintAssignable)
    .Function("GetLocationAsset", &ThisClass::GetLocationAsset, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationName", &ThisClass::GetLocationName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationDisplayName", &ThisClass::GetLocationDisplayName, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetTransform", &ThisClass::GetTransform, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetWorldPosition", &ThisClass::GetWorldPosition, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLocationBounds", &ThisClass::GetLocationBounds, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetFragment", &ThisClass::GetFragment, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"FragmentClassToGet"})
    .Function("GetLocationsWorldSubsystem", &ThisClass::GetLocationsWorldSubsystem, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("HasAuthority", &ThisClass::HasAuthority, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsAlwaysLoaded", &ThisClass::IsAlwaysLoaded, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsPinned", &ThisClass::IsPinned, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetStreamingDynamic", &ThisClass::GetStreamingDynamic, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetGenStreamingDynamic", &ThisClass::GetGenStreamingDynamic, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetLevel", &ThisClass::GetLevel, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsLoaded", &ThisClass::IsLoaded, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsGenLoaded", &ThisClass::IsGenLoaded, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("OnLevelLoaded", &ThisClass::OnLevelLoaded, FUNC_None)
    .Function("OnGenLevelLoaded", &ThisClass::OnGenLevelLoaded, FUNC_None);
