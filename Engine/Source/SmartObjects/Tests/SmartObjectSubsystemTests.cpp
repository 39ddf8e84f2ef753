/*
 * Drives the smart object subsystem through a running test world: benches spawn with a slot
 * definition, their component registers at begin play, and the tests then claim, occupy, free,
 * disable and unregister slots through handles. The fixture starts play first and gives each test
 * its subsystem pointer. Handles are plain values that can be built by hand as {object, index},
 * which lets the tests ask about slots that are gone or never existed. One test needs no world and
 * checks the placing of an entrance annotation. Two small reflected types, a slot note and a sit
 * behaviour, give the later tests something to find by type.
 */
#include "Engine/World.h"
#include "Engine/EngineTypes.h"
#include "GameFramework/Actor.h"
#include "SmartObjectComponent.h"
#include "SmartObjectSubsystem.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

// The smallest actor that carries a smart object. Its component has no definition until a test
// sets one, so a bench spawned directly is also the case of a component that cannot register.
class ATwBench : public AActor
{
    DECLARE_CLASS(ATwBench, AActor)

public:
    ATwBench()
    {
        // As the root, the component takes the actor's spawn transform, so slot offsets are
        // measured from the bench's own place and turn.
        SmartObject = CreateDefaultSubobject<USmartObjectComponent>(TEXT("SmartObject"));
        RootComponent = SmartObject.Get();
    }
    TObjectPtr<USmartObjectComponent> SmartObject;
};
IMPLEMENT_CLASS(ATwBench).Property("SmartObject", &ThisClass::SmartObject);

namespace
{
// Shared set-up for the world tests. A test must get its benches after SetUp, because registration
// relies on the world having begun play.
class FSmartObjectSubsystemTest : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        // Actors must be initialized before BeginPlay. A bench spawned after both gets its own
        // begin play as part of spawning, and so has a handle as soon as SpawnBench returns.
        World->InitializeActorsForPlay(FURL(TEXT("SmartObjectTestMap")));
        World->BeginPlay();
        ASSERT_TRUE(World->HasBegunPlay());
        Subsystem = USmartObjectSubsystem::GetCurrent(World);
        ASSERT_NE(Subsystem, nullptr);
    }
    // A bench at (100, 0, 0) turned 90 degrees, with slots at the given offsets, registered at begin play.
    ATwBench* SpawnBench(std::initializer_list<FVector> Offsets)
    {
        USmartObjectDefinition* Definition = NewObject<USmartObjectDefinition>(GetTransientPackage());
        for (const FVector& Offset : Offsets) Definition->Slots.Add(FSmartObjectSlotDefinition{Offset, FRotator::ZeroRotator});
        // Spawning is deferred so that the definition is in place before FinishSpawning leads to
        // begin play. Spawned in one step, the component would reach registration without a
        // definition and get no handle.
        ATwBench* Bench = World->SpawnActorDeferred<ATwBench>(ATwBench::StaticClass(), FTransform(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 0.0)));
        Bench->SmartObject->SetDefinition(Definition);
        Bench->FinishSpawning(FTransform(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 0.0)));
        return Bench;
    }
    // Wraps the actor in the form MarkSlotAsClaimed takes. The actor is held weakly, so a claim's
    // user data does not keep its user alive.
    static FInstancedStruct UserData(const AActor* User)
    {
        FSmartObjectActorUserData Data;
        Data.UserActor = User;
        return FInstancedStruct::Make(Data);
    }

    USmartObjectSubsystem* Subsystem = nullptr;
};

// Checks that a slot's index follows the order of the definition, and that its transform combines
// the slot's offset with the bench's place and turn.
TEST_F(FSmartObjectSubsystemTest, BeginPlayRegistersTheSlotsInOrderAtTheirWorldPlaces)
{
    ATwBench* Bench = SpawnBench({FVector(10.0, 0.0, 0.0), FVector(0.0, 20.0, 0.0)});
    ASSERT_NE(Bench, nullptr);
    const FSmartObjectHandle Handle = Bench->SmartObject->GetRegisteredHandle();
    ASSERT_TRUE(Handle.IsValid());
    EXPECT_EQ(Subsystem->GetSmartObjectComponent(Handle), Bench->SmartObject.Get());
    EXPECT_EQ(Subsystem->RegisterSmartObject(*Bench->SmartObject), Handle) << "a second registration keeps the handle";

    TArray<FSmartObjectSlotHandle> Slots;
    Subsystem->GetAllSlots(Handle, Slots);
    ASSERT_EQ(Slots.Num(), 2);
    // A yaw of 90 degrees turns +X into +Y and +Y into -X. Offset (10, 0, 0) becomes (0, 10, 0)
    // and lands at (100, 10, 0); offset (0, 20, 0) becomes (-20, 0, 0) and lands at (80, 0, 0).
    const FVector Expected[] = {FVector(100.0, 10.0, 0.0), FVector(80.0, 0.0, 0.0)};
    for (int32 Index = 0; Index < 2; ++Index)
    {
        EXPECT_EQ(Slots[Index], (FSmartObjectSlotHandle{Handle, Index}));
        EXPECT_EQ(Subsystem->GetSlotState(Slots[Index]), ESmartObjectSlotState::Free);
        FTransform Transform;
        ASSERT_TRUE(Subsystem->GetSlotTransform(Slots[Index], Transform));
        EXPECT_NEAR(FVector::Dist(Transform.GetLocation(), Expected[Index]), 0.0, 1e-6) << "slot " << Index;
    }

    ATwBench* Other = SpawnBench({FVector::ZeroVector});
    EXPECT_FALSE(Other->SmartObject->GetRegisteredHandle() == Handle) << "each smart object has its own handle";
}

