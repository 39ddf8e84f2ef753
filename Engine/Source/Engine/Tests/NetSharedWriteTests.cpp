// A property write shared by the connections in step with an object's changes must send each
// connection the very bytes it would get by comparing and writing on its own: whatever conditions,
// owners, switches, losses and late joins set the connections apart. So must an actor update
// written once a frame and copied for every connection it fits.
#include "Components/ActorComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Net/LoopbackTransport.h"
#include "Net/UnrealNetwork.h"
#include "NetTestTypes.h"
#include "Serialization/BitWriter.h"
#include "UObject/ReflectionBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

// A replicated component with plain properties (a sub-object that can share writes).
class UNetShareTestPart : public UActorComponent
{
    DECLARE_CLASS(UNetShareTestPart, UActorComponent)

public:
    UNetShareTestPart() { SetIsReplicatedByDefault(true); }
    int32 Level = 0;
    FString Label;
};
IMPLEMENT_CLASS(UNetShareTestPart)
    .Property("Level", &ThisClass::Level).Replicated()
    .Property("Label", &ThisClass::Label).Replicated();

// Properties under every kind of condition that sets connections apart, compared every frame.
class ANetShareTestActor : public AActor
{
    DECLARE_CLASS(ANetShareTestActor, AActor)

public:
    ANetShareTestActor()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
        Part = CreateDefaultSubobject<UNetShareTestPart>(TEXT("Part"));
    }
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override
    {
        Super::PreReplication(ChangedPropertyTracker);
        DOREPLIFETIME_ACTIVE_OVERRIDE(ANetShareTestActor, Custom, bSendCustom);
    }
    int32 Score = 0;
    FString Title;
    int32 ForOwner = 0;
    int32 NotForOwner = 0;
    int32 Initial = 0;
    int32 Custom = 0;
    bool bSendCustom = true;
    TObjectPtr<AActor> Target;
    TObjectPtr<UNetShareTestPart> Part;
};
IMPLEMENT_CLASS(ANetShareTestActor)
    .Property("Score", &ThisClass::Score).Replicated()
    .Property("Title", &ThisClass::Title).Replicated()
    .Property("ForOwner", &ThisClass::ForOwner).Replicated(COND_OwnerOnly)
    .Property("NotForOwner", &ThisClass::NotForOwner).Replicated(COND_SkipOwner)
    .Property("Initial", &ThisClass::Initial).Replicated(COND_InitialOnly)
    .Property("Custom", &ThisClass::Custom).Replicated(COND_Custom)
    .Property("Target", &ThisClass::Target).Replicated()
    .Property("Part", &ThisClass::Part);

// The same properties, push-based: the setters below mark what they write.
class ANetSharePushTestActor : public ANetShareTestActor
{
    DECLARE_CLASS(ANetSharePushTestActor, ANetShareTestActor)

public:
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
    {
        Super::GetLifetimeReplicatedProps(OutLifetimeProps);
        FDoRepLifetimeParams Params;
        Params.bIsPushBased = true;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, Score, Params);
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, Title, Params);
        Params.Condition = COND_OwnerOnly;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, ForOwner, Params);
        Params.Condition = COND_SkipOwner;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, NotForOwner, Params);
        Params.Condition = COND_InitialOnly;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, Initial, Params);
        Params.Condition = COND_Custom;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, Custom, Params);
        Params.Condition = COND_None;
        DOREPLIFETIME_WITH_PARAMS_FAST(ANetShareTestActor, Target, Params);
    }
};
IMPLEMENT_CLASS(ANetSharePushTestActor);

