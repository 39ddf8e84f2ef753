// The Revel subsystem's actor class, taken from the settings or loaded, and its member count.

#include "Async/TaskGraphInterfaces.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Logging/LogCapture.h"
#include "Misc/QueuedThreadPool.h"
#include "Revel/RZ_RevelMember.h"
#include "Revel/RZ_RevelMemberListComponent.h"
#include "GameFramework/Pawn.h"
#include "Pawn/RZ_PlayerStateChangeSource.h"
#include "GameFramework/PlayerState.h"
#include "RZ_CallbackSubsystem.h"
#include "RZ_ObjectReplicationManager.h"
#include "RZ_ReplicatedObject.h"
#include "Revel/RZ_RevelSubsystem.h"
#include "DeveloperSettings/RZ_RevelDeveloperSettings.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"
#include "WorldGenerationTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// The Revel's content class, as a loaded blueprint class would be.
class ARevelTestContentActor : public ARZ_RevelSubsystemActor
{
    DECLARE_CLASS(ARevelTestContentActor, ARZ_RevelSubsystemActor)

public:
    ARevelTestContentActor() = default;
};
}
IMPLEMENT_CLASS(ARevelTestContentActor);

// A member pawn that tells its player state changes, as the game's characters do.
class ARevelTestPawn : public APawn, public IRZ_PlayerStateChangeSource
{
    DECLARE_CLASS(ARevelTestPawn, APawn)

public:
    ARevelTestPawn() = default;

    // Hands out the public delegate itself, so a broadcast made by a test reaches whatever the
    // member bound through the interface.
    FRZ_CharacterPlayerStateChanged& GetOnPlayerStateChange() override { return OnPlayerStateChange; }

    FRZ_CharacterPlayerStateChanged OnPlayerStateChange;
};
IMPLEMENT_CLASS(ARevelTestPawn).Implements<URZ_PlayerStateChangeSource, IRZ_PlayerStateChangeSource>();

// A member's data object that writes down the events it gets, in one journal for the test.
class URevelTestMemberData : public URZ_RevelMemberDataObject
{
    DECLARE_CLASS(URevelTestMemberData, URZ_RevelMemberDataObject)

public:
    // One array for the whole process, shared by the data objects, the component and the list
    // below, so that the order of events across them can be compared. It outlives each test, which
    // is why the members' fixture empties it before and after.
    static TArray<FString>& Journal()
    {
        static TArray<FString> Lines;
        return Lines;
    }
    // Writes the id as it stands during the event, so "init 0 Ada" also proves that the id was
    // given before initialisation. A null owner is written as "-".
    void ReceiveInitialize_Implementation(UObject* WorldContext, AActor* OwnerActor) override
    {
        Journal().Add(FString::Printf(TEXT("init %d %s"), RevelId.Id, OwnerActor ? *OwnerActor->GetName() : TEXT("-")));
    }
    void ReceiveDeinitialize_Implementation(UObject* WorldContext) override { Journal().Add(FString::Printf(TEXT("deinit %d"), RevelId.Id)); }
    void ReceiveRegisterCallbacks_Implementation(URZ_CallbackSubsystem*) override { Journal().Add(FString::Printf(TEXT("callbacks %d"), RevelId.Id)); }
    void ReceiveUnregisterCallbacks_Implementation(URZ_CallbackSubsystem*) override { Journal().Add(FString::Printf(TEXT("no callbacks %d"), RevelId.Id)); }
    // Writes the flag as 1 or 0 and only whether a player state came, so the expected text does
    // not depend on object names.
    void ReceiveOnPlayerStateChanged_Implementation(bool IsPlayerController, APlayerState* InPlayerState) override
    {
        Journal().Add(FString::Printf(TEXT("player state %d %s"), IsPlayerController ? 1 : 0, InPlayerState ? TEXT("set") : TEXT("none")));
    }
};
IMPLEMENT_CLASS(URevelTestMemberData);

