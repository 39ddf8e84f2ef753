#pragma once

// Enumerations and small structs shared by actors, components and worlds.

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "UObject/CoreNetTypes.h"

// The authority an actor has on this machine.
enum ENetRole : uint8
{
    ROLE_None,
    ROLE_SimulatedProxy,
    ROLE_AutonomousProxy,
    ROLE_Authority,
    ROLE_MAX,
};
DECLARE_ENUM(ENetRole)

// How an actor's replication sleeps.
enum ENetDormancy : uint8
{
    DORM_Never,
    DORM_Awake,
    DORM_DormantAll,
    DORM_DormantPartial,
    DORM_Initial,
    DORM_MAX,
};
DECLARE_ENUM(ENetDormancy)

// Why an actor or component ends play.
namespace EEndPlayReason
{
enum Type : uint8
{
    Destroyed,
    LevelTransition,
    EndPlayInEditor,
    RemovedFromWorld,
    Quit,
};
}
DECLARE_ENUM(EEndPlayReason::Type)

// What a spawn does about collisions at the spawn point (accepted; there is no physics here).
enum class ESpawnActorCollisionHandlingMethod : uint8
{
    Undefined,
    AlwaysSpawn,
    AdjustIfPossibleButAlwaysSpawn,
    AdjustIfPossibleButDontSpawnIfColliding,
    DontSpawnIfColliding,
};
DECLARE_ENUM(ESpawnActorCollisionHandlingMethod)

// How attaching treats each part of the child's transform.
enum class EAttachmentRule : uint8
{
    KeepRelative,
    KeepWorld,
    SnapToTarget,
};

enum class EDetachmentRule : uint8
{
    KeepRelative,
    KeepWorld,
};

struct FAttachmentTransformRules
{
    EAttachmentRule LocationRule;
    EAttachmentRule RotationRule;
    EAttachmentRule ScaleRule;
    bool bWeldSimulatedBodies;

    FAttachmentTransformRules(EAttachmentRule InRule, bool bInWeld)
        : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bWeldSimulatedBodies(bInWeld)
    {
    }
    FAttachmentTransformRules(EAttachmentRule InLocation, EAttachmentRule InRotation, EAttachmentRule InScale, bool bInWeld)
        : LocationRule(InLocation), RotationRule(InRotation), ScaleRule(InScale), bWeldSimulatedBodies(bInWeld)
    {
    }

    static const FAttachmentTransformRules KeepRelativeTransform;
    static const FAttachmentTransformRules KeepWorldTransform;
    static const FAttachmentTransformRules SnapToTargetNotIncludingScale;
    static const FAttachmentTransformRules SnapToTargetIncludingScale;
};

struct FDetachmentTransformRules
{
    EDetachmentRule LocationRule;
    EDetachmentRule RotationRule;
    EDetachmentRule ScaleRule;
    bool bCallModify;

    FDetachmentTransformRules(EDetachmentRule InRule, bool bInCallModify)
        : LocationRule(InRule), RotationRule(InRule), ScaleRule(InRule), bCallModify(bInCallModify)
    {
    }

    static const FDetachmentTransformRules KeepRelativeTransform;
    static const FDetachmentTransformRules KeepWorldTransform;
};

// A replicated sub-object registered on an actor or a component, with the condition it is sent under.
struct FReplicatedSubObjectInfo
{
    TWeakObjectPtr<UObject> SubObject;
    ELifetimeCondition NetCondition = COND_None;

    // The list operations that actors and components share: adding an object again only updates its condition.
    static void AddTo(TArray<FReplicatedSubObjectInfo>& List, UObject* SubObject, ELifetimeCondition NetCondition);
    static void RemoveFrom(TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject);
    static bool IsIn(const TArray<FReplicatedSubObjectInfo>& List, const UObject* SubObject);
};