namespace
{
constexpr int32 NumClients = 3;

// Every actor bunch each connection was sent, in order: channel and bytes.
using FSent = std::vector<std::vector<std::pair<int32, std::vector<uint8>>>>;

// Keeps each bunch of the test's actors under the index of its connection in Connections (the
// players' own actors take names that differ between runs); OnKept(index) follows each kept one.
template <typename FOnKept>
void RecordTestActorBunches(UNetDriver& Driver, const std::vector<UNetConnection*>& Connections, FSent& Sent, FOnKept OnKept)
{
    Driver.OnActorBunchSent = [&Connections, &Sent, OnKept](const UNetConnection& Connection, int32 ChannelIndex, const FBitWriter& Bunch)
    {
        const FActorChannel* Channel = Connection.GetChannel(ChannelIndex);
        if (!Channel || !Cast<ANetShareTestActor>(Channel->GetActor())) return;
        for (int32 Index = 0; Index < static_cast<int32>(Connections.size()); ++Index)
        {
            if (Connections[Index] != &Connection) continue;
            Sent[Index].emplace_back(ChannelIndex, std::vector<uint8>(Bunch.GetData(), Bunch.GetData() + (Bunch.GetNumBits() + 7) / 8));
            OnKept(Index);
        }
    };
}

struct FRun
{
    FSent Sent = FSent(NumClients);
    int64 SharedWrites = 0;
    int64 SharedBunches = 0;
    int64 PropertiesResent = 0;
    bool bStarted = false;
    // With FScenarioOptions::bMoreEvents: whether the closed channel was seen closed and open again,
    // and the dormant actor dormant for the first client.
    bool bChannelClosed = false;
    bool bChannelReopened = false;
    bool bWentDormant = false;
    // Updates sent from the channels' entries (UNetDriver::SendSteadyUpdate); with
    // FScenarioOptions::bCheckEntries, the entries looked at that said where their replicator
    // stands, and those that said it wrongly (or named another channel, or were missing).
    int64 SteadyUpdates = 0;
    int64 EntriesStanding = 0;
    int64 EntryFaults = 0;
    std::string FirstFault;
    // The most takes noted at once in a test actor's channel entry, seen after each frame.
    int32 MostNotes = 0;
};

struct FScenarioOptions
{
    bool bDeferTakes = true;
    // Besides the common run: an actor's channels closed (hidden past the relevancy grace) and
    // opened again, an actor going dormant, flushed and woken, and an actor changing every frame
    // for a while with every datagram of two of those frames lost.
    bool bMoreEvents = false;
    bool bSteadyUpdates = true;
    // Every other actor's part not replicated: those have no sub-object but the extras they are given.
    bool bSomeWithoutParts = false;
    // Every few frames each test actor's channel entry is held against its channel and replicator.
    bool bCheckEntries = false;
    // An actor without sub-objects changing every frame from the late join on, for many frames:
    // its steady updates note takes until its entry has no room for another.
    bool bLongStreak = false;
};

// How the server writes: each connection on its own, sharing property writes, or sharing those and
// whole actor updates too.
enum class EShare
{
    None,
    Writes,
    WritesAndBunches,
};

// Each test actor's channel entry against its channel and replicator: the entry is the channel's,
// at its index, and when it says where the replicator stands (in step at a tracker point, under a
// flags key), the replicator, its noted takes made its own, stands exactly there. Making the takes
// its own forgets the entry's point, so the next update of the actor is a whole one: what is sent
// stays the same (the runs compare it).
void CheckEntries(const std::vector<UNetConnection*>& Connections, FRun& Run)
{
    for (UNetConnection* Connection : Connections)
    {
        if (!Connection) continue;
        std::vector<FActorChannel*> Channels;
        for (FActorChannel* Channel : Connection->GetChannels())
        {
            if (Cast<ANetShareTestActor>(Channel->GetActor())) Channels.push_back(Channel);
        }
        for (FActorChannel* Channel : Channels)
        {
            const auto Fault = [&](const char* What)
            {
                if (Run.EntryFaults++ == 0) Run.FirstFault = std::string(What) + " (" + TCHAR_TO_UTF8(*Channel->GetActor()->GetName()) + ")";
            };
            const FChannelSendState* Entry = Connection->FindSendState(Channel->GetActorGUID());
            if (!Entry || Entry->Channel != Channel || Entry->ChannelIndex != Channel->GetChannelIndex())
            {
                Fault("the entry is not the channel's");
                continue;
            }
            if (&Channel->State() != Entry) Fault("the channel reads another entry");
            const uint64 Point = Entry->StepPoint;
            const uint32 Key = Entry->StepFlagsKey;
            const FActorChannel::FObjectState* State = Channel->FindObject(Channel->GetActorGUID());
            if (Entry->StepPoint != 0 || Entry->NumNotes != 0 || Entry->Notes != 0) Fault("the takes made the replicator's own left the entry as it was");
            if (Point == 0) continue;
            ++Run.EntriesStanding;
            uint64 StandsAt = 0;
            uint32 StandsUnder = 0;
            if (!State || !State->Replicator || !State->Replicator->GetStepPointId(StandsAt, StandsUnder)) Fault("the replicator is not in step");
            else if (StandsAt != Point || StandsUnder != Key) Fault("the replicator stands elsewhere");
        }
    }
}

// Three clients (the third joins late) and actors changing under every condition; client 0 owns
// some of them, some switch their custom property off and on, references point between them, and
// sub-objects (some for the owner only) are added and removed while the actors change.
FRun RunScenario(UClass* ActorClass, EShare Share, FLoopbackNetwork::FFilter Filter, bool bReliableOnly = false,
                 const FScenarioOptions& Options = {})
{
    FRun Run;
    FNetTestSession Session({.NumClients = NumClients - 1});
    if (!Session.IsReady()) return Run;
    UNetDriver* Driver = Session.ServerDriver();
    Driver->bShareObjectWrites = Share != EShare::None;
    Driver->bShareActorBunches = Share == EShare::WritesAndBunches;
    Driver->bUnreliablePropertyUpdates = !bReliableOnly;
    Driver->bDeferSharedTakes = Options.bDeferTakes;
    Driver->bSendSteadyUpdates = Options.bSteadyUpdates;
    const int64 SteadyBefore = Driver->SteadyUpdatesSent;
    Driver->MaxClientRate = 0.0f;
    if (Options.bMoreEvents) Driver->RelevantTimeout = 0.2f;
    const int64 SharedBunchesBefore = Driver->SharedActorBunches;
    std::vector<UNetConnection*> Connections(NumClients, nullptr);
    RecordTestActorBunches(*Driver, Connections, Run.Sent, [](int32) {});
    for (int32 Index = 0; Index < NumClients - 1; ++Index) Connections[Index] = Session.ServerControllerOf(Index)->GetNetConnection();
    const bool bPush = ActorClass == ANetSharePushTestActor::StaticClass();
    std::vector<ANetShareTestActor*> Actors;
    for (int32 Index = 0; Index < 24; ++Index)
    {
        // Named, so that each run's opens carry the same names.
        FActorSpawnParameters Params;
        Params.Name = FName(*FString::Printf(TEXT("SharedWriteActor%d"), Index));
        ANetShareTestActor* Actor =
            Session.Server()->SpawnActor<ANetShareTestActor>(ActorClass, FVector::ZeroVector, FRotator::ZeroRotator, Params);
        if (Index % 4 == 0) Actor->SetOwner(Session.ServerControllerOf(0));
        if (Options.bSomeWithoutParts && Index % 2 == 1) Actor->Part->SetIsReplicated(false);
        Actors.push_back(Actor);
    }
    Session.Network().SetFilter(Filter);
    std::mt19937 Random(17);
    auto Mark = [&](ANetShareTestActor* Actor, int32 Which)
    {
        if (!bPush) return;
        switch (Which)
        {
        case 0: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Score, Actor); break;
        case 1: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Title, Actor); break;
        case 2: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, ForOwner, Actor); break;
        case 3: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, NotForOwner, Actor); break;
        case 4: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Initial, Actor); break;
        case 5: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Custom, Actor); break;
        default: MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Target, Actor); break;
        }
    };
    std::vector<std::pair<ANetShareTestActor*, UNetTestSubObject*>> Extras;
    for (int32 Frame = 0; Frame < 90; ++Frame)
    {
        if (Frame == 20)
        {
            const int32 Late = Session.AddClient(TEXT("?Name=Late"));
            if (Late == INDEX_NONE) return Run;
            Connections[Late] = Session.ServerControllerOf(Late)->GetNetConnection();
        }
        // Every few frames a sub-object joins an actor (every other one for its owner only), and
        // from frame 40 the oldest leaves again; those that stay change now and then.
        if (Frame % 6 == 1)
        {
            ANetShareTestActor* Actor = Actors[(Frame / 6 * 5) % Actors.size()];
            UNetTestSubObject* Extra =
                NewObject<UNetTestSubObject>(Actor, UNetTestSubObject::StaticClass(), FName(*FString::Printf(TEXT("Extra%d"), Frame)));
            Extra->Value = Frame;
            Actor->AddReplicatedSubObject(Extra, Frame % 12 == 1 ? COND_None : COND_OwnerOnly);
            Extras.emplace_back(Actor, Extra);
        }
        if (Frame >= 40 && Frame % 6 == 4 && !Extras.empty())
        {
            // With parts left out, the actor changes as it loses it: the update carries both.
            if (Options.bSomeWithoutParts)
            {
                ++Extras.front().first->Score;
                Mark(Extras.front().first, 0);
            }
            Extras.front().first->RemoveReplicatedSubObject(Extras.front().second);
            Extras.erase(Extras.begin());
        }
        if (Frame % 5 == 2 && !Extras.empty()) ++Extras[Random() % Extras.size()].second->Value;
        for (int32 Change = 0; Change < 8; ++Change)
        {
            ANetShareTestActor* Actor = Actors[Random() % Actors.size()];
            const int32 Which = static_cast<int32>(Random() % 9);
            switch (Which)
            {
            case 0: ++Actor->Score; break;
            case 1: Actor->Title = FString::Printf(TEXT("T%u"), static_cast<uint32>(Random() % 4)); break;
            case 2: ++Actor->ForOwner; break;
            case 3: ++Actor->NotForOwner; break;
            case 4: ++Actor->Initial; break;
            case 5: ++Actor->Custom; break;
            case 6: Actor->Target = Actors[Random() % Actors.size()]; break;
            case 7: Actor->bSendCustom = !Actor->bSendCustom; break;
            default: ++Actor->Part->Level; break;
            }
            if (Which <= 6) Mark(Actor, Which);
        }
        // A value that changes and changes back before the next frame.
        if (Frame % 7 == 3)
        {
            ANetShareTestActor* Actor = Actors[Random() % Actors.size()];
            Actor->Score += 5;
            Actor->Score -= 5;
            Mark(Actor, 0);
        }
        if (Options.bLongStreak && Frame >= 22 && Frame < 70)
        {
            // Never given an extra above, nor a part with parts left out.
            ANetShareTestActor* Runner = Actors[13];
            ++Runner->Score;
            Mark(Runner, 0);
            if (Frame % 4 == 0)
            {
                ++Runner->NotForOwner;
                Mark(Runner, 3);
            }
        }
        bool bLoseFrame = false;
        if (Options.bMoreEvents)
        {
            ANetShareTestActor* Closing = Actors[5];
            ANetShareTestActor* Sleeper = Actors[6];
            ANetShareTestActor* Streak = Actors[9];
            if (Frame == 28)
            {
                Closing->bAlwaysRelevant = false;
                Closing->SetActorHiddenInGame(true);
            }
            if (Frame == 47) Run.bChannelClosed = Connections[0]->FindActorChannel(Closing) == nullptr;
            if (Frame == 48) Closing->SetActorHiddenInGame(false);
            if (Frame == 60) Run.bChannelReopened = Connections[0]->FindActorChannel(Closing) != nullptr;
            if (Frame == 30) Sleeper->SetNetDormancy(DORM_DormantAll);
            if (Frame > 30 && Frame < 55) Run.bWentDormant |= Driver->IsActorDormantFor(*Sleeper, *Connections[0]);
            if (Frame == 40) Sleeper->FlushNetDormancy();
            if (Frame == 55) Sleeper->SetNetDormancy(DORM_Awake);
            // Taken by the other connections frame after frame, then lost twice.
            if (Frame >= 60 && Frame <= 76)
            {
                ++Streak->Score;
                Mark(Streak, 0);
                if (Frame % 3 == 0)
                {
                    Streak->Title = FString::Printf(TEXT("S%d"), Frame);
                    Mark(Streak, 1);
                }
            }
            bLoseFrame = Frame == 66 || Frame == 71;
        }
        if (bLoseFrame) Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
        Session.Tick();
        if (bLoseFrame) Session.Network().SetFilter(Filter);
        for (UNetConnection* Connection : Connections)
        {
            for (const ANetShareTestActor* Actor : Actors)
            {
                const FActorChannel* Channel = Connection ? Connection->FindActorChannel(Actor) : nullptr;
                const FChannelSendState* Entry = Channel ? Connection->FindSendState(Channel->GetActorGUID()) : nullptr;
                if (Entry) Run.MostNotes = std::max<int32>(Run.MostNotes, Entry->NumNotes);
            }
        }
        if (Options.bCheckEntries && Frame % 7 == 6) CheckEntries(Connections, Run);
    }
    Driver->OnActorBunchSent = nullptr;
    Run.SharedWrites = Driver->SharedObjectWrites;
    Run.SharedBunches = Driver->SharedActorBunches - SharedBunchesBefore;
    Run.PropertiesResent = Driver->PropertiesResent;
    Run.SteadyUpdates = Driver->SteadyUpdatesSent - SteadyBefore;
    Run.bStarted = true;
    return Run;
}

