// The players of a running game on the Clients layer: one observation per player-controlled pawn at
// its current position, and one position-less observation for each player whose controller has no
// observed pawn. Registered as the capture hook "native.Clients".

#include "Capture/RZ_WorldDebugCapture.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "PCGGenSourceComponent.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "RZ_SpatialStreamingSourceComponent.h"

namespace
{
// Captures players in two passes whose order matters. The first pass enters the player-controlled
// pawns among the captured actors and notes their keys in lower case; the second goes through the
// world's player controllers and adds an entry for each player whose "player:<id>" key was not
// noted. The passes therefore share one key form, and a pawn entered under another form would let
// its player appear twice. Details are added to the selected entry alone.
void AddPawnDetails(FRZ_WorldDebugEntry& Entry, const APawn& Pawn)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    Entry.AddFact(Pawn.IsLocallyControlled() ? TEXT("Controlled locally") : TEXT("Remote pawn observed in this process"));
    Entry.AddFact(TEXT("Source range entries use sampled positions; pawn marker uses current transform"));
    Entry.AddFact(TEXT("Remote client receipt: unavailable without a report"));
    const URZ_SpatialStreamingSourceComponent* Spatial = Pawn.FindComponentByClass<URZ_SpatialStreamingSourceComponent>();
    Entry.AddFact(TEXT("Spatial source component"), Spatial ? Spatial->GetPathName() : FString(TEXT("None on this pawn")));
    const UPCGGenSourceComponent* Generation = Pawn.FindComponentByClass<UPCGGenSourceComponent>();
    Entry.AddFact(TEXT("PCG generation source component"),
                  Generation ? Generation->GetPathName() : FString(TEXT("None on this pawn; automatic controller sources are not inspected")));
    Entry.AddFact(TEXT("Range coverage"), TEXT("Spatial ranges: source colors\nPCG ranges: magenta\nWorld Partition ranges unavailable"));
    Entry.AddFact(TEXT("Component scope"), TEXT("Component presence alone does not prove registration or activity in its streaming scheduler"));
}

// The bounds parameter is unnamed because it is not used: players are entered wherever they stand
// in the world.
void CaptureClients(UWorld* World, const FBox2D&, FRZ_WorldDebugFrame& Frame)
{
    if (!IsWorldDebugGameWorld(World) || !Frame.Query.WantsLayer(ERZ_WorldDebugLayer::Clients)) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ClientsProvider");
    TSet<FString> Observed;
    for (AActor* Actor : Frame.GetCaptureContext(World).GetActors())
    {
        const APawn* Pawn = Cast<APawn>(Actor);
        // Pawns run by AI and pawns without a player are passed over.
        if (!Pawn || !Pawn->IsPlayerControlled()) continue;
        const USceneComponent* Root = Pawn->GetRootComponent();
        FRZ_WorldDebugEntry Entry;
        // A pawn without a root component is shown at the world origin.
        MakeWorldDebugActorEntry(Entry, Pawn, ERZ_WorldDebugLayer::Clients, Root ? Root->GetComponentLocation() : FVector::ZeroVector);
        // A pawn whose player state is not there keeps the label set by the shared entry function;
        // otherwise it becomes name and id, such as "Player / 257".
        if (const APlayerState* PlayerState = Pawn->GetPlayerState())
        {
            Entry.Label = FString::Printf(TEXT("%s / %d"), *PlayerState->GetPlayerName(), PlayerState->GetPlayerId());
        }
        Entry.State = ERZ_WorldDebugState::Present;
        Entry.bActive = true;
        // An entry without a key cannot be told apart as the selection, so it gets no details.
        if (!Entry.Key.IsEmpty() && RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddPawnDetails(Entry, *Pawn);
        // Noted before the move below, which leaves the entry's key unusable.
        Observed.Add(Entry.Key.ToLower());
        Frame.AddEntry(MoveTemp(Entry));
    }
    // Controllers of other players exist only on the server, so on a client this pass can add
    // local players alone.
    for (const TWeakObjectPtr<AActor>& Weak : World->PlayerControllerList)
    {
        const APlayerController* Controller = Cast<APlayerController>(Weak.Get());
        const APlayerState* PlayerState = Controller ? Controller->GetPlayerState<APlayerState>() : nullptr;
        // Without a player state or with a negative id there is no key to compare or select by.
        if (!PlayerState || PlayerState->GetPlayerId() < 0) continue;
        const FString Key = FString::Printf(TEXT("player:%d"), PlayerState->GetPlayerId());
        // If the first pass noted "player:3", the controller with id 3 is skipped here, while id 4
        // without a noted pawn goes on to get its own entry.
        if (Observed.Contains(Key)) continue;
        FRZ_WorldDebugEntry Entry;
        Entry.Key = Key;
        Entry.Label = PlayerState->GetPlayerName() + TEXT(" / no pawn");
        Entry.ContextName = Controller->GetName();
        Entry.Layer = ERZ_WorldDebugLayer::Clients;
        // Tells readers of the entry to ignore its position, which is not set here.
        Entry.bHasPosition = false;
        // The entry's field takes a non-const pointer; nothing in this function writes through it.
        Entry.Object = const_cast<APlayerController*>(Controller);
        Entry.State = ERZ_WorldDebugState::Present;
        if (RZWorldDebug::KeysEqual(Key, Frame.Query.SelectedKey))
        {
            TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
            Entry.AddFact(TEXT("Pawn"), TEXT("None"));
            Entry.AddFact(TEXT("Controller"), Controller->GetPathName());
        }
        Frame.AddEntry(MoveTemp(Entry));
    }
}

FRZ_WorldDebugCaptureHook ClientsHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureClients;
    return Hook;
}

const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GClientsHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Clients"), ClientsHook(), 0);
}
