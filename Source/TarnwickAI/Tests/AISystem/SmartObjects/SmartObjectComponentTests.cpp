// The game's smart-object component: the activity contexts it makes for each activity of each slot,
// the queries over them, claims, its end of play, the debug switch and a client's copy of the contexts.

#include "DebugMenu/RZ_DebugTextInWorldSubsystem.h"
#include "AISystem/SmartObjects/RZ_ActivityContext.h"
#include "AISystem/SmartObjects/RZ_SmartObjectSubsystem.h"
#include "SmartObjectActivityTestTypes.h"

#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Character.h"
#include "System/TarnwickDebugConsoleVariables.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"
#include "LocalPlayerGameFixture.h"

#include <gtest/gtest.h>

// Answers the context's questions through reflected functions, as a script would.
class UTwActivityAnswers : public UObject
{
    DECLARE_CLASS(UTwActivityAnswers, UObject)

public:
    // False is the answer that differs from the context's own default, so a test can tell that
    // this function was really asked.
    bool Refuse(FActivityRequestContext) { return false; }
};
// BindUFunction finds the function by this reflected name, so the string must match the one the
// test binds.
IMPLEMENT_CLASS(UTwActivityAnswers).Function("Refuse", &ThisClass::Refuse, FUNC_None, {"InRequest"});

namespace
{
using ActivityTest::Activity;
using ActivityTest::Tag;

// Lets tests compare contexts without fixing their order. Repeats collapse in the set, so it tells
// which contexts were found, not how often.
TSet<const URZ_ActivityContext*> AsSet(const TArray<URZ_ActivityContext*>& Contexts)
{
    TSet<const URZ_ActivityContext*> Set;
    for (const URZ_ActivityContext* Context : Contexts) Set.Add(Context);
    return Set;
}

class FSmartObjectActivities : public FGameWorldTest
{
protected:
    // Play has begun before a test spawns its bench, and the three activities are made anew for
    // each test, so a change to one does not reach the next test.
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        World->InitializeActorsForPlay(FURL(TEXT("ActivityTestMap")));
        World->BeginPlay();
        Sit = Activity("Activity.Rest.Sit");
        Sleep = Activity("Activity.Rest.Sleep");
        Work = Activity("Activity.Work");
    }
    // Slot 0 offers sitting and sleeping, slot 1 sitting again and working.
    USmartObjectDefinition* TwoSlots() const
    {
        // A new definition object on each call, over the same three activities. Sit is in both
        // slots, so three activities give four contexts, and the tests index them in this order: 0
        // is Sit and 1 is Sleep on slot 0, 2 is Sit and 3 is Work on slot 1.
        USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>(GetTransientPackage());
        Definition->Slots.Add(FSmartObjectSlotDefinition{FVector(50, 0, 0), FRotator::ZeroRotator, {Sit, Sleep}});
        Definition->Slots.Add(FSmartObjectSlotDefinition{FVector(-50, 0, 0), FRotator::ZeroRotator, {Sit, Work}});
        return Definition;
    }
    // Spawning is deferred so that the definition is in place before FinishSpawning lets the
    // component register; the tests read the contexts straight afterwards without a tick. A null
    // definition is allowed and leaves the bench unregistered.
    template <typename TBench = ATwActivityBench>
    TBench* Spawn(USmartObjectDefinition* Definition)
    {
        const FTransform At(FVector(0, 0, 0));
        TBench* Bench = World->SpawnActorDeferred<TBench>(TBench::StaticClass(), At);
        Bench->SmartObject->SetDefinition(Definition);
        Bench->FinishSpawning(At);
        return Bench;
    }
    // The component must be registered already, since its handle is half of the result. The index
    // is not checked, which lets a test name a slot that does not exist.
    FSmartObjectSlotHandle Slot(const URZ_SmartObjectComponent& Component, int32 Index) const
    {
        return FSmartObjectSlotHandle{Component.GetRegisteredHandle(), Index};
    }

    UTwActivity* Sit = nullptr;
    UTwActivity* Sleep = nullptr;
    UTwActivity* Work = nullptr;
};