void ExpectSameBunches(const FRun& Expected, const FRun& Actual)
{
    for (int32 Connection = 0; Connection < NumClients; ++Connection)
    {
        EXPECT_GT(Expected.Sent[Connection].size(), 50u) << "connection " << Connection;
        ASSERT_EQ(Actual.Sent[Connection].size(), Expected.Sent[Connection].size()) << "connection " << Connection;
        for (size_t Index = 0; Index < Expected.Sent[Connection].size(); ++Index)
        {
            ASSERT_EQ(Actual.Sent[Connection][Index], Expected.Sent[Connection][Index]) << "connection " << Connection << ", bunch " << Index;
        }
    }
}
}

namespace
{
struct FSharingCase
{
    const char* Name;
    UClass* ActorClass;
    FLoopbackNetwork::FFilter Filter;
    bool bReliableOnly = false;
};

// What a connection is sent whether it wrote alone or shared another's work: lost unreliable updates
// send their properties again to that connection alone, and a channel with a reliable bunch
// unacknowledged sends its updates reliably too.
std::vector<FSharingCase> SharingCases()
{
    return {
        {"compared", ANetShareTestActor::StaticClass(), nullptr},
        {"push-based", ANetSharePushTestActor::StaticClass(), nullptr},
        {"compared, 10% lost", ANetShareTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.1, 5)},
        {"push-based, 10% lost", ANetSharePushTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.1, 6)},
        {"push-based, 30% lost", ANetSharePushTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.3, 8)},
        {"push-based, every update reliable, 10% lost", ANetSharePushTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.1, 7),
         true},
    };
}
}

