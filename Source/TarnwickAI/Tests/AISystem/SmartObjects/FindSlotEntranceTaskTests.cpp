// The state-tree node that finds a slot's entrance for its user: the requests it refuses, each with
// its message and without asking the subsystem, and the entrance it writes.

#include "AISystem/StateTree/RZ_StateTree_FindSlotEntranceLocation.h"
#include "SmartObjectActivityTestTypes.h"

#include "AI/NavigationSystem.h"
#include "Engine/World.h"
#include "GameFramework/Character.h"
#include "Logging/LogCapture.h"
#include "SmartObjectSubsystem.h"
#include "StateTreeExecutionContext.h"
#include "UObject/Package.h"

#include "GameWorldTestFixture.h"

#include <gtest/gtest.h>

namespace
{
// Runs the node's EnterState directly against a real world, with a bench whose one slot has one
// entrance and a character as the user.
class FFindSlotEntrance : public FGameWorldTest
{
protected:
    void SetUp() override
    {
        FGameWorldTest::SetUp();
        World->InitializeActorsForPlay(FURL(TEXT("FindEntranceTestMap")));
        World->BeginPlay();
        // As a box of half height 10 centred at z = -10, the floor has its top at z = 0, the
        // height expected of the found entrance.
        ATwBlock* Floor = World->SpawnActorDeferred<ATwBlock>(ATwBlock::StaticClass(), FTransform(FVector(0, 0, -10)));
        Floor->Box->SetBoxExtent(FVector(1000, 1000, 10));
        Floor->FinishSpawning(FTransform(FVector(0, 0, -10)));
        Navigation = World->SpawnActor<ATwPlaneNavigation>(ATwPlaneNavigation::StaticClass(), FTransform());
        UNavigationSystemV1::GetCurrent(World)->SetDefaultNavDataInstance(Navigation);

        USmartObjectDefinition* Slots = NewObject<USmartObjectDefinition>(GetTransientPackage());
        FSmartObjectSlotDefinition Slot;
        FSmartObjectSlotEntranceAnnotation Front;
        Front.Offset = FVector(0, 200, 0);
        Front.Rotation = FRotator(0, 45, 0);
        Front.Tags.AddTag(ActivityTest::Tag("Entrance.Front"));
        Slot.EntranceAnnotations.Add(Front);
        Slots->Slots.Add(Slot);
        const FTransform At(FVector(100, 0, 0));
        ATwActivityBench* Bench = World->SpawnActorDeferred<ATwActivityBench>(ATwActivityBench::StaticClass(), At);
        Bench->SmartObject->SetDefinition(Slots);
        Bench->FinishSpawning(At);
        // The registered handle is read after spawning has finished, since the component must have
        // registered its object by then.
        SlotHandle = FSmartObjectSlotHandle{Bench->SmartObject->GetRegisteredHandle(), 0};
        User = World->SpawnActor<ACharacter>(ACharacter::StaticClass(), FTransform(FVector(-300, 0, 100)));

        Tree = NewObject<UStateTree>(GetTransientPackage());
        Tree->Schema = NewObject<UStateTreeSchema>(Tree);
        // Linking twice on purpose: the second call must not add another requirement, which the
        // test of the tree's external data checks.
        FRZ_StateTree_FindSlotEntranceLocation::Link(*Tree);
        FRZ_StateTree_FindSlotEntranceLocation::Link(*Tree);
    }
    // Enters the node once with the caller's data. The data is taken by reference, so what the
    // node writes can be read from it afterwards.
    EStateTreeRunStatus Enter(FRZ_StateTree_FindSlotEntranceLocation_InstanceData& Data) const
    {
        FStateTreeExecutionContext Context(*User, *Tree);
        Context.SetCollectExternalDataCallback([this](const FStateTreeExecutionContext&, const UStateTree*, const TArray<FStateTreeExternalDataDesc>& Descs,
                                                      TArray<UObject*>& Views) {
            // Every requested entry gets the subsystem, which is right only while the subsystem is
            // the sole external data the node asks for.
            for (int32 Index = 0; Index < Descs.Num(); ++Index) Views[Index] = USmartObjectSubsystem::GetCurrent(World);
            return true;
        });
        // Collecting has to come before EnterState, because the node gets its subsystem from the
        // collected data.
        EXPECT_TRUE(Context.CollectExternalData());
        return FRZ_StateTree_FindSlotEntranceLocation().EnterState(Context, Data);
    }
    // A complete request that should succeed; the failure cases each take away one part of it.
    FRZ_StateTree_FindSlotEntranceLocation_InstanceData Data() const
    {
        FRZ_StateTree_FindSlotEntranceLocation_InstanceData Made;
        Made.UserActor = User;
        Made.ReferenceSlot = SlotHandle;
        Made.ValidationFilter = UTwValidationFilter::StaticClass();
        return Made;
    }

