// Spawn points on the server: state initialization, charges, ownership, registration behind the
// restore barrier, publication, streaming out, destruction and re-registration after a load.

#include "SpawnPointTestSupport.h"

#include "Kismet/GameplayStatics.h"
#include "Logging/LogCapture.h"
#include "RZPlayerStartLog.h"
#include "RZ_ReferenceSubsystem.h"
#include "RZ_RestoreBarrierSubsystem.h"
#include "RZ_SaveSubsystem.h"

#include <gtest/gtest.h>

using namespace SpawnPointTesting;

namespace
{
class FSpawnPointComponentTest : public FSpawnPointWorldTest
{
protected:
    URZ_ReferenceSubsystem* References() const { return URZ_ReferenceSubsystem::Get(World()); }
    // Reads the status rather than the resolved object, because a null object cannot tell a spawn
    // point whose level streamed out (Unavailable) from one that was destroyed (Removed).
    ERZ_ReferenceStatus StatusOf(const FGuid& Identity) const
    {
        return References()->Resolve(Identity, URZ_SpawnPointComponent::StaticClass(), nullptr).Status;
    }
};

// One way for charges to start, with the results expected after each of four uses. RespawnAmount
// counts only when bHasRespawnAmount is set: the unlimited row carries a 3 that must be ignored.
struct FChargesCase
{
    const TCHAR* Name;
    bool bHasRespawnAmount;
    int32 RespawnAmount;
    // Charges after each of four consumptions.
    int32 After[4];
    // Whether the point is still available after each consumption.
    bool bAvailableAfter[4];
};
}

// With three charges the uses leave 2, 1, 0 and again 0. The count must stop at 0, because one
// step further is -1, which means unlimited and would open a used-up point for good. An unlimited
// point stays at -1 for the same reason: it is a marker and not a number to count down from.
TEST_F(FSpawnPointComponentTest, ChargesStartFromTheDataAssetAndCountDownToZeroInStateAndEntry)
{
    const FChargesCase Cases[] = {
        {TEXT("unlimited without a respawn amount"), false, 3, {-1, -1, -1, -1}, {true, true, true, true}},
        {TEXT("used up from the start"), true, 0, {0, 0, 0, 0}, {false, false, false, false}},
        {TEXT("three charges"), true, 3, {2, 1, 0, 0}, {true, true, false, false}},
    };
    int32 Index = 0;
    for (const FChargesCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Each case gets a type of its own (Charges1 to Charges3), so the data asset of one case
        // cannot set the charges of another.
        const FGameplayTag Type = Tag(*FString::Printf(TEXT("SpawnPoint.Test.Charges%d"), ++Index));
        AddDataAsset(Type, Case.bHasRespawnAmount, Case.RespawnAmount);
        URZ_SpawnPointComponent* Point = SpawnPoint(Type)->SpawnPointComponent;
        ASSERT_TRUE(Point->IsRegisteredSpawnPoint());
        EXPECT_EQ(Point->SpawnPointState.Charges, Case.bHasRespawnAmount ? Case.RespawnAmount : -1);
        // Attached after the point has registered, so the broadcasts of the registration itself
        // are not part of the four counted below.
        USpawnPointTestListener* Listener = Listen();
        Point->OnStateChanged.AddDynamic(Listener, &USpawnPointTestListener::HandleState);
        for (int32 Use = 0; Use < 4; ++Use)
        {
            Point->ConsumeSpawnPointCharge();
            EXPECT_EQ(Point->SpawnPointState.Charges, Case.After[Use]) << "use " << Use;
            // The entry holds a copy of the state, so a use has to reach both the component and
            // the list; clients learn of spawn points in unloaded levels from the list alone.
            const FRZ_SpawnPointEntry* Entry = Registry()->GetMutableList().FindEntry(Point);
            ASSERT_NE(Entry, nullptr);
            EXPECT_EQ(Entry->SpawnPointState.Charges, Case.After[Use]) << "use " << Use;
            EXPECT_EQ(Point->IsAvailableForIdentity(nullptr), Case.bAvailableAfter[Use]) << "use " << Use;
        }
        EXPECT_EQ(Listener->ListUpdates, 4) << "every consumption tells the list's listeners, also when nothing changed";
        EXPECT_EQ(Listener->StateChanges, 4);
        Registry()->StopListeningForSpawnPointListUpdates(Listener);
    }
}