// A member component that writes its own script events into the same journal.
class URevelTestMemberComponent : public URZ_RevelMemberComponent
{
    DECLARE_CLASS(URevelTestMemberComponent, URZ_RevelMemberComponent)

public:
    void ReceiveRevelMemberRegistered_Implementation() override { URevelTestMemberData::Journal().Add(FString::Printf(TEXT("joined %d"), RevelId.Id)); }
    // Reads the component's id at the time of the event. It is already back to -1 by then, so the
    // line reads "left -1" whichever id the member had.
    void ReceiveRevelMemberUnregistered_Implementation() override { URevelTestMemberData::Journal().Add(FString::Printf(TEXT("left %d"), RevelId.Id)); }
};
IMPLEMENT_CLASS(URevelTestMemberComponent);

// A member component that asks its list for its own data object while it is being destroyed, before it leaves.
class URevelTestDyingMemberComponent : public URZ_RevelMemberComponent
{
    DECLARE_CLASS(URevelTestDyingMemberComponent, URZ_RevelMemberComponent)

public:
    // The questions come before Super::EndPlay because that call takes the member out of the list.
    // Asked afterwards, the lookup would find nothing for the ordinary reason that the member had
    // left.
    void EndPlay(EEndPlayReason::Type EndPlayReason) override
    {
        const URZ_RevelMemberListComponent* List = GetRevelMemberListComponent();
        // Records that the list was there, that destruction had begun and that the member was
        // still registered. Without this, a null answer in FoundWhileDying would prove nothing.
        bAskedWhileDying = List && IsBeingDestroyed() && IsRegisteredToRevel();
        FoundWhileDying = List ? List->GetRevelMemberDataObjectByComponent(this) : nullptr;
        Super::EndPlay(EndPlayReason);
    }

    bool bAskedWhileDying = false;
    URZ_RevelMemberDataObject* FoundWhileDying = nullptr;
};
IMPLEMENT_CLASS(URevelTestDyingMemberComponent);

// The list's events, in the same journal.
class URevelTestMemberList : public URZ_RevelMemberListComponent
{
    DECLARE_CLASS(URevelTestMemberList, URZ_RevelMemberListComponent)

public:
    void ReceiveRevelMemberRegistered_Implementation(URZ_RevelMemberDataObject* Object) override { Note(TEXT("registered"), Object); }
    void OnRevelMemberUnregistered_Implementation(URZ_RevelMemberDataObject* Object) override { Note(TEXT("leaving"), Object); }
    void ReceiveRevelMemberUnregistered_Implementation(URZ_RevelMemberDataObject* Object) override { Note(TEXT("unregistered"), Object); }

private:
    // Writes -9 for a null object, which cannot be mistaken for a real id from 0 up or for the -1
    // of a component that is not a member.
    static void Note(const TCHAR* What, const URZ_RevelMemberDataObject* Object)
    {
        URevelTestMemberData::Journal().Add(FString::Printf(TEXT("%s %d"), What, Object ? Object->RevelId.Id : -9));
    }
};
IMPLEMENT_CLASS(URevelTestMemberList);