TEST(NetSharedWrites, EachConnectionGetsTheBytesItsOwnWriteWouldHaveMade)
{
    for (const FSharingCase& Case : SharingCases())
    {
        SCOPED_TRACE(Case.Name);
        const FRun Own = RunScenario(Case.ActorClass, EShare::None, Case.Filter, Case.bReliableOnly);
        const FRun Shared = RunScenario(Case.ActorClass, EShare::Writes, Case.Filter, Case.bReliableOnly);
        ASSERT_TRUE(Own.bStarted);
        ASSERT_TRUE(Shared.bStarted);
        EXPECT_EQ(Own.SharedWrites, 0);
        EXPECT_EQ(Shared.SharedBunches, 0);
        // Most writes after the first few frames are shared.
        EXPECT_GT(Shared.SharedWrites, 100);
        ExpectSameBunches(Own, Shared);
    }
}

TEST(NetSharedWrites, AnActorUpdateCopiedForEachConnectionIsTheBunchItsOwnWriteWouldHaveBeen)
{
    for (const FSharingCase& Case : SharingCases())
    {
        SCOPED_TRACE(Case.Name);
        const FRun Own = RunScenario(Case.ActorClass, EShare::None, Case.Filter, Case.bReliableOnly);
        const FRun Copied = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly);
        ASSERT_TRUE(Own.bStarted);
        ASSERT_TRUE(Copied.bStarted);
        EXPECT_EQ(Own.SharedBunches, 0);
        // Of three connections, the second and third of the same role copy the first's update.
        EXPECT_GT(Copied.SharedBunches, 50);
        ExpectSameBunches(Own, Copied);
    }
}

namespace
{
// Each client's copy after a property is switched off in the frame it changes (one connection
// writes, the other takes its write), then switched on in the frame the actor's owner becomes the
// second client's (its flags change, so it writes on its own).
struct FSwitchRun
{
    std::vector<int32> Custom;
    bool bStarted = false;
};

FSwitchRun RunSwitchScenario(bool bShare)
{
    FSwitchRun Run;
    FNetTestSession Session({.NumClients = 2});
    if (!Session.IsReady()) return Run;
    Session.ServerDriver()->bShareObjectWrites = bShare;
    ANetShareTestActor* Actor = Session.Server()->SpawnActor<ANetShareTestActor>(ANetShareTestActor::StaticClass());
    if (!Session.TickUntil([&] { return Session.FindClientCopy(0, Actor) && Session.FindClientCopy(1, Actor); })) return Run;
    Session.Tick(3);
    Actor->Custom = 5;
    Actor->bSendCustom = false;
    ++Actor->Score;
    Session.Tick(3);
    Actor->bSendCustom = true;
    Actor->SetOwner(Session.ServerControllerOf(1));
    Session.Tick(5);
    for (int32 Client = 0; Client < 2; ++Client) Run.Custom.push_back(Session.FindClientCopy(Client, Actor)->Custom);
    Run.bStarted = true;
    return Run;
}
}