TEST_F(FSpawnPointComponentTest, RegistrationListsTheEntryUnderTheSaveGuidAndBroadcastsTwice)
{
    // Attached before the spawn, as the broadcasts to be counted happen while the actor finishes
    // spawning.
    USpawnPointTestListener* Listener = Listen();
    const FGameplayTag Type = Tag(TEXT("SpawnPoint.Test.Bed"));
    ARZ_SpawnPointProviderActor* Actor = SpawnPoint(Type, FVector(100.0, 200.0, 300.0));
    URZ_SpawnPointComponent* Point = Actor->SpawnPointComponent;

    ASSERT_TRUE(Point->IsRegisteredSpawnPoint());
    // The identity in the list is the guid under which the save subsystem knows the component, not
    // a separate one. That is why a load that changes this guid has to register the point again.
    const FGuid SaveGuid = URZ_SaveSubsystem::Get()->FindGuidByObject(Point);
    ASSERT_TRUE(SaveGuid.IsValid());
    EXPECT_EQ(Point->GetReferenceIdentity(), SaveGuid);
    EXPECT_EQ(Point->SpawnPointState.Location, FVector(100.0, 200.0, 300.0));
    EXPECT_EQ(Point->SpawnPointState.Charges, -1) << "no data asset for the type";
    EXPECT_EQ(Listener->ListUpdates, 2) << "once when listed, once when the observation saw the publication";
    EXPECT_EQ(StatusOf(SaveGuid), ERZ_ReferenceStatus::Available);
    EXPECT_TRUE(Point->IsReferenceCurrent());

    const TArray<FRZ_SpawnPointEntry> Entries = Registry()->GetSpawnPointList();
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].SpawnPointTag, Type);
    EXPECT_EQ(Entries[0].ActorClass.Get(), ARZ_SpawnPointProviderActor::StaticClass());
    // The true argument strips the prefix the engine may put before a level name, as for play in
    // editor, so the entry carries the plain map name.
    EXPECT_EQ(Entries[0].Map, FName(UGameplayStatics::GetCurrentLevelName(World(), true)));
    EXPECT_EQ(URZ_SpawnPointBlueprintFunctionLibrary::GetEntryReferenceIdentity(Entries[0]), SaveGuid);
    EXPECT_EQ(URZ_SpawnPointBlueprintFunctionLibrary::ResolveEntry(World(), Entries[0]), Point);
    EXPECT_TRUE(Registry()->IsObserving(SaveGuid));

    // A second call changes nothing.
    Point->AddSpawnPoint();
    EXPECT_EQ(Registry()->GetSpawnPointList().Num(), 1);
}

TEST_F(FSpawnPointComponentTest, APointWithoutATypeNeverRegisters)
{
    // An invalid tag stops the registration but not the state: it is initialized all the same.
    // Asking again through AddSpawnPoint does not get round the missing type.
    URZ_SpawnPointComponent* Point = SpawnPoint(FGameplayTag())->SpawnPointComponent;
    EXPECT_TRUE(Point->SpawnPointState.bInitialized);
    EXPECT_FALSE(Point->IsRegisteredSpawnPoint());
    Point->AddSpawnPoint();
    EXPECT_FALSE(Point->IsRegisteredSpawnPoint());
    EXPECT_TRUE(Registry()->GetSpawnPointList().IsEmpty());
}

