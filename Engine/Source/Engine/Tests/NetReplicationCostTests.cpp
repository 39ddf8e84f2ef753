// What keeps replication cheap must not change what is sent: push-based properties and the
// relevancy grid against every property compared and every actor looked at.
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Net/UnrealNetwork.h"
#include "Net/NetRelevancyGrid.h"
#include "NetTestTypes.h"
#include "Serialization/BitWriter.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <random>
#include <vector>

// Push-based throughout: its setters mark what they write.
class ANetPushTestActor : public AActor
{
    DECLARE_CLASS(ANetPushTestActor, AActor)

public:
    ANetPushTestActor()
    {
        bReplicates = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
    {
        Super::GetLifetimeReplicatedProps(OutLifetimeProps);
        FDoRepLifetimeParams Params;
        Params.bIsPushBased = true;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetPushTestActor, Score, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetPushTestActor, Title, Params);
    }
    void SetScore(int32 Value)
    {
        Score = Value;
        MARK_PROPERTY_DIRTY_FROM_NAME(ANetPushTestActor, Score, this);
    }
    void SetTitle(const FString& Value)
    {
        Title = Value;
        MARK_PROPERTY_DIRTY_FROM_NAME(ANetPushTestActor, Title, this);
    }
    int32 Score = 0;
    FString Title;
};
IMPLEMENT_CLASS(ANetPushTestActor)
    .Property("Score", &ThisClass::Score).Replicated()
    .Property("Title", &ThisClass::Title).Replicated();

// Compared every frame: nothing marks what its writes change.
class ANetComparedTestActor : public AActor
{
    DECLARE_CLASS(ANetComparedTestActor, AActor)

public:
    ANetComparedTestActor()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    }
    int32 Score = 0;
    FString Title;
};
IMPLEMENT_CLASS(ANetComparedTestActor)
    .Property("Score", &ThisClass::Score).Replicated()
    .Property("Title", &ThisClass::Title).Replicated();

namespace
{
IConsoleVariable* PushModelVariable()
{
    return IConsoleManager::Get().FindConsoleVariable(TEXT("net.IsPushModelEnabled"));
}

ANetTestPawn* GivePawn(FNetTestSession& Session, int32 ClientIndex, const FVector& Location)
{
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>(ANetTestPawn::StaticClass(), Location, FRotator::ZeroRotator);
    Session.ServerControllerOf(ClientIndex)->Possess(Pawn);
    Session.TickUntil([&] { return Session.FindClientCopy(ClientIndex, Pawn) != nullptr; });
    return Pawn;
}

// The cull distances the actors take in turn: near, far, none, reaching everywhere, and not a number.
const float CullDistances[] = {800.0f * 800.0f, 3000.0f * 3000.0f, 0.0f, 1e30f, std::numeric_limits<float>::quiet_NaN(),
                               1500.0f * 1500.0f};

// Every actor bunch each connection was sent after the start, in order: channel and bytes.
using FSent = std::vector<std::vector<std::pair<int32, std::vector<uint8>>>>;

// Two clients with pawns among actors that move, change and come and go.
FSent RunScenario(bool bPushModel, bool bGrid)
{
    PushModelVariable()->Set(bPushModel ? TEXT("1") : TEXT("0"));
    FSent Sent(2);
    {
        FNetTestSession Session({.NumClients = 2});
        EXPECT_TRUE(Session.IsReady());
        if (!Session.IsReady()) return Sent;
        UNetDriver* Driver = Session.ServerDriver();
        Driver->bUseRelevancyGrid = bGrid;
        Driver->MaxClientRate = 0.0f;
        Driver->RelevantTimeout = 0.2f;
        ANetTestPawn* Pawns[] = {GivePawn(Session, 0, FVector(0, 0, 0)), GivePawn(Session, 1, FVector(4000, 0, 0))};
        Driver->OnActorBunchSent = [&](const UNetConnection& Connection, int32 ChannelIndex, const FBitWriter& Bunch)
        {
            for (int32 Index = 0; Index < 2; ++Index)
            {
                if (Session.ServerControllerOf(Index)->GetNetConnection() != &Connection) continue;
                Sent[Index].emplace_back(ChannelIndex, std::vector<uint8>(Bunch.GetData(), Bunch.GetData() + (Bunch.GetNumBits() + 7) / 8));
            }
        };
        std::mt19937 Random(11);
        std::uniform_real_distribution<double> Coordinate(-2000.0, 6000.0);
        std::vector<ANetPushTestActor*> Actors;
        for (int32 Index = 0; Index < 90; ++Index)
        {
            FActorSpawnParameters Params;
            Params.Name = FName(*FString::Printf(TEXT("PushActor%d"), Index));
            ANetPushTestActor* Actor = Session.Server()->SpawnActor<ANetPushTestActor>(
                ANetPushTestActor::StaticClass(), FVector(Coordinate(Random), Coordinate(Random) * 0.1, 0.0), FRotator::ZeroRotator, Params);
            Actor->NetCullDistanceSquared = CullDistances[Index % std::size(CullDistances)];
            if (Index % 13 == 0) Actor->SetActorHiddenInGame(true);
            Actors.push_back(Actor);
        }
        for (int32 Frame = 0; Frame < 60; ++Frame)
        {
            for (int32 Change = 0; Change < 6; ++Change)
            {
                ANetPushTestActor* Actor = Actors[Random() % Actors.size()];
                switch (Random() % 3)
                {
                case 0: Actor->SetScore(Actor->Score + 1); break;
                case 1: Actor->SetTitle(FString::Printf(TEXT("T%u"), static_cast<uint32>(Random() % 5))); break;
                default: Actor->SetActorLocation(FVector(Coordinate(Random), Coordinate(Random) * 0.1, 0.0)); break;
                }
            }
            if (Frame % 10 == 5) Pawns[Frame % 20 == 5 ? 0 : 1]->SetActorLocation(FVector(Coordinate(Random), 0, 0));
            Session.Tick();
        }
        Driver->OnActorBunchSent = nullptr;
    }
    PushModelVariable()->Set(TEXT("1"));
    return Sent;
}
}