namespace
{
const TCHAR* const ContentPath = TEXT("/Game/Revel/BP_Revel.BP_Revel_C");
const TCHAR* const WrongPath = TEXT("/Game/Revel/BP_NotRevel.BP_NotRevel_C");

// A game world made with the Revel set to its native actor (the setting is restored afterwards); /Game/Revel/ paths load the test's
// content class (BP_Revel) or a class that is no Revel actor (BP_NotRevel).
class FRevelSubsystem : public FWorldGenerationFixture
{
protected:
    void SetUp() override
    {
        // The game's configuration: the native actor.
        Saved = GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor;
        // Must come before the base SetUp, which makes the world: the subsystem takes its actor
        // class from this setting as the world starts.
        Configure(TEXT("/Script/TarnwickGame.RZ_RevelSubsystemActor"));
        FWorldGenerationFixture::SetUp();
        // Answers just the two test paths. Any other path, such as the Missing one used below,
        // gets null from this hook. The returned number is kept because TearDown needs it to
        // remove the hook.
        Hook = AddAssetLoaderHook([](UClass*, const FString& Path) -> UObject* {
            if (Path == ContentPath) return ARevelTestContentActor::StaticClass();
            if (Path == WrongPath) return AActor::StaticClass();
            return nullptr;
        });
        Revel = World->GetSubsystem<URZ_RevelSubsystem>();
        ASSERT_NE(Revel, nullptr);
    }
    void TearDown() override
    {
        RemoveAssetLoaderHook(Hook);
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = Saved;
        FWorldGenerationFixture::TearDown();
    }
    // Changes the setting and nothing else. A subsystem that already holds a class keeps it, so a
    // test that wants the new path used must clear RevelActor and call LoadRevelActorClass.
    static void Configure(const TCHAR* Path)
    {
        GetMutableDefault<URZ_RevelDeveloperSettings>()->RevelActor = TSoftClassPtr<AActor>(FSoftObjectPath(Path));
    }
    // Brings pending loads to their end without ticking the world. The order matters: the pool's
    // threads must be idle first, so that what they queued for the game thread is there to be run
    // by the second call.
    static void FinishLoads()
    {
        GThreadPool->WaitForIdle();
        FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
    }
    int32 RevelActorsInWorld() const
    {
        int32 Count = 0;
        for (TActorIterator<ARZ_RevelSubsystemActor> It(World); It; ++It) ++Count;
        return Count;
    }

    URZ_RevelSubsystem* Revel = nullptr;
    TSoftClassPtr<AActor> Saved;
    int32 Hook = INDEX_NONE;
};
}

TEST_F(FRevelSubsystem, TheConfiguredNativeActorIsTakenAtOnceAndSpawnedWithTheWorld)
{
    EXPECT_EQ(Revel->RevelActor.Get(), ARZ_RevelSubsystemActor::StaticClass());
    ASSERT_NE(Revel->GetActor(), nullptr);
    EXPECT_EQ(Revel->GetActor()->GetClass(), ARZ_RevelSubsystemActor::StaticClass());
    // No handle means that no asynchronous load was started, as the native class was already in
    // memory.
    EXPECT_EQ(Revel->RevelActorLoadHandle, nullptr);
    // A class already held is kept.
    Configure(ContentPath);
    // The setting now names the content class, yet neither the class nor the handle may change,
    // because a held class ends the call early.
    Revel->LoadRevelActorClass();
    EXPECT_EQ(Revel->RevelActor.Get(), ARZ_RevelSubsystemActor::StaticClass());
    EXPECT_EQ(Revel->RevelActorLoadHandle, nullptr);
}

TEST_F(FRevelSubsystem, AClassNotInMemoryIsLoadedAndItsActorSpawnedWhenTheLoadEnds)
{
    // The world has already spawned the native actor, so it is removed and the held class cleared.
    // With a class still held, LoadRevelActorClass would keep it and start no load.
    Revel->GetActor()->Destroy();
    Revel->RevelActor = nullptr;
    Configure(ContentPath);
    Revel->LoadRevelActorClass();
    // Looked at before FinishLoads, while the load is still under way. The class and the actor are
    // checked only after it.
    EXPECT_NE(Revel->RevelActorLoadHandle, nullptr);
    FinishLoads();
    EXPECT_EQ(Revel->RevelActor.Get(), ARevelTestContentActor::StaticClass());
    ASSERT_NE(Revel->GetActor(), nullptr);
    EXPECT_EQ(Revel->GetActor()->GetClass(), ARevelTestContentActor::StaticClass());
}