TEST_F(FSpawnPointComponentTest, AnOwnedPointServesOnlyItsOwnerAndOwnersOfOtherWorldsAreRefused)
{
    URZ_SpawnPointComponent* Point = SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")))->SpawnPointComponent;
    // The game state as outer places both owners in this world, which is what SetSpawnPointOwner
    // looks at. Two objects of the same class are enough to show that owners are compared by
    // object and not by type.
    USpawnPointTestOwner* Owner = NewObject<USpawnPointTestOwner>(World()->GetGameState());
    USpawnPointTestOwner* Other = NewObject<USpawnPointTestOwner>(World()->GetGameState());
    EXPECT_TRUE(Point->IsAvailableForIdentity(nullptr)) << "unowned: open to anyone, also to none";
    EXPECT_TRUE(Point->IsAvailableForIdentity(Other));

    ASSERT_TRUE(Point->SetSpawnPointOwner(Owner));
    EXPECT_EQ(Point->GetSpawnPointOwner(), Owner);
    EXPECT_EQ(Registry()->GetMutableList().FindEntry(Point)->SpawnPointState.Owner.Get(), Owner);
    EXPECT_TRUE(Point->IsAvailableForIdentity(Owner));
    EXPECT_FALSE(Point->IsAvailableForIdentity(Other));
    // An owned point is closed to a caller without an identity too, although the same call
    // succeeded while the point had no owner.
    EXPECT_FALSE(Point->IsAvailableForIdentity(nullptr));

    // An owner outside this world (its outer is in no world).
    USpawnPointTestOwner* Stranger = NewObject<USpawnPointTestOwner>(GetTransientPackage());
    EXPECT_FALSE(Point->SetSpawnPointOwner(Stranger));
    // A refused owner changes nothing: the component and its entry both keep the earlier one, so
    // the two cannot drift apart.
    EXPECT_EQ(Point->GetSpawnPointOwner(), Owner);
    EXPECT_EQ(Registry()->GetMutableList().FindEntry(Point)->SpawnPointState.Owner.Get(), Owner);

    // Null is a valid argument that clears the owner and opens the point to everyone again. It is
    // not refused like an owner from another world.
    ASSERT_TRUE(Point->SetSpawnPointOwner(nullptr));
    EXPECT_EQ(Point->GetSpawnPointOwner(), nullptr);
    EXPECT_EQ(Registry()->GetMutableList().FindEntry(Point)->SpawnPointState.Owner.Get(), nullptr);
    EXPECT_TRUE(Point->IsAvailableForIdentity(Other));

    const FText Name = FText::FromString(TEXT("Moss bed"));
    Point->SetSpawnPointName(Name);
    EXPECT_EQ(Point->SpawnPointState.Name.ToString(), TEXT("Moss bed"));
    EXPECT_EQ(Registry()->GetMutableList().FindEntry(Point)->SpawnPointState.Name.ToString(), TEXT("Moss bed"));
}

// A point may move its own entry to another map, but it cannot take over a different identity or
// lose its map name.
TEST_F(FSpawnPointComponentTest, PublishingAReferenceTakesOnlyTheOwnIdentityWithAMap)
{
    URZ_SpawnPointComponent* Point = SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")))->SpawnPointComponent;
    const FGuid Own = Point->GetReferenceIdentity();
    struct FCase
    {
        const TCHAR* Name;
        FGuid Reference;
        FName Map;
        bool bAccepted;
    };
    // The order matters, because all cases use the same point: the accepted one changes the
    // entry's map and so comes last, while the refused ones are compared with the map from before
    // the loop.
    const FCase Cases[] = {
        {TEXT("another identity"), FGuid(1, 2, 3, 4), FName(TEXT("Elsewhere")), false},
        {TEXT("the zero identity"), FGuid(), FName(TEXT("Elsewhere")), false},
        {TEXT("no map"), Own, NAME_None, false},
        {TEXT("its own identity and a map"), Own, FName(TEXT("Elsewhere")), true},
    };
    const FName Before = Registry()->GetMutableList().FindEntry(Point)->Map;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Point->PublishPersistentReference(Case.Reference, Case.Map), Case.bAccepted);
        const FName Map = Registry()->GetMutableList().FindEntry(Point)->Map;
        EXPECT_EQ(Map, Case.bAccepted ? FName(TEXT("Elsewhere")) : Before);
    }
}