TEST(NetSharedWrites, APropertySwitchedOffAsItChangesReachesAClientThatLaterWritesOnItsOwn)
{
    const FSwitchRun Own = RunSwitchScenario(false);
    const FSwitchRun Shared = RunSwitchScenario(true);
    ASSERT_TRUE(Own.bStarted);
    ASSERT_TRUE(Shared.bStarted);
    EXPECT_EQ(Own.Custom, (std::vector<int32>{5, 5}));
    EXPECT_EQ(Shared.Custom, Own.Custom);
}

TEST(NetSharedWrites, EveryClientEndsWithTheServersValues)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    Session.Network().SetFilter(FLoopbackNetwork::DropRandomly(0.2, 9));
    ANetShareTestActor* Owned = Session.Server()->SpawnActor<ANetShareTestActor>(ANetShareTestActor::StaticClass());
    Owned->SetOwner(Session.ServerControllerOf(0));
    ANetShareTestActor* Plain = Session.Server()->SpawnActor<ANetShareTestActor>(ANetShareTestActor::StaticClass());
    for (int32 Frame = 0; Frame < 60; ++Frame)
    {
        for (ANetShareTestActor* Actor : {Owned, Plain})
        {
            ++Actor->Score;
            Actor->ForOwner = Frame;
            Actor->NotForOwner = -Frame;
            Actor->Part->Level = Frame / 3;
        }
        Session.Tick();
    }
    Session.Network().SetFilter(nullptr);
    Session.Tick(60);
    EXPECT_GT(Session.ServerDriver()->SharedObjectWrites, 0);
    for (int32 Client = 0; Client < 2; ++Client)
    {
        SCOPED_TRACE(Client);
        for (ANetShareTestActor* Actor : {Owned, Plain})
        {
            const ANetShareTestActor* Copy = Session.FindClientCopy(Client, Actor);
            ASSERT_NE(Copy, nullptr);
            EXPECT_EQ(Copy->Score, Actor->Score);
            EXPECT_EQ(Copy->Part->Level, Actor->Part->Level);
            const bool bOwner = Client == 0 && Actor == Owned;
            // What a condition keeps from a client stays at its default there.
            EXPECT_EQ(Copy->ForOwner, bOwner ? Actor->ForOwner : 0);
            EXPECT_EQ(Copy->NotForOwner, bOwner ? 0 : Actor->NotForOwner);
        }
    }
}

namespace
{
// The deferral of taken writes, under every kind of loss the sharing is checked under and a compared
// actor's heavier loss besides.
std::vector<FSharingCase> DeferralCases()
{
    std::vector<FSharingCase> Cases = SharingCases();
    Cases.push_back({"compared, 30% lost", ANetShareTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.3, 9)});
    return Cases;
}
}

// A connection that takes a shared write only notes it, and makes it its own state when it next
// needs it: after several takes, on a loss, a change of conditions, owner or role, a late join, a
// sub-object's record, a closed channel or dormancy. Each connection must get the very bunches it
// gets when every take is copied at once, and those its own writes would have made.
TEST(NetSharedWrites, ATakenWriteNotedForLaterSendsWhatCopyingItAtOnceWouldHave)
{
    for (const FSharingCase& Case : DeferralCases())
    {
        SCOPED_TRACE(Case.Name);
        const FRun Copied = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly,
                                        {.bDeferTakes = false, .bMoreEvents = true});
        const FRun Noted = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly,
                                       {.bDeferTakes = true, .bMoreEvents = true});
        const FRun Own = RunScenario(Case.ActorClass, EShare::None, Case.Filter, Case.bReliableOnly, {.bMoreEvents = true});
        ASSERT_TRUE(Copied.bStarted);
        ASSERT_TRUE(Noted.bStarted);
        ASSERT_TRUE(Own.bStarted);
        for (const FRun* Run : {&Copied, &Noted, &Own})
        {
            EXPECT_TRUE(Run->bChannelClosed);
            EXPECT_TRUE(Run->bChannelReopened);
            EXPECT_TRUE(Run->bWentDormant);
        }
        EXPECT_GT(Noted.SharedWrites, 100);
        EXPECT_EQ(Noted.SharedWrites, Copied.SharedWrites);
        // The two lost frames (and the random losses) send properties again.
        if (!Case.bReliableOnly)
        {
            EXPECT_GT(Noted.PropertiesResent, 0);
        }
        ExpectSameBunches(Copied, Noted);
        ExpectSameBunches(Own, Noted);
    }
}

