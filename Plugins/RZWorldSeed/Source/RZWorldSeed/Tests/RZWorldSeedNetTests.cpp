#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "RZ_WorldSeedSubsystem.h"
#include "RZ_WorldSeedSubsystemActor.h"

#include <gtest/gtest.h>

namespace
{
// The process-wide seed is put back after each test, so other tests see the program's own value.
struct FSeedGuard
{
    int32 Saved = ARZ_WorldSeedSubsystemActor::CurrentWorldSeed;
    ~FSeedGuard() { ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = Saved; }
};

ARZ_WorldSeedSubsystemActor* SeedActor(UWorld* World)
{
    return World ? URZ_WorldSeedSubsystem::GetWorldSeedActor(World) : nullptr;
}
}

// The host sets the seed when its world begins play; players join afterwards and get it with the
// seed actor's initial state.
TEST(RZWorldSeedNet, EveryJoiningClientGetsTheSeedAndRunsItsWaitingCallbacksOnce)
{
    FSeedGuard Guard;
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    ARZ_WorldSeedSubsystemActor* ServerActor = SeedActor(Session.Server());
    ASSERT_NE(ServerActor, nullptr);
    ServerActor->SetWorldSeed(4242);

    TArray<int32> Seen[2];
    for (int32 Index = 0; Index < 2; ++Index)
    {
        const int32 Client = Session.AddClient(FString::Printf(TEXT("?Name=P%d"), Index), false);
        ASSERT_EQ(Client, Index);
        // The client's world and its own seed actor exist before the server's state arrives.
        ASSERT_TRUE(Session.TickUntil([&] { return SeedActor(Session.Client(Index)) != nullptr; }, 120));
        ARZ_WorldSeedSubsystemActor* ClientActor = SeedActor(Session.Client(Index));
        ASSERT_EQ(ClientActor->WorldSeed, -1);
        ClientActor->CallWhenSeedReady(FRZ_OnWorldSeedReady::CreateLambda([&Seen, Index](int32 Seed) { Seen[Index].Add(Seed); }));
        ClientActor->CallWhenSeedReady(FRZ_OnWorldSeedReady::CreateLambda([&Seen, Index](int32 Seed) { Seen[Index].Add(-Seed); }));
    }
    for (int32 Index = 0; Index < 2; ++Index)
    {
        ARZ_WorldSeedSubsystemActor* ClientActor = SeedActor(Session.Client(Index));
        ASSERT_TRUE(Session.TickUntil([&] { return ClientActor->WorldSeed == 4242; }, 120));
        // The client's own actor is the server's actor's copy: one network object.
        EXPECT_EQ(Session.FindClientCopy(Index, ServerActor), ClientActor);
        EXPECT_EQ(ClientActor->GetLocalRole(), ROLE_SimulatedProxy);
    }
    Session.Tick(10);
    for (int32 Index = 0; Index < 2; ++Index)
    {
        Seen[Index].Sort();
        EXPECT_EQ(Seen[Index], TArray<int32>({-4242, 4242})) << "client " << Index;
        // A client has no say over the seed.
        SeedActor(Session.Client(Index))->SetWorldSeed(99);
        EXPECT_EQ(SeedActor(Session.Client(Index))->WorldSeed, 4242);
    }
}

TEST(RZWorldSeedNet, ALateJoinerGetsTheInitialSeedAndTheProcessWideValue)
{
    FSeedGuard Guard;
    FNetTestSession Session({.NumClients = 0});
    ASSERT_TRUE(Session.IsReady());
    ARZ_WorldSeedSubsystemActor* ServerActor = SeedActor(Session.Server());
    ASSERT_NE(ServerActor, nullptr);
    ServerActor->SetWorldSeed(777);

    ARZ_WorldSeedSubsystemActor::CurrentWorldSeed = 0;
    const int32 Client = Session.AddClient();
    ASSERT_NE(Client, INDEX_NONE);
    ARZ_WorldSeedSubsystemActor* ClientActor = SeedActor(Session.Client(Client));
    ASSERT_NE(ClientActor, nullptr);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientActor->WorldSeed == 777; }, 60));
    // The replication callback wrote the process-wide value (the server had not touched it since).
    EXPECT_EQ(ARZ_WorldSeedSubsystemActor::CurrentWorldSeed, 777);
    EXPECT_EQ(URZ_WorldSeedBlueprintFunctionLibrary::GetWorldSeed(), 777);

    // A callback registered now runs at once with the received seed.
    int32 Ran = 0;
    ClientActor->CallWhenSeedReady(FRZ_OnWorldSeedReady::CreateLambda([&Ran](int32 Seed) { Ran = Seed; }));
    EXPECT_EQ(Ran, 777);

    // The seed travels with the initial state only: a later change stays on the server.
    ServerActor->SetWorldSeed(778);
    Session.Tick(20);
    EXPECT_EQ(ClientActor->WorldSeed, 777);
}
