// What scripts reach of the player state: the name announcement, bound by a script class's method
// and heard when the player's name changes in a world.

#include "TarnwickAbilityTestTypes.h"

#include "Data/Characters/Identity/RZ_TovelkIdentityRuntimeData.h"
#include "Engine/World.h"
#include "Player/TarnwickPlayerState.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

namespace
{
// A row pairs a type with a line that uses it as Self. The test compiles the lines, so an unbound
// operation shows up as a failed compile.
const FScriptReachEntry PlayerStateReach[] = {
    {"ATarnwickPlayerState", "Self.OnPlayerNameUpdated.AddUFunction(null, FName(\"X\"));"},
    {"ATarnwickPlayerState", "Self.OnPlayerNameUpdated.Remove(null, FName(\"X\"));"},
    {"ATarnwickPlayerState", "bool B = Self.OnPlayerNameUpdated.IsBound();"},
};

// Watch binds the handler by name, so the text in FName and the method's name must stay the same.
// Last shows what arrived and Heard how often, which catches an announcement made twice.
const char* const NameWatcherScript = R"(
class UNameWatcher : UObject
{
    UPROPERTY() FString Last;
    UPROPERTY() int Heard = 0;

    void NameChanged(const FString&in NewName)
    {
        Last = NewName;
        Heard += 1;
    }
}

void Watch(ATarnwickPlayerState@ State, UObject@ Watcher)
{
    State.OnPlayerNameUpdated.AddUFunction(Watcher, FName("NameChanged"));
}
)";

// Runs "void Watch(ATarnwickPlayerState@, UObject@)" of the module with the two objects.
bool RunWatch(FScriptHost& Host, UObject* State, UObject* Watcher)
{
    // The module name and the declaration have to match what the test loads and what the script
    // declares.
    return RunScriptFunction(Host, TEXT("Watchers"), "void Watch(ATarnwickPlayerState@, UObject@)", {State, Watcher});
}
}

TEST(PlayerStateScripts, TheNameAnnouncementIsReachable)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("PlayerStateReach"), PlayerStateReach));
}

// A script's watcher hears the stored name and then the identity's display name.
TEST_F(FTwAbilityTest, AScriptHearsThePlayerNameChange)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Watchers"), TEXT("Watchers.as"), NameWatcherScript));
    UClass* WatcherClass = Host.FindScriptClass(TEXT("UNameWatcher"));
    ASSERT_NE(WatcherClass, nullptr);
    // The class exists only in the script, so the object is held as UObject and its fields are
    // read through reflection further down.
    UObject* Watcher = NewObject<UObject>(World, WatcherClass);
    ATarnwickPlayerState* State = World->SpawnActor<ATarnwickPlayerState>();
    ASSERT_NE(State, nullptr);
    ASSERT_TRUE(RunWatch(Host, State, Watcher));

    const FStrProperty* Last = CastField<FStrProperty>(WatcherClass->FindPropertyByName(TEXT("Last")));
    const FIntProperty* Heard = CastField<FIntProperty>(WatcherClass->FindPropertyByName(TEXT("Heard")));
    ASSERT_NE(Last, nullptr);
    ASSERT_NE(Heard, nullptr);
    // Read right after the call, with no tick: the announcement reaches the script synchronously.
    State->SetPlayerName(TEXT("Stored"));
    EXPECT_EQ(*Last->ContainerPtrToValuePtr<FString>(Watcher), FString(TEXT("Stored")));

    URZ_TovelkIdentityRuntimeData* Identity = NewObject<URZ_TovelkIdentityRuntimeData>(World);
    Identity->TovelkDisplayName = FText::FromString(TEXT("Bramble"));
    // Taking an identity announces its display name, though SetPlayerName is not called again.
    // Together with the stored name that makes the two calls counted in Heard.
    State->SetCharacterIdentity(Identity);
    EXPECT_EQ(*Last->ContainerPtrToValuePtr<FString>(Watcher), FString(TEXT("Bramble")));
    EXPECT_EQ(*Heard->ContainerPtrToValuePtr<int32>(Watcher), 2);
}