// A steady update sent from the channel's entry in the connection's table (neither the channel nor
// the replicator read) is the bunch the whole update would have sent, and leaves the replicator
// exactly where the whole update would have: every bunch of every connection byte for byte against
// the run without such sends, under every kind of loss and the events that make a connection
// diverge (a late join, owner and condition changes, sub-objects, a channel closed and opened
// again, dormancy, every datagram of two frames lost). Every few frames the entries are held
// against their channels and replicators (CheckEntries); it fails when a writer of the replicator's
// step leaves the entry's point standing.
TEST(NetSharedWrites, ASteadyUpdateSentFromTheChannelsEntryIsTheBunchTheWholeUpdateWouldHaveSent)
{
    for (const FSharingCase& Case : DeferralCases())
    {
        SCOPED_TRACE(Case.Name);
        const FRun Whole = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly,
                                       {.bMoreEvents = true, .bSteadyUpdates = false, .bSomeWithoutParts = true, .bCheckEntries = true, .bLongStreak = true});
        const FRun Steady = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly,
                                        {.bMoreEvents = true, .bSteadyUpdates = true, .bSomeWithoutParts = true, .bCheckEntries = true, .bLongStreak = true});
        const FRun Unchecked = RunScenario(Case.ActorClass, EShare::WritesAndBunches, Case.Filter, Case.bReliableOnly,
                                           {.bMoreEvents = true, .bSteadyUpdates = true, .bSomeWithoutParts = true, .bLongStreak = true});
        ASSERT_TRUE(Whole.bStarted);
        ASSERT_TRUE(Steady.bStarted);
        ASSERT_TRUE(Unchecked.bStarted);
        EXPECT_EQ(Whole.SteadyUpdates, 0);
        EXPECT_GT(Steady.SteadyUpdates, 50);
        EXPECT_GT(Unchecked.SteadyUpdates, Steady.SteadyUpdates);
        // Unchecked, the long streak's entry fills: its next update goes whole, after every noted
        // take is made the replicator's own in order.
        EXPECT_EQ(Whole.MostNotes, 0);
        EXPECT_EQ(Unchecked.MostNotes, UNetConnection::MaxNotedTakes);
        for (const FRun* Run : {&Whole, &Steady})
        {
            EXPECT_EQ(Run->EntryFaults, 0) << Run->FirstFault;
            EXPECT_GT(Run->EntriesStanding, 20);
        }
        EXPECT_EQ(Steady.SharedWrites, Whole.SharedWrites);
        EXPECT_EQ(Unchecked.SharedWrites, Whole.SharedWrites);
        EXPECT_EQ(Steady.PropertiesResent, Whole.PropertiesResent);
        EXPECT_EQ(Unchecked.PropertiesResent, Whole.PropertiesResent);
        ExpectSameBunches(Whole, Steady);
        ExpectSameBunches(Whole, Unchecked);
    }
}

