/*
 * Creates and destroys the actors of a world and records server travel requests. Spawning checks
 * its input first, then settles a unique name, constructs the actor inside a level, initializes it
 * and finally broadcasts OnActorSpawned. Destruction runs the other way: it flags the actor,
 * notifies, cuts its links to other actors, timers and ticking, and marks it as garbage last. Both
 * sides share bIsTearingDown, which refuses new spawns and relaxes some destruction rules.
 */
#include "Components/SceneComponent.h"
#include "Engine/Level.h"
#include "Engine/World.h"
#include "Engine/NetDriver.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"
#include "Engine/Engine.h"
#include "Misc/Paths.h"
#include "TimerManager.h"
#include "WorldLogs.h"

AActor* UWorld::SpawnActor(UClass* Class, const FVector* Location, const FRotator* Rotation, const FActorSpawnParameters& SpawnParameters)
{
    // A null Location or Rotation keeps the identity value of that part. The other overload then
    // always gets a transform, so its NaN check covers these values too.
    FTransform Transform;
    if (Location) Transform.SetLocation(*Location);
    if (Rotation) Transform.SetRotation(FQuat(*Rotation));
    return SpawnActor(Class, &Transform, SpawnParameters);
}

AActor* UWorld::SpawnActor(UClass* Class, const FTransform* UserTransformPtr, const FActorSpawnParameters& SpawnParameters)
{
    if (!Class)
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because no class was specified"));
        return nullptr;
    }
    if (!Class->IsChildOf(AActor::StaticClass()))
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because %s is not an actor class"), *Class->GetName());
        return nullptr;
    }
    if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_Deprecated))
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because class %s is %s"), *Class->GetName(),
               Class->HasAnyClassFlags(CLASS_Abstract) ? TEXT("abstract") : TEXT("deprecated"));
        return nullptr;
    }
    // The classes must be identical: a template of a child class of Class is refused as well.
    if (SpawnParameters.Template && SpawnParameters.Template->GetClass() != Class)
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because template class (%s) does not match spawn class (%s)"),
               *SpawnParameters.Template->GetClass()->GetName(), *Class->GetName());
        return nullptr;
    }
    if (bIsTearingDown)
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because we are in the process of tearing down the world"));
        return nullptr;
    }
    // Tested before anything is created, so a refused transform leaves no half-built actor in the
    // level. A null transform passes and becomes identity below.
    if (UserTransformPtr && UserTransformPtr->ContainsNaN())
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed because the given transform (%s) is invalid"), *UserTransformPtr->ToString());
        return nullptr;
    }
    ULevel* Level = SpawnParameters.OverrideLevel ? SpawnParameters.OverrideLevel : GetCurrentLevel();
    if (!Level)
    {
        UE_LOG(LogSpawn, Warning, TEXT("SpawnActor failed because the world %s has no level"), *GetName());
        return nullptr;
    }

    FName NewActorName = SpawnParameters.Name;
    if (!NewActorName.IsNone())
    {
        // The null class matches objects of every class, so anything in the level that holds the
        // name counts as a clash, not just an actor.
        if (UObject* Existing = StaticFindObjectFast(nullptr, Level, NewActorName))
        {
            switch (SpawnParameters.NameMode)
            {
            case ESpawnActorNameMode::Required_Fatal:
                UE_LOG(LogSpawn, Fatal, TEXT("An actor of name '%s' already exists in level '%s'."), *NewActorName.ToString(), *Level->GetFullName());
                return nullptr;
            case ESpawnActorNameMode::Required_ErrorAndReturnNull:
                UE_LOG(LogSpawn, Error, TEXT("An actor of name '%s' already exists in level '%s'."), *NewActorName.ToString(), *Level->GetFullName());
                return nullptr;
            case ESpawnActorNameMode::Required_ReturnNull:
                return nullptr;
            // The sole mode that survives a clash: the requested name becomes the base of a new
            // unique one, so callers must read the name back from the actor.
            case ESpawnActorNameMode::Requested:
                NewActorName = MakeUniqueObjectName(Level, Class, NewActorName);
                break;
            }
            (void)Existing;
        }
    }
    else
    {
        NewActorName = MakeUniqueObjectName(Level, Class);
    }

    AActor* Template = SpawnParameters.Template;
    // The level is the outer, which is why names need to be unique per level. The template serves
    // as archetype for the initial property values; with null the class defaults apply.
    AActor* Actor = NewObject<AActor>(Level, Class, NewActorName, SpawnParameters.ObjectFlags, Template);
    if (!Actor)
    {
        UE_LOG(LogSpawn, Error, TEXT("SpawnActor failed to make an actor of class %s named %s"), *Class->GetName(), *NewActorName.ToString());
        return nullptr;
    }
    // Precedes initialization, so code run from PostSpawnInitialize already finds the actor in its
    // level.
    Level->AddActor(Actor);

    const FTransform SpawnTransform = UserTransformPtr ? *UserTransformPtr : FTransform::Identity;
    Actor->PostSpawnInitialize(SpawnTransform, SpawnParameters.Owner, SpawnParameters.Instigator, SpawnParameters.IsRemoteOwned(),
                               SpawnParameters.bNoFail, SpawnParameters.bDeferConstruction);
    if (!IsValid(Actor) || Actor->IsActorBeingDestroyed())
    {
        // Destroyed by its own construction or begin play.
        return nullptr;
    }
    // Handlers hear only of actors that survived initialization. With bDeferConstruction set, the
    // broadcast still happens within this call.
    OnActorSpawned.Broadcast(Actor);
    return Actor;
}