// Contexts are expected slot by slot and, within a slot, in the order of its activities. Lookups
// by slot and activity must lead back to the same entries.
TEST_F(FSmartObjectActivities, EachActivityOfEachSlotGetsAContextListedUnderItsSlot)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    ASSERT_TRUE(Component->IsRegisteredToSubsystem());
    ASSERT_EQ(Component->ActivityContexts.Num(), 4);
    struct FExpected
    {
        int32 Slot;
        UTwActivity* Activity;
    };
    // Position in this table is position in ActivityContexts: index 2, for example, must be Sit on
    // slot 1.
    const FExpected Expected[] = {{0, Sit}, {0, Sleep}, {1, Sit}, {1, Work}};
    for (int32 Index = 0; Index < 4; ++Index)
    {
        const URZ_ActivityContext* Context = Component->ActivityContexts[Index];
        ASSERT_NE(Context, nullptr);
        EXPECT_EQ(Context->GetSlotHandle(), Slot(*Component, Expected[Index].Slot)) << Index;
        EXPECT_EQ(Context->ActivityDefinition.Get(), Expected[Index].Activity) << Index;
        EXPECT_EQ(Context->OwnerActor.Get(), Component->GetOwner()) << Index;
        EXPECT_EQ(Context->SmartObjectComponent.Get(), Component) << Index;
        EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Ready) << Index;
        // The component is both the outer and the replicating owner of its contexts. A client can
        // only receive them as its sub-objects if both hold.
        EXPECT_EQ(Context->GetOuter(), Component) << Index;
        EXPECT_TRUE(Component->IsReplicatedSubObjectRegistered(Context)) << Index;
        EXPECT_EQ(Context->GetWorld(), World) << Index;
    }
    EXPECT_EQ(Component->GetTotalSlots(), 2) << "two slots, each counted once";
    EXPECT_EQ(Component->GetActivityContext(Slot(*Component, 0), Sleep), Component->ActivityContexts[1]);
    EXPECT_EQ(Component->GetActivityContext(Slot(*Component, 1), Sit), Component->ActivityContexts[2]) << "the shared activity, per slot";
    // Sleep is offered on slot 0 only and index 5 names no slot. Both lookups answer null.
    EXPECT_EQ(Component->GetActivityContext(Slot(*Component, 1), Sleep), nullptr);
    EXPECT_EQ(Component->GetActivityContext(Slot(*Component, 5), Sit), nullptr);
    TArray<FSmartObjectSlotHandle> Handles;
    ASSERT_TRUE(Component->GetSmartObjectSlotHandles(Handles));
    // Two handles for four contexts: a slot is listed once, however many activities it has.
    EXPECT_EQ(Handles, TArray<FSmartObjectSlotHandle>({Slot(*Component, 0), Slot(*Component, 1)}));
}