TEST(NetReplicationCost, PushModelAndRelevancyGridSendTheSameBytesToEachConnection)
{
    const FSent Plain = RunScenario(false, false);
    ASSERT_EQ(Plain.size(), 2u);
    EXPECT_GT(Plain[0].size(), 100u);
    EXPECT_GT(Plain[1].size(), 100u);
    struct FCase
    {
        bool bPush;
        bool bGrid;
    };
    for (const FCase& Case : {FCase{true, false}, FCase{false, true}, FCase{true, true}})
    {
        const FSent Other = RunScenario(Case.bPush, Case.bGrid);
        for (size_t Connection = 0; Connection < 2; ++Connection)
        {
            ASSERT_EQ(Other[Connection].size(), Plain[Connection].size()) << "push " << Case.bPush << ", grid " << Case.bGrid << ", connection " << Connection;
            for (size_t Index = 0; Index < Plain[Connection].size(); ++Index)
            {
                ASSERT_EQ(Other[Connection][Index], Plain[Connection][Index])
                    << "push " << Case.bPush << ", grid " << Case.bGrid << ", connection " << Connection << ", bunch " << Index;
            }
        }
    }
}

TEST(NetReplicationCost, TheGridFindsEveryActorInRangeOfEachPawn)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->MaxClientRate = 0.0f;
    Driver->RelevantTimeout = 0.0f;
    ANetTestPawn* Pawns[] = {GivePawn(Session, 0, FVector(0, 0, 0)), GivePawn(Session, 1, FVector(-250000, 0, 0))};
    std::mt19937 Random(5);
    // Spread over several cells of every size the cull distances give, and across the origin.
    std::uniform_real_distribution<double> Coordinate(-300000.0, 300000.0);
    std::vector<ANetTestActor*> Actors;
    const float Culls[] = {500.0f * 500.0f, 1024.0f * 1024.0f, 5000.0f * 5000.0f, 70000.0f * 70000.0f, 0.0f, 1e30f,
                           std::numeric_limits<float>::infinity()};
    for (int32 Index = 0; Index < 400; ++Index)
    {
        // Half of them near one pawn or the other, so that many are in range.
        const FVector Around = Index % 2 == 0 ? Pawns[Index % 4 == 0 ? 0 : 1]->GetActorLocation() : FVector::ZeroVector;
        const double Scale = Index % 2 == 0 ? 0.02 : 1.0;
        ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>(
            ANetTestActor::StaticClass(), Around + FVector(Coordinate(Random), Coordinate(Random), Coordinate(Random)) * Scale, FRotator::ZeroRotator);
        Actor->NetCullDistanceSquared = Culls[Index % std::size(Culls)];
        Actors.push_back(Actor);
    }
    auto Check = [&](const char* When)
    {
        Session.Tick(3);
        for (int32 Client = 0; Client < 2; ++Client)
        {
            const FVector Pawn = Pawns[Client]->GetActorLocation();
            int32 InRange = 0;
            for (ANetTestActor* Actor : Actors)
            {
                const bool bExpected = (Actor->GetActorLocation() - Pawn).SizeSquared() < static_cast<double>(Actor->NetCullDistanceSquared);
                InRange += bExpected ? 1 : 0;
                EXPECT_EQ(Session.FindClientCopy(Client, Actor) != nullptr, bExpected)
                    << When << ": client " << Client << ", actor at " << *Actor->GetActorLocation().ToString() << ", cull "
                    << Actor->NetCullDistanceSquared;
            }
            EXPECT_GT(InRange, 60) << When << ": client " << Client;
            EXPECT_LT(InRange, 390) << When << ": client " << Client;
        }
    };
    Check("at the start");
    // Pawns and actors move across cells.
    Pawns[0]->SetActorLocation(FVector(1500, -700, 30));
    Pawns[1]->SetActorLocation(FVector(-249000, 64000, -2000));
    for (size_t Index = 0; Index < Actors.size(); Index += 3)
    {
        Actors[Index]->SetActorLocation(Actors[Index]->GetActorLocation() + FVector(Coordinate(Random), Coordinate(Random), 0) * 0.01);
    }
    Check("after moving");
}

