#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "InventoryTestTypes.h"
#include "Inventory/RZ_DragDropInstigator.h"
#include "Inventory/RZ_EquipmentComponent.h"
#include "Inventory/RZ_InventoryItemInstance.h"
#include "Inventory/RZ_ItemTransferor.h"

#include <functional>
#include <gtest/gtest.h>

using namespace InventoryTest;

namespace
{
// Every cell of an inventory as "definition:count" (or "-").
TArray<FString> Cells(const URZ_InventoryComponent* Inventory)
{
    TArray<FString> Out;
    for (const FRZ_InventoryEntry& Entry : Inventory->GetAllEntries())
    {
        Out.Add(Entry.IsOccupied() ? FString::Printf(TEXT("%s:%d"), *Entry.Instance->ItemDefinition->GetName(), Entry.StackCount) : FString(TEXT("-")));
    }
    return Out;
}

// A chest of 8 x 5 cells on the server, every cell a stack: one of First in the first cell (stones of 20
// when First is null), stones of 20 in the others.
AInvTestChest* SpawnChestOf40(UWorld* Server, UClass* First)
{
    AInvTestChest* Chest = Server->SpawnActor<AInvTestChest>(AInvTestChest::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    EXPECT_TRUE(Chest->Inventory->SetInventorySize(FIntPoint(8, 5)));
    EXPECT_TRUE(First ? Chest->Inventory->AddItemDefinition(First, 1) : Chest->Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 20));
    for (int32 I = 1; I < 40; ++I) EXPECT_TRUE(Chest->Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 20));
    return Chest;
}

// Client 0's copy of Chest once it holds the same cells (null if it never does), a few frames on.
AInvTestChest* SettledClientCopy(FNetTestSession& Session, AInvTestChest* Chest)
{
    AInvTestChest* OnClient = nullptr;
    const bool bSame = Session.TickUntil([&] {
        OnClient = Session.FindClientCopy(0, Chest);
        return OnClient && Cells(OnClient->Inventory) == Cells(Chest->Inventory);
    });
    Session.Tick(5);
    return bSame ? OnClient : nullptr;
}

// One server frame, client 0 then taking in what it sent; answers Read of the server's driver as the
// server's frame left it.
int64 OneServerFrame(FNetTestSession& Session, const std::function<int64(const UNetDriver&)>& Read)
{
    Session.Server()->Tick(LEVELTICK_All, Session.GetDeltaSeconds());
    const int64 Value = Read(*Session.ServerDriver());
    Session.Network().Pump();
    Session.Client(0)->Tick(LEVELTICK_All, Session.GetDeltaSeconds());
    Session.Network().Pump();
    return Value;
}
}

// Two players, each with a gnome holding 6 stones and a sword, and an unowned chest far away
// holding 4 sticks.
class FInventoryNetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FNetTestSession::FParams Params;
        Params.NumClients = 2;
        Session = std::make_unique<FNetTestSession>(Params);
        ASSERT_TRUE(Session->IsReady());
        UWorld* Server = Session->Server();
        for (int32 I = 0; I < 2; ++I)
        {
            FActorSpawnParameters Spawn;
            Spawn.Owner = Session->ServerControllerOf(I);
            Gnomes[I] = Server->SpawnActor<AInvTestGnome>(AInvTestGnome::StaticClass(), FVector(100.0 * I, 0.0, 0.0), FRotator::ZeroRotator, Spawn);
            Session->ServerControllerOf(I)->Possess(Gnomes[I]);
            ASSERT_TRUE(Gnomes[I]->Inventory->AddItemDefinition(UInvTestStone::StaticClass(), 6));
            ASSERT_TRUE(Gnomes[I]->Inventory->AddItemDefinition(UInvTestSword::StaticClass(), 1));
        }
        Chest = Server->SpawnActor<AInvTestChest>(AInvTestChest::StaticClass(), FVector(10000.0, 0.0, 0.0), FRotator::ZeroRotator);
        ASSERT_TRUE(Chest->Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 4));
        ASSERT_TRUE(Session->TickUntil([&] {
            Mine = Session->FindClientCopy(0, Gnomes[0]);
            Theirs = Session->FindClientCopy(0, Gnomes[1]);
            ClientChest = Session->FindClientCopy(0, Chest);
            return Mine && Theirs && ClientChest && Mine->GetOwner() && Cells(Mine->Inventory).Num() == 25 &&
                   Cells(Mine->Inventory)[1] == TEXT("InvTestSword:1") && Cells(Theirs->Inventory).Num() == 25 &&
                   Cells(ClientChest->Inventory).Num() == 25;
        })) << "mine " << (Mine != nullptr) << " theirs " << (Theirs != nullptr) << " chest " << (ClientChest != nullptr)
            << " owner " << (Mine && Mine->GetOwner()) << " cells " << (Mine && Mine->Inventory ? Cells(Mine->Inventory).Num() : -1)
            << " cell1 " << (Mine && Mine->Inventory && Cells(Mine->Inventory).Num() > 1 ? TCHAR_TO_UTF8(*Cells(Mine->Inventory)[1]) : "?")
            << " theirs cells " << (Theirs && Theirs->Inventory ? Cells(Theirs->Inventory).Num() : -1);
    }
    void TearDown() override { Session.reset(); }

    TArray<TArray<FString>> ServerState() const
    {
        return {Cells(Gnomes[0]->Inventory), Cells(Gnomes[0]->Equipment), Cells(Gnomes[0]->Drag), Cells(Gnomes[1]->Inventory),
                Cells(Gnomes[1]->Equipment),  Cells(Gnomes[1]->Drag),      Cells(Chest->Inventory)};
    }

    std::unique_ptr<FNetTestSession> Session;
    AInvTestGnome* Gnomes[2] = {nullptr, nullptr};
    AInvTestChest* Chest = nullptr;
    AInvTestGnome* Mine = nullptr;
    AInvTestGnome* Theirs = nullptr;
    AInvTestChest* ClientChest = nullptr;
};