TEST_F(FRevelSubsystem, ALoadThatGivesNoRevelActorClassWarnsAndSpawnsNothing)
{
    // Once is enough for both cases, since neither may spawn a new actor. GetActor therefore has
    // to stay null to the end of the loop.
    Revel->GetActor()->Destroy();
    const struct
    {
        const TCHAR* Path;
        const TCHAR* Warning;
    } Cases[] = {
        {WrongPath, TEXT("URZ_RevelSubsystem::OnRevelActorLoaded Failed to cast RevelActorClass to UClass: %s")},
        {TEXT("/Game/Revel/Missing.Missing_C"), TEXT("URZ_RevelSubsystem::OnRevelActorLoaded Failed to load asset for : %s")},
    };
    for (const auto& Case : Cases)
    {
        // Cleared for each case so that LoadRevelActorClass really tries the path instead of
        // keeping a class.
        Revel->RevelActor = nullptr;
        Configure(Case.Path);
        // A fresh capture for each case, so that a warning logged for the first path cannot
        // satisfy the check for the second.
        FLogCapture Capture;
        Revel->LoadRevelActorClass();
        FinishLoads();
        EXPECT_EQ(Revel->RevelActor.Get(), nullptr) << Case.Path;
        // The expected text is a format whose %s takes the subsystem's name, so it is filled in
        // here and not in the table. The two warnings tell a loaded class of the wrong kind from a
        // load that gave nothing.
        EXPECT_TRUE(Capture.Contains(FString::Printf(Case.Warning, *Revel->GetName()), ELogVerbosity::Warning)) << Case.Path;
        EXPECT_EQ(Revel->GetActor(), nullptr) << Case.Path;
    }
}

namespace
{
// The Revel's members: actors with a member component, registered at begin play unless told not to.
class FRevelMembers : public FRevelSubsystem
{
protected:
    void SetUp() override
    {
        FRevelSubsystem::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function. Without this check
        // the lines below would go on and use a null Revel.
        if (HasFatalFailure()) return;
        // Emptied after the world is up, so each test's journal starts with its own first member.
        URevelTestMemberData::Journal().Reset();
        ARZ_RevelSubsystemActor* Actor = Cast<ARZ_RevelSubsystemActor>(Revel->GetActor());
        ASSERT_NE(Actor, nullptr);
        List = Actor->RevelMemberListComponent;
        ASSERT_NE(List, nullptr);
        EXPECT_EQ(List->GetFName(), FName(TEXT("RevelMemberListComponent")));
    }
    void TearDown() override
    {
        URevelTestMemberData::Journal().Reset();
        FRevelSubsystem::TearDown();
    }
    // Spawns an actor with a member component and returns the component, already a member if the
    // flag, the class and the world allow it. The actor class and the component class can be
    // changed so that tests may put in a pawn or a component that records events.
    URZ_RevelMemberComponent* SpawnMember(const TCHAR* Name, bool bOnBeginPlay = true, UClass* DataClass = URevelTestMemberData::StaticClass(),
                                          UClass* ActorClass = AActor::StaticClass(), UClass* ComponentClass = URZ_RevelMemberComponent::StaticClass())
    {
        FActorSpawnParameters Parameters;
        Parameters.Name = FName(Name);
        // Construction is deferred because the component is added by hand. The actor must not
        // begin play before the component has its data class and its flag, since registration at
        // begin play reads both.
        Parameters.bDeferConstruction = true;
        AActor* Actor = World->SpawnActor<AActor>(ActorClass, FVector::ZeroVector, FRotator::ZeroRotator, Parameters);
        URZ_RevelMemberComponent* Member = NewObject<URZ_RevelMemberComponent>(Actor, ComponentClass, FName(TEXT("Member")));
        Member->RevelMemberObjectTypeClass = DataClass;
        Member->RegisterToRevelOnBeginPlay = bOnBeginPlay;
        Actor->AddOwnedComponent(Member);
        Member->RegisterComponent();
        // Finishing the spawn lets the actor and its component begin play, so everything the
        // component needs has to be set above this call.
        Actor->FinishSpawning(FTransform());
        return Member;
    }
    static TArray<FString> Journal() { return URevelTestMemberData::Journal(); }

    URZ_RevelMemberListComponent* List = nullptr;
};
}

