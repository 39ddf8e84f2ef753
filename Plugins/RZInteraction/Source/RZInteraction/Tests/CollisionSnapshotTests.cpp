// Actors made interactable by the interaction subsystem: their primitive components block the
// interaction channel while they are listed and get their own collision back once they are not.

#include "CollisionHandling/CollisionSnapshot.h"
#include "Components/BoxComponent.h"
#include "Engine/CollisionProfile.h"
#include "Engine/HitResult.h"
#include "GameFramework/Actor.h"
#include "GameWorldTestFixture.h"
#include "RZ_InteractionSubsystem.h"
#include "UObject/ReflectionBuilder.h"

#include <functional>

// A box body with a smaller box handle in front of it; both are primitives of one actor.
class AInteractionTestProp : public AActor
{
    DECLARE_CLASS(AInteractionTestProp, AActor)

public:
    AInteractionTestProp()
    {
        Body = CreateDefaultSubobject<UBoxComponent>(TEXT("Body"));
        RootComponent = Body.Get();
        Handle = CreateDefaultSubobject<UBoxComponent>(TEXT("Handle"));
        Handle->SetupAttachment(Body.Get());
    }
    TObjectPtr<UBoxComponent> Body;
    TObjectPtr<UBoxComponent> Handle;
};
IMPLEMENT_CLASS(AInteractionTestProp)
    .Property("Body", &ThisClass::Body, CPF_None)
    .Property("Handle", &ThisClass::Handle, CPF_None);

namespace
{
// What a component's collision is, field by field.
struct FCollisionState
{
    FName Profile;
    ECollisionEnabled::Type Enabled = ECollisionEnabled::NoCollision;
    ECollisionChannel ObjectType = ECC_WorldStatic;
    ECollisionResponse Visibility = ECR_Ignore;
    ECollisionResponse Camera = ECR_Ignore;
    bool bOverlaps = false;
};

FCollisionState StateOf(const UPrimitiveComponent& Component)
{
    return {Component.GetCollisionProfileName(), Component.GetCollisionEnabled(), Component.GetCollisionObjectType(),
            Component.GetCollisionResponseToChannel(ECC_Visibility), Component.GetCollisionResponseToChannel(ECC_Camera),
            Component.GetGenerateOverlapEvents()};
}

void ExpectState(const UPrimitiveComponent& Component, const FCollisionState& Expected, const char* Row, const char* When)
{
    const FCollisionState Actual = StateOf(Component);
    SCOPED_TRACE(std::string(Row) + ", " + When);
    EXPECT_EQ(Actual.Profile, Expected.Profile);
    EXPECT_EQ(Actual.Enabled, Expected.Enabled);
    EXPECT_EQ(Actual.ObjectType, Expected.ObjectType);
    EXPECT_EQ(Actual.Visibility, Expected.Visibility);
    EXPECT_EQ(Actual.Camera, Expected.Camera);
    EXPECT_EQ(Actual.bOverlaps, Expected.bOverlaps);
}

const FName Custom = UCollisionProfile::CustomCollisionProfileName;

class FCollisionSnapshotTest : public FGameWorldTest
{
protected:
    AInteractionTestProp* SpawnProp(const FVector& Location)
    {
        AInteractionTestProp* Prop = World->SpawnActor<AInteractionTestProp>(AInteractionTestProp::StaticClass(), Location, FRotator::ZeroRotator);
        Prop->Body->SetBoxExtent(FVector(50.0));
        Prop->Handle->SetBoxExtent(FVector(10.0));
        Prop->Handle->SetRelativeLocation(FVector(-80.0, 0.0, 0.0));
        return Prop;
    }
    URZ_InteractionSubsystem& Subsystem() { return *World->GetSubsystem<URZ_InteractionSubsystem>(); }
    // The component a visibility trace along +X at Y = Z = 0 stops at first, or null.
    UPrimitiveComponent* FirstVisibilityBlock(ECollisionChannel Channel = ECC_Visibility)
    {
        FHitResult Hit;
        return World->LineTraceSingleByChannel(Hit, FVector(-1000.0, 0.0, 0.0), FVector(5000.0, 0.0, 0.0), Channel) ? Hit.GetComponent() : nullptr;
    }
    FInteractableCollisionSettings Visibility;
};
}

