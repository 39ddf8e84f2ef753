// A game script's spawner is a spawn point of the debugger: its class declares the array of settings
// objects "SpawnCharacterSettingsOnLevelStart", each naming the identity it spawns.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameWorldTestFixture.h"
#include "Model/RZ_WorldDebugTypes.h"
#include "Providers/RZ_WorldDebugIdentityView.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "TempSavedFolder.h"

#include <gtest/gtest.h>

namespace
{
// Stock adds one settings object per identity and returns the array's length, so it gives 3 here;
// -1 means the actor passed in is not an ATestCreatureSpawner. The second identity has an empty
// FName, so the view also has to show an identity without a name.
const char* const SpawnerScript = R"(
class UTestSpawnSettings : UObject
{
    UPROPERTY(EditAnywhere) FRZ_TovelkIdentityDescription Identity;
}

class ATestCreatureSpawner : AActor
{
    UPROPERTY(EditAnywhere) array<UObject@> SpawnCharacterSettingsOnLevelStart;

    void Add(ERZ_TovelkIdentityType Type, const FName&in Name)
    {
        UTestSpawnSettings@ Settings = cast<UTestSpawnSettings>(NewObject(this, TestSpawnSettings::StaticClass()));
        FRZ_TovelkIdentityDescription Description;
        Description.IdentityType = Type;
        Description.IdentityName = Name;
        Settings.Identity = Description;
        SpawnCharacterSettingsOnLevelStart.insertLast(Settings);
    }
}

int Stock(AActor@ Actor)
{
    ATestCreatureSpawner@ Spawner = cast<ATestCreatureSpawner>(Actor);
    if (Spawner is null) return -1;
    Spawner.Add(ERZ_TovelkIdentityType::Gnome, FName("Anna"));
    Spawner.Add(ERZ_TovelkIdentityType::AuthoredTovelk, FName());
    Spawner.Add(ERZ_TovelkIdentityType::RandomizedTovelk, FName("Bo"));
    return Spawner.SpawnCharacterSettingsOnLevelStart.length();
}
)";
}

using FWorldDebugSpawnerScriptTest = FPlayingGameWorldTest;

// Takes the whole path: load the script module, spawn its class, fill the settings from script,
// capture, then read the entry's facts. The ASSERT checks stop the test wherever a later line
// would use a null pointer or an index that is out of range.
TEST_F(FWorldDebugSpawnerScriptTest, AScriptSpawnerShowsTheIdentitiesItsSettingsName)
{
    const FTempSavedFolder Saved("tw-wd-spawner-script");
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Spawners"), TEXT("Spawners.as"), SpawnerScript));
    UClass* SpawnerClass = Host.FindScriptClass(TEXT("ATestCreatureSpawner"));
    ASSERT_NE(SpawnerClass, nullptr);
    // The script class gives the actor no root component, so there is nothing to hold this
    // location. The entry is expected at (0, 0, 0) instead, which lies inside the captured square
    // from -1000 to 1000.
    const FVector Where(300.0, -200.0, 50.0);
    AActor* Spawner = World->SpawnActor<AActor>(SpawnerClass, Where, FRotator::ZeroRotator);
    ASSERT_NE(Spawner, nullptr);
    EXPECT_EQ(RunScriptIntFunction(Host, TEXT("Spawners"), "int Stock(AActor@)", {Spawner}), TOptional<int32>(3));

    FRZ_WorldDebugQuery Query;
    Query.LayerMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Spawnpoints);
    Query.SelectedKey = WorldDebugObjectKey(Spawner);
    const FRZ_WorldDebugFrame Frame = FRZ_WorldDebugCapture::Capture(World, FBox2D(FVector2D(-1000.0, -1000.0), FVector2D(1000.0, 1000.0)), Query);
    const FRZ_WorldDebugEntry* Entry = Frame.FindEntry(Query.SelectedKey);
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->Layer, ERZ_WorldDebugLayer::Spawnpoints);
    EXPECT_EQ(Entry->Label, Spawner->GetName());
    EXPECT_EQ(Entry->Position, FVector::ZeroVector) << "an actor without a root component stands at the origin";
    TArray<FString> Configured;
    // Values are collected in fact order, so the joined string checks the order of the settings as
    // well as their names. An empty FName prints as "None", hence Anna,None,Bo.
    for (const FRZ_WorldDebugFact& Fact : Entry->Facts)
        if (Fact.Label == TEXT("Configured identity")) Configured.Add(Fact.Value);
    EXPECT_EQ(FString::Join(Configured, TEXT(",")), TEXT("Anna,None,Bo"));
    // Two leading facts plus one per settings object: 2 + 3 = 5.
    ASSERT_EQ(Entry->Facts.Num(), 5);
    EXPECT_EQ(Entry->Facts[0].Label, TEXT("Position"));
    EXPECT_EQ(Entry->Facts[1].Label, TEXT("Resolved spawnpoints"));
    // The actor is destroyed before Host leaves scope, because its class came from that host's
    // module.
    Spawner->Destroy();
}