TEST_F(FRevelMembers, MembersGetIdsInOrderThatAreNeverReused)
{
    URZ_RevelMemberComponent* A = SpawnMember(TEXT("Ada"));
    URZ_RevelMemberComponent* B = SpawnMember(TEXT("Bo"));
    URZ_RevelMemberComponent* C = SpawnMember(TEXT("Cy"));
    EXPECT_EQ(A->GetRevelId().Id, 0);
    EXPECT_EQ(B->GetRevelId().Id, 1);
    EXPECT_EQ(C->GetRevelId().Id, 2);
    EXPECT_TRUE(B->IsRegisteredToRevel());
    EXPECT_EQ(B->GetRevelMemberListComponent(), List);
    ASSERT_NE(B->GetRevelMemberDataObject(), nullptr);
    // The link runs both ways: the component finds its object and the object finds its component.
    EXPECT_EQ(B->GetRevelMemberDataObject()->GetRevelMemberComponent(), B);
    EXPECT_EQ(List->GetRevelMemberDataObjectByComponent(B), B->GetRevelMemberDataObject());
    EXPECT_TRUE(List->IsReplicatedSubObjectRegistered(B->GetRevelMemberDataObject()));

    // Fetched while B is still a member, because the checks after it has left need the object and
    // the list no longer gives it.
    URZ_RevelMemberDataObject* Leaving = B->GetRevelMemberDataObject();
    B->UnregisterFromRevel();
    EXPECT_EQ(B->GetRevelId().Id, -1);
    EXPECT_FALSE(List->IsReplicatedSubObjectRegistered(Leaving));
    EXPECT_FALSE(Leaving->IsGarbage()) << "taken out of replication, not destroyed";
    URZ_RevelMemberComponent* D = SpawnMember(TEXT("Dee"));
    // Ids 0, 1 and 2 were given and 1 has come free, yet the next member gets 3. An id kept by
    // someone after its member left can therefore never point to a newcomer.
    EXPECT_EQ(D->GetRevelId().Id, 3);
    // Four joined and one left, so the count is 3 while the highest id is also 3. The count must
    // not be used to work out the next id.
    EXPECT_EQ(List->GetCount(), 3);
    EXPECT_EQ(List->GetRevelMemberDataObjects().Num(), 3);
    EXPECT_EQ(List->GetRevelMemberDataObjectByRevelId(FRevelId(1)), nullptr);
}

TEST_F(FRevelMembers, JoiningAndLeavingTellTheDataObjectAndTheListInOrder)
{
    URZ_RevelMemberComponent* Member = SpawnMember(TEXT("Ada"));
    const bool bCallbacks = URZ_CallbackSubsystem::Get(World) != nullptr;
    ASSERT_TRUE(bCallbacks) << "the game world has its callback subsystem";
    // Initialisation comes before the callbacks are registered, so the object knows its owner and
    // id by the time it binds to anything.
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("init 0 Ada"), TEXT("callbacks 0")}));
    URevelTestMemberData::Journal().Reset();
    // Destroying the owner is enough to leave; nobody calls UnregisterFromRevel. The events come
    // in the reverse order of joining, callbacks first, and the object still has id 0 in both.
    Member->GetOwner()->Destroy();
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("no callbacks 0"), TEXT("deinit 0")}));
    EXPECT_EQ(List->GetCount(), 0);
}

TEST_F(FRevelMembers, MembershipNeedsAValidClassAnAskAndTheServer)
{
    {
        // In a block of its own, so that the capture covers only the errors expected here and ends
        // before the next part.
        FLogCapture Capture;
        // URZ_ReplicatedObject is a replicated object class but no member data object class, so
        // registration at begin play is refused and the id stays -1.
        URZ_RevelMemberComponent* Odd = SpawnMember(TEXT("Odd"), true, URZ_ReplicatedObject::StaticClass());
        EXPECT_EQ(Odd->GetRevelId().Id, -1);
        // Asks the list directly, past the component, to show that the list itself checks the
        // class and answers with -1.
        EXPECT_EQ(List->RegisterRevelMember(Odd, URZ_ReplicatedObject::StaticClass()).Id, -1);
        EXPECT_TRUE(Capture.Contains(TEXT("URZ_RevelMemberListComponent::RegisterRevelMember: InRevelMemberDataClass is not valid"), ELogVerbosity::Error));
        // The component was never listed, so there is nothing to remove, and the list reports that
        // as an error.
        List->UnregisterRevelMember(Odd);
        EXPECT_TRUE(Capture.Contains(TEXT("URZ_RevelMemberListComponent::UnregisterRevelMember: URZ_RevelMemberDataObject could not be found, hence, no "
                                          "object was removed when unregistering"),
                                     ELogVerbosity::Error));
    }
    URZ_RevelMemberComponent* Later = SpawnMember(TEXT("Later"), false);
    EXPECT_EQ(Later->GetRevelId().Id, -1) << "not registered at begin play";
    // Changing the owner's role is enough to make the component behave as on a client, with no
    // second world or connection needed.
    Later->GetOwner()->SetRole(ROLE_SimulatedProxy);
    Later->RegisterToRevel();
    EXPECT_EQ(Later->GetRevelId().Id, -1) << "a client cannot register";
    Later->GetOwner()->SetRole(ROLE_Authority);
    Later->RegisterToRevel();
    // The first real member gets 0, so neither the refused class nor the refused client attempt
    // used up an id.
    EXPECT_EQ(Later->GetRevelId().Id, 0);
    EXPECT_EQ(List->GetCount(), 1);
}