namespace
{
// Two actors without sub-objects (one owned by the first client) changing every frame for many more
// frames than a channel's entry holds noted takes, seen by three clients: the first connection
// writes each update, the other two take it. Optionally every datagram of one frame in the streak
// is lost, once the entries were full; then the network goes quiet and every copy is held against
// the server's values.
struct FStreakRun
{
    FSent Sent = FSent(NumClients);
    int64 SteadyUpdates = 0;
    int64 SteadyAfterSettling = 0;
    int64 PropertiesResent = 0;
    // The test actors' bunches sent to the two taking connections during the streak.
    int64 TakersStreakBunches = 0;
    int32 CopyFaults = 0;
    // With FStreakChecks::TakesEvery: the taking entries whose noted takes were made the
    // replicator's own at a check, those whose newest take was of the write the first connection
    // had just made, and those left standing elsewhere than their entry said or with other bits.
    int32 TakesChecked = 0;
    int32 TakesOfTheLatestWrite = 0;
    int32 TakeFaults = 0;
    bool bLeft = false;
    bool bStarted = false;
};

// Besides the streak: every TakesEvery frames (0: never) each taking connection's entries with
// noted takes are settled and held against what their takes say, and at LeaveFrame (-1: never) the
// last client leaves.
struct FStreakChecks
{
    int32 TakesEvery = 0;
    int32 LeaveFrame = -1;
};

// Makes the noted takes of each test actor's channel on the taking connections the replicator's
// own, and holds the replicator against them: it stands at the point and under the flags the
// entry named (its newest take's), and when that is where the first connection's replicator
// stands (the newest take was of the write it made this frame), its last write was that one's
// bits. Settling forgets the entry's point: the next update of the actor goes the whole way.
void CheckSettledTakes(const std::vector<UNetConnection*>& Connections, const std::vector<ANetShareTestActor*>& Actors, FStreakRun& Run)
{
    FActorChannel* MakerChannel = Connections[0]->FindActorChannel(Actors[0]);
    const FActorChannel::FObjectState* MakerState = MakerChannel ? MakerChannel->FindObject(MakerChannel->GetActorGUID()) : nullptr;
    uint64 MakerPoint = 0;
    uint32 MakerKey = 0;
    if (!MakerState || !MakerState->Replicator || !MakerState->Replicator->GetStepPointId(MakerPoint, MakerKey)) MakerPoint = 0;
    for (size_t Index = 1; Index < Connections.size(); ++Index)
    {
        UNetConnection* Connection = Connections[Index];
        FActorChannel* Channel = Connection ? Connection->FindActorChannel(Actors[0]) : nullptr;
        const FChannelSendState* Entry = Channel ? Connection->FindSendState(Channel->GetActorGUID()) : nullptr;
        if (!Entry || Entry->NumNotes == 0) continue;
        const uint64 Point = Entry->StepPoint;
        const uint32 Key = Entry->StepFlagsKey;
        ++Run.TakesChecked;
        const FActorChannel::FObjectState* State = Channel->FindObject(Channel->GetActorGUID());
        uint64 StandsAt = 0;
        uint32 StandsUnder = 0;
        if (!State || !State->Replicator || !State->Replicator->GetStepPointId(StandsAt, StandsUnder) || StandsAt != Point ||
            StandsUnder != Key)
        {
            ++Run.TakeFaults;
            continue;
        }
        if (MakerPoint != 0 && Point == MakerPoint && Key == MakerKey)
        {
            ++Run.TakesOfTheLatestWrite;
            if (State->Replicator->GetLastWrittenBits() != MakerState->Replicator->GetLastWrittenBits()) ++Run.TakeFaults;
        }
    }
}

FStreakRun RunStreak(UClass* ActorClass, bool bSteady, FLoopbackNetwork::FFilter Filter, int32 LostFrame, const FStreakChecks& Checks = {})
{
    FStreakRun Run;
    FNetTestSession Session({.NumClients = NumClients});
    if (!Session.IsReady()) return Run;
    UNetDriver* Driver = Session.ServerDriver();
    Driver->bSendSteadyUpdates = bSteady;
    Driver->MaxClientRate = 0.0f;
    std::vector<UNetConnection*> Connections;
    for (int32 Index = 0; Index < NumClients; ++Index) Connections.push_back(Session.ServerControllerOf(Index)->GetNetConnection());
    bool bInStreak = false;
    RecordTestActorBunches(*Driver, Connections, Run.Sent,
                           [&](int32 Index)
                           {
                               if (bInStreak && Index > 0) ++Run.TakersStreakBunches;
                           });
    const bool bPush = ActorClass == ANetSharePushTestActor::StaticClass();
    std::vector<ANetShareTestActor*> Actors;
    for (int32 Index = 0; Index < 2; ++Index)
    {
        FActorSpawnParameters Params;
        Params.Name = FName(*FString::Printf(TEXT("StreakActor%d"), Index));
        ANetShareTestActor* Actor = Session.Server()->SpawnActor<ANetShareTestActor>(ActorClass, FVector::ZeroVector, FRotator::ZeroRotator, Params);
        Actor->Part->SetIsReplicated(false);
        if (Index == 1) Actor->SetOwner(Session.ServerControllerOf(0));
        Actors.push_back(Actor);
    }
    const auto AllCopies = [&]
    {
        for (int32 Client = 0; Client < NumClients; ++Client)
        {
            for (const ANetShareTestActor* Actor : Actors)
            {
                if (!Session.FindClientCopy(Client, Actor)) return false;
            }
        }
        return true;
    };
    if (!Session.TickUntil(AllCopies)) return Run;
    Session.Tick(3);
    Session.Network().SetFilter(Filter);
    const int64 SteadyBefore = Driver->SteadyUpdatesSent;
    const int64 SettlingBefore = Driver->SteadyUpdatesAfterSettling;
    const int64 ResentBefore = Driver->PropertiesResent;
    bInStreak = true;
    for (int32 Frame = 0; Frame < 40; ++Frame)
    {
        for (ANetShareTestActor* Actor : Actors)
        {
            ++Actor->Score;
            if (bPush) MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, Score, Actor);
            if (Frame % 3 == 0)
            {
                Actor->NotForOwner = Frame;
                Actor->ForOwner = -Frame;
                if (bPush)
                {
                    MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, NotForOwner, Actor);
                    MARK_PROPERTY_DIRTY_FROM_NAME(ANetShareTestActor, ForOwner, Actor);
                }
            }
        }
        const bool bLose = Frame == LostFrame;
        if (bLose) Session.Network().SetFilter([](const FLoopbackDatagramInfo&) { return ELoopbackFate::Drop; });
        if (Frame == Checks.LeaveFrame)
        {
            // Its connection goes with the takes it noted; the others hold takes of the same writes.
            Session.ClientDriver(NumClients - 1)->ServerConnection->Close();
            Run.bLeft = true;
        }
        Session.Tick();
        if (bLose) Session.Network().SetFilter(Filter);
        if (Run.bLeft && Connections.back() && !Driver->ClientConnections.Contains(Connections.back())) Connections.back() = nullptr;
        if (Checks.TakesEvery > 0 && Frame % Checks.TakesEvery == Checks.TakesEvery - 1) CheckSettledTakes(Connections, Actors, Run);
    }
    bInStreak = false;
    // The leaver's connection is gone, not only closed.
    if (Run.bLeft && Connections.back()) return Run;
    Run.SteadyUpdates = Driver->SteadyUpdatesSent - SteadyBefore;
    Run.SteadyAfterSettling = Driver->SteadyUpdatesAfterSettling - SettlingBefore;
    Run.PropertiesResent = Driver->PropertiesResent - ResentBefore;
    // Long enough for keep-alives to tell of a loss in the streak's last frames.
    Session.Network().SetFilter(nullptr);
    Session.Tick(150);
    Driver->OnActorBunchSent = nullptr;
    for (int32 Client = 0; Client < (Run.bLeft ? NumClients - 1 : NumClients); ++Client)
    {
        for (ANetShareTestActor* Actor : Actors)
        {
            const ANetShareTestActor* Copy = Session.FindClientCopy(Client, Actor);
            const bool bOwner = Client == 0 && Actor == Actors[1];
            if (!Copy || Copy->Score != Actor->Score || Copy->ForOwner != (bOwner ? Actor->ForOwner : 0) ||
                Copy->NotForOwner != (bOwner ? 0 : Actor->NotForOwner))
            {
                ++Run.CopyFaults;
            }
        }
    }
    Run.bStarted = true;
    return Run;
}

struct FStreakCase
{
    const char* Name;
    UClass* ActorClass;
    FLoopbackNetwork::FFilter Filter;
    // The frame of the streak whose datagrams are all lost (-1: none).
    int32 LostFrame = -1;
};
}