// Covers both ways to register: begin play during the spawn, and a direct call afterwards. Each
// yields an invalid handle rather than an object with no slots.
TEST_F(FSmartObjectSubsystemTest, AComponentWithoutADefinitionIsNotRegistered)
{
    ATwBench* Bench = World->SpawnActor<ATwBench>(ATwBench::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    ASSERT_NE(Bench, nullptr);
    EXPECT_FALSE(Bench->SmartObject->GetRegisteredHandle().IsValid());
    EXPECT_FALSE(Subsystem->RegisterSmartObject(*Bench->SmartObject).IsValid());
}

// Walks one slot through free, claimed, occupied, free and claimed again, trying wrong or outdated
// handles along the way.
TEST_F(FSmartObjectSubsystemTest, OnlyTheCurrentClaimFreesItsSlotAndFreeingForgetsTheUser)
{
    ATwBench* Bench = SpawnBench({FVector::ZeroVector, FVector(0.0, 50.0, 0.0)});
    const FSmartObjectSlotHandle Slot{Bench->SmartObject->GetRegisteredHandle(), 0};
    const FSmartObjectSlotHandle OtherSlot{Bench->SmartObject->GetRegisteredHandle(), 1};
    AActor* User = World->SpawnActor<AActor>();

    const FSmartObjectClaimHandle Claim = Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::Normal, UserData(User));
    ASSERT_TRUE(Claim.IsValid());
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Claimed);
    const FInstancedStruct* Data = Subsystem->GetSlotUserData(Slot);
    ASSERT_NE(Data, nullptr);
    ASSERT_NE(Data->GetPtr<FSmartObjectActorUserData>(), nullptr);
    EXPECT_EQ(Data->GetPtr<FSmartObjectActorUserData>()->UserActor.Get(), User);
    // Priority High does not displace the Normal claim: the slot's state alone decides here, and
    // the caller gets an invalid handle.
    EXPECT_FALSE(Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::High, UserData(User)).IsValid()) << "a claimed slot is not free";

    struct FCase
    {
        const char* Name;
        FSmartObjectClaimHandle Handle;
    };
    // Each wrong handle is a copy of the real claim with one field changed, so a refusal can be
    // put down to that field: first the user ID, then the slot.
    FSmartObjectClaimHandle OtherUser = Claim;
    OtherUser.UserID += 100;
    FSmartObjectClaimHandle WrongSlot = Claim;
    WrongSlot.SlotHandle = OtherSlot;
    const FCase Refused[] = {{"none", FSmartObjectClaimHandle()}, {"another user", OtherUser}, {"another slot", WrongSlot}};
    for (const FCase& Case : Refused)
    {
        EXPECT_FALSE(Subsystem->MarkSlotAsFree(Case.Handle)) << Case.Name;
        EXPECT_FALSE(Subsystem->MarkSlotAsOccupied(Case.Handle)) << Case.Name;
    }
    // A refused call must also leave the slot as it was, not just return false.
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Claimed);

    EXPECT_TRUE(Subsystem->MarkSlotAsOccupied(Claim));
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Occupied);
    EXPECT_TRUE(Subsystem->MarkSlotAsFree(Claim));
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Free);
    EXPECT_EQ(Subsystem->GetSlotUserData(Slot), nullptr);
    EXPECT_FALSE(Subsystem->MarkSlotAsFree(Claim)) << "a stale claim frees nothing";

    // With the slot claimed again, the old handle differs from the new one in its user ID alone.
    // Without that difference a former user could free the slot under its next user.
    const FSmartObjectClaimHandle Again = Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::Normal, UserData(User));
    ASSERT_TRUE(Again.IsValid());
    EXPECT_FALSE(Again == Claim) << "a new claim has a new user id";
    EXPECT_FALSE(Subsystem->MarkSlotAsFree(Claim));
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Claimed);
}