TEST(NetReplicationCost, TheActorsPushBasedPropertiesReachClientsWhenTheirSettersChangeThem)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    ANetTestActor* First = Session.Server()->SpawnActor<ANetTestActor>();
    ANetTestActor* Second = Session.Server()->SpawnActor<ANetTestActor>();
    ANetTestActor* Subject = Session.Server()->SpawnActor<ANetTestActor>();
    Subject->bAlwaysRelevant = First->bAlwaysRelevant = Second->bAlwaysRelevant = true;
    ANetTestPawn* Pawn = Session.Server()->SpawnActor<ANetTestPawn>();
    Pawn->bAlwaysRelevant = true;
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Subject) && Session.FindClientCopy(0, Second) && Session.FindClientCopy(0, Pawn); }));
    Session.Tick(5);
    ANetTestActor* Copy = Session.FindClientCopy(0, Subject);
    ASSERT_NE(Copy, nullptr);

    Subject->SetOwner(First);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->GetOwner() == Session.FindClientCopy(0, First); }, 30));
    Subject->SetOwner(Second);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->GetOwner() == Session.FindClientCopy(0, Second); }, 30));
    Subject->SetInstigator(Pawn);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->GetInstigator() == Session.FindClientCopy(0, Pawn); }, 30));
    Subject->SetOwner(nullptr);
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->GetOwner() == nullptr; }, 30));
}