TEST_F(FInventoryNetTest, TheOwnersClientSeesCellsAndInstancesWithTheirStats)
{
    const URZ_InventoryItemInstance* Sword = Mine->Inventory->GetAllEntries()[1].Instance.Get();
    ASSERT_NE(Sword, nullptr);
    EXPECT_FLOAT_EQ(Sword->GetStatTagStackCount(DurabilityTag()), 10.0f);
    // Stats changed on the server arrive too.
    Gnomes[0]->Inventory->GetAllEntries()[1].Instance->RemoveStatTagStack(DurabilityTag(), 3.0f);
    EXPECT_TRUE(Session->TickUntil([&] { return Sword->GetStatTagStackCount(DurabilityTag()) == 7.0f; }));
    // Top-left indices stay on the server, so the client's copy cannot change a stack itself.
    EXPECT_EQ(Mine->Inventory->GetAllEntries()[0].TopLeftIndex, INDEX_NONE);
    EXPECT_FALSE(Mine->Inventory->RemoveItemByIndex(0, 1));
    // A change the server makes reaches the client's listeners with the cell it changed.
    const UInvTestIndicesListener* Listener = UInvTestIndicesListener::Listen(Mine->Inventory);
    ASSERT_TRUE(Gnomes[0]->Inventory->RemoveItemByIndex(0, 2));
    ASSERT_TRUE(Session->TickUntil([&] { return Mine->Inventory->GetAllEntries()[0].StackCount == 4; }));
    EXPECT_TRUE(Listener->All.Contains(0));
    // The dragged cell goes to its owner only.
    EXPECT_EQ(Mine->Drag->GetAllEntries().Num(), 1);
    EXPECT_EQ(Theirs->Drag->GetAllEntries().Num(), 0);
}

TEST_F(FInventoryNetTest, RequestsNamingInventoriesIndicesOrCountsTheClientMayNotUseChangeNothing)
{
    const TArray<TArray<FString>> Start = ServerState();
    URZ_InventoryComponent* MyBag = Mine->Inventory;
    URZ_InventoryComponent* TheirBag = Theirs->Inventory;
    struct FRequest
    {
        const char* What;
        std::function<void()> Send;
    };
    const FRequest Requests[] = {
        {"drag from another player's inventory", [&] { Mine->Drag->ServerStartDragDrop(TheirBag, {0}, 3); }},
        {"give everything to another player", [&] { MyBag->Server_TransferAllItems({Mine->Equipment, TheirBag}); }},
        {"give one item to another player", [&] { MyBag->Server_TransferItemByIndex({TheirBag}, 0); }},
        {"top up another player's stacks", [&] { MyBag->Server_TransferExistingStacksOnly(TheirBag); }},
        {"take a count from another player", [&] { MyBag->Server_TryTransferItemToInventory(TheirBag, MyBag, UInvTestStone::StaticClass(), 3); }},
        {"take through the transferor", [&] { Mine->Transferor->TransferItems(TheirBag, {MyBag}); }},
        {"take one through the transferor", [&] { Mine->Transferor->TransferItem(TheirBag, {MyBag}, 0); }},
        {"stacks through the transferor", [&] { Mine->Transferor->TransferStacks(TheirBag, MyBag); }},
        {"empty a chest never opened", [&] { Mine->Transferor->TransferItems(ClientChest->Inventory, {MyBag}); }},
        {"sort another player's inventory", [&] { TheirBag->SortInventoryByItemSize(true); }},
        {"drag from a cell out of range", [&] { Mine->Drag->ServerStartDragDrop(MyBag, {99}, 3); }},
        {"drag from a negative cell", [&] { Mine->Drag->ServerStartDragDrop(MyBag, {-5}, 3); }},
        {"drag with no cell", [&] { Mine->Drag->ServerStartDragDrop(MyBag, {}, 3); }},
        {"drag a negative count", [&] { Mine->Drag->ServerStartDragDrop(MyBag, {0}, -3); }},
        {"drop what is not dragged", [&] { Mine->Drag->DropItemCount(MyBag, 2, 5); }},
        {"move an item from a cell out of range", [&] { MyBag->Server_TransferItemByIndex({Mine->Equipment}, 999); }},
        {"move a negative count", [&] { MyBag->Server_TryTransferItemToInventory(MyBag, Mine->Equipment, UInvTestSword::StaticClass(), -1); }},
    };
    for (const FRequest& Request : Requests)
    {
        SCOPED_TRACE(Request.What);
        const TArray<TArray<FString>> Before = ServerState();
        Request.Send();
        Session->Tick(6);
        EXPECT_EQ(ServerState(), Before);
    }
    EXPECT_EQ(ServerState(), Start);
}