TEST_F(FSpawnPointComponentTest, RegistrationWaitsForTheRestoreBarrierOfItsLevel)
{
    ULevelStreamingDynamic* Streaming = StreamLevel(TEXT("CampA"));
    ASSERT_NE(Streaming, nullptr);
    URZ_RestoreBarrierSubsystem* Barrier = World()->GetSubsystem<URZ_RestoreBarrierSubsystem>();
    // The level has to be pending before the point is spawned into it, as the point would
    // otherwise register during its spawn and there would be nothing to wait for.
    Barrier->RegisterPendingLevel(Streaming);
    URZ_SpawnPointComponent* Point = SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")), FVector::ZeroVector, Streaming->GetLoadedLevel())->SpawnPointComponent;
    // The barrier works per level, so the test holds only if the actor really landed in the
    // streamed level and not in the persistent one.
    ASSERT_EQ(Point->GetOwner()->GetLevel(), Streaming->GetLoadedLevel());

    EXPECT_FALSE(Point->IsRegisteredSpawnPoint());
    EXPECT_TRUE(Registry()->GetSpawnPointList().IsEmpty());
    // The point has no owner and unlimited charges, which would normally open it to anyone. Being
    // unregistered is enough to keep it closed.
    EXPECT_FALSE(Point->IsAvailableForIdentity(nullptr));
    Point->ConsumeSpawnPointCharge();
    EXPECT_EQ(Point->SpawnPointState.Charges, -1);

    Barrier->MarkLevelRestored(Streaming, true);
    // Registration follows within the call to MarkLevelRestored; no tick is needed between the
    // two.
    ASSERT_TRUE(Point->IsRegisteredSpawnPoint());
    ASSERT_EQ(Registry()->GetSpawnPointList().Num(), 1);
    EXPECT_EQ(Registry()->GetSpawnPointList()[0].GetIdentity(), Point->GetReferenceIdentity());
    EXPECT_TRUE(Point->IsAvailableForIdentity(nullptr));
}

TEST_F(FSpawnPointComponentTest, AfterStreamingOutTheEntryStaysAndResolvesToNoneWhileDestructionRemovesIt)
{
    ULevelStreamingDynamic* Streaming = StreamLevel(TEXT("CampB"));
    ASSERT_NE(Streaming, nullptr);
    const FGameplayTag Type = Tag(TEXT("SpawnPoint.Test.Bed"));
    URZ_SpawnPointComponent* Streamed = SpawnPoint(Type, FVector::ZeroVector, Streaming->GetLoadedLevel())->SpawnPointComponent;
    ARZ_SpawnPointProviderActor* Kept = SpawnPoint(Type, FVector(50.0, 0.0, 0.0));
    // Both identities are copied while the components exist. The streamed component goes away with
    // its level, so from then on the test may look it up by identity but not use the pointer.
    const FGuid StreamedId = Streamed->GetReferenceIdentity();
    const FGuid KeptId = Kept->SpawnPointComponent->GetReferenceIdentity();
    ASSERT_EQ(Registry()->GetSpawnPointList().Num(), 2);
    USpawnPointTestListener* Listener = Listen();

    Streaming->SetShouldBeLoaded(false);
    Streaming->SetShouldBeVisible(false);
    // Unloading a level is spread over frames, so the world is ticked until the level is gone. The
    // limit of 16 turns a level that never unloads into a failed assertion instead of an endless
    // loop.
    for (int32 Frame = 0; Frame < 16 && Streaming->GetLoadedLevel(); ++Frame) Tick();
    ASSERT_EQ(Streaming->GetLoadedLevel(), nullptr);

    const TArray<FRZ_SpawnPointEntry> Entries = Registry()->GetSpawnPointList();
    ASSERT_EQ(Entries.Num(), 2) << "a level that only streamed out keeps its spawn points listed";
    const FRZ_SpawnPointEntry* StreamedEntry = Entries.FindByPredicate([&](const FRZ_SpawnPointEntry& E) { return E.GetIdentity() == StreamedId; });
    ASSERT_NE(StreamedEntry, nullptr);
    // The entry outlives the component it describes, so code that walks the list has to expect
    // null from ResolveEntry.
    EXPECT_EQ(URZ_SpawnPointBlueprintFunctionLibrary::ResolveEntry(World(), *StreamedEntry), nullptr);
    EXPECT_EQ(StatusOf(StreamedId), ERZ_ReferenceStatus::Unavailable);
    EXPECT_GE(Listener->ListUpdates, 1) << "the availability change reached the listeners";
    // The observation goes on while the spawn point is unloaded, because it is what tells the
    // listeners when availability changes again. It ends only with the entry, as the destroyed
    // point shows below.
    EXPECT_TRUE(Registry()->IsObserving(StreamedId));

    // Destroying an actor takes its entry away and removes the reference for good.
    Kept->Destroy();
    ASSERT_EQ(Registry()->GetSpawnPointList().Num(), 1);
    EXPECT_EQ(Registry()->GetSpawnPointList()[0].GetIdentity(), StreamedId);
    EXPECT_EQ(StatusOf(KeptId), ERZ_ReferenceStatus::Removed);
    EXPECT_FALSE(Registry()->IsObserving(KeptId));
}