// Each kind of saved collision comes back as it was: a named profile alone, anything else field by
// field (a component that never chose a profile, or a custom one).
TEST_F(FCollisionSnapshotTest, EachKindOfSavedCollisionIsRestoredAsItWas)
{
    struct FRow
    {
        const char* Name;
        std::function<void(UPrimitiveComponent&)> Prepare;
        FCollisionState Applied;
        FCollisionState Restored;
    };
    const FRow Rows[] = {
        {"custom physics-only body",
         [](UPrimitiveComponent& C) {
             C.SetCollisionEnabled(ECollisionEnabled::PhysicsOnly);
             C.SetCollisionObjectType(ECC_WorldDynamic);
             C.SetCollisionResponseToChannel(ECC_Visibility, ECR_Ignore);
             C.SetCollisionResponseToChannel(ECC_Camera, ECR_Overlap);
             C.SetGenerateOverlapEvents(false);
         },
         {Custom, ECollisionEnabled::QueryAndPhysics, ECC_WorldDynamic, ECR_Block, ECR_Overlap, true},
         {Custom, ECollisionEnabled::PhysicsOnly, ECC_WorldDynamic, ECR_Ignore, ECR_Overlap, false}},
        {"no profile and no collision",
         [](UPrimitiveComponent& C) {
             C.ResponseToChannels.SetAllChannels(ECR_Overlap);
             C.SetCollisionEnabled(ECollisionEnabled::NoCollision);
             C.SetGenerateOverlapEvents(false);
         },
         {Custom, ECollisionEnabled::QueryOnly, ECC_WorldStatic, ECR_Block, ECR_Overlap, true},
         {Custom, ECollisionEnabled::NoCollision, ECC_WorldStatic, ECR_Overlap, ECR_Overlap, false}},
        // Only the profile comes back: the overlap flag the profile does not hold stays as applied.
        {"named profile OverlapAllDynamic",
         [](UPrimitiveComponent& C) {
             C.SetCollisionProfileName(UCollisionProfile::OverlapAllDynamic_ProfileName);
             C.SetGenerateOverlapEvents(false);
         },
         {Custom, ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Block, ECR_Overlap, true},
         {UCollisionProfile::OverlapAllDynamic_ProfileName, ECollisionEnabled::QueryOnly, ECC_WorldDynamic, ECR_Overlap, ECR_Overlap, true}},
        {"named profile Pawn",
         [](UPrimitiveComponent& C) { C.SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName); },
         {Custom, ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Block, ECR_Block, true},
         {UCollisionProfile::Pawn_ProfileName, ECollisionEnabled::QueryAndPhysics, ECC_Pawn, ECR_Ignore, ECR_Block, true}},
    };
    for (const FRow& Row : Rows)
    {
        AInteractionTestProp* Prop = SpawnProp(FVector(1000.0, 0.0, 0.0));
        Prop->Handle->SetVisibility(false);
        Row.Prepare(*Prop->Body);

        Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, Visibility);
        ExpectState(*Prop->Body, Row.Applied, Row.Name, "applied");
        Subsystem().ApplyCollisionToActor(TArray<AActor*>(), Visibility);
        ExpectState(*Prop->Body, Row.Restored, Row.Name, "restored");
        EXPECT_TRUE(Subsystem().GetActorsWithEnabledCollision().IsEmpty()) << Row.Name;
        Prop->Destroy();
    }
}

// The change is what traces see: the listed actor stops a visibility trace, the dropped one no
// longer does. The settings' channel is the one changed.
TEST_F(FCollisionSnapshotTest, AListedActorStopsTracesOnTheChosenChannelUntilItIsDropped)
{
    AInteractionTestProp* Prop = SpawnProp(FVector(1000.0, 0.0, 0.0));
    for (UBoxComponent* Box : {Prop->Body.Get(), Prop->Handle.Get()}) Box->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    ASSERT_EQ(FirstVisibilityBlock(), nullptr);

    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, Visibility);
    EXPECT_EQ(FirstVisibilityBlock(), Prop->Handle.Get());
    Prop->Handle->SetVisibility(false);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>(), Visibility);
    EXPECT_EQ(FirstVisibilityBlock(), nullptr);
    EXPECT_EQ(Prop->Body->GetCollisionProfileName(), UCollisionProfile::Pawn_ProfileName);

    // On another channel the visibility response is left alone.
    FInteractableCollisionSettings OtherChannel;
    OtherChannel.CollisionChannel = ECC_GameTraceChannel1;
    for (UBoxComponent* Box : {Prop->Body.Get(), Prop->Handle.Get()}) Box->SetCollisionResponseToChannel(ECC_GameTraceChannel1, ECR_Ignore);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, OtherChannel);
    EXPECT_EQ(Prop->Body->GetCollisionResponseToChannel(ECC_GameTraceChannel1), ECR_Block);
    EXPECT_EQ(Prop->Body->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
    EXPECT_EQ(FirstVisibilityBlock(ECC_GameTraceChannel1), Prop->Body.Get());
}

// An actor that already blocks the channel is kept with no snapshots, and dropping it writes
// nothing back: a change made to it meanwhile stays.
TEST_F(FCollisionSnapshotTest, AnActorThatAlreadyBlocksIsKeptWithoutSnapshotsAndNeverRestored)
{
    AInteractionTestProp* Prop = SpawnProp(FVector(1000.0, 0.0, 0.0));
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, Visibility);
    ASSERT_EQ(Subsystem().GetActorsWithEnabledCollision(), TArray<AActor*>{Prop});

    Prop->Body->SetCollisionResponseToChannel(ECC_Visibility, ECR_Overlap);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>(), Visibility);
    EXPECT_EQ(Prop->Body->GetCollisionResponseToChannel(ECC_Visibility), ECR_Overlap);
    EXPECT_TRUE(Subsystem().GetActorsWithEnabledCollision().IsEmpty());
}