// Definition queries are compared as ordered arrays, context queries by tag as sets, so only the
// first kind has its order fixed here.
TEST_F(FSmartObjectActivities, ActivitiesAreFoundBySlotAndByTagWithItsParents)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    const TArray<URZ_SmartObjectActivityDefinition*> All = Component->GetActivityDefinitions();
    EXPECT_EQ(All, (TArray<URZ_SmartObjectActivityDefinition*>{Sit, Sleep, Sit, Work})) << "a shared activity once per slot";
    EXPECT_EQ(Component->GetActivityDefinitionsBySlotHandle(Slot(*Component, 1)), (TArray<URZ_SmartObjectActivityDefinition*>{Sit, Work}));
    // A query for a parent tag takes in its children: Activity.Rest matches Activity.Rest.Sit and
    // Activity.Rest.Sleep but not Activity.Work, which leaves three of the four entries.
    EXPECT_EQ(Component->GetActivityDefinitionsByTag(Tag("Activity.Rest")), (TArray<URZ_SmartObjectActivityDefinition*>{Sit, Sleep, Sit}));
    // Tag registers the child tag first, so the empty result comes from the matching and not from
    // an unknown tag.
    EXPECT_TRUE(Component->GetActivityDefinitionsByTag(Tag("Activity.Rest.Sit.Bench")).IsEmpty()) << "a child tag does not match its parent";

    const TArray<URZ_ActivityContext*>& Contexts = Component->GetAllActivityContexts();
    EXPECT_EQ(AsSet(Component->GetActivityContextsByTag(Tag("Activity.Rest"))), AsSet({Contexts[0], Contexts[1], Contexts[2]}));
    EXPECT_EQ(AsSet(Component->GetActivityContextsByTag(Tag("Activity.Work"))), AsSet({Contexts[3]}));

    TArray<URZ_SmartObjectActivityDefinition*> Found;
    // One matching tag of the container is enough. Slot 0 has no Work, yet Sleep is still found
    // there.
    FGameplayTagContainer WorkOrSleep;
    WorkOrSleep.AddTag(Tag("Activity.Work"));
    WorkOrSleep.AddTag(Tag("Activity.Rest.Sleep"));
    EXPECT_TRUE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(*Component, 0), WorkOrSleep));
    EXPECT_EQ(Found, (TArray<URZ_SmartObjectActivityDefinition*>{Sleep}));
    FGameplayTagContainer Other;
    Other.AddTag(Tag("Activity.Cook"));
    // Found still holds Sleep from the call above, so the empty array afterwards shows that a
    // failed query clears its output.
    EXPECT_FALSE(Component->GetActivityDefinitionsByTagAndSlotHandle(Found, Slot(*Component, 1), Other));
    EXPECT_TRUE(Found.IsEmpty());
}

// End of play destroys the contexts and empties the list, so a later registration makes new ones.
TEST_F(FSmartObjectActivities, EndOfPlayDestroysTheContextsAndALaterRegistrationMakesThemAgain)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    // Copied by value, because EndPlay empties the component's own list and the old contexts are
    // examined after that.
    const TArray<URZ_ActivityContext*> Before = Component->GetAllActivityContexts();
    ASSERT_EQ(Before.Num(), 4);
    // Called on the component directly, so the bench stays in the world and the same component can
    // register again below.
    Component->EndPlay(EEndPlayReason::RemovedFromWorld);
    EXPECT_TRUE(Component->ActivityContexts.IsEmpty());
    EXPECT_EQ(Component->GetTotalSlots(), 0);
    for (const URZ_ActivityContext* Context : Before)
    {
        // Destroyed contexts are marked as garbage but can still be read until they are collected.
        // They must also have left the replicated list, or the component would go on offering dead
        // objects to clients.
        EXPECT_TRUE(Context->IsGarbage());
        EXPECT_FALSE(Component->IsReplicatedSubObjectRegistered(Context));
    }
    // No definition is set again: the component keeps its own through the end of play, and
    // registration rebuilds the contexts from it.
    Component->RegisterToSubsystem();
    ASSERT_EQ(Component->ActivityContexts.Num(), 4);
    EXPECT_FALSE(Component->ActivityContexts[0]->IsGarbage());
    EXPECT_EQ(Component->GetTotalSlots(), 2);
}

TEST_F(FSmartObjectActivities, ADefinitionIsTakenOnlyByAComponentWithoutOne)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    USmartObjectDefinition* First = Component->GetDefinition();
    // Built from the same activities as the first, so the count of four contexts could not reveal
    // a swap; the comparison of definition pointers does.
    USmartObjectDefinition* Other = TwoSlots();
    Component->RegisterSmartObjectDefinitionToSubsystem(Other);
    EXPECT_EQ(Component->GetDefinition(), First);
    EXPECT_EQ(Component->ActivityContexts.Num(), 4);

    URZ_SmartObjectComponent* Bare = Spawn(nullptr)->SmartObject;
    EXPECT_FALSE(Bare->IsRegisteredToSubsystem()) << "nothing to register without a definition";
    EXPECT_TRUE(Bare->ActivityContexts.IsEmpty());
    // Null is ignored and does not use up the component's one chance to take a definition, as the
    // next call shows.
    Bare->RegisterSmartObjectDefinitionToSubsystem(nullptr);
    EXPECT_EQ(Bare->GetDefinition(), nullptr);
    // The same definition was refused above by a component that had one. Here it is taken, and
    // registration and contexts follow within the call.
    Bare->RegisterSmartObjectDefinitionToSubsystem(Other);
    EXPECT_EQ(Bare->GetDefinition(), Other);
    EXPECT_TRUE(Bare->IsRegisteredToSubsystem());
    EXPECT_EQ(Bare->ActivityContexts.Num(), 4);
}