TEST_F(FSpawnPointComponentTest, APublicationRefusedDuringRegistrationLeavesThePointUnregisteredAndSaysSo)
{
    // A listener that withdraws the new binding while the entry is being listed.
    URZ_SpawnPointComponent* Seen = nullptr;
    Registry()->OnSpawnPointListUpdated.AddLambda([&](const TArray<FRZ_SpawnPointEntry>& Entries) {
        // Seen is still null until the actor exists, and the list is empty when the failed
        // registration has taken its entry out again. In both cases there is no binding to
        // withdraw.
        if (!Seen || Entries.IsEmpty()) return;
        // Registration lists the entry first and publishes the reference after it. Withdrawing the
        // binding during the broadcast in between makes the publication fail at a point where the
        // entry is already visible, so the registration has to undo its own work.
        URZ_ReferenceSubsystem::Get(World())->Withdraw(Seen->GetBinding());
    });
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Actor = World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), FVector::ZeroVector,
                                                                                         FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Actor, nullptr);
    Seen = Actor->SpawnPointComponent;
    Seen->DefaultSpawnPointTag = Tag(TEXT("SpawnPoint.Test.Bed"));
    // Capturing starts just before the step that registers the point, so the single message
    // expected below comes from that step.
    FLogCapture Capture;
    Actor->FinishSpawning(FTransform::Identity);

    EXPECT_FALSE(Seen->IsRegisteredSpawnPoint());
    EXPECT_TRUE(Registry()->GetSpawnPointList().IsEmpty());
    // Undoing the entry must end its observation too, or the registry would go on watching an
    // identity that it no longer lists.
    EXPECT_EQ(Registry()->GetNumReferenceObservations(), 0);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(LogRZPlayerStart.GetCategoryName());
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Verbosity, ELogVerbosity::Warning);
    EXPECT_TRUE(Messages[0].Message.Contains(TEXT("could not be published")));
}

TEST_F(FSpawnPointComponentTest, ALoadThatChangesTheSaveGuidReplacesTheEntry)
{
    URZ_SpawnPointComponent* Point = SpawnPoint(Tag(TEXT("SpawnPoint.Test.Bed")))->SpawnPointComponent;
    Point->ConsumeSpawnPointCharge();
    const FGuid Old = Point->GetReferenceIdentity();
    const FGuid New(0x51, 0x52, 0x53, 0x54);
    // The save subsystem must know the new guid before the handler runs, since the point takes its
    // identity from there when it registers again.
    URZ_SaveSubsystem::Get()->UpdateObjectGuid(Point, New);

    // The spawn point's save handler runs after the load applied its record.
    URZ_SpawnPointComponent_SaveLoadHandler* Handler = NewObject<URZ_SpawnPointComponent_SaveLoadHandler>();
    // The record is empty, so what follows comes from the changed guid and not from any loaded
    // field.
    Handler->OnLoaded(Point, MakeShared<FJsonObject>());
    ASSERT_TRUE(Point->IsRegisteredSpawnPoint());
    EXPECT_EQ(Point->GetReferenceIdentity(), New);
    const TArray<FRZ_SpawnPointEntry> Entries = Registry()->GetSpawnPointList();
    // One entry, not two: the one under the old identity has to go, or the same point would be
    // listed twice and the old identity would never resolve again.
    ASSERT_EQ(Entries.Num(), 1);
    EXPECT_EQ(Entries[0].GetIdentity(), New);
    EXPECT_EQ(StatusOf(New), ERZ_ReferenceStatus::Available);
    EXPECT_FALSE(Registry()->IsObserving(Old));
    EXPECT_TRUE(Registry()->IsObserving(New));

    // Unchanged identity: the entry is updated in place.
    const int32 ReplicationID = Registry()->GetMutableList().Entries[0].ReplicationID;
    Point->ReregisterSpawnPoint();
    ASSERT_EQ(Registry()->GetSpawnPointList().Num(), 1);
    // The fast array serializer matches items on clients by ReplicationID. Keeping the id makes
    // this a change of a known item; a new id would reach clients as a removal and an addition.
    EXPECT_EQ(Registry()->GetMutableList().Entries[0].ReplicationID, ReplicationID);
}