TEST(NetRelevancyGrid, AQueryYieldsEveryEntryInRangeOnceWhereverItStands)
{
    FNetRelevancyGrid Grid;
    std::mt19937 Random(9);
    std::uniform_real_distribution<double> Unit(-1.0, 1.0);
    struct FEntry
    {
        FVector Location;
        double CullSquared = 0.0;
        bool bPlaced = false;
    };
    // Cull distances across the cell sizes, with the edges of the smallest and largest; places near
    // the origin, far out, and past the outermost cells.
    const double Culls[] = {1.0, 1023.0, 1024.0, 1025.0, 3000.0, 70000.0, 1e6, 1.09e12};
    const double Spreads[] = {3000.0, 2e5, 5e9, 4e12};
    std::vector<FEntry> Entries(600);
    auto Place = [&](uint32 Id)
    {
        FEntry& Entry = Entries[Id];
        const double Spread = Spreads[Random() % std::size(Spreads)];
        Entry.Location = FVector(Unit(Random), Unit(Random), Unit(Random)) * Spread;
        const double Cull = Culls[Random() % std::size(Culls)];
        Entry.CullSquared = Cull * Cull;
        Entry.bPlaced = FNetRelevancyGrid::FitsGrid(Entry.CullSquared);
        Grid.Update(Id, Entry.Location, Entry.CullSquared);
    };
    for (uint32 Id = 0; Id < Entries.size(); ++Id) Place(Id);
    int32 InRangeFound = 0;
    auto CheckAround = [&](const FVector& Point)
    {
        std::map<uint32, int32> Seen;
        Grid.Query(Point, [&](uint32 Id) { ++Seen[Id]; });
        for (const auto& [Id, Times] : Seen)
        {
            EXPECT_EQ(Times, 1) << "entry " << Id;
            EXPECT_TRUE(Entries[Id].bPlaced) << "entry " << Id << " is not in the grid";
        }
        for (uint32 Id = 0; Id < Entries.size(); ++Id)
        {
            const FEntry& Entry = Entries[Id];
            const bool bInRange = Entry.bPlaced && (Entry.Location - Point).SizeSquared() < Entry.CullSquared;
            const bool bFound = Seen.count(Id) != 0;
            // In range implies found.
            EXPECT_TRUE(!bInRange || bFound) << "entry " << Id << " at " << *Entry.Location.ToString() << " is in range of " << *Point.ToString();
            InRangeFound += bInRange && bFound ? 1 : 0;
        }
    };
    for (int32 Round = 0; Round < 3; ++Round)
    {
        for (int32 Query = 0; Query < 40; ++Query)
        {
            // Next to an entry (so that many are in range), or anywhere.
            const FEntry& Near = Entries[Random() % Entries.size()];
            const FVector Point = Query % 2 == 0 ? Near.Location + FVector(Unit(Random), Unit(Random), Unit(Random)) * 900.0
                                                 : FVector(Unit(Random), Unit(Random), Unit(Random)) * Spreads[Query % std::size(Spreads)];
            CheckAround(Point);
        }
        // Move a third of the entries, remove a few, and change some cull distances.
        for (uint32 Id = 0; Id < Entries.size(); Id += 3) Place(Id);
        for (uint32 Id = 1; Id < Entries.size(); Id += 17)
        {
            Grid.Remove(Id);
            Entries[Id].bPlaced = false;
        }
    }
    EXPECT_GT(InRangeFound, 200);
    int32 Placed = 0;
    for (const FEntry& Entry : Entries) Placed += Entry.bPlaced ? 1 : 0;
    EXPECT_EQ(Grid.Num(), Placed);
    EXPECT_FALSE(FNetRelevancyGrid::FitsGrid(0.0));
    EXPECT_FALSE(FNetRelevancyGrid::FitsGrid(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_FALSE(FNetRelevancyGrid::FitsGrid(std::numeric_limits<double>::infinity()));
}

// Clients without pawns look only at what changed: an actor that sat unchanged for a while still
// follows its hiddenness, its owner and its dormancy at once, and its channel closes only after
// the grace time.
TEST(NetReplicationCost, ActorsLeftAloneStillFollowTheirRelevancyWhenItChanges)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->RelevantTimeout = 0.5f;
    ANetPushTestActor* Shown = Session.Server()->SpawnActor<ANetPushTestActor>(ANetPushTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
    FActorSpawnParameters OwnedParams;
    OwnedParams.Owner = Session.ServerControllerOf(0);
    ANetPushTestActor* OwnerOnly = Session.Server()->SpawnActor<ANetPushTestActor>(ANetPushTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator, OwnedParams);
    OwnerOnly->bOnlyRelevantToOwner = true;
    Session.Tick(40);
    ANetPushTestActor* Copy = Session.FindClientCopy(1, Shown);
    ASSERT_NE(Copy, nullptr);
    ASSERT_NE(Session.FindClientCopy(0, OwnerOnly), nullptr);
    ASSERT_EQ(Session.FindClientCopy(1, OwnerOnly), nullptr);

    // Hidden after a long time unchanged: the copy stays through the grace time, then goes.
    TWeakObjectPtr<ANetPushTestActor> WeakCopy(Copy);
    Shown->SetActorHiddenInGame(true);
    Session.Tick(static_cast<int32>(Driver->RelevantTimeout / Session.GetDeltaSeconds() * 0.5f));
    EXPECT_TRUE(WeakCopy.IsValid() && !WeakCopy->IsActorBeingDestroyed());
    ASSERT_TRUE(Session.TickUntil([&] { return !WeakCopy.IsValid() || WeakCopy->IsActorBeingDestroyed(); }, 60));
    // Shown again, with what changed meanwhile.
    Shown->SetScore(41);
    Session.Tick(5);
    Shown->SetActorHiddenInGame(false);
    ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(1, Shown)) != nullptr; }, 10));
    EXPECT_EQ(Copy->Score, 41);

    // Made visible to everyone, then given to the other player alone: it reaches that one.
    OwnerOnly->bOnlyRelevantToOwner = false;
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(1, OwnerOnly) != nullptr; }, 10));
    Driver->RelevantTimeout = 0.0f;
    OwnerOnly->bOnlyRelevantToOwner = true;
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(1, OwnerOnly) == nullptr; }, 10));
    OwnerOnly->SetOwner(Session.ServerControllerOf(1));
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(1, OwnerOnly) != nullptr; }, 10));

    // Dormant and unchanged for a while, then flushed: the flush goes out.
    Shown->SetNetDormancy(DORM_DormantAll);
    Session.Tick(20);
    Shown->SetScore(42);
    Session.Tick(20);
    EXPECT_EQ(Copy->Score, 41);
    Shown->FlushNetDormancy();
    ASSERT_TRUE(Session.TickUntil([&] { return Copy->Score == 42; }, 10));
}