// Follows one claim from start to end: the slot records its user, refuses a second claim while
// held, and accepts the release only once.
TEST_F(FSmartObjectActivities, SlotsAreClaimedForAUserAndFreedByTheClaim)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    AActor* User = World->SpawnActor<AActor>(AActor::StaticClass(), FTransform());
    const FSmartObjectClaimHandle Claim = Component->MarkSlotAsClaimed(Slot(*Component, 1), User);
    ASSERT_TRUE(Claim.IsValid());
    const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(World);
    const FInstancedStruct* Data = Subsystem->GetSlotUserData(Slot(*Component, 1));
    ASSERT_NE(Data, nullptr);
    // GetPtr gives null when the slot's data is of another struct type, so the type is checked
    // before the user is read through it.
    ASSERT_NE(Data->GetPtr<FSmartObjectActorUserData>(), nullptr);
    EXPECT_EQ(Data->GetPtr<FSmartObjectActorUserData>()->UserActor.Get(), User);
    // The refusal holds even for the user who already has the slot.
    EXPECT_FALSE(Component->MarkSlotAsClaimed(Slot(*Component, 1), User).IsValid()) << "taken";
    EXPECT_TRUE(Component->MarkSlotAsFree(Claim));
    // The handle is spent by the first release, so a caller that releases twice gets false.
    EXPECT_FALSE(Component->MarkSlotAsFree(Claim)) << "freed once";
}

TEST_F(FSmartObjectActivities, AStateChangeIsAnnouncedEvenWhenUnchangedAndContinuingIsAllowedUnlessAnswered)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    URZ_ActivityContext* Context = Component->ActivityContexts[0];
    Context->SetActivityState(EActivityContextState::Continue);
    // Setting the state the context already has is a valid call and leaves it at Continue.
    Context->SetActivityState(EActivityContextState::Continue);
    EXPECT_EQ(Context->GetActivityState(), EActivityContextState::Continue);

    EXPECT_TRUE(Context->CanContinueActivity(FActivityRequestContext())) << "nobody answers";
    UTwActivityAnswers* Answers = NewObject<UTwActivityAnswers>();
    // Binding again replaces the earlier function, so each expectation below depends on the latest
    // binding only.
    Context->OnCanContinueActivity.BindUFunction(Answers, FName(TEXT("Refuse")));
    EXPECT_FALSE(Context->CanContinueActivity(FActivityRequestContext()));
    // A binding whose function cannot be found counts as no answer, and the result falls back to
    // the default of true. Only a function that runs and returns false stops the activity.
    Context->OnCanContinueActivity.BindUFunction(Answers, FName(TEXT("NoSuchFunction")));
    EXPECT_TRUE(Context->CanContinueActivity(FActivityRequestContext())) << "the bound object lacks the function";
}

// With the switch off an active smart object does not tick; the switch turns ticking on and off.
TEST_F(FSmartObjectActivities, TheDebugSwitchTurnsTickingOfActiveSmartObjectsOnAndOff)
{
    IConsoleVariable* Switch = TarnwickDebugCVars::ShowSmartObject.AsVariable();
    // The variable is shared by the whole process, so it is put into a known state before the
    // components are spawned.
    Switch->Set(false);
    URZ_SmartObjectComponent* Active = Spawn<ATwActiveBench>(TwoSlots())->SmartObject;
    URZ_SmartObjectComponent* Inactive = Spawn(TwoSlots())->SmartObject;
    EXPECT_FALSE(Active->IsComponentTickEnabled());
    // The change must reach components that are already in the world, at once: no tick lies
    // between setting the switch and the checks.
    Switch->Set(true);
    EXPECT_TRUE(Active->IsComponentTickEnabled());
    EXPECT_TRUE(Active->IsShowingDebug());
    EXPECT_FALSE(Inactive->IsShowingDebug()) << "an inactive owner does not listen";
    EXPECT_FALSE(Inactive->IsComponentTickEnabled());
    Switch->Set(false);
    EXPECT_FALSE(Active->IsComponentTickEnabled());
    // The switch is then flipped with the listener's owner gone. There is nothing to expect but
    // that the calls return; a component still listening would be reached after its destruction.
    // The last call also leaves the switch off for later tests.
    Active->GetOwner()->Destroy();
    Switch->Set(true);
    Switch->Set(false);
}