// An actor listed twice, or listed again in later calls, is applied once and restored once; a
// component it gains meanwhile is only changed after the actor has left the list and come back.
TEST_F(FCollisionSnapshotTest, AnAppliedActorIsNotExaminedAgainUntilItLeavesTheList)
{
    AInteractionTestProp* Prop = SpawnProp(FVector(1000.0, 0.0, 0.0));
    Prop->Body->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    Prop->Handle->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop, Prop}, Visibility);
    EXPECT_EQ(Subsystem().GetActorsWithEnabledCollision().Num(), 1);

    UBoxComponent* Added = NewObject<UBoxComponent>(Prop, FName(TEXT("Added")));
    Added->SetupAttachment(Prop->GetRootComponent());
    Added->RegisterComponent();
    Added->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, Visibility);
    EXPECT_EQ(Added->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);

    Subsystem().ApplyCollisionToActor(TArray<AActor*>(), Visibility);
    for (UBoxComponent* Box : {Prop->Body.Get(), Prop->Handle.Get(), Added})
    {
        EXPECT_EQ(Box->GetCollisionProfileName(), UCollisionProfile::Pawn_ProfileName) << TCHAR_TO_UTF8(*Box->GetName());
    }
    Subsystem().ApplyCollisionToActor(TArray<AActor*>{Prop}, Visibility);
    EXPECT_EQ(Added->GetCollisionResponseToChannel(ECC_Visibility), ECR_Block);
}

// Null, dying and hidden things are passed over; a component that died while applied is dropped
// with its actor's entry, and the others are still restored.
TEST_F(FCollisionSnapshotTest, NullDyingAndHiddenThingsArePassedOver)
{
    AInteractionTestProp* Hidden = SpawnProp(FVector(1000.0, 0.0, 0.0));
    AInteractionTestProp* Dying = SpawnProp(FVector(1000.0, 500.0, 0.0));
    AInteractionTestProp* Shown = SpawnProp(FVector(1000.0, 1000.0, 0.0));
    for (AInteractionTestProp* Prop : {Hidden, Dying, Shown})
    {
        Prop->Body->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
        Prop->Handle->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    }
    Hidden->Body->SetVisibility(false, true);
    Dying->Destroy();

    Subsystem().ApplyCollisionToActor(TArray<AActor*>{nullptr, Hidden, Dying, Shown}, Visibility);
    EXPECT_EQ(Subsystem().GetActorsWithEnabledCollision(), TArray<AActor*>{Shown});
    EXPECT_EQ(Hidden->Body->GetCollisionResponseToChannel(ECC_Visibility), ECR_Ignore);
    ASSERT_EQ(Shown->Body->GetCollisionResponseToChannel(ECC_Visibility), ECR_Block);

    Shown->Handle->DestroyComponent();
    Subsystem().ApplyCollisionToActor(TArray<AActor*>(), Visibility);
    EXPECT_EQ(Shown->Body->GetCollisionProfileName(), UCollisionProfile::Pawn_ProfileName);
    EXPECT_TRUE(Subsystem().GetActorsWithEnabledCollision().IsEmpty());
}

// A snapshot writes back only what it applied, and only to a live component.
TEST_F(FCollisionSnapshotTest, ASnapshotRestoresOnlyAfterItApplied)
{
    AInteractionTestProp* Prop = SpawnProp(FVector(1000.0, 0.0, 0.0));
    Prop->Body->SetCollisionProfileName(UCollisionProfile::Pawn_ProfileName);
    FCollisionSnapshot Snapshot = FCollisionSnapshot::SaveSnapshot(Prop->Body.Get());
    EXPECT_TRUE(Snapshot.AppliedIndices.IsEmpty());
    Prop->Body->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
    Snapshot.RestoreSnapshot();
    EXPECT_EQ(Prop->Body->GetCollisionProfileName(), UCollisionProfile::BlockAll_ProfileName);

    Snapshot.ApplyCollisionSettings(Visibility, INDEX_NONE);
    Snapshot.ApplyCollisionSettings(Visibility, INDEX_NONE);
    EXPECT_EQ(Snapshot.AppliedIndices.Num(), 1);
    Snapshot.RestoreSnapshot();
    EXPECT_EQ(Prop->Body->GetCollisionProfileName(), UCollisionProfile::Pawn_ProfileName);

    const FCollisionSnapshot Missing = FCollisionSnapshot::SaveSnapshot(nullptr);
    EXPECT_EQ(Missing.Component.Get(), nullptr);
    EXPECT_EQ(Missing.Config.ObjectType, ECC_MAX);
    EXPECT_EQ(Missing.Config.CollisionEnabled, ECollisionEnabled::NoCollision);
}