TEST_F(FRevelMembers, AClientFollowsTheReplicatedArray)
{
    // A client's list: the array arrives with one member added and another gone.
    URevelTestMemberList* Client = NewObject<URevelTestMemberList>(GetTransientPackage());
    // Makes an object with its id already set, as if the id had arrived with it.
    // RegisterRevelMember is never called on this list.
    auto Data = [&](int32 Id) {
        URevelTestMemberData* Object = NewObject<URevelTestMemberData>(Client);
        Object->RevelId = FRevelId(Id);
        return Object;
    };
    URevelTestMemberData* Zero = Data(0);
    URevelTestMemberData* One = Data(1);
    URevelTestMemberData* Two = Data(2);
    Client->RevelMemberDataObjects = {Zero, One};
    // An empty previous array makes both objects newcomers. The events this causes are wiped from
    // the journal below, since only the second change is under test.
    Client->OnRep_RevelMemberDataObjects({});
    // A copy taken before the array is overwritten. OnRep finds who joined and who left by
    // comparing the old array with the new one, so it needs both.
    const TArray<TObjectPtr<URZ_RevelMemberDataObject>> Before = Client->RevelMemberDataObjects;
    URevelTestMemberData::Journal().Reset();
    Client->RevelMemberDataObjects = {Zero, Two};
    Client->OnRep_RevelMemberDataObjects(Before);
    // From {0, 1} to {0, 2}: 2 is new and is announced first, then 1 is announced as leaving and
    // as unregistered. 0 is in both arrays and causes no event.
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("registered 2"), TEXT("leaving 1"), TEXT("unregistered 1")}));
    EXPECT_EQ(Client->GetCount(), 2);
    EXPECT_EQ(Client->GetRevelMemberDataObjectByRevelId(FRevelId(2)), Two);
    EXPECT_EQ(Client->GetRevelMemberDataObjectByRevelId(FRevelId(1)), nullptr);
    EXPECT_TRUE(Client->RevelMemberObjectMap.IsEmpty()) << "clients keep no component map";
}

TEST_F(FRevelMembers, APawnMembersDataObjectFollowsItsPlayerState)
{
    URZ_RevelMemberComponent* Member = SpawnMember(TEXT("Gnome"), true, URevelTestMemberData::StaticClass(), ARevelTestPawn::StaticClass());
    ARevelTestPawn* Gnome = Cast<ARevelTestPawn>(Member->GetOwner());
    ASSERT_NE(Gnome, nullptr);
    ASSERT_TRUE(Member->IsRegisteredToRevel());
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("init 0 Gnome"), TEXT("callbacks 0")})) << "no player state yet: no event";
    APlayerState* State = World->SpawnActor<APlayerState>();
    ASSERT_NE(State, nullptr);
    // Broadcast by hand, without a controller taking the pawn. The member must have bound to the
    // pawn's delegate when it joined, or nothing would be written.
    Gnome->OnPlayerStateChange.Broadcast(Gnome, State);
    // An ASSERT, because the next line reads index 2: two entries from joining and one from the
    // broadcast.
    ASSERT_EQ(Journal().Num(), 3);
    EXPECT_EQ(Journal()[2], TEXT("player state 0 set")) << "not player controlled";
}