// Destroying the actor is enough to unregister its object, even while a slot is claimed. Handles
// kept by others stay harmless values: state queries give Invalid and new claims are refused.
TEST_F(FSmartObjectSubsystemTest, EndOfPlayUnregistersAndItsSlotsAreGone)
{
    ATwBench* Bench = SpawnBench({FVector::ZeroVector});
    const FSmartObjectHandle Handle = Bench->SmartObject->GetRegisteredHandle();
    const FSmartObjectSlotHandle Slot{Handle, 0};
    ASSERT_TRUE(Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::Normal, FInstancedStruct()).IsValid());
    Bench->Destroy();
    EXPECT_FALSE(Subsystem->IsSmartObjectRegistered(Handle));
    EXPECT_EQ(Subsystem->GetSlotState(Slot), ESmartObjectSlotState::Invalid);
    // The array starts with one entry so that the check for empty proves GetAllSlots clears its
    // output for an unknown object, rather than leaving it untouched.
    TArray<FSmartObjectSlotHandle> Slots{Slot};
    Subsystem->GetAllSlots(Handle, Slots);
    EXPECT_TRUE(Slots.IsEmpty());
    EXPECT_FALSE(Subsystem->MarkSlotAsClaimed(Slot, ESmartObjectClaimPriority::Normal, FInstancedStruct()).IsValid());
}

// The slot's turn applies to both parts of the annotation. Offset (10, 0, 0) turned by 90 degrees
// is (0, 10, 0), plus the slot's (0, 0, 5) gives (0, 10, 5); the yaws add up to 90 + 45 = 135.
TEST(SmartObjectEntranceAnnotation, ItsWorldTransformFollowsTheSlot)
{
    FSmartObjectSlotEntranceAnnotation Entrance;
    Entrance.Offset = FVector(10.0, 0.0, 0.0);
    Entrance.Rotation = FRotator(0.0, 45.0, 0.0);
    const FTransform World = Entrance.GetWorldTransform(FTransform(FRotator(0.0, 90.0, 0.0), FVector(0.0, 0.0, 5.0)));
    EXPECT_NEAR(FVector::Dist(World.GetLocation(), FVector(0.0, 10.0, 5.0)), 0.0, 1e-6);
    EXPECT_NEAR(World.Rotator().Yaw, 135.0, 1e-4);
}
}

// Slot data for the tests. Its number shows whether a later lookup finds the same item or a fresh
// one.
struct FTwSlotNote
{
    DECLARE_STRUCT(FTwSlotNote)
    int32 Value = 0;
};
IMPLEMENT_STRUCT(FTwSlotNote).Property("Value", &ThisStruct::Value);

// Adds nothing to its base; it exists so that a lookup by class can tell it from a plain behaviour
// definition.
class UTwSitBehavior : public USmartObjectBehaviorDefinition
{
    DECLARE_CLASS(UTwSitBehavior, USmartObjectBehaviorDefinition)
};
IMPLEMENT_CLASS(UTwSitBehavior);

