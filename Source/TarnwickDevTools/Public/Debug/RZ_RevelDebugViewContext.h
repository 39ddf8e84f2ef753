#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"

class UWorld;

// The tabs of the Revel debug view.
enum class ERZ_RevelDebugTab : uint8
{
    Overview = 0,
    Revels = 1,
    Dwellings = 2,
    Identities = 3,
    Representations = 4,
    Structures = 5,
    Verification = 6,
    Validation = 7,
    Events = 8,
};
DECLARE_ENUM(ERZ_RevelDebugTab)

// How serious a message of the Revel debug view is.
enum class ERZ_RevelDebugSeverity : uint8
{
    Info = 0,
    Warning = 1,
    Error = 2,
};
DECLARE_ENUM(ERZ_RevelDebugSeverity)

// What the Revel debug view's buttons ask for.
enum class ERZ_RevelDebugActionType : uint8
{
    None = 0,
    DumpAll = 1,
    ValidateAll = 2,
    InitializeIdentity = 3,
    JoinRevel = 4,
    LeaveRevel = 5,
    SetProgression = 6,
    SetLogicalLocation = 7,
    ReleaseAvatar = 8,
    RefreshDwellingStructures = 9,
    ProbeCompetingProviders = 10,
    ProbeImmediateRelease = 11,
    CompareAuthorityGraph = 12,
    TeleportToDwelling = 13,
    TeleportToAvatar = 14,
    ClearEvents = 15,
};
DECLARE_ENUM(ERZ_RevelDebugActionType)

// The native base of the Revel (party) debug view, which is a script class: binds the view to the
// game world it inspects, runs its drawing in that world's context and tells it when the world goes
// so it drops what it holds. The object's world is the inspected one. Game thread only.
class URZ_RevelDebugViewContext : public UObject
{
    DECLARE_CLASS(URZ_RevelDebugViewContext, UObject)

public:
    URZ_RevelDebugViewContext() = default;

    // Inspects World from now on (a world that is not a game world, or one tearing down, counts as
    // none). Changing the world first runs ReleaseContext in the previous world's context; the
    // same live world again changes nothing.
    void SetInspectedWorld(UWorld* World);
    // Runs DrawView in the inspected world's context, after letting a world that went (or is
    // tearing down) go.
    void DrawInContext(float DeltaTime);

    // Draws the view (a script's override).
    void DrawView(float DeltaTime);
    virtual void DrawView_Implementation(float DeltaTime) {}
    // Drops everything tied to the previous world (a script's override).
    void ReleaseContext();
    virtual void ReleaseContext_Implementation() {}

    UWorld* GetWorld() const override;
    void BeginDestroy() override;

    TWeakObjectPtr<UWorld> InspectedWorld;
    // The registration with the worlds' clean-up notification; unset until a world is first set.
    FDelegateHandle CleanupHandle;

private:
    void OnWorldCleanup(UWorld* World);
};
