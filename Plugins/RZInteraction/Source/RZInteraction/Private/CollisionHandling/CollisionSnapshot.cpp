#include "CollisionHandling/CollisionSnapshot.h"

#include "Engine/CollisionProfile.h"
#include "InteractionLiveness.h"
#include "InteractionTraceScope.h"
#include "UObject/ReflectionBuilder.h"

using RZInteraction::IsAlive;

IMPLEMENT_STRUCT(FSnapshotCollisionConfig);
IMPLEMENT_STRUCT(FCollisionSnapshot);
IMPLEMENT_STRUCT(FCollisionSnapshots);

namespace
{
// A trace scope named by the step and the component it works on.
auto ScopeNameFor(const TCHAR* Step, const UPrimitiveComponent* Component)
{
    return [Step, Component] { return FString::Printf(TEXT("%s %s"), Step, Component ? *Component->GetName() : TEXT("None")); };
}

// What a body that must answer queries becomes: query collision is added, simulation is kept.
ECollisionEnabled::Type WithQueries(ECollisionEnabled::Type Saved)
{
    switch (Saved)
    {
    case ECollisionEnabled::NoCollision: return ECollisionEnabled::QueryOnly;
    case ECollisionEnabled::PhysicsOnly: return ECollisionEnabled::QueryAndPhysics;
    default: return Saved;
    }
}

// Only the component's own body (-1) has collision of its own here; a component keeps no bodies
// per index, so other indices have none to change.
void SetCollisionEnabled(UPrimitiveComponent& Component, const FSnapshotCollisionConfig& Saved, int32 Index)
{
    const FInteractionTraceScope Scope(ScopeNameFor(TEXT("FCollisionSnapshot::SetCollisionEnabled"), &Component));
    if (Saved.CollisionEnabled == ECollisionEnabled::QueryOnly || Saved.CollisionEnabled == ECollisionEnabled::QueryAndPhysics) return;
    if (Index != INDEX_NONE) return;
    Component.SetCollisionEnabled(WithQueries(Saved.CollisionEnabled));
}
}

void FSnapshotCollisionConfig::SaveConfigFromComponent(const UPrimitiveComponent& Component)
{
    CollisionProfileName = Component.GetCollisionProfileName();
    ResponseToChannels = Component.GetCollisionResponseToChannels();
    CollisionEnabled = Component.GetCollisionEnabled();
    ObjectType = Component.GetCollisionObjectType();
    bGenerateOverlapEvents = Component.GetGenerateOverlapEvents();
}

void FSnapshotCollisionConfig::LoadConfigIntoComponent(UPrimitiveComponent& Component) const
{
    if (!CollisionProfileName.IsNone() && CollisionProfileName != UCollisionProfile::CustomCollisionProfileName)
    {
        Component.SetCollisionProfileName(CollisionProfileName);
        return;
    }
    Component.SetCollisionResponseToChannels(ResponseToChannels);
    Component.SetCollisionEnabled(CollisionEnabled);
    Component.SetGenerateOverlapEvents(bGenerateOverlapEvents);
    if (Component.GetCollisionObjectType() != ObjectType) Component.SetCollisionObjectType(ObjectType);
}

FCollisionSnapshot* FCollisionSnapshot::TryFindSnapshot(TArray<FCollisionSnapshot>& Snapshots, const UPrimitiveComponent* Component)
{
    for (FCollisionSnapshot& Snapshot : Snapshots)
    {
        const UPrimitiveComponent* Held = Snapshot.Component.Get();
        if (IsAlive(Held) && Held == Component) return &Snapshot;
    }
    return nullptr;
}

FCollisionSnapshot FCollisionSnapshot::SaveSnapshot(UPrimitiveComponent* Component)
{
    const FInteractionTraceScope Scope(ScopeNameFor(TEXT("FCollisionSnapshot::SaveSnapshot"), Component));
    FCollisionSnapshot Snapshot;
    if (!IsAlive(Component)) return Snapshot;
    Snapshot.Component = Component;
    Snapshot.Config.SaveConfigFromComponent(*Component);
    return Snapshot;
}

void FCollisionSnapshot::ApplyCollisionSettings(const FInteractableCollisionSettings& Settings, int32 Index)
{
    UPrimitiveComponent* Target = Component.Get();
    if (!IsAlive(Target) || AppliedIndices.Contains(Index)) return;
    SetCollisionEnabled(*Target, Config, Index);
    // The world's collision is read from the registered primitives at every query, so a changed
    // component is seen by the next trace without its physics state being made again.
    {
        const FInteractionTraceScope Scope(ScopeNameFor(TEXT("FCollisionSnapshot::SetCollisionResponseToBlock"), Target));
        Target->SetCollisionResponseToChannel(Settings.CollisionChannel, ECR_Block);
    }
    {
        const FInteractionTraceScope Scope(ScopeNameFor(TEXT("FCollisionSnapshot::SetGenerateOverlapEvents"), Target));
        Target->SetGenerateOverlapEvents(true);
    }
    AppliedIndices.Add(Index);
}

void FCollisionSnapshot::RestoreSnapshot()
{
    UPrimitiveComponent* Target = Component.Get();
    const FInteractionTraceScope Scope(ScopeNameFor(TEXT("FCollisionSnapshot::RestoreSnapshot"), Target));
    if (!IsAlive(Target) || AppliedIndices.IsEmpty()) return;
    Config.LoadConfigIntoComponent(*Target);
}