TEST_F(FRevelMembers, TheRevelStateAdoptsALoadedObjectOnlyWithAuthority)
{
    ARZ_RevelState* State = World->SpawnActor<ARZ_RevelState>();
    ASSERT_NE(State, nullptr);
    ASSERT_NE(State->GetObjectReplicationManager(), nullptr);
    EXPECT_TRUE(State->bAlwaysRelevant);
    URZ_ReplicatedObject* Loaded = NewObject<URZ_ReplicatedObject>(State);
    // The object starts in the actor's own list of replicated subobjects, so the test can follow
    // it from there to the manager's list.
    State->AddReplicatedSubObject(Loaded);
    State->SetRole(ROLE_SimulatedProxy);
    EXPECT_FALSE(State->TryAdoptLoadedReplicatedObject(Loaded));
    // A refused adoption must change nothing: the object is still registered where it was.
    EXPECT_TRUE(State->IsReplicatedSubObjectRegistered(Loaded));
    State->SetRole(ROLE_Authority);
    // Null is refused even with authority, so this false comes from the argument and not from the
    // role.
    EXPECT_FALSE(State->TryAdoptLoadedReplicatedObject(nullptr));
    EXPECT_TRUE(State->TryAdoptLoadedReplicatedObject(Loaded));
    // Adoption moves the object: it leaves the actor's list and enters the manager's, so that it
    // is not registered in both.
    EXPECT_FALSE(State->IsReplicatedSubObjectRegistered(Loaded));
    EXPECT_TRUE(State->GetObjectReplicationManager()->IsReplicatedSubObjectRegistered(Loaded));
}

TEST_F(FRevelMembers, TheComponentHearsItsOwnJoiningAndLeavingAndWithoutTheRevelActorStaysOut)
{
    URZ_RevelMemberComponent* Member =
        SpawnMember(TEXT("Ada"), true, URevelTestMemberData::StaticClass(), AActor::StaticClass(), URevelTestMemberComponent::StaticClass());
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("init 0 Ada"), TEXT("callbacks 0"), TEXT("joined 0")})) << "the component hears it last";
    URevelTestMemberData::Journal().Reset();
    Member->UnregisterFromRevel();
    // The data object still writes 0 while the component writes -1. The component's id is cleared
    // between the object's last event and the component's own.
    EXPECT_EQ(Journal(), TArray<FString>({TEXT("no callbacks 0"), TEXT("deinit 0"), TEXT("left -1")}));

    // Without the Revel's actor a member finds no list and never joins.
    Revel->GetActor()->Destroy();
    FLogCapture Capture;
    URZ_RevelMemberComponent* Lost = SpawnMember(TEXT("Bo"));
    // The error must come from joining at begin play, as nothing has called RegisterToRevel on
    // this member yet.
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_RevelMemberComponent::TryInitialize: RevelSubsystemActor does not exit, which is always should"),
                                 ELogVerbosity::Error));
    EXPECT_EQ(Lost->GetRevelId().Id, -1);
    EXPECT_EQ(Lost->GetRevelMemberListComponent(), nullptr);
    EXPECT_EQ(Lost->GetRevelMemberDataObject(), nullptr);
    // Asking again by hand has to end the same way: with no list found at begin play, the call
    // leaves the id at -1.
    Lost->RegisterToRevel();
    EXPECT_EQ(Lost->GetRevelId().Id, -1);
    // A destroyed actor's objects stay in memory until garbage is collected, so the list can still
    // be asked here. It is empty because the first member left earlier.
    EXPECT_EQ(List->GetCount(), 0);
}