// A steady update finding its entry's noted takes full makes them the replicator's own and is sent
// from the entry all the same: the two taking connections' updates of an actor changing every frame
// all go so once they started, and every connection gets the very bunches (and resends after a
// loss) the whole updates would have sent, its copies ending with the server's values.
TEST(NetSharedWrites, ASteadyUpdateAfterAFullEntrySettlesItsTakesAndSendsTheWholeUpdatesBytes)
{
    const std::vector<FStreakCase> Cases = {
        {"compared", ANetShareTestActor::StaticClass(), nullptr},
        {"push-based", ANetSharePushTestActor::StaticClass(), nullptr},
        {"compared, a frame lost with the entries full", ANetShareTestActor::StaticClass(), nullptr, 21},
        {"push-based, a frame lost with the entries full", ANetSharePushTestActor::StaticClass(), nullptr, 24},
        {"push-based, 20% lost", ANetSharePushTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.2, 11)},
    };
    for (const FStreakCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        const FStreakRun Whole = RunStreak(Case.ActorClass, false, Case.Filter, Case.LostFrame);
        const FStreakRun Steady = RunStreak(Case.ActorClass, true, Case.Filter, Case.LostFrame);
        ASSERT_TRUE(Whole.bStarted);
        ASSERT_TRUE(Steady.bStarted);
        EXPECT_EQ(Whole.SteadyUpdates, 0);
        EXPECT_EQ(Whole.CopyFaults, 0);
        EXPECT_EQ(Steady.CopyFaults, 0);
        // 40 frames, two actors, two taking connections: each entry fills several times over.
        EXPECT_GE(Steady.SteadyAfterSettling, 8);
        if (!Case.Filter && Case.LostFrame < 0)
        {
            // Nothing lost: of the four taking channels three take the first connection's write
            // (the owned actor's two other connections write for non-owners, the second one
            // itself), and each of those goes steady on every frame after the streak's first.
            EXPECT_EQ(Whole.TakersStreakBunches, 160);
            EXPECT_GE(Steady.SteadyUpdates, 3 * 40 - 3);
        }
        if (Case.Filter || Case.LostFrame >= 0)
        {
            EXPECT_GT(Whole.PropertiesResent, 0);
        }
        EXPECT_EQ(Steady.PropertiesResent, Whole.PropertiesResent);
        EXPECT_EQ(Steady.TakersStreakBunches, Whole.TakersStreakBunches);
        for (int32 Connection = 0; Connection < NumClients; ++Connection)
        {
            ASSERT_EQ(Steady.Sent[Connection].size(), Whole.Sent[Connection].size()) << "connection " << Connection;
            for (size_t Index = 0; Index < Whole.Sent[Connection].size(); ++Index)
            {
                ASSERT_EQ(Steady.Sent[Connection][Index], Whole.Sent[Connection][Index]) << "connection " << Connection << ", bunch " << Index;
            }
        }
    }
}

// What every connection taking an actor's shared write this frame has alike (where the write leaves
// the replicator, its number of bits) is kept once with the write's values, which every take holds
// until it is made the replicator's own or dropped. Takes of many writes, several of them noted by
// each of two connections and settled at different points, must stand each replicator exactly
// where its newest take's own write left it, with that write's bits, however often the actor's
// kept values are used again; and a connection leaving with its takes noted drops them without
// taking the others' values with it. Every bunch stays the whole updates' one.
TEST(NetSharedWrites, SettledTakesStandEachReplicatorWhereItsOwnNewestWriteLeftItAsConnectionsComeAndGo)
{
    const std::vector<FStreakCase> Cases = {
        {"compared", ANetShareTestActor::StaticClass(), nullptr},
        {"push-based", ANetSharePushTestActor::StaticClass(), nullptr},
        {"push-based, 20% lost", ANetSharePushTestActor::StaticClass(), FLoopbackNetwork::DropRandomly(0.2, 12)},
    };
    for (const FStreakCase& Case : Cases)
    {
        for (const FStreakChecks& Checks : {FStreakChecks{.TakesEvery = 5}, FStreakChecks{.TakesEvery = 4, .LeaveFrame = 13}})
        {
            SCOPED_TRACE(std::string(Case.Name) + (Checks.LeaveFrame >= 0 ? ", a client leaving" : ""));
            const FStreakRun Whole = RunStreak(Case.ActorClass, false, Case.Filter, Case.LostFrame, Checks);
            const FStreakRun Steady = RunStreak(Case.ActorClass, true, Case.Filter, Case.LostFrame, Checks);
            ASSERT_TRUE(Whole.bStarted);
            ASSERT_TRUE(Steady.bStarted);
            EXPECT_EQ(Whole.TakesChecked, 0);
            EXPECT_EQ(Steady.TakeFaults, 0);
            // Each check finds the takes of three or four writes noted on each taking connection.
            EXPECT_GE(Steady.TakesChecked, 8);
            EXPECT_GE(Steady.TakesOfTheLatestWrite, Case.Filter ? 2 : 8);
            EXPECT_GT(Steady.SteadyUpdates, 40);
            EXPECT_EQ(Whole.CopyFaults, 0);
            EXPECT_EQ(Steady.CopyFaults, 0);
            EXPECT_EQ(Steady.PropertiesResent, Whole.PropertiesResent);
            for (int32 Connection = 0; Connection < NumClients; ++Connection)
            {
                ASSERT_EQ(Steady.Sent[Connection].size(), Whole.Sent[Connection].size()) << "connection " << Connection;
                for (size_t Index = 0; Index < Whole.Sent[Connection].size(); ++Index)
                {
                    ASSERT_EQ(Steady.Sent[Connection][Index], Whole.Sent[Connection][Index]) << "connection " << Connection << ", bunch " << Index;
                }
            }
        }
    }
}