    ATwPlaneNavigation* Navigation = nullptr;
    FSmartObjectSlotHandle SlotHandle;
    ACharacter* User = nullptr;
    UStateTree* Tree = nullptr;
};

// A count of one after two links shows that linking does not pile up duplicates, and Required
// means that the data may not be missing.
TEST_F(FFindSlotEntrance, TheTreeNeedsTheSmartObjectSubsystemOnce)
{
    ASSERT_EQ(Tree->ExternalDataDescs.Num(), 1);
    EXPECT_EQ(Tree->ExternalDataDescs[0].Struct, USmartObjectSubsystem::StaticClass());
    EXPECT_EQ(Tree->ExternalDataDescs[0].Requirement, EStateTreeDataRequirement::Required);
}

TEST_F(FFindSlotEntrance, ARequestItCannotMakeFailsWithItsReasonAndQueriesNothing)
{
    struct FCase
    {
        const char* Name;
        bool bSlot;
        bool bUser;
        UClass* Filter;
        const TCHAR* Message;
    };
    // Each row removes one input and leaves the other two valid, so the expected message can come
    // from that check alone.
    const FCase Cases[] = {
        {"no slot", false, true, UTwValidationFilter::StaticClass(), TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid ReferenceSlot handle.")},
        {"no user", true, false, UTwValidationFilter::StaticClass(), TEXT("[StateTreeTask_FindSlotNavigationLocation] Expected valid UserActor handle.")},
        {"no filter", true, true, nullptr, TEXT("[StateTreeTask_FindSlotNavigationLocation] No Validation Filter was set.")},
    };
    for (const FCase& C : Cases)
    {
        FLogCapture Capture;
        FRZ_StateTree_FindSlotEntranceLocation_InstanceData In = Data();
        if (!C.bSlot) In.ReferenceSlot = FSmartObjectSlotHandle();
        if (!C.bUser) In.UserActor = nullptr;
        In.ValidationFilter = C.Filter;
        EXPECT_EQ(Enter(In), EStateTreeRunStatus::Failed) << C.Name;
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogStateTree")), ELogVerbosity::Error, C.Message)) << C.Name;
        // The navigation counts its projections. Zero shows that the node refused before any
        // candidate was validated, and the success test below checks that a real query does raise
        // the count.
        EXPECT_EQ(Navigation->Projections, 0) << C.Name;
    }
}

TEST_F(FFindSlotEntrance, TheFoundEntranceIsWrittenAndTheNodeKeepsRunning)
{
    FRZ_StateTree_FindSlotEntranceLocation_InstanceData In = Data();
    // Finding the entrance does not complete the node: success is reported as Running, not
    // Succeeded.
    ASSERT_EQ(Enter(In), EStateTreeRunStatus::Running);
    EXPECT_GT(Navigation->Projections, 0);
    // The bench at (100, 0, 0) plus the offset (0, 200, 0) gives (100, 200, 0). The bench is not
    // rotated, so the authored yaw of 45 stays as it is.
    EXPECT_NEAR(FVector::Dist(In.EntranceTransform.GetLocation(), FVector(100, 200, 0)), 0.0, 1e-3);
    EXPECT_NEAR(In.EntranceTransform.Rotator().Yaw, 45.0, 1e-3);
    EXPECT_EQ(In.EntranceTransform.GetScale3D(), FVector::OneVector);
    EXPECT_TRUE(In.EntranceTags.HasTagExact(ActivityTest::Tag("Entrance.Front")));

    // Takes the navigation away from the entrance, so a request that is complete still fails
    // because no candidate is valid.
    Navigation->Hole = -5000.0;
    FRZ_StateTree_FindSlotEntranceLocation_InstanceData Off = Data();
    EXPECT_EQ(Enter(Off), EStateTreeRunStatus::Failed) << "no valid entrance";
}
}
