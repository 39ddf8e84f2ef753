// Properties a script class declares Replicated reach the clients' copies of its instances.

#include "ScriptHost.h"

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

TEST(ScriptClassReplication, ReplicatedPropertiesDeclaredInScriptReplicate)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Beacons"), TEXT("Beacons.as"), R"(
        class AScriptBeacon : AActor
        {
            default bReplicates = true;
            UPROPERTY(Replicated) int Level = 1;
            UPROPERTY(Replicated) FString Note;
            UPROPERTY() int Local = 3;
        }
    )"));
    // Server and client run in one process and share this class, so the same property offsets
    // serve both copies.
    UClass* Class = Host.FindScriptClass(TEXT("AScriptBeacon"));
    ASSERT_NE(Class, nullptr);
    AActor* OnServer = Session.Server()->SpawnActor(Class);
    ASSERT_NE(OnServer, nullptr);
    *Class->FindPropertyByName(TEXT("Level"))->ContainerPtrToValuePtr<int32>(OnServer) = 42;
    *Class->FindPropertyByName(TEXT("Note"))->ContainerPtrToValuePtr<FString>(OnServer) = TEXT("lit");
    *Class->FindPropertyByName(TEXT("Local"))->ContainerPtrToValuePtr<int32>(OnServer) = 30;

    AActor* OnClient = nullptr;
    // The result is checked by the assertion below, since the lambda stores the copy it finds.
    Session.TickUntil([&] { return (OnClient = Session.FindClientCopy(0, OnServer)) != nullptr; });
    ASSERT_NE(OnClient, nullptr);
    // The client's copy can exist before its values arrive, so this waits for Level to become 42.
    // The copy is looked up anew on every try in case it was replaced.
    ASSERT_TRUE(Session.TickUntil([&] {
        OnClient = Session.FindClientCopy(0, OnServer);
        return OnClient && *Class->FindPropertyByName(TEXT("Level"))->ContainerPtrToValuePtr<int32>(OnClient) == 42;
    }));
    EXPECT_EQ(OnClient->GetClass(), Class);
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Note"))->ContainerPtrToValuePtr<FString>(OnClient), FString(TEXT("lit")));
    // Local is not marked Replicated, so the client keeps the script default 3 while the server's
    // instance holds 30.
    EXPECT_EQ(*Class->FindPropertyByName(TEXT("Local"))->ContainerPtrToValuePtr<int32>(OnClient), 3);
}
