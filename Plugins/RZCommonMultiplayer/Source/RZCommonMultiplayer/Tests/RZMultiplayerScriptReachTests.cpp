// What scripts reach of the multiplayer bases: the game-state subsystem's role queries, the subsystem
// backed by a replicated actor, the object replication manager and the replicated object. A script
// replicated object is registered, destroyed by a script and hears its own destruction.

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_ReplicatedObject.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/GarbageCollection.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>

#include <gtest/gtest.h>

class ARZTestScriptReplicatedOwner : public AActor
{
    DECLARE_CLASS(ARZTestScriptReplicatedOwner, AActor)
};
IMPLEMENT_CLASS(ARZTestScriptReplicatedOwner);

namespace
{
// The backed subsystem's actor queries, the game-state subsystem's role queries and play events,
// and the replicated object's state, destruction and owner with the manager's registration.
const FScriptNameEntry MultiplayerNames[] = {
    {"URZ_SubsystemBackedByRepActor", "GetActor", EScriptName::Function},
    {"URZ_SubsystemBackedByRepActor", "GetWeakActor", EScriptName::Function},
    {"URZ_GameStateSubsystem", "GetLocalRole", EScriptName::Function},
    {"URZ_GameStateSubsystem", "HasAuthority", EScriptName::Function},
    {"URZ_GameStateSubsystem", "K2_GetGameState", EScriptName::Function},
    {"URZ_GameStateSubsystem", "ReceiveBeginPlay", EScriptName::Override},
    {"URZ_GameStateSubsystem", "ReceiveEndPlay", EScriptName::Override},
    {"URZ_ReplicatedObject", "ReplicationState", EScriptName::Property},
    {"URZ_ReplicatedObject", "DestroyObject", EScriptName::Function},
    {"URZ_ReplicatedObject", "GetOwningActor", EScriptName::Function},
    {"URZ_ReplicatedObject", "OnDestroyed", EScriptName::Override},
    {"URZ_ObjectReplicationManager", "RegisterReplicatedObject", EScriptName::Function},
    {"URZ_ObjectReplicationManager", "UnregisterReplicatedObject", EScriptName::Function},
};
const FScriptReachEntry MultiplayerReach[] = {
    {"URZ_GameStateSubsystem", "ENetRole R = Self.GetLocalRole(); bool B = Self.HasAuthority(); AGameStateBase@ G = Self.K2_GetGameState();"},
    {"URZ_SubsystemBackedByRepActor", "ARZ_SubsystemActor@ A = Self.GetActor();"},
    {"URZ_ObjectReplicationManager", "bool B = Self.RegisterReplicatedObject(null) || Self.UnregisterReplicatedObject(null, true);"},
    {"URZ_ReplicatedObject", "AActor@ A = Self.GetOwningActor(); Self.DestroyObject();"},
};

// The event runs after the object is marked as garbage; the override still reads and writes its own
// properties and calls its own functions.
const char* const ReplicatedScript = R"(
int Destroyed = 0;

class UScriptReplicated : URZ_ReplicatedObject
{
    UPROPERTY() int Heard = 0;
    void OnDestroyed() override
    {
        Heard += 1;
        Destroyed = Heard + (GetOwningActor() is null ? 0 : 10);
    }
}

int Run(URZ_ObjectReplicationManager@ Manager, URZ_ReplicatedObject@ Object)
{
    if (!Manager.RegisterReplicatedObject(Object)) return 0;
    if (Object.GetOwningActor() is null) return 1;
    Object.DestroyObject();
    return 2;
}

int Count() { return Destroyed; }
)";
}

TEST(MultiplayerScripts, EveryNameTheMultiplayerBasesGiveScriptsIsReachable)
{
    EXPECT_EQ(FindNamesScriptsCannotReach(MultiplayerNames), TArray<FString>());
}

TEST(MultiplayerScripts, EveryNameTheMultiplayerBasesGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("MultiplayerReach"), MultiplayerReach));
}

// The script registers its object with the owner's manager, finds the owning actor and destroys the
// object; the override hears it (reading its own property and owner), and a second destruction is
// not heard.
TEST(MultiplayerScripts, AScriptReplicatedObjectHearsItsDestruction)
{
    UWorld* World = UWorld::CreateWorld(EWorldType::Game, false, FName(TEXT("ScriptReplicatedMap")));
    ASSERT_NE(World, nullptr);
    World->InitWorld();
    struct FWorldEnd
    {
        UWorld* World;
        ~FWorldEnd()
        {
            World->DestroyWorld(false);
            CollectGarbage();
        }
    } WorldEnd{World};
    ARZTestScriptReplicatedOwner* Owner = World->SpawnActor<ARZTestScriptReplicatedOwner>();
    ASSERT_NE(Owner, nullptr);
    URZ_ObjectReplicationManager* Manager = NewObject<URZ_ObjectReplicationManager>(Owner);

    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Replicated"), TEXT("Replicated.as"), ReplicatedScript));
    UClass* ObjectClass = Host.FindScriptClass(TEXT("UScriptReplicated"));
    ASSERT_NE(ObjectClass, nullptr);
    URZ_ReplicatedObject* Object = NewObject<URZ_ReplicatedObject>(Manager, ObjectClass);
    ASSERT_NE(Object, nullptr);
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Replicated"), "int Run(URZ_ObjectReplicationManager@, URZ_ReplicatedObject@)", {Manager, Object}).Get(-1), 2);
    EXPECT_FALSE(IsValid(Object));
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Replicated"), "int Count()").Get(-1), 11);
    EXPECT_EQ(*ObjectClass->FindPropertyByName(TEXT("Heard"))->ContainerPtrToValuePtr<int32>(Object), 1);
    Object->DestroyObject();
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Replicated"), "int Count()").Get(-1), 11);
}