TEST(NetReplicationCost, ActorsChangedAfterLongIdleReachEveryClientWithTheirLatestValues)
{
    FNetTestSession Session({.NumClients = 3});
    ASSERT_TRUE(Session.IsReady());
    Session.ServerDriver()->MaxClientRate = 0.0f;
    // More actors than the walks look ahead, so changes land at its start, middle and end.
    std::vector<ANetPushTestActor*> Actors;
    for (int32 Index = 0; Index < 60; ++Index)
    {
        ANetPushTestActor* Actor = Session.Server()->SpawnActor<ANetPushTestActor>(ANetPushTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Actor->bAlwaysRelevant = true;
        Actors.push_back(Actor);
    }
    const auto EveryCopyMatches = [&]
    {
        for (int32 Client = 0; Client < 3; ++Client)
        {
            for (ANetPushTestActor* Actor : Actors)
            {
                const ANetPushTestActor* Copy = Session.FindClientCopy(Client, Actor);
                if (!Copy || Copy->Score != Actor->Score || Copy->Title != Actor->Title) return false;
            }
        }
        return true;
    };
    ASSERT_TRUE(Session.TickUntil(EveryCopyMatches, 120));
    Session.Tick(100);
    // Rounds of changes of different sizes (the bunches of one round reuse the memory of the
    // last), each after a long idle time; the picks are the first, the last and spread between.
    const std::vector<std::vector<int32>> Rounds = {{0}, {59}, {0, 17, 18, 59}, {3, 5, 8, 13, 21, 34, 55}, {30}};
    int32 Value = 100;
    for (const std::vector<int32>& Round : Rounds)
    {
        for (const int32 Index : Round)
        {
            Actors[Index]->SetScore(++Value);
            if (Index % 2 == 0) Actors[Index]->SetTitle(FString::Printf(TEXT("Title %d with some length %d"), Value, Index));
        }
        ASSERT_TRUE(Session.TickUntil(EveryCopyMatches, 10)) << "round of " << Round.size() << " changes, first " << Round.front();
        Session.Tick(60);
        EXPECT_TRUE(EveryCopyMatches());
    }
}

// Changes of push-based actors (marked by their setters) and of compared ones (written without a
// mark) reach every client, round after round; a client joining after them gets the whole state.
TEST(NetReplicationCost, EveryClientGetsMarkedAndUnmarkedChangesAndALateJoinerTheWholeState)
{
    FNetTestSession Session({.NumClients = 3});
    ASSERT_TRUE(Session.IsReady());
    Session.ServerDriver()->MaxClientRate = 0.0f;
    std::vector<ANetPushTestActor*> Pushed;
    std::vector<ANetComparedTestActor*> Compared;
    for (int32 Index = 0; Index < 40; ++Index)
    {
        ANetPushTestActor* Actor = Session.Server()->SpawnActor<ANetPushTestActor>(ANetPushTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
        Actor->bAlwaysRelevant = true;
        Pushed.push_back(Actor);
        Compared.push_back(
            Session.Server()->SpawnActor<ANetComparedTestActor>(ANetComparedTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator));
    }
    const auto EveryCopyMatches = [&](int32 Client)
    {
        for (int32 Index = 0; Index < 40; ++Index)
        {
            const ANetPushTestActor* PushedCopy = Session.FindClientCopy(Client, Pushed[Index]);
            const ANetComparedTestActor* ComparedCopy = Session.FindClientCopy(Client, Compared[Index]);
            if (!PushedCopy || PushedCopy->Score != Pushed[Index]->Score || PushedCopy->Title != Pushed[Index]->Title) return false;
            if (!ComparedCopy || ComparedCopy->Score != Compared[Index]->Score || ComparedCopy->Title != Compared[Index]->Title) return false;
        }
        return true;
    };
    const auto EveryClientMatches = [&]
    {
        for (int32 Client = 0; Client < Session.NumClients(); ++Client)
        {
            if (!EveryCopyMatches(Client)) return false;
        }
        return true;
    };
    ASSERT_TRUE(Session.TickUntil(EveryClientMatches, 120));

    struct FRound
    {
        const char* Name;
        bool bPushed;
        bool bCompared;
        std::vector<int32> Picks;
    };
    const FRound Rounds[] = {
        {"marked only", true, false, {0, 7, 39}},
        {"unmarked only", false, true, {1, 20, 38}},
        {"both, the same actors", true, true, {5, 6, 7, 8}},
        {"both, every actor", true, true, {}},
    };
    int32 Value = 1000;
    for (const FRound& Round : Rounds)
    {
        SCOPED_TRACE(Round.Name);
        std::vector<int32> Picks = Round.Picks;
        if (Picks.empty())
        {
            for (int32 Index = 0; Index < 40; ++Index) Picks.push_back(Index);
        }
        for (const int32 Index : Picks)
        {
            ++Value;
            if (Round.bPushed)
            {
                Pushed[Index]->SetScore(Value);
                Pushed[Index]->SetTitle(FString::Printf(TEXT("Pushed %d"), Value));
            }
            if (Round.bCompared)
            {
                Compared[Index]->Score = Value;
                Compared[Index]->Title = FString::Printf(TEXT("Compared %d"), Value);
            }
        }
        ASSERT_TRUE(Session.TickUntil(EveryClientMatches, 10));
        Session.Tick(10);
        EXPECT_TRUE(EveryClientMatches());
    }

    // Unmarked writes go as well after a long idle time; then a new client comes.
    Session.Tick(60);
    Compared[13]->Score = -5;
    const int32 Late = Session.AddClient(TEXT("?Name=Late"));
    ASSERT_NE(Late, INDEX_NONE);
    ASSERT_TRUE(Session.TickUntil([&] { return EveryCopyMatches(Late); }, 120));
    EXPECT_TRUE(EveryClientMatches());
    EXPECT_EQ(Session.FindClientCopy(Late, Compared[13])->Score, -5);
    EXPECT_EQ(Session.FindClientCopy(Late, Pushed[39])->Title, Pushed[39]->Title);
}

// Actors spawned after others were destroyed and collected may take their object indices: each
// replicates as itself, with its own values, and the destroyed ones are gone from the clients.
TEST(NetReplicationCost, ActorsInThePlacesOfCollectedOnesReplicateAsThemselves)
{
    struct FCase
    {
        const char* Name;
        // Destroyed through the world, or only marked as garbage (the driver is not told).
        bool bDestroy;
        bool bCollect;
        // How many of the new actors at least take an object index of a gone actor or its component.
        int32 MinReused;
    };
    for (const FCase& Case : {FCase{"destroyed", true, false, 0}, FCase{"destroyed and collected", true, true, 1},
                              FCase{"marked as garbage and collected", false, true, 1}})
    {
        SCOPED_TRACE(Case.Name);
        FNetTestSession Session({.NumClients = 2});
        ASSERT_TRUE(Session.IsReady());
        Session.ServerDriver()->MaxClientRate = 0.0f;
        const auto Spawn = [&](int32 Score)
        {
            ANetPushTestActor* Actor = Session.Server()->SpawnActor<ANetPushTestActor>(ANetPushTestActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
            Actor->bAlwaysRelevant = true;
            Actor->SetScore(Score);
            return Actor;
        };
        std::vector<ANetPushTestActor*> Old;
        for (int32 Index = 0; Index < 20; ++Index) Old.push_back(Spawn(Index));
        const auto CopiesMatch = [&](const std::vector<ANetPushTestActor*>& Actors)
        {
            for (int32 Client = 0; Client < 2; ++Client)
            {
                for (ANetPushTestActor* Actor : Actors)
                {
                    const ANetPushTestActor* Copy = Session.FindClientCopy(Client, Actor);
                    if (!Copy || Copy->Score != Actor->Score) return false;
                }
            }
            return true;
        };
        ASSERT_TRUE(Session.TickUntil([&] { return CopiesMatch(Old); }, 60));
        Session.Tick(5);

        std::vector<TWeakObjectPtr<ANetPushTestActor>> OldCopies;
        std::vector<int32> OldIndices;
        for (int32 Index = 0; Index < 10; ++Index)
        {
            OldCopies.emplace_back(Session.FindClientCopy(0, Old[Index]));
            OldIndices.push_back(Old[Index]->GetInternalIndex());
            OldIndices.push_back(Old[Index]->GetRootComponent()->GetInternalIndex());
            if (Case.bDestroy) Session.Server()->DestroyActor(Old[Index]);
            else Old[Index]->MarkAsGarbage();
        }
        if (Case.bCollect)
        {
            // The driver sees the gone actors first (a collection comes between frames).
            Session.Tick();
            CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, true);
        }
        std::vector<ANetPushTestActor*> New;
        int32 Reused = 0;
        for (int32 Index = 0; Index < 10; ++Index)
        {
            New.push_back(Spawn(500 + Index));
            Reused += std::find(OldIndices.begin(), OldIndices.end(), New.back()->GetInternalIndex()) != OldIndices.end() ? 1 : 0;
        }
        EXPECT_GE(Reused, Case.MinReused);
        const std::vector<ANetPushTestActor*> Kept(Old.begin() + 10, Old.end());
        ASSERT_TRUE(Session.TickUntil([&] { return CopiesMatch(New) && CopiesMatch(Kept); }, 60));
        for (const TWeakObjectPtr<ANetPushTestActor>& Copy : OldCopies) EXPECT_TRUE(!Copy.IsValid() || Copy->IsActorBeingDestroyed());

        // Changed after they settled: the new actors and the kept ones follow.
        for (int32 Index = 0; Index < 10; ++Index)
        {
            New[Index]->SetScore(900 + Index);
            Kept[Index]->SetScore(800 + Index);
        }
        ASSERT_TRUE(Session.TickUntil([&] { return CopiesMatch(New) && CopiesMatch(Kept); }, 10));
    }
}

// Push-based throughout, counting the frames that look at it.
class ANetQuietTestActor : public ANetPushTestActor
{
    DECLARE_CLASS(ANetQuietTestActor, ANetPushTestActor)

public:
    int32 Looks = 0;
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override
    {
        Super::PreReplication(ChangedPropertyTracker);
        ++Looks;
    }
};
IMPLEMENT_CLASS(ANetQuietTestActor);

TEST(NetReplicationCost, QuietActorsAreLookedAtOnlyWhenMarkedOrNotedAndEveryChangeArrives)
{
    FNetTestSession Session;
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->RelevantTimeout = 0.0f;
    // No actor is looked at in turn: only what was marked or noted.
    Driver->IdleActorChecksPerFrame = 0;
    std::vector<ANetQuietTestActor*> Actors;
    auto Spawn = [&] { Actors.push_back(Session.Server()->SpawnActor<ANetQuietTestActor>(ANetQuietTestActor::StaticClass())); };
    for (int32 Index = 0; Index < 12; ++Index) Spawn();
    auto CopyOf = [&](int32 Index) { return Session.FindClientCopy(0, Actors[static_cast<size_t>(Index)]); };
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(11) != nullptr; }, 60));
    Session.Tick(5);

    // Left alone: no frame looks at them.
    for (ANetQuietTestActor* Actor : Actors) Actor->Looks = 0;
    Session.Tick(10);
    for (ANetQuietTestActor* Actor : Actors) EXPECT_EQ(Actor->Looks, 0);

    // A marked write: that actor alone is looked at, and its copy follows.
    Actors[3]->SetScore(7);
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(3)->Score == 7; }, 10));
    EXPECT_GE(Actors[3]->Looks, 1);
    EXPECT_EQ(Actors[4]->Looks, 0);

    // Noted by their setters: hidden (the copy goes), forced, dormant and flushed.
    TWeakObjectPtr<ANetQuietTestActor> HiddenCopy(CopyOf(5));
    Actors[5]->SetActorHiddenInGame(true);
    ASSERT_TRUE(Session.TickUntil([&] { return !HiddenCopy.IsValid() || HiddenCopy->IsActorBeingDestroyed(); }, 10));
    Actors[5]->SetActorHiddenInGame(false);
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(5) != nullptr; }, 10));
    Actors[6]->ForceNetUpdate();
    Session.Tick();
    EXPECT_GE(Actors[6]->Looks, 1);
    Actors[7]->SetNetDormancy(DORM_DormantAll);
    Session.Tick(10);
    Actors[7]->SetScore(70);
    Session.Tick(10);
    EXPECT_EQ(CopyOf(7)->Score, 0);
    Actors[7]->FlushNetDormancy();
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(7)->Score == 70; }, 10));

    // Actors coming and going are seen at once.
    Spawn();
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(12) != nullptr; }, 10));
    TWeakObjectPtr<ANetQuietTestActor> GoneCopy(CopyOf(2));
    Session.Server()->DestroyActor(Actors[2]);
    ASSERT_TRUE(Session.TickUntil([&] { return !GoneCopy.IsValid() || GoneCopy->IsActorBeingDestroyed(); }, 10));
    Actors[8]->SetScore(80);
    ASSERT_TRUE(Session.TickUntil([&] { return CopyOf(8)->Score == 80; }, 10));

    // What nothing notes (a switch written directly) is seen once the actor's turn comes.
    Driver->IdleActorChecksPerFrame = 1;
    for (int32 Index : {9, 10}) Actors[static_cast<size_t>(Index)]->Looks = 0;
    TWeakObjectPtr<ANetQuietTestActor> UnnotedCopy(CopyOf(9));
    Actors[9]->bOnlyRelevantToOwner = true;
    ASSERT_TRUE(Session.TickUntil([&] { return !UnnotedCopy.IsValid() || UnnotedCopy->IsActorBeingDestroyed(); }, 120));
    // Every actor's turn comes, one a frame.
    EXPECT_TRUE(Session.TickUntil([&] { return Actors[10]->Looks >= 1; }, 120));
}

