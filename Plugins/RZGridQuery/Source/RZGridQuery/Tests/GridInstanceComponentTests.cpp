// The grid-instance component: registration at begin play, following moves, removal at end of
// play, its failures; and the conversion of items to actors.

#include "Components/BoxComponent.h"
#include "GridQueryTestWorld.h"
#include "Logging/LogCapture.h"
#include "RZ_GridInstanceComponent.h"
#include "RZ_GridQueryFunctionLibrary.h"

using namespace GridQueryTest;

namespace
{
// Spawn registers under this tag by default and Everything searches only this tag, so an item
// registered under another tag would not be seen by these tests.
UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_InstanceTest_Pawns, "InstanceTest.Pawns");

struct FComponentSetup
{
    FGameplayTag Tag = TAG_InstanceTest_Pawns;
    // Half sizes of a predefined box around the instance: 100 on each axis gives a cube of side
    // 200. Left at zero, the box is taken from the actor's primitive components instead.
    FVector Extents = FVector::ZeroVector;
    bool bAutoMove = true;
    bool bAutoRegister = true;
    // Half size of the actor's box component; none when zero.
    FVector BoxHalfSize = FVector(50, 50, 50);
};

class FGridInstanceComponents : public FGridQueryWorld
{
protected:
    // An actor at Location whose root is a box (when asked for), with a grid-instance component
    // that begins play at once.
    URZ_GridInstanceComponent* Spawn(const FVector& Location, const FComponentSetup& Setup = FComponentSetup())
    {
        // A plain AActor has no root component, so a location passed here would have nothing to
        // hold it. The place is set on the root further down.
        AActor* Actor = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        USceneComponent* Root = nullptr;
        // A zero half size gives a bare scene component as root. It is not a primitive, so the
        // actor then has no bounds to offer.
        if (!Setup.BoxHalfSize.IsZero())
        {
            UBoxComponent* Box = NewObject<UBoxComponent>(Actor);
            Box->SetBoxExtent(Setup.BoxHalfSize);
            Root = Box;
        }
        else
        {
            Root = NewObject<USceneComponent>(Actor);
        }
        Actor->SetRootComponent(Root);
        Root->RegisterComponent();
        // The root must be in place before the grid-instance component is registered, because
        // begin play takes the box from where the actor stands at that moment.
        Root->SetWorldLocation(Location);
        URZ_GridInstanceComponent* Component = NewObject<URZ_GridInstanceComponent>(Actor);
        // These properties are read when the component begins play inside RegisterComponent, so
        // they have to be set before that call.
        Component->GridTag = Setup.Tag;
        Component->PredefinedExtents = Setup.Extents;
        Component->AutoMove = Setup.bAutoMove;
        Component->AutoRegisterInstance = Setup.bAutoRegister;
        Component->RegisterComponent();
        return Component;
    }

    // Distance 0 without the box test turns filtering off, so the grid's candidates come back
    // untouched. The box reaches 2,000,000 units each way, well past every place used in these
    // tests.
    TArray<FRZ_GridQueryItem> Everything() const
    {
        TArray<FRZ_GridQueryItem> Found;
        Grids()->QueryByTag(FBox(FVector(-2e6), FVector(2e6)), Found, TAG_InstanceTest_Pawns, 0.0f, false);
        return Found;
    }

    // An automatic move happens in the component's tick, so changing the root's location alone
    // would leave the old box in the grid. The world is ticked once to let the component notice.
    void MoveActor(URZ_GridInstanceComponent* Component, const FVector& Location)
    {
        Component->GetOwner()->GetRootComponent()->SetWorldLocation(Location);
        World->Tick(LEVELTICK_All, 0.1f);
    }
};
}

TEST_F(FGridInstanceComponents, BeginPlayRegistersTheActorsBoxAndEndPlayRemovesIt)
{
    URZ_GridInstanceComponent* Component = Spawn(FVector(1000, 2000, 0));
    const TArray<FRZ_GridQueryItem> Found = Everything();
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_EQ(Found[0].ClassType, AActor::StaticClass());
    EXPECT_EQ(Found[0].InstanceIndex, INDEX_NONE);
    EXPECT_TRUE(Found[0].BoundingBox.Equals(CubeAt(1000, 2000, 0, 100)));
    ASSERT_NE(Component->GridQueryManager, nullptr);
    EXPECT_EQ(Found[0].ManagerID, Component->GridQueryManager->GetManagerID());
    EXPECT_EQ(Component->GridQueryManager->GetOwner(), Component->GetOwner());
    EXPECT_TRUE(Component->IsComponentTickEnabled());

    // The ID is copied out because the component goes away with its actor. No tick follows
    // Destroy, so the removal has to happen during the call itself.
    const int32 ManagerID = Found[0].ManagerID;
    Component->GetOwner()->Destroy();
    EXPECT_TRUE(Everything().IsEmpty());
    EXPECT_EQ(Grids()->GetManager(ManagerID), nullptr);
}