TEST_F(FRevelMembers, ALeavingMemberTakesOnlyItsObjectOutAndTheOthersKeepTheirOrder)
{
    URZ_RevelMemberComponent* A = SpawnMember(TEXT("Ada"));
    URZ_RevelMemberComponent* B = SpawnMember(TEXT("Bo"));
    URZ_RevelMemberComponent* C = SpawnMember(TEXT("Cy"));
    URZ_RevelMemberComponent* D = SpawnMember(TEXT("Dee"));
    // The objects are noted before anyone leaves, so the comparison shows that the same ones
    // remain and not equal replacements.
    URZ_RevelMemberDataObject* DataA = A->GetRevelMemberDataObject();
    URZ_RevelMemberDataObject* DataC = C->GetRevelMemberDataObject();
    URZ_RevelMemberDataObject* DataD = D->GetRevelMemberDataObject();
    B->UnregisterFromRevel();
    // The second of four is taken out because that tells the ways of removing apart. Filling the
    // gap with the last entry would give A, D, C; the order here must be A, C, D.
    EXPECT_EQ(List->GetRevelMemberDataObjects(), (TArray<URZ_RevelMemberDataObject*>{DataA, DataC, DataD}));
}

TEST_F(FRevelMembers, AMemberListedWithoutAComponentGetsAnIdButNoInitialisation)
{
    // Registration looks only at the class; a missing component skips the object's initialisation.
    const FRevelId Id = List->RegisterRevelMember(nullptr, URevelTestMemberData::StaticClass());
    EXPECT_EQ(Id.Id, 0);
    EXPECT_EQ(List->GetCount(), 1);
    URZ_RevelMemberDataObject* Object = List->GetRevelMemberDataObjectByRevelId(Id);
    ASSERT_NE(Object, nullptr);
    EXPECT_EQ(Object->GetRevelMemberComponent(), nullptr);
    // The object class writes each event to the journal, so an empty journal proves that neither
    // initialisation nor the registering of callbacks ran.
    EXPECT_TRUE(Journal().IsEmpty()) << "no initialisation events without a component";
    // The entry without a component used id 0 like any other member, so the next one gets 1.
    EXPECT_EQ(SpawnMember(TEXT("Ada"))->GetRevelId().Id, 1);
}

TEST_F(FRevelMembers, AMemberOutsideAnyWorldFindsNoRevelSubsystemAndSaysSo)
{
    // A member that begins play with no world finds no Revel subsystem: it says so and stays out.
    URZ_RevelMemberComponent* Stray = NewObject<URZ_RevelMemberComponent>(GetTransientPackage());
    Stray->RevelMemberObjectTypeClass = URevelTestMemberData::StaticClass();
    Stray->RegisterToRevelOnBeginPlay = true;
    FLogCapture Capture;
    // Called directly, since there is no actor or world to start play for it.
    Stray->BeginPlay();
    EXPECT_TRUE(Capture.Contains(TEXT("URZ_RevelMemberComponent::TryInitialize: RevelSubsystem does not exit, which is always should"),
                                 ELogVerbosity::Error));
    EXPECT_EQ(Stray->GetRevelId().Id, -1);
    EXPECT_EQ(Stray->GetRevelMemberListComponent(), nullptr);
    EXPECT_EQ(List->GetCount(), 0);
    // Closes the BeginPlay made by hand. Ending play must also work for a component that never
    // found a list.
    Stray->EndPlay(EEndPlayReason::Destroyed);
}

TEST_F(FRevelMembers, AComponentBeingDestroyedHasNoDataObjectInTheList)
{
    URZ_RevelMemberComponent* Member =
        SpawnMember(TEXT("Ada"), true, URevelTestMemberData::StaticClass(), AActor::StaticClass(), URevelTestDyingMemberComponent::StaticClass());
    ASSERT_TRUE(Member->IsRegisteredToRevel());
    // The lookup works before destruction begins, so the null found later comes from the
    // component's dying and not from a missing entry.
    ASSERT_NE(List->GetRevelMemberDataObjectByComponent(Member), nullptr);
    auto* Dying = static_cast<URevelTestDyingMemberComponent*>(Member);
    // Runs the EndPlay override above, which asks its questions first and then leaves the list.
    Member->DestroyComponent();
    ASSERT_TRUE(Dying->bAskedWhileDying) << "still a member while it is being destroyed";
    // The member was still registered, as the line above proves, yet the lookup by component gives
    // null once the component is being destroyed.
    EXPECT_EQ(Dying->FoundWhileDying, nullptr);
    EXPECT_EQ(List->GetCount(), 0);
}