TEST_F(FInventoryNetTest, AClientMovesWhatItHasAndOnlyWithinReachOfAnOpenedChest)
{
    // A drag of more than the stack takes the stack, and it can be put back.
    Mine->Drag->ServerStartDragDrop(Mine->Inventory, {0}, 1000);
    ASSERT_TRUE(Session->TickUntil([&] { return Gnomes[0]->Drag->GetItemCount() == 6; }));
    EXPECT_EQ(Gnomes[0]->Inventory->GetItemCountByDefinition(UInvTestStone::StaticClass()), 0);
    Mine->Drag->DropAll(Mine->Inventory, 7);
    ASSERT_TRUE(Session->TickUntil([&] { return Gnomes[0]->Drag->IsEmpty(); }));
    EXPECT_EQ(Gnomes[0]->Inventory->GetAllEntries()[7].StackCount, 6);
    // Equipping the own sword works.
    Mine->Inventory->Server_TransferItemByIndex({Mine->Equipment}, 1);
    ASSERT_TRUE(Session->TickUntil([&] { return Gnomes[0]->Equipment->GetItemCount() == 1; }));

    // Opened for the player but far away: refused; within reach: the sticks come over.
    Chest->Inventory->OpenForPlayer(Session->ServerControllerOf(0));
    Mine->Transferor->TransferItems(ClientChest->Inventory, {Mine->Inventory});
    Session->Tick(6);
    EXPECT_EQ(Chest->Inventory->GetItemCount(), 4);
    Chest->SetActorLocation(FVector(150.0, 0.0, 0.0));
    Mine->Transferor->TransferItems(ClientChest->Inventory, {Mine->Inventory});
    ASSERT_TRUE(Session->TickUntil([&] { return Chest->Inventory->IsEmpty(); }));
    EXPECT_EQ(Gnomes[0]->Inventory->GetItemCountByDefinition(UInvTestStick::StaticClass()), 4);
    // The other player has not opened it.
    ASSERT_TRUE(Chest->Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 2));
    AInvTestGnome* TheirOwn = Session->FindClientCopy(1, Gnomes[1]);
    AInvTestChest* TheirChest = Session->FindClientCopy(1, Chest);
    ASSERT_NE(TheirOwn, nullptr);
    ASSERT_NE(TheirChest, nullptr);
    TheirOwn->Transferor->TransferItems(TheirChest->Inventory, {TheirOwn->Inventory});
    Session->Tick(6);
    EXPECT_EQ(Chest->Inventory->GetItemCount(), 2);
}