namespace
{
// A claim's callback hears once when its slot is disabled or its object goes away; a freed claim's
// does not. The claim names its slot's behaviour by class; slot data outlives the claims.
TEST_F(FSmartObjectSubsystemTest, AClaimIsToldWhenItsSlotGoesAwayAndItsSlotKeepsItsData)
{
    ATwBench* Bench = SpawnBench({FVector(10.0, 0.0, 0.0), FVector(0.0, 20.0, 0.0)});
    UTwSitBehavior* Sit = NewObject<UTwSitBehavior>(GetTransientPackage());
    // The plain definition comes first on purpose: it is not a UTwSitBehavior, so the lookup has
    // to pass over it to reach Sit. The list is filled after registration, so the test also relies
    // on the lookup seeing the definition's present content.
    Bench->SmartObject->GetDefinition()->Slots[1].BehaviorDefinitions = {NewObject<USmartObjectBehaviorDefinition>(GetTransientPackage()), Sit};
    const FSmartObjectHandle Handle = Bench->SmartObject->GetRegisteredHandle();
    TArray<FString> Heard;
    // Makes a callback that records who heard, the slot index and the state as a number. It refers
    // to the local Heard, so it must not run after the test body ends.
    const auto Listen = [&Heard](const TCHAR* Who) {
        return USmartObjectSubsystem::FOnSlotInvalidated::CreateLambda([&Heard, Who](const FSmartObjectClaimHandle& Claim, ESmartObjectSlotState State) {
            Heard.Add(FString::Printf(TEXT("%s %d %d"), Who, Claim.SlotHandle.SlotIndex, static_cast<int32>(State)));
        });
    };
    const FSmartObjectClaimHandle First = Subsystem->MarkSlotAsClaimed({Handle, 0}, ESmartObjectClaimPriority::Normal, FInstancedStruct());
    const FSmartObjectClaimHandle Second = Subsystem->MarkSlotAsClaimed({Handle, 1}, ESmartObjectClaimPriority::Normal, FInstancedStruct());
    EXPECT_EQ(Subsystem->GetBehaviorDefinition(Second, UTwSitBehavior::StaticClass()), Sit);
    // The claim is current, but slot 0 has no behaviours, so null here means no match rather than
    // a stale claim.
    EXPECT_EQ(Subsystem->GetBehaviorDefinition(First, UTwSitBehavior::StaticClass()), nullptr);
    ASSERT_TRUE(Subsystem->RegisterSlotInvalidationCallback(First, Listen(TEXT("first"))));
    ASSERT_TRUE(Subsystem->RegisterSlotInvalidationCallback(Second, Listen(TEXT("second"))));

    ASSERT_TRUE(Subsystem->AddSlotData({Handle, 0}, FInstancedStruct::Make(FTwSlotNote{4})));
    EXPECT_TRUE(Subsystem->SetSlotEnabled({Handle, 0}, false));
    // The 4 is Disabled. Comparing the whole array also proves that the second claim's callback
    // stayed silent.
    EXPECT_EQ(Heard, TArray<FString>({TEXT("first 0 4")}));
    EXPECT_EQ(Subsystem->GetSlotState({Handle, 0}), ESmartObjectSlotState::Disabled);
    EXPECT_FALSE(Subsystem->MarkSlotAsClaimed({Handle, 0}, ESmartObjectClaimPriority::Normal, FInstancedStruct()).IsValid());
    EXPECT_TRUE(Subsystem->SetSlotEnabled({Handle, 0}, true));
    // This claim is still held when the object is unregistered below. It checks that the callback
    // of the earlier claim is not carried over to it.
    EXPECT_TRUE(Subsystem->MarkSlotAsClaimed({Handle, 0}, ESmartObjectClaimPriority::Normal, FInstancedStruct()).IsValid());
    // The note was added under the first claim and is still found after the disabling, the
    // enabling and a new claim.
    ASSERT_NE(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 0}), nullptr);
    EXPECT_EQ(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 0})->Value, 4);

    EXPECT_TRUE(Subsystem->UnregisterSmartObject(Handle));
    // Unregistering reports Invalid, which is 0, to slot 1's claim. Slot 0 adds no line, since its
    // first claim was already told.
    EXPECT_EQ(Heard, TArray<FString>({TEXT("first 0 4"), TEXT("second 1 0")})) << "the new claim of slot 0 registered no callback";
    EXPECT_EQ(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 0}), nullptr);
}
}

namespace
{
// Runs the same mutation on known and unknown slots, counting the runs to see when it is really
// called.
TEST_F(FSmartObjectSubsystemTest, ASlotDataMutationSeesTheSlotItNamesAndOnlyAKnownOne)
{
    ATwBench* Bench = SpawnBench({FVector(10.0, 0.0, 0.0), FVector(0.0, 20.0, 0.0)});
    const FSmartObjectHandle Handle = Bench->SmartObject->GetRegisteredHandle();
    int32 Runs = 0;
    // Raises the slot's note if there is one and adds a note of 1 if not, so the value equals the
    // number of runs on that slot. On slot 1 the first run adds 1 and the second raises it to 2;
    // if the data were lost in between, the value would still be 1.
    const auto AddNote = [&Runs](const FSmartObjectSlotView& Slot) {
        ++Runs;
        if (FTwSlotNote* Note = Slot.GetMutableStateDataPtr<FTwSlotNote>()) ++Note->Value;
        else Slot.AddStateData(FInstancedStruct::Make(FTwSlotNote{1}));
    };
    ASSERT_TRUE(Subsystem->MutateSlotData({Handle, 1}, AddNote));
    ASSERT_TRUE(Subsystem->MutateSlotData({Handle, 1}, AddNote));
    ASSERT_NE(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 1}), nullptr);
    EXPECT_EQ(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 1})->Value, 2) << "the second run found the first one's data";
    EXPECT_EQ(Subsystem->GetMutableSlotData<FTwSlotNote>({Handle, 0}), nullptr) << "the other slot is untouched";

    // The bench has slots 0 and 1, so 2 is the first index past the end.
    EXPECT_FALSE(Subsystem->MutateSlotData({Handle, 2}, AddNote)) << "no such slot";
    EXPECT_FALSE(Subsystem->MutateSlotData({FSmartObjectHandle(), 0}, AddNote)) << "no such object";
    // Still 2 after the two refused calls, so the mutation did not run for either of them.
    EXPECT_EQ(Runs, 2);
}
}
