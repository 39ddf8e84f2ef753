/*
 * Creates a world subsystem only for gameplay worlds and pairs it with one actor of a class the
 * subclass names. Initialize calls SpawnSubsystemActor, which checks the world and the class, may
 * adopt an actor already present, and otherwise spawns one under a name built from the class. Only
 * a weak pointer is kept, so GetActor returns null when no actor was obtained or once it has been
 * destroyed.
 */
#include "RZ_SubsystemBackedByRepActor.h"

#include "Engine/Level.h"
#include "Kismet/GameplayStatics.h"
#include "RZCommonMultiplayerLog.h"
#include "UObject/UObjectGlobals.h"

bool RZ_IsGameWorldType(const UWorld* World)
{
    if (!World)
    {
        return false;
    }
    switch (World->WorldType)
    {
    case EWorldType::Game:
    case EWorldType::PIE:
    case EWorldType::GamePreview:
    case EWorldType::GameRPC:
        return true;
    default:
        return false;
    }
}

bool URZ_SubsystemBackedByRepActor::ShouldCreateSubsystem(UObject* Outer) const
{
    // An abstract base gets no instance, whatever the world type; only concrete subclasses pass.
    if (GetClass()->HasAnyClassFlags(CLASS_Abstract))
    {
        return false;
    }
    return Outer && RZ_IsGameWorldType(Outer->GetWorld());
}

void URZ_SubsystemBackedByRepActor::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    SpawnSubsystemActor();
}

void URZ_SubsystemBackedByRepActor::SpawnSubsystemActor()
{
    UWorld* World = GetWorld();
    if (!World || World->IsGarbage() || World->IsTearingDown() || World->bCleanedUpWorld || World->CleanupWorldTag != 0 ||
        IsRunningCommandlet())
    {
        return;
    }

    UClass* ActorClass = GetSubsystemActorClass();
    if (!ActorClass || !ActorClass->IsChildOf(ARZ_SubsystemActor::StaticClass()))
    {
        return;
    }

    if (ShouldUseExistingActor())
    {
        TArray<AActor*> Found;
        UGameplayStatics::GetAllActorsOfClass(this, ActorClass, Found);
        if (Found.Num() > 0)
        {
            SubsystemActor = Cast<ARZ_SubsystemActor>(Found.Last());
            return;
        }
    }

    // The name depends on the class alone, so server and client arrive at the same one: class Foo
    // gives Foo_SubsystemActor. Subsystems sharing a world therefore need distinct actor classes.
    const FString ActorName = ActorClass->GetName() + TEXT("_SubsystemActor");
    const FName ActorFName(*ActorName);
    // Returning here leaves SubsystemActor as it was, so a repeated call keeps the first actor.
    if (World->PersistentLevel && StaticFindObjectFast(nullptr, World->PersistentLevel.Get(), ActorFName))
    {
        UE_LOG(LogRZSubsystemBackedByRepActor, Verbose, TEXT("Skipped spawning Subsystem %s due to found in StaticFindObject."),
               *ActorName);
        return;
    }

    FActorSpawnParameters Params;
    Params.Name = ActorFName;
    // A clash must give null and not a renamed actor, because the copies on the network are
    // matched by name.
    Params.NameMode = ESpawnActorNameMode::Required_ErrorAndReturnNull;
    Params.ObjectFlags = RF_Transient;
    SubsystemActor = Cast<ARZ_SubsystemActor>(World->SpawnActor(ActorClass, static_cast<const FTransform*>(nullptr), Params));
}

IMPLEMENT_CLASS(URZ_SubsystemBackedByRepActor)
    .Abstract()
    .Function("GetActor", &ThisClass::GetActor, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetWeakActor", &ThisClass::GetWeakActor, FUNC_BlueprintCallable | FUNC_BlueprintPure);