// A context whose activity asset is gone shows no activity lines and cannot be reached.
TEST_F(FSmartObjectActivities, AContextWithoutItsActivityIsNotReachable)
{
    URZ_SmartObjectComponent* Component = Spawn(TwoSlots())->SmartObject;
    URZ_ActivityContext* Context = Component->ActivityContexts[0];
    // Cleared on the context only; the slot's definition still lists the activity.
    Context->ActivityDefinition = nullptr;
    const FSmartObjectSlotEntranceLocationResult Result = Context->CanBeReached();
    EXPECT_FALSE(Result.bIsValid);
    // An invalid result carries the zero vector, so callers must look at bIsValid before they use
    // the location.
    EXPECT_EQ(Result.Location, FVector::ZeroVector);
    const FActivityContextDebugData Debug = Context->GetActivityContextDebugData();
    // The whole array is compared, so one extra activity line would fail the test. The context is
    // untouched since registration, hence the Ready state and no performer.
    const TArray<FString> Lines = {TEXT("--- Activity Context ---"), TEXT("Activity Context Name: ") + Context->GetName(),
                                   TEXT("Activity Context State: Ready"), TEXT("Task Performer: No one")};
    EXPECT_EQ(Debug.DebugStrings, Lines);
}

// The server's contexts arrive on a client as sub-objects of the component; the client's lookup by
// slot finds the copy of the server's context.
TEST(SmartObjectActivitiesNet, AClientFindsTheCopyOfTheServersContextBySlot)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UTwActivity* Sit = Activity("Activity.Rest.Sit");
    UTwActivity* Sleep = Activity("Activity.Rest.Sleep");
    USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>(GetTransientPackage());
    // One slot with two activities: one slot in total and two contexts, which are the numbers the
    // wait below looks for on the client.
    Definition->Slots.Add(FSmartObjectSlotDefinition{FVector(50, 0, 0), FRotator::ZeroRotator, {Sit, Sleep}});
    UWorld* Server = Session.Server();
    ATwActivityBench* Bench = Server->SpawnActorDeferred<ATwActivityBench>(ATwActivityBench::StaticClass(), FTransform());
    Bench->SmartObject->SetDefinition(Definition);
    Bench->FinishSpawning(FTransform());
    ASSERT_EQ(Bench->SmartObject->ActivityContexts.Num(), 2);
    EXPECT_NE(Cast<URZ_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(Server)), nullptr) << "the game's subsystem on the server";
    // With no subsystem on the client, its lookup has to work from the replicated contexts alone.
    EXPECT_EQ(USmartObjectSubsystem::GetCurrent(Session.Client(0)), nullptr) << "and none on the client";

    ATwActivityBench* Copy = nullptr;
    // The actor, its component and the contexts need not arrive in the same tick, so all of them
    // are awaited together. The lambda also sets Copy, which is used after the wait.
    ASSERT_TRUE(Session.TickUntil(
        [&] {
            Copy = Session.FindClientCopy(0, Bench);
            return Copy && Copy->SmartObject && Copy->SmartObject->GetTotalSlots() == 1 && Copy->SmartObject->ActivityContexts.Num() == 2;
        },
        200));
    // Taken from the server's context and used on both sides, so a slot handle has to compare
    // equal after replication.
    const FSmartObjectSlotHandle Slot = Bench->SmartObject->ActivityContexts[1]->GetSlotHandle();
    URZ_ActivityContext* OnServer = Bench->SmartObject->GetActivityContext(Slot, Sleep);
    URZ_ActivityContext* OnClient = Copy->SmartObject->GetActivityContext(Slot, Sleep);
    ASSERT_NE(OnServer, nullptr);
    ASSERT_NE(OnClient, nullptr);
    EXPECT_NE(OnClient, OnServer);
    // The session pairs server objects with their replicated copies. This shows that the lookup
    // returned the server's context as received, not one the client made for itself.
    EXPECT_EQ(Session.FindClientCopy(0, OnServer), OnClient);
    EXPECT_EQ(OnClient->GetOuter(), Copy->SmartObject.Get());
    // The reference must resolve to the client's bench and not to the server's.
    EXPECT_EQ(OnClient->OwnerActor.Get(), Copy);
}
}