TEST_F(FGridInstanceComponents, MovesBeyondTheThresholdOnAnyAxisRecentreThePredefinedBox)
{
    FComponentSetup Setup;
    Setup.Extents = FVector(100, 100, 100);
    URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0), Setup);
    ASSERT_TRUE(Component->GetRegisteredBounds().Equals(CubeAt(0, 0, 0, 200)));

    // The threshold is applied per axis: this move is about 6.9 units long, but only 4 on each
    // axis, and the box stays.
    MoveActor(Component, FVector(4, 4, 4));
    EXPECT_TRUE(Component->GetRegisteredBounds().Equals(CubeAt(0, 0, 0, 200)));
    // Z changes by only 2 since the last tick, yet the box moves. The distance is therefore
    // measured from the registered position (6 from 0) and not from the last one seen, so slow
    // drift adds up.
    MoveActor(Component, FVector(4, 4, 6));
    EXPECT_TRUE(Component->GetRegisteredBounds().Equals(CubeAt(4, 4, 6, 200)));
    // Across cells: the instance leaves its old cell and is found in the new one only.
    MoveActor(Component, FVector(25000, -8000, 6));
    const TArray<FRZ_GridQueryItem> Found = Everything();
    ASSERT_EQ(Found.Num(), 1);
    EXPECT_TRUE(Found[0].BoundingBox.Equals(CubeAt(25000, -8000, 6, 200)));
    EXPECT_EQ(Found[0].ClassType, AActor::StaticClass());
}

TEST_F(FGridInstanceComponents, WithoutAutoMoveTheBoxStaysUntilAScriptMovesIt)
{
    FComponentSetup Setup;
    Setup.bAutoMove = false;
    URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0), Setup);
    // With no tick, the world tick in MoveActor cannot move the box, and the explicit MoveInstance
    // call below is what brings it to the actor.
    EXPECT_FALSE(Component->IsComponentTickEnabled());
    MoveActor(Component, FVector(3000, 0, 0));
    ASSERT_EQ(Everything().Num(), 1);
    EXPECT_TRUE(Everything()[0].BoundingBox.Equals(CubeAt(0, 0, 0, 100)));
    Component->MoveInstance();
    ASSERT_EQ(Everything().Num(), 1);
    EXPECT_TRUE(Everything()[0].BoundingBox.Equals(CubeAt(3000, 0, 0, 100)));
}

TEST_F(FGridInstanceComponents, RegisteringAgainLeavesOneItemUnderANewManager)
{
    URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0));
    // Taken before registering again, since that replaces the component's manager.
    const int32 FirstID = Component->GridQueryManager->GetManagerID();
    Component->RegisterInstance();
    const TArray<FRZ_GridQueryItem> Found = Everything();
    ASSERT_EQ(Found.Num(), 1);
    // The new manager gets a higher ID, so an item still holding the first ID cannot be mistaken
    // for one of the new manager.
    EXPECT_GT(Found[0].ManagerID, FirstID);
    EXPECT_EQ(Grids()->GetManager(FirstID), nullptr);

    // Another owner for the manager.
    AActor* Other = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    // The manager's owner becomes the given actor in place of the component's own. The earlier
    // registration is again removed first, which keeps the count at 1.
    Component->RegisterInstance(Other);
    EXPECT_EQ(Component->GridQueryManager->GetOwner(), Other);
    EXPECT_EQ(Everything().Num(), 1);
}

TEST_F(FGridInstanceComponents, FailedRegistrationsLogAndLeaveNothingInTheGrid)
{
    // Message is only the fixed start of the log line; the name of the spawned actor is appended
    // when the row is checked.
    struct FRow
    {
        const char* Case;
        FComponentSetup Setup;
        const TCHAR* Message;
    };
    FComponentSetup NoTag;
    NoTag.Tag = FGameplayTag();
    FComponentSetup NoBox;
    NoBox.BoxHalfSize = FVector::ZeroVector;
    FComponentSetup TooBig;
    // Half sizes of 600,000 make a box 1,200,000 units wide in X and Y, which the grid refuses to
    // add.
    TooBig.Extents = FVector(600000, 600000, 10);
    const FRow Rows[] = {
        {"empty grid tag", NoTag, TEXT("URZ_GridInstanceComponent::RegisterInstance Failed to create grid manager. ")},
        {"no primitive components", NoBox, TEXT("URZ_GridInstanceComponent::RegisterInstance Failed to get bounding box for instance. ")},
        {"too wide for the grid", TooBig, TEXT("URZ_GridInstanceComponent::RegisterInstance Instance wasn't added to grid. Was the bounds too big? ")},
    };
    for (const FRow& Row : Rows)
    {
        // The capture has to exist before Spawn, because registration and its error happen inside
        // that call.
        FLogCapture Capture;
        URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0), Row.Setup);
        EXPECT_TRUE(Capture.Contains(TEXT("LogRZGridQuery"), ELogVerbosity::Error, FString(Row.Message) + Component->GetOwner()->GetName()))
            << Row.Case;
        EXPECT_TRUE(Everything().IsEmpty()) << Row.Case;
        EXPECT_EQ(Component->GetRegisteredItem().ManagerID, INDEX_NONE) << Row.Case;
    }
}

