#pragma once

// The capture cycle: one world turned into one frame for a query and a rectangle of the map.
//
//   hooks of phase 0 -> provider services' Capture -> hooks of phase 1 -> PostCapture
//   -> location focus -> statistics -> ApplyBudget -> BuildCellIndicators
//
// Everything runs on the game thread. Providers add observations only through
// FRZ_WorldDebugFrame::AddEntry and reach the world's contents through the frame's capture context,
// which enumerates actors and PCG components at most once per capture.

#include "CoreMinimal.h"
#include "Containers/Map.h"
#include "Math/Box2D.h"
#include "Model/RZ_WorldDebugRegistry.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"

#include <functional>
#include <memory>

class AActor;
class UObject;
class UPCGComponent;
class UPCGManagedResource;
class UWorld;

// True unless the process runs a commandlet: services, the capture and "tw.WorldDebug" do nothing then.
bool IsWorldDebugEnabled();
// Game, play-in-editor, game preview or game RPC world.
bool IsWorldDebugGameWorld(const UWorld* World);

// The debugger's clock in platform seconds. Tests may put their own in its place (empty: the platform's).
double WorldDebugNow();
void SetWorldDebugClockForTesting(std::function<double()> Clock);

// "player:%d" for a pawn whose player state has a player id of 0 or more, else the object's path
// name; empty for null. Every observation of an object is keyed with it, so keys agree between
// captures and between server and client.
FString WorldDebugObjectKey(const UObject* Object);
// Resets the observation to a new one and fills key, label ("None" for null), layer, position, the
// observed object and the context name (the actor's own name, or a component's live owner's).
FRZ_WorldDebugEntry& MakeWorldDebugActorEntry(FRZ_WorldDebugEntry& OutEntry, const UObject* Object, ERZ_WorldDebugLayer Layer,
                                              const FVector& Position);
// True when the box of that centre and half size overlaps Bounds; touching edges count, NaN never does.
bool IsInWorldDebugCaptureBounds(const FBox2D& Bounds, const FVector2D& Center, const FVector2D& HalfSize);

// A per-capture cache of the world's contents, shared through the frame while the capture runs.
struct FRZ_WorldDebugCaptureContext
{
    explicit FRZ_WorldDebugCaptureContext(UWorld* InWorld) : World(InWorld) {}

    UWorld* World = nullptr;
    // What the game's views read of the world once per capture, by name: a view finds or adds its
    // entry and fills an empty one, so the observation pass and the statistics pass of one capture
    // share it. The entries die with the context.
    TMap<FName, std::shared_ptr<void>> GameCaches;

    // The actors of the world's levels, skipping those being destroyed; built on first request.
    const TArray<AActor*>& GetActors();
    const TArray<UPCGComponent*>& GetPCGComponents(AActor* Actor);
    // The PCG components of every actor of GetActors, in actor order.
    const TArray<UPCGComponent*>& GetAllPCGComponents();
    // True when the component's generated-resource list can be read; the first question also
    // collects weak references to its managed resources.
    bool CanReadManagedResources(UPCGComponent* Component);
    // Calls Visitor for each collected resource of the component that still exists.
    void ForEachManagedResource(UPCGComponent* Component, const TFunction<void(UPCGManagedResource&)>& Visitor);

private:
    struct FResources
    {
        bool bReadable = false;
        TArray<TWeakObjectPtr<UPCGManagedResource>> Resources;
    };
    TArray<AActor*> Actors;
    bool bActorsCollected = false;
    TArray<UPCGComponent*> AllPCGComponents;
    bool bPCGComponentsCollected = false;
    TMap<AActor*, TArray<UPCGComponent*>> ActorPCGComponents;
    TMap<UPCGComponent*, FResources> ComponentResources;
};

// The value of a capture-hook registration.
struct FRZ_WorldDebugCaptureHook
{
    TFunction<void(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)> Capture;
    // Also runs in the statistics capture.
    bool bStats = false;
    // 0 runs before the provider services, 1 after them.
    uint8 Phase = 0;
    // Ids of hooks this one reads; kept with the registration, the running order comes from Order and Id.
    TArray<FName> Requires;
};

TRZ_WorldDebugRegistry<FRZ_WorldDebugCaptureHook>& GetWorldDebugCaptureHookRegistry();
// Runs the registered hooks of one phase in registry order; with bStatsOnly only those with bStats.
void RunWorldDebugCaptureHooks(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame, uint8 Phase, bool bStatsOnly);

struct FRZ_WorldDebugCapture
{
    // Bounds: the map rectangle (minimum and maximum X and Y, world units).
    static FRZ_WorldDebugFrame Capture(UWorld* World, const FBox2D& Bounds, const FRZ_WorldDebugQuery& Query);
    // One indicator slot per indicator layer on every cell, from the captured centres inside it.
    static void BuildCellIndicators(FRZ_WorldDebugFrame& Frame);
    // Appends the four content tables ("content.meshes", "content.actors", "content.resources",
    // "content.coverage") built from the managed resources of the world's PCG components.
    static void CaptureContentStats(UWorld* World, FRZ_WorldDebugFrame& Frame);
};