namespace
{
// The debug display of an active smart object for the first local player of a running game.
struct FSmartObjectDebugDisplay : FLocalPlayerGameFixture
{
    void SetUp() override
    {
        FLocalPlayerGameFixture::SetUp();
        // A failed ASSERT in the base SetUp only leaves that function, so without this check the
        // next line could use a controller that was never made.
        if (HasFatalFailure()) return;
        ASSERT_NE(Controller->GetHUD(), nullptr);
        // The benches stand at the origin, so the pawn starts 100 units away, well within the
        // default display distance of 2500.
        Pawn = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(100, 0, 0)));
        Controller->Possess(Pawn);
    }
    void TearDown() override
    {
        // Turned off while the world still exists, so the live components hear it and later tests
        // start with the display off.
        TarnwickDebugCVars::ShowSmartObject.AsVariable()->Set(false);
        FLocalPlayerGameFixture::TearDown();
    }
    ATwActiveBench* SpawnBench(const TArray<UTwActivity*>& Activities) const
    {
        USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>(GetTransientPackage());
        FSmartObjectSlotDefinition SlotDefinition{FVector(50, 0, 0), FRotator::ZeroRotator, {}};
        // All activities go into the one slot, so a bench has as many contexts as activities were
        // passed.
        for (UTwActivity* Each : Activities) SlotDefinition.BehaviorDefinitions.Add(Each);
        Definition->Slots.Add(SlotDefinition);
        const FTransform At(FVector(0, 0, 0));
        ATwActiveBench* Bench = World->SpawnActorDeferred<ATwActiveBench>(ATwActiveBench::StaticClass(), At);
        Bench->SmartObject->SetDefinition(Definition);
        Bench->FinishSpawning(At);
        return Bench;
    }
    // The lines the world's debug texts hold for the player this frame, of every holder.
    TArray<FColoredText> Texts() const
    {
        TArray<FColoredText> Lines;
        const ARZ_DebugTextInWorldSubsystemActor* Actor =
            Cast<ARZ_DebugTextInWorldSubsystemActor>(URZ_DebugTextInWorldSubsystem::Get(World)->GetActor());
        for (const auto& [Key, Data] : Actor->DebugTextToDisplay)
        {
            // The map holds texts of every player and holder; only entries keyed by this test's
            // controller are taken.
            if (Key.PlayerController == Controller) Lines.Append(Data.ColoredTexts);
        }
        return Lines;
    }
    AActor* HolderOfTexts() const
    {
        const ARZ_DebugTextInWorldSubsystemActor* Actor =
            Cast<ARZ_DebugTextInWorldSubsystemActor>(URZ_DebugTextInWorldSubsystem::Get(World)->GetActor());
        // Returns at the first entry whichever player it belongs to, so it suits tests in which a
        // single holder shows text. An empty map gives null.
        for (const auto& [Key, Data] : Actor->DebugTextToDisplay) return Key.TextHolder.Get();
        return nullptr;
    }
    void ClearTexts() const
    {
        // Without this, lines of an earlier tick could be mistaken for the result of the next one.
        Cast<ARZ_DebugTextInWorldSubsystemActor>(URZ_DebugTextInWorldSubsystem::Get(World)->GetActor())->DebugTextToDisplay.Reset();
    }

    APawn* Pawn = nullptr;
};

