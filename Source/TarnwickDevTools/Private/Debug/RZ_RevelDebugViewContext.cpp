/*
 * Ties a debug view to one inspected world and releases it when that world goes away.
 * SetInspectedWorld is where the world changes: it runs ReleaseContext while the old world is
 * still current, then stores the new one. DrawInContext first drops a stale or closing world, then
 * draws with the inspected world as script context. Both events are dispatched by name through
 * ProcessEventWithArgs.
 */
#include "Debug/RZ_RevelDebugViewContext.h"

#include "Engine/World.h"
#include "ScriptWorldContext.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_RevelDebugTab)
    .Value("Overview", ERZ_RevelDebugTab::Overview)
    .Value("Revels", ERZ_RevelDebugTab::Revels)
    .Value("Dwellings", ERZ_RevelDebugTab::Dwellings)
    .Value("Identities", ERZ_RevelDebugTab::Identities)
    .Value("Representations", ERZ_RevelDebugTab::Representations)
    .Value("Structures", ERZ_RevelDebugTab::Structures)
    .Value("Verification", ERZ_RevelDebugTab::Verification)
    .Value("Validation", ERZ_RevelDebugTab::Validation)
    .Value("Events", ERZ_RevelDebugTab::Events);

IMPLEMENT_ENUM(ERZ_RevelDebugSeverity)
    .Value("Info", ERZ_RevelDebugSeverity::Info)
    .Value("Warning", ERZ_RevelDebugSeverity::Warning)
    .Value("Error", ERZ_RevelDebugSeverity::Error);

IMPLEMENT_ENUM(ERZ_RevelDebugActionType)
    .Value("None", ERZ_RevelDebugActionType::None)
    .Value("DumpAll", ERZ_RevelDebugActionType::DumpAll)
    .Value("ValidateAll", ERZ_RevelDebugActionType::ValidateAll)
    .Value("InitializeIdentity", ERZ_RevelDebugActionType::InitializeIdentity)
    .Value("JoinRevel", ERZ_RevelDebugActionType::JoinRevel)
    .Value("LeaveRevel", ERZ_RevelDebugActionType::LeaveRevel)
    .Value("SetProgression", ERZ_RevelDebugActionType::SetProgression)
    .Value("SetLogicalLocation", ERZ_RevelDebugActionType::SetLogicalLocation)
    .Value("ReleaseAvatar", ERZ_RevelDebugActionType::ReleaseAvatar)
    .Value("RefreshDwellingStructures", ERZ_RevelDebugActionType::RefreshDwellingStructures)
    .Value("ProbeCompetingProviders", ERZ_RevelDebugActionType::ProbeCompetingProviders)
    .Value("ProbeImmediateRelease", ERZ_RevelDebugActionType::ProbeImmediateRelease)
    .Value("CompareAuthorityGraph", ERZ_RevelDebugActionType::CompareAuthorityGraph)
    .Value("TeleportToDwelling", ERZ_RevelDebugActionType::TeleportToDwelling)
    .Value("TeleportToAvatar", ERZ_RevelDebugActionType::TeleportToAvatar)
    .Value("ClearEvents", ERZ_RevelDebugActionType::ClearEvents);

// DrawView and ReleaseContext look their events up by these strings, so a renamed event must be
// changed in both places.
IMPLEMENT_CLASS(URZ_RevelDebugViewContext)
    .Abstract()
    .Function("SetInspectedWorld", &ThisClass::SetInspectedWorld, FUNC_BlueprintCallable, {"World"})
    .Function("DrawInContext", &ThisClass::DrawInContext, FUNC_BlueprintCallable, {"DeltaTime"})
    .Event("DrawView", &ThisClass::DrawView_Implementation, FUNC_BlueprintEvent, {"DeltaTime"})
    .Event("ReleaseContext", &ThisClass::ReleaseContext_Implementation, FUNC_BlueprintEvent);

void URZ_RevelDebugViewContext::SetInspectedWorld(UWorld* World)
{
    // A world that is not a game world, or is being torn down, counts as null. Passing one
    // therefore releases the current world instead of being ignored.
    if (World && (!World->IsGameWorld() || World->IsTearingDown())) World = nullptr;
    // A stale pointer also reads as null, so a null request would look like no change. The IsStale
    // test lets it through, and ReleaseContext still runs for a world that has already gone.
    if (World == InspectedWorld.Get() && !InspectedWorld.IsStale()) return;
    {
        // GetWorld still returns the old world here because InspectedWorld is assigned only after
        // this block. The braces end the script scope before the switch.
        const FScriptWorldContextScope Previous(GetWorld());
        ReleaseContext();
    }
    InspectedWorld = World;
    // Bound once, with the first usable world, and kept through later switches; OnWorldCleanup
    // does the filtering by world.
    if (World && !CleanupHandle.IsValid())
    {
        CleanupHandle = FWorldDelegates::OnWorldBeginTearDown.AddUObject(this, &ThisClass::OnWorldCleanup);
    }
}

void URZ_RevelDebugViewContext::DrawInContext(float DeltaTime)
{
    const UWorld* World = GetWorld();
    if (InspectedWorld.IsStale() || (World && World->IsTearingDown())) SetInspectedWorld(nullptr);
    // GetWorld is asked again because the line above may have cleared the world. DrawView then
    // still runs, with a null context.
    const FScriptWorldContextScope Inspected(GetWorld());
    DrawView(DeltaTime);
}

void URZ_RevelDebugViewContext::DrawView(float DeltaTime)
{
    ProcessEventWithArgs(this, TEXT("DrawView"), DeltaTime);
}

void URZ_RevelDebugViewContext::ReleaseContext()
{
    ProcessEventWithArgs(this, TEXT("ReleaseContext"));
}

UWorld* URZ_RevelDebugViewContext::GetWorld() const
{
    return InspectedWorld.Get();
}

void URZ_RevelDebugViewContext::BeginDestroy()
{
    // Unbinds before the object is destroyed; resetting the handle keeps it from being removed
    // twice.
    if (CleanupHandle.IsValid())
    {
        FWorldDelegates::OnWorldBeginTearDown.Remove(CleanupHandle);
        CleanupHandle.Reset();
    }
    Super::BeginDestroy();
}

void URZ_RevelDebugViewContext::OnWorldCleanup(UWorld* World)
{
    // The delegate fires for whichever world is closing, so others are ignored. Setting null here
    // lets ReleaseContext run while the inspected world still exists.
    if (World && World == GetWorld()) SetInspectedWorld(nullptr);
}