// A connection sends what is due highest weight first (the actor's priority times one plus the
// seconds it waited since it was last sent; no one has a pawn here), equal weights in the order
// they were looked at (the list's order: by priority, then as spawned). The actors were last sent
// one to five frames before, so the look's order is not the send order and the weights are
// sorted: priorities of both signs (a negative weight falls as the actor waits), both zeros (equal
// weights: in spawn order, the negative one first) and one that is not a number (last).
TEST(NetReplicationCost, AFrameSendsTheHighestWeightFirstAndEqualWeightsInLookOrder)
{
    PushModelVariable()->Set(TEXT("1"));
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    UNetDriver* Driver = Session.ServerDriver();
    Driver->MaxClientRate = 0.0f;
    const float NaN = std::numeric_limits<float>::quiet_NaN();
    const float Priorities[] = {1.0f, 3.0f, -2.0f, -0.0f, 3.0f, NaN, 0.5f, 0.0f, 1.0f, 2.5f, -2.0f, 1e-30f, 7.0f, 3.0f, -1e-30f, 2.5f};
    constexpr int32 NumActors = static_cast<int32>(std::size(Priorities));
    std::vector<ANetComparedTestActor*> Actors;
    for (int32 Index = 0; Index < NumActors; ++Index)
    {
        FActorSpawnParameters Params;
        Params.Name = FName(*FString::Printf(TEXT("Ordered%d"), Index));
        ANetComparedTestActor* Actor = Session.Server()->SpawnActor<ANetComparedTestActor>(ANetComparedTestActor::StaticClass(),
                                                                                           FVector::ZeroVector, FRotator::ZeroRotator, Params);
        Actor->NetPriority = Priorities[Index];
        Actor->NetUpdateFrequency = 1000.0f;
        Actors.push_back(Actor);
    }
    ASSERT_TRUE(Session.TickUntil([&] { return Session.FindClientCopy(0, Actors.back()) != nullptr; }));
    Session.Tick(10);
    UNetConnection* Connection = Session.ServerControllerOf(0)->GetNetConnection();
    ASSERT_NE(Connection, nullptr);
    std::map<int32, int32> ActorOfChannel;
    for (int32 Index = 0; Index < NumActors; ++Index)
    {
        const FActorChannel* Channel = Connection->FindActorChannel(Actors[static_cast<size_t>(Index)]);
        ASSERT_NE(Channel, nullptr);
        ActorOfChannel[Channel->GetChannelIndex()] = Index;
    }
    std::vector<std::vector<int32>> SentInFrame;
    Driver->OnActorBunchSent = [&](const UNetConnection& To, int32 ChannelIndex, const FBitWriter&)
    {
        const auto Found = ActorOfChannel.find(ChannelIndex);
        if (&To == Connection && Found != ActorOfChannel.end()) SentInFrame.back().push_back(Found->second);
    };
    // Actor I changes in frame (3 I) mod 5 of five, then every actor in the sixth.
    constexpr int32 Frames = 5;
    for (int32 Frame = 0; Frame <= Frames; ++Frame)
    {
        for (int32 Index = 0; Index < NumActors; ++Index)
        {
            if (Frame == Frames || (3 * Index) % Frames == Frame) ++Actors[static_cast<size_t>(Index)]->Score;
        }
        SentInFrame.emplace_back();
        Session.Tick(1);
    }
    Driver->OnActorBunchSent = nullptr;
    for (int32 Frame = 0; Frame < Frames; ++Frame)
    {
        for (const int32 Index : SentInFrame[static_cast<size_t>(Frame)]) EXPECT_EQ((3 * Index) % Frames, Frame) << "actor " << Index;
    }

    const auto Weight = [&](int32 Index)
    {
        const float Priority = Priorities[Index];
        const double Waited = (Frames - (3 * Index) % Frames) * static_cast<double>(Session.GetDeltaSeconds());
        return std::isnan(Priority) ? -std::numeric_limits<double>::infinity() : static_cast<double>(Priority) * (1.0 + Waited);
    };
    std::vector<int32> Expected(static_cast<size_t>(NumActors));
    std::iota(Expected.begin(), Expected.end(), 0);
    std::stable_sort(Expected.begin(), Expected.end(), [&](int32 A, int32 B) { return Weight(A) > Weight(B); });
    EXPECT_EQ(SentInFrame.back(), Expected);
    // The look's order differs from it (so the order was sorted), and the zeros are equal: the one
    // spawned first goes first.
    std::vector<int32> ByPriority(static_cast<size_t>(NumActors));
    std::iota(ByPriority.begin(), ByPriority.end(), 0);
    std::stable_sort(ByPriority.begin(), ByPriority.end(), [&](int32 A, int32 B) { return (std::isnan(Priorities[A]) ? -1e30f : Priorities[A]) > (std::isnan(Priorities[B]) ? -1e30f : Priorities[B]); });
    EXPECT_NE(ByPriority, Expected);
    ASSERT_TRUE(std::signbit(Priorities[3]));
    const std::vector<int32>& Sent = SentInFrame.back();
    EXPECT_LT(std::find(Sent.begin(), Sent.end(), 3), std::find(Sent.begin(), Sent.end(), 7));
}
