// Script subclasses of the campsite occupants and the Diraz anchor: the spawn hook and the campfire
// restoration reach the script's overrides.

#include "Campsites/RZ_CampsiteOccupantSpecs.h"
#include "CampsiteTestFixture.h"
#include "NativeGameplayTags.h"
#include "ScriptHost.h"

namespace
{
// The first tag identifies the camp's data. The second links the occupant to its places: it is set
// on both the occupant and the sockets, and they must match for anything to spawn there.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantScript_Camp, "OccupantScriptTest.Camp");
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_OccupantScript_Seat, "OccupantScriptTest.Seat");

// Reads a counter declared in script, which has no native member, by looking up its name through
// reflection. Returns -1 when there is no such integer property, so a wrong name cannot pass for a
// counter that is still 0.
int32 ScriptInt(const UObject* Object, const TCHAR* Name)
{
    const FIntProperty* Property = CastField<FIntProperty>(Object->GetClass()->FindPropertyByName(Name));
    return Property ? *Property->ContainerPtrToValuePtr<int32>(Object) : -1;
}

class FCampsiteOccupantScriptTest : public FCampsiteTest
{
protected:
    void SetUp() override
    {
        FCampsiteTest::SetUp();
        // The lantern script counts a call as Spawned only when the campsite, the actor and the
        // socket are all given, and as Missed otherwise, so each call to the hook raises exactly
        // one counter.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("CampsiteScripts"), TEXT("CampsiteScripts.as"), R"(
            class UScriptCampLanterns : URZ_CampsiteOccupantSpec_ActorPerSocket
            {
                UPROPERTY() int Spawned = 0;
                UPROPERTY() int Missed = 0;
                void K2_OnActorSpawned(ARZ_CampsiteAnchorActor@ Campsite, AActor@ SpawnedActor, URZ_TaggedSceneComponent@ Socket) override
                {
                    if (SpawnedActor !is null && Socket !is null && Campsite !is null)
                        Spawned += 1;
                    else
                        Missed += 1;
                }
            }
            class AScriptDirazCamp : ARZ_CampsiteAnchorActor_Diraz
            {
                UPROPERTY() int Restored = 0;
                void RestoreCampfireState(URZ_TovelkIdentityRuntimeData@ Identity) override
                {
                    Restored += 1;
                }
            }
        )"));
    }

    FScriptHost Host;
};
}

TEST_F(FCampsiteOccupantScriptTest, TheSpawnHookAndTheCampfireReachTheScripts)
{
    StartWorld();
    UClass* LanternsClass = Host.FindScriptClass(TEXT("UScriptCampLanterns"));
    UClass* DirazClass = Host.FindScriptClass(TEXT("AScriptDirazCamp"));
    ASSERT_NE(LanternsClass, nullptr);
    ASSERT_NE(DirazClass, nullptr);
    auto* Lanterns = NewObject<URZ_CampsiteOccupantSpec_ActorPerSocket>(GetTransientPackage(), LanternsClass);
    Keep(Lanterns);
    Lanterns->SocketTag = TAG_OccupantScript_Seat;
    Lanterns->ActorClass = TSoftClassPtr<AActor>(ARZCampsiteTestActor::StaticClass());
    URZ_CampsiteData* Data = AddData(TEXT("ScriptCamp"), TAG_OccupantScript_Camp, 1.0f, Lanterns);

    FActorSpawnParameters Parameters;
    // Construction is held back so that StreamingSettings is in place before FinishSpawning
    // completes the actor.
    Parameters.bDeferConstruction = true;
    auto* Camp = World->SpawnActor<ARZ_CampsiteAnchorActor_Diraz>(DirazClass, FTransform(FVector(1e7, 0, 0)), Parameters);
    ASSERT_NE(Camp, nullptr);
    Camp->StreamingSettings = Settings;
    Camp->FinishSpawning(FTransform(FVector(1e7, 0, 0)));
    // Two sockets with the seat tag, 100 units to either side of the camp, so each activation
    // should call the hook twice.
    for (const double Y : {100.0, -100.0})
    {
        URZ_TaggedSceneComponent* Socket = NewObject<URZ_TaggedSceneComponent>(Camp);
        Socket->SocketTag = TAG_OccupantScript_Seat;
        Socket->SetupAttachment(Camp->GetRootComponent());
        Socket->SetRelativeLocation(FVector(0, Y, 0));
        Socket->RegisterComponent();
    }

    Camp->ActivateCampsite(Data);
    // The counters are read right after the call, with no frame in between: a class that is
    // already loaded spawns during activation.
    EXPECT_EQ(ScriptInt(Lanterns, TEXT("Spawned")), 2);
    EXPECT_EQ(ScriptInt(Lanterns, TEXT("Missed")), 0);
    // A class that is not loaded spawns nothing, and the script still hears of each socket.
    Camp->ClearCampsite();
    // Data still holds the same Lanterns object, so activating the camp again uses the new class
    // path.
    Lanterns->ActorClass = TSoftClassPtr<AActor>(FSoftObjectPath(TEXT("/Game/CampsiteScriptTest/Missing.Missing_C")));
    Camp->ActivateCampsite(Data);
    // The counters are not reset between activations; Missed was 0 before this one, so both calls
    // belong to it.
    EXPECT_EQ(ScriptInt(Lanterns, TEXT("Missed")), 2);

    // The script ignores the identity it is given, so null will do. The counter is read from Camp
    // because the camp itself is the script object here.
    Camp->RestoreCampfireState(nullptr);
    EXPECT_EQ(ScriptInt(Camp, TEXT("Restored")), 1);
}