TEST_F(FGridInstanceComponents, ARefusedRegistrationStoresNothingWhenTheActorMovesAndIsUndoneByUnregistering)
{
    FComponentSetup TooBig;
    TooBig.Extents = FVector(600000, 600000, 10);
    URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0), TooBig);
    // A refused box differs from an empty tag: the manager was already created when the grid
    // turned the box down, and it stays until the instance is unregistered.
    ASSERT_NE(Component->GridQueryManager, nullptr);
    const int32 ManagerID = Component->GridQueryManager->GetManagerID();
    // Both ways of moving are tried, the tick and the direct call. Neither may bring the refused
    // box into the grid by way of a move.
    MoveActor(Component, FVector(100, 0, 0));
    Component->MoveInstance();
    EXPECT_TRUE(Everything().IsEmpty());
    EXPECT_EQ(Grids()->FindGrid(TAG_InstanceTest_Pawns)->Num(), 0);

    Component->UnregisterInstance();
    EXPECT_EQ(Grids()->GetManager(ManagerID), nullptr);
    EXPECT_EQ(Component->GridQueryManager, nullptr);
    // Unregistering also resets the stored item, so its bounds are the invalid box again.
    EXPECT_FALSE(Component->GetRegisteredBounds().IsValid);
}

TEST_F(FGridInstanceComponents, AnOverrideComponentStandsForTheInstance)
{
    FComponentSetup Setup;
    Setup.bAutoRegister = false;
    URZ_GridInstanceComponent* Component = Spawn(FVector(0, 0, 0), Setup);
    // This box is never attached to the root, so its world location is independent of the actor's,
    // which stays at the origin.
    UBoxComponent* Held = NewObject<UBoxComponent>(Component->GetOwner());
    Held->SetBoxExtent(FVector(10, 10, 10));
    Held->RegisterComponent();
    Held->SetWorldLocation(FVector(7000, 0, 0));

    // Unregistered: only the property changes.
    Component->SetOverrideComponentAndReregister(Held);
    EXPECT_EQ(Component->OverrideComponent, Held);
    EXPECT_TRUE(Everything().IsEmpty());

    Component->RegisterInstance();
    ASSERT_EQ(Everything().Num(), 1);
    EXPECT_TRUE(Everything()[0].BoundingBox.Equals(CubeAt(7000, 0, 0, 20)));
    EXPECT_TRUE(Component->GetInstanceTransform().GetLocation().Equals(FVector(7000, 0, 0)));
    // Without the override the box is that of all the actor's primitive components.
    Component->SetOverrideComponentAndReregister(nullptr);
    ASSERT_EQ(Everything().Num(), 1);
    // The component is registered by now, so clearing the override registers it again at once. The
    // box joins the root's -50 to 50 with the held box's 6990 to 7010 in X, while the larger root
    // decides Y and Z.
    EXPECT_TRUE(Everything()[0].BoundingBox.Equals(FBox(FVector(-50, -50, -50), FVector(7010, 50, 50))));
}

TEST_F(FGridInstanceComponents, ItemsBecomeTheirActorsOncePerItemAndRemovedManagersAreLeftOut)
{
    URZ_GridInstanceComponent* First = Spawn(FVector(0, 0, 0));
    URZ_GridInstanceComponent* Second = Spawn(FVector(100, 0, 0));
    TArray<FRZ_GridQueryItem> Items = Everything();
    ASSERT_EQ(Items.Num(), 2);
    // A repeated item must give its actor twice: the conversion keeps one entry per item and does
    // not remove duplicates.
    Items.Add(Items[0]);
    TArray<AActor*> Expected;
    TArray<AActor*> ExpectedAfterRemoval;
    for (const FRZ_GridQueryItem& Item : Items)
    {
        // The expected actors are built from manager IDs, so the test does not depend on the order
        // in which the grid returns the two items.
        const bool bFirst = Item.ManagerID == First->GridQueryManager->GetManagerID();
        Expected.Add(bFirst ? First->GetOwner() : Second->GetOwner());
        if (bFirst) ExpectedAfterRemoval.Add(First->GetOwner());
    }
    EXPECT_EQ(URZ_GridQueryFunctionLibrary::ConvertToActorArray(World, Items), Expected);
    // The subsystem itself serves as context too.
    EXPECT_EQ(URZ_GridQueryFunctionLibrary::ConvertToActorArray(Grids(), Items), Expected);
    EXPECT_TRUE(URZ_GridQueryFunctionLibrary::ConvertToActorArray(nullptr, Items).IsEmpty());

    // The items still carry the removed manager's ID, which no longer leads to a manager, so their
    // actors drop out while the others keep their order.
    Second->UnregisterInstance();
    ASSERT_FALSE(ExpectedAfterRemoval.IsEmpty());
    // Makes sure that at least one item really belonged to the removed manager; otherwise the last
    // comparison would prove nothing.
    ASSERT_LT(ExpectedAfterRemoval.Num(), Items.Num());
    EXPECT_EQ(URZ_GridQueryFunctionLibrary::ConvertToActorArray(World, Items), ExpectedAfterRemoval);
}
