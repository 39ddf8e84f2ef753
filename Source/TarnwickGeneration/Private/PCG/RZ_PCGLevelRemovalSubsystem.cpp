/*
 * Switches off the runtime-generating PCG components of a level just before it leaves the world,
 * and switches them on again when the level is added back. DeactivatedComponents links the two
 * steps: it lists just the components this subsystem turned off, so a component that was inactive
 * for another reason stays inactive. The level delegates fire for every world in the process, so
 * both handlers first compare the world with their own.
 */
#include "PCG/RZ_PCGLevelRemovalSubsystem.h"

#include "Engine/Level.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "PCGComponent.h"
#include "TarnwickGameLog.h"
#include "World/TarnwickWorldGenerationConsoleVariables.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_PCGLevelRemovalSubsystem);

namespace
{
// Used for the log: /Game/Maps/Cave_01 becomes Cave_01.
FString ShortPackageName(const ULevel& Level)
{
    const UObject* Package = Level.GetOutermost();
    FString Name = Package ? Package->GetName() : Level.GetName();
    int32 Slash = INDEX_NONE;
    if (Name.FindLastChar(TEXT('/'), Slash)) Name = Name.RightChop(Slash + 1);
    return Name;
}
}

bool URZ_PCGLevelRemovalSubsystem::DoesSupportWorldType(const EWorldType::Type WorldType) const
{
    return WorldType == EWorldType::Game || WorldType == EWorldType::PIE;
}

void URZ_PCGLevelRemovalSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
    Super::Initialize(Collection);
    FWorldDelegates::PreLevelRemovedFromWorld.AddUObject(this, &ThisClass::OnPreLevelRemoved);
    FWorldDelegates::LevelAddedToWorld.AddUObject(this, &ThisClass::OnLevelAdded);
}

void URZ_PCGLevelRemovalSubsystem::Deinitialize()
{
    // The delegates are static and outlive this subsystem, so its bindings have to be taken out
    // here.
    FWorldDelegates::PreLevelRemovedFromWorld.RemoveAll(this);
    FWorldDelegates::LevelAddedToWorld.RemoveAll(this);
    Super::Deinitialize();
}

void URZ_PCGLevelRemovalSubsystem::OnPreLevelRemoved(ULevel* Level, UWorld* World)
{
    if (World != GetWorld() || !Level || Level == World->PersistentLevel.Get()) return;
    if (TarnwickWorldGenCVars::PCGDeactivateOnLevelRemoval.GetValueOnGameThread() == 0) return;

    // Drops components destroyed since the last removal, which keeps the list from growing.
    // Walking backwards suits RemoveAtSwap: the element moved into the gap comes from the end and
    // has already been checked.
    for (int32 Index = DeactivatedComponents.Num() - 1; Index >= 0; --Index)
    {
        if (!DeactivatedComponents[Index].IsValid()) DeactivatedComponents.RemoveAtSwap(Index);
    }

    int32 Count = 0;
    for (AActor* Actor : Level->Actors)
    {
        if (!Actor) continue;
        TArray<UPCGComponent*> Components;
        Actor->GetComponents(Components);
        for (UPCGComponent* Component : Components)
        {
            // Skipping inactive components also prevents a second entry for one already listed.
            if (!Component || !Component->bActivated) continue;
            if (Component->GenerationTrigger != EPCGComponentGenerationTrigger::GenerateAtRuntime) continue;
            // The flag alone: deactivating through the component would clean up what it generated.
            Component->bActivated = false;
            DeactivatedComponents.Add(Component);
            ++Count;
        }
    }
    if (Count > 0)
    {
        UE_LOG(LogTWLandscape, Log, TEXT("PCG level removal: deactivated %d runtime PCG component(s) in %s"), Count, *ShortPackageName(*Level));
    }
}

void URZ_PCGLevelRemovalSubsystem::OnLevelAdded(ULevel* Level, UWorld* World)
{
    // PCGDeactivateOnLevelRemoval is not consulted here, so components turned off earlier come
    // back even if it has since been set to 0.
    if (World != GetWorld() || !Level) return;
    for (int32 Index = DeactivatedComponents.Num() - 1; Index >= 0; --Index)
    {
        UPCGComponent* Component = DeactivatedComponents[Index].Get();
        if (!Component)
        {
            DeactivatedComponents.RemoveAtSwap(Index);
            continue;
        }
        const AActor* Owner = Component->GetOwner();
        // Entries that belong to other levels stay listed until their own level returns.
        if (Owner && Owner->GetLevel() == Level)
        {
            Component->bActivated = true;
            DeactivatedComponents.RemoveAtSwap(Index);
        }
    }
}