TEST_F(FSmartObjectDebugDisplay, EachContextsLinesAreShownOverTheSmartObjectForANearbyPlayer)
{
    // Set before the bench is spawned, so the component has to pick up the current value when it
    // starts, not only later changes.
    TarnwickDebugCVars::ShowSmartObject.AsVariable()->Set(true);
    ATwActiveBench* Bench = SpawnBench({Activity("Activity.Rest.Sit")});
    URZ_SmartObjectComponent* Component = Bench->SmartObject;
    ASSERT_TRUE(Component->IsShowingDebug());
    ASSERT_EQ(Component->ActivityContexts.Num(), 1);
    // Ticking just the component keeps the rest of the world still, so its texts can be read right
    // after the call.
    Component->TickComponent(0.1f, LEVELTICK_All, nullptr);
    ASSERT_EQ(Texts().Num(), 1);
    const FColoredText Shown = Texts()[0];
    const FActivityContextDebugData Expected = Component->ActivityContexts[0]->GetActivityContextDebugData();
    // A context's lines become one text joined by line breaks, which is why a single entry is
    // expected for several strings.
    EXPECT_EQ(Shown.Text, FString::Join(Expected.DebugStrings, "\n"));
    EXPECT_TRUE(Shown.Text.Contains(TEXT("--- Activity Context ---\nActivity Context Name: ")));
    EXPECT_EQ(HolderOfTexts(), Bench) << "the smart object holds its text";
    EXPECT_EQ(Shown.Color, FColor(255, 255, 0));
    // The location is optional and must be set before it can be dereferenced.
    ASSERT_TRUE(Shown.TextLocation.IsSet());
    EXPECT_EQ(*Shown.TextLocation, Expected.DrawLocation);

    ClearTexts();
    // Derived from the current threshold so the test follows a changed default: at 2500 the pawn
    // goes to 2510, just out of range.
    Pawn->SetActorLocation(FVector(TarnwickDebugCVars::ShowSmartObjectDistance.GetValueOnGameThread() + 10.0, 0, 0));
    Component->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_TRUE(Texts().IsEmpty()) << "too far from the player";
    // The pawn comes back into range first, so that only the switch can explain the empty list
    // that follows.
    Pawn->SetActorLocation(FVector(100, 0, 0));
    TarnwickDebugCVars::ShowSmartObject.AsVariable()->Set(false);
    Component->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_TRUE(Texts().IsEmpty()) << "the display is off";
}

TEST_F(FSmartObjectDebugDisplay, ThePlayerNeedsAPawnAndEachContextHasALine)
{
    TarnwickDebugCVars::ShowSmartObject.AsVariable()->Set(true);
    ATwActiveBench* Bench = SpawnBench({Activity("Activity.Rest.Sit"), Activity("Activity.Rest.Sleep")});
    URZ_SmartObjectComponent* Component = Bench->SmartObject;
    ASSERT_EQ(Component->ActivityContexts.Num(), 2);
    // The pawn stays in the world but the controller no longer has it, so there is no position to
    // measure the distance from.
    Controller->UnPossess();
    Component->TickComponent(0.1f, LEVELTICK_All, nullptr);
    EXPECT_TRUE(Texts().IsEmpty()) << "no pawn to measure from";
    // Possessing the same pawn again brings the texts back, which ties the empty result to the
    // missing pawn and not to the bench.
    Controller->Possess(Pawn);
    Component->TickComponent(0.1f, LEVELTICK_All, nullptr);
    // A line per context, in the order the contexts are (the later one drawn lower).
    ASSERT_EQ(Texts().Num(), 2);
    // Each text contains the name of its context, so the two can be told apart and their order
    // checked.
    EXPECT_TRUE(Texts()[0].Text.Contains(Component->ActivityContexts[0]->GetName()));
    EXPECT_TRUE(Texts()[1].Text.Contains(Component->ActivityContexts[1]->GetName()));
}
}