FDelegateHandle UWorld::AddOnActorSpawnedHandler(const FOnActorSpawned::FDelegate& InHandler) const
{
    return OnActorSpawned.Add(InHandler);
}

void UWorld::RemoveOnActorSpawnedHandler(FDelegateHandle InHandle) const
{
    OnActorSpawned.Remove(InHandle);
}

bool UWorld::DestroyActor(AActor* Actor, bool bNetForce, bool bShouldModifyLevel)
{
    if (!Actor) return false;
    // An actor already on its way out counts as success, so a nested call made from Destroyed()
    // returns here instead of repeating the teardown.
    if (Actor->IsActorBeingDestroyed() || Actor->IsGarbage()) return true;
    if (Actor->GetIsReplicated() && !Actor->HasAuthority() && !bNetForce)
    {
        // Only the machine with authority destroys a replicated actor.
        return false;
    }
    if (Actor == GetWorldSettings() && !bIsTearingDown)
    {
        UE_LOG(LogSpawn, Warning, TEXT("DestroyActor: the world settings of %s cannot be destroyed"), *GetName());
        return false;
    }
    // Set before the callouts below, because the early return above relies on it to stop re-entry.
    Actor->bActorIsBeingDestroyed = true;
    if (NetDriver) NetDriver->NotifyActorDestroyed(Actor);

    Actor->Destroyed();

    // Components of other actors attached to this one stay where they are in the world.
    for (UActorComponent* Component : Actor->GetComponents())
    {
        USceneComponent* Scene = Cast<USceneComponent>(Component);
        if (!Scene) continue;
        // Copied because detaching a child edits the parent's own list, which would upset the
        // loop.
        const TArray<TObjectPtr<USceneComponent>> Attached = Scene->GetAttachChildren();
        for (USceneComponent* Child : Attached)
        {
            if (Child && Child->GetOwner() != Actor) Child->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
        }
    }
    if (USceneComponent* Root = Actor->GetRootComponent())
    {
        Root->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
    }
    // A copy again, since SetOwner(nullptr) on a child removes it from Children.
    const TArray<TObjectPtr<AActor>> Children = Actor->Children;
    for (AActor* Child : Children)
    {
        if (Child) Child->SetOwner(nullptr);
    }
    Actor->SetOwner(nullptr);

    TimerManager->ClearAllTimersForObject(Actor);
    SetActorLifeSpan(Actor, 0.0f);

    // False unregisters the tick functions, and true extends that to the components.
    Actor->RegisterAllActorTickFunctions(false, true);
    Actor->UnregisterAllComponents();
    for (UActorComponent* Component : Actor->GetComponents())
    {
        if (!Component) continue;
        // Runs only for components that were initialized, and before they are marked as garbage,
        // so their cleanup code still sees a valid object.
        if (Component->HasBeenInitialized()) Component->UninitializeComponent();
        Component->bIsBeingDestroyed = true;
        TimerManager->ClearAllTimersForObject(Component);
        Component->MarkAsGarbage();
    }
    RemoveController(Actor);

    if (ULevel* Level = Actor->GetLevel())
    {
        // While the world tears down nothing relies on the order of its actors any more, and
        // destroying all of them must not take time that grows with the square of their number.
        Level->RemoveActor(Actor, !bIsTearingDown);
    }
    // Comes last, since the steps above still work on the actor as a valid object.
    Actor->MarkAsGarbage();
    return true;
}

// Travel does not happen here: true means that the URL was accepted and stored in the world's
// engine context.
bool UWorld::ServerTravel(const FString& InURL, bool bAbsolute, bool bShouldSkipGameNotify)
{
    if (NetMode == NM_Client)
    {
        UE_LOG(LogWorld, Warning, TEXT("ServerTravel: a client cannot travel the server"));
        return false;
    }
    const FURL Parsed(*InURL);
    // A URL can parse and still name no map: a map path such as /Game/Maps/ has an empty base
    // filename and is refused.
    if (!Parsed.Valid() || FPaths::GetBaseFilename(Parsed.Map).IsEmpty())
    {
        UE_LOG(LogWorld, Warning, TEXT("ServerTravel: invalid URL %s"), *InURL);
        return false;
    }
    FWorldContext* Context = GEngine ? GEngine->GetWorldContextFromWorld(this) : nullptr;
    if (!Context)
    {
        UE_LOG(LogWorld, Warning, TEXT("ServerTravel: the world %s has no engine context"), *GetName());
        return false;
    }
    // One slot per context, so a second accepted request replaces a URL still waiting there.
    Context->TravelURL = InURL;
    return true;
}