TEST_F(FSpawnPointComponentTest, AMissingProviderClassWarnsAndKeepsThePointUnregistered)
{
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Actor = World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), FVector::ZeroVector,
                                                                                         FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Actor, nullptr);
    Actor->SpawnPointComponent->DefaultSpawnPointTag = Tag(TEXT("SpawnPoint.Test.Bed"));
    // The component has a provider class by default, as the other tests register without setting
    // one, so it has to be cleared before the spawn finishes.
    Actor->SpawnPointComponent->SpawnPointProviderClass = nullptr;
    FLogCapture Capture;
    Actor->FinishSpawning(FTransform::Identity);
    EXPECT_FALSE(Actor->SpawnPointComponent->IsRegisteredSpawnPoint());
    EXPECT_EQ(Actor->SpawnPointComponent->GetSpawnPoint(), nullptr);
    const TArray<FCapturedLogMessage> Messages = Capture.GetMessages(LogRZPlayerStart.GetCategoryName());
    // Exactly one warning: a point without a provider stops there and does not go on to a
    // publication that would log a second message.
    ASSERT_EQ(Messages.Num(), 1);
    EXPECT_EQ(Messages[0].Message, FString::Printf(TEXT("InitializeSpawnPointProvider: SpawnPointProviderClass is not set on %s. Cannot initialize SpawnPointProvider."),
                                                   *Actor->GetName()));
}

TEST_F(FSpawnPointComponentTest, ALoadedStateIsKeptAtBeginPlayAndListedAsLoaded)
{
    const FGameplayTag Type = Tag(TEXT("SpawnPoint.Test.Loaded"));
    // The asset's 5 differs from the loaded 2, so a state that was initialized afresh at begin
    // play would show up.
    AddDataAsset(Type, true, 5);
    FActorSpawnParameters Parameters;
    Parameters.bDeferConstruction = true;
    ARZ_SpawnPointProviderActor* Actor = World()->SpawnActor<ARZ_SpawnPointProviderActor>(ARZ_SpawnPointProviderActor::StaticClass(), FVector(5.0, 0.0, 0.0),
                                                                                         FRotator::ZeroRotator, Parameters);
    ASSERT_NE(Actor, nullptr);
    URZ_SpawnPointComponent* Point = Actor->SpawnPointComponent;
    Point->DefaultSpawnPointTag = Type;
    // What a load applies before play begins.
    Point->SpawnPointState.Charges = 2;
    Point->SpawnPointState.Name = FText::FromString(TEXT("Old burrow"));
    Point->SpawnPointState.Location = FVector(-7.0, 8.0, 9.0);
    // This flag is what makes begin play leave the state alone. Without it the charges would
    // become the asset's 5 and the location that of the actor, (5, 0, 0).
    Point->SpawnPointState.bInitialized = true;
    Actor->FinishSpawning(FTransform(FVector(5.0, 0.0, 0.0)));

    EXPECT_EQ(Point->SpawnPointState.Charges, 2) << "not the data asset's 5";
    EXPECT_EQ(Point->SpawnPointState.Location, FVector(-7.0, 8.0, 9.0));
    const FRZ_SpawnPointEntry* Entry = Registry()->GetMutableList().FindEntry(Point);
    // The entry is built from the loaded state, so the list shows the 2 remaining charges and the
    // loaded name from the start.
    ASSERT_NE(Entry, nullptr);
    EXPECT_EQ(Entry->SpawnPointState.Charges, 2);
    EXPECT_EQ(Entry->SpawnPointState.Name.ToString(), TEXT("Old burrow"));

    // The state is what the save keeps of the component.
    for (const TCHAR* Field : {TEXT("Charges"), TEXT("Name"), TEXT("Location"), TEXT("Owner"), TEXT("bInitialized")})
    {
        const FProperty* Property = FRZ_SpawnPointState::StaticStruct()->FindPropertyByName(FName(Field));
        ASSERT_NE(Property, nullptr) << Field;
        // An Unreal archive in save-game mode skips properties without this flag, so a field that
        // lost it would quietly return to its default after a load. For Charges that would be -1,
        // which turns a used-up point into an unlimited one.
        EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_SaveGame)) << Field;
    }
    // The flag is needed on the component's member as well: if the struct itself were skipped, the
    // flags on its fields would have no effect.
    EXPECT_TRUE(URZ_SpawnPointComponent::StaticClass()->FindPropertyByName(FName(TEXT("SpawnPointState")))->HasAnyPropertyFlags(CPF_SaveGame));
}
