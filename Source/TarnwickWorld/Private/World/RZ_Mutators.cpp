/*
 * Keeps the game's mutators in a game-instance subsystem and carries them to clients through a
 * replicated actor. After each map load, any net mode but a client spawns a fresh sync actor,
 * pushes the stored values into it and then listens to it. SetMutators stores new values and
 * pushes them the same way, while on clients OnRep_Mutators announces what arrived.
 */
#include "CommonMapLoadNotifier.h"
#include "Engine/World.h"
#include "World/RZ_MutatorSubsystem.h"
#include "World/RZ_MutatorSyncActor.h"
#include "TarnwickGameLog.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_Mutators)
    .Property("Seed", &FRZ_Mutators::Seed, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SpawnCharactersModifier", &FRZ_Mutators::SpawnCharactersModifier, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("SkipTutorial", &FRZ_Mutators::SkipTutorial, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly)
    .Property("UsePOICameras", &FRZ_Mutators::UsePOICameras, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly);

IMPLEMENT_CLASS(ARZ_MutatorSyncActor)
    .Property("Mutators", &ThisClass::Mutators)
        .Replicated(COND_None, &ThisClass::OnRep_Mutators, TEXT("OnRep_Mutators"));

IMPLEMENT_CLASS(URZ_MutatorSubsystem)
    .Property("Mutators", &ThisClass::Mutators)
    .Function("GetMutators", &ThisClass::GetMutators, FUNC_BlueprintCallable | FUNC_BlueprintPure | FUNC_Const);

ARZ_MutatorSyncActor::ARZ_MutatorSyncActor()
{
    bReplicates = true;
    bAlwaysRelevant = true;
    // A dormant actor sends no property updates by itself, so each change to Mutators needs the
    // FlushNetDormancy call in PushToSyncActor to reach clients.
    NetDormancy = DORM_DormantAll;
}

void ARZ_MutatorSyncActor::OnRep_Mutators(const FRZ_Mutators& PreviousMutators)
{
    OnMutatorsChanged.Broadcast(PreviousMutators, Mutators);
}

void URZ_MutatorSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    PostLoadMapHandle = UCommonMapLoadNotifier::PostLoadMapWithWorld().AddUObject(this, &URZ_MutatorSubsystem::OnPostLoadMap);
}

void URZ_MutatorSubsystem::Deinitialize()
{
    UCommonMapLoadNotifier::PostLoadMapWithWorld().Remove(PostLoadMapHandle);
    PostLoadMapHandle.Reset();
    // The listener goes before the actor is destroyed, so nothing the actor still broadcasts can
    // reach this subsystem.
    if (ARZ_MutatorSyncActor* Actor = SyncActor.Get())
    {
        Actor->OnMutatorsChanged.RemoveAll(this);
        if (UWorld* World = Actor->GetWorld()) World->DestroyActor(Actor);
    }
    SyncActor.Reset();
    Super::Deinitialize();
}

void URZ_MutatorSubsystem::SetMutators(const FRZ_Mutators& NewMutators)
{
    Mutators = NewMutators;
    PushToSyncActor();
}

// Does nothing while there is no sync actor; the values wait in Mutators until OnPostLoadMap
// spawns one.
void URZ_MutatorSubsystem::PushToSyncActor()
{
    ARZ_MutatorSyncActor* Actor = SyncActor.Get();
    if (!Actor) return;
    Actor->Mutators = Mutators;
    Actor->FlushNetDormancy();
    // The broadcast uses a copy because OnSyncActorMutatorsChanged assigns to Mutators while the
    // delegate runs. Old and new are the same value here, so listeners cannot tell from the pair
    // what changed.
    const FRZ_Mutators Current = Mutators;
    Actor->OnMutatorsChanged.Broadcast(Current, Current);
}

void URZ_MutatorSubsystem::OnPostLoadMap(UWorld* LoadedWorld)
{
    if (!IsValid(LoadedWorld)) return;
    // Only maps of this game instance matter.
    if (LoadedWorld->GetGameInstance() != GetGameInstance()) return;
    if (LoadedWorld->GetNetMode() == NM_Client)
    {
        UE_LOG(LogMutatorSubsystem, VeryVerbose, TEXT("Skipping post load due to being a client"));
        return;
    }
    if (ARZ_MutatorSyncActor* Previous = SyncActor.Get())
    {
        Previous->OnMutatorsChanged.RemoveAll(this);
        if (UWorld* PreviousWorld = Previous->GetWorld()) PreviousWorld->DestroyActor(Previous);
    }
    SyncActor.Reset();

    FActorSpawnParameters Params;
    Params.Name = FName(TEXT("MutatorSyncActor"));
    // With this mode a name already taken makes the spawn return null instead of producing an
    // actor under another name.
    Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
    ARZ_MutatorSyncActor* Actor = LoadedWorld->SpawnActor<ARZ_MutatorSyncActor>(Params);
    if (!Actor) return;
    SyncActor = Actor;
    PushToSyncActor();
    // Bound after the first push, so the subsystem is not called back with the values it has just
    // sent.
    Actor->OnMutatorsChanged.AddUObject(this, &URZ_MutatorSubsystem::OnSyncActorMutatorsChanged);
}

void URZ_MutatorSubsystem::OnSyncActorMutatorsChanged(const FRZ_Mutators& PreviousMutators, const FRZ_Mutators& CurrentMutators)
{
    Mutators = CurrentMutators;
}