// A chest of 40 stacks seen by one client: each frame the server sends what changed and nothing
// when nothing did, and the client ends up with the server's cells either way.
TEST(InventoryNetFrames, AFrameSendsOnlyWhenAStackChangedAndTheClientFollows)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    AInvTestChest* Chest = SpawnChestOf40(Session.Server(), nullptr);
    AInvTestChest* OnClient = SettledClientCopy(Session, Chest);
    ASSERT_NE(OnClient, nullptr);

    // One server frame; answers the bits it sent.
    auto ServerFrame = [&] { return OneServerFrame(Session, [](const UNetDriver& Driver) { return Driver.LastFlushBits; }); };
    URZ_InventoryComponent* Inventory = Chest->Inventory;
    struct FCase
    {
        const char* What;
        std::function<void()> Change;
        bool bSends;
    };
    const FCase Cases[] = {
        {"nothing changed", [] {}, false},
        {"one stack shrinks", [&] { ASSERT_TRUE(Inventory->RemoveItemByIndex(7, 3)); }, true},
        {"still nothing after a change", [] {}, false},
        {"one stack grows back", [&] { ASSERT_TRUE(Inventory->AddToExistingStack(7, 3).IsSet()); }, true},
        {"a whole stack goes", [&] { ASSERT_TRUE(Inventory->RemoveItemByIndex(33, 20)); }, true},
        {"a stack comes into the empty cell", [&] { ASSERT_TRUE(Inventory->AddItemDefinition(UInvTestStick::StaticClass(), 4)); }, true},
        {"nothing again", [] {}, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.What);
        Case.Change();
        const int64 Bits = ServerFrame();
        EXPECT_EQ(Bits > 0, Case.bSends) << Bits << " bits";
        EXPECT_TRUE(Session.TickUntil([&] { return Cells(OnClient->Inventory) == Cells(Inventory); }, 30));
        // Once the client has it, an untouched inventory is quiet again.
        EXPECT_EQ(ServerFrame(), 0);
    }
    EXPECT_EQ(Cells(OnClient->Inventory)[33], TEXT("InvTestStick:4"));
}

// A chest of 40 stacks: a frame looks again only at what was marked, so one changed stack or one
// changed stat costs the frame a few objects rather than every instance, and each change still
// reaches the client; a direct write of an instance's push-based definition is not sent until it
// is marked, as the push model says.
TEST(InventoryNetFrames, AFrameLooksOnlyAtWhatChangedAndEveryMarkedChangeArrives)
{
    FNetTestSession::FParams Params;
    Params.NumClients = 1;
    FNetTestSession Session(Params);
    ASSERT_TRUE(Session.IsReady());
    AInvTestChest* Chest = SpawnChestOf40(Session.Server(), UInvTestSword::StaticClass());
    Chest->NetUpdateFrequency = 1000.0f;
    URZ_InventoryComponent* Inventory = Chest->Inventory;
    AInvTestChest* OnClient = SettledClientCopy(Session, Chest);
    ASSERT_NE(OnClient, nullptr);
    // One server frame; answers the objects it stamped.
    auto ServerFrame = [&] { return OneServerFrame(Session, [](const UNetDriver& Driver) { return Driver.LastFlushStampedObjects; }); };
    // Every frame below stamps far fewer objects than the chest has instances.
    constexpr int64 FewObjects = 20;
    ASSERT_GE(Inventory->GetReplicatedSubObjects().Num(), 40);

    ASSERT_TRUE(Inventory->AddToExistingStack(7, -3).IsSet());
    EXPECT_LT(ServerFrame(), FewObjects);
    EXPECT_TRUE(Session.TickUntil([&] { return Cells(OnClient->Inventory) == Cells(Inventory); }, 30));
    EXPECT_EQ(Cells(OnClient->Inventory)[7], TEXT("InvTestStone:17"));

    // A stat of an instance left alone for a while: its list marks the instance.
    Session.Tick(10);
    URZ_InventoryItemInstance* Sword = Inventory->GetAllEntries()[0].Instance.Get();
    const URZ_InventoryItemInstance* SwordOnClient = OnClient->Inventory->GetAllEntries()[0].Instance.Get();
    ASSERT_NE(SwordOnClient, nullptr);
    Sword->RemoveStatTagStack(DurabilityTag(), 4.0f);
    EXPECT_LT(ServerFrame(), FewObjects);
    EXPECT_TRUE(Session.TickUntil([&] { return SwordOnClient->GetStatTagStackCount(DurabilityTag()) == 6.0f; }, 30));

    // The definition written past its setter is not sent; through the setter it is.
    URZ_InventoryItemInstance* Stone = Inventory->GetAllEntries()[3].Instance.Get();
    Stone->ItemDefinition = UInvTestStick::StaticClass();
    for (int32 Frame = 0; Frame < 10; ++Frame) EXPECT_LT(ServerFrame(), FewObjects);
    EXPECT_EQ(Cells(OnClient->Inventory)[3], TEXT("InvTestStone:20"));
    Stone->SetItemDefinition(UInvTestStick::StaticClass());
    EXPECT_LT(ServerFrame(), FewObjects);
    EXPECT_TRUE(Session.TickUntil([&] { return Cells(OnClient->Inventory)[3] == TEXT("InvTestStick:20"); }, 30));
    EXPECT_EQ(Cells(OnClient->Inventory), Cells(Inventory));
}
