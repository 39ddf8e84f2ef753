#include "Engine/NetTestSession.h"
#include "TimeOfDayTestSupport.h"

#include <cmath>

namespace
{
ARZ_TimeOfDaySubsystemActor* ClockOf(UWorld* World)
{
    const URZ_TimeOfDaySubsystem* Subsystem = World ? UWorld::GetSubsystem<URZ_TimeOfDaySubsystem>(World) : nullptr;
    return Subsystem ? Subsystem->GetTimeOfDayActor() : nullptr;
}

// The settings asset every world of the session loads.
struct FSessionSettings
{
    URZ_TimeOfDayDataAsset* Asset = nullptr;
    TSoftObjectPtr<URZ_TimeOfDayDataAsset> Configured;
    FSessionSettings()
    {
        Configured = URZ_TimeOfDayDeveloperSettings::Get()->Settings;
        Asset = NewObject<URZ_TimeOfDayDataAsset>(CreatePackage(TEXT("/Game/TimeOfDayNetTest/Clock")), FName(TEXT("Clock")));
        Asset->TimeOfDaySettings.NewGameStartTimeHours = 6.0;
        Asset->TimeOfDaySettings.FullDayCycleInRealTimeMinutes = 1; // a day per minute, so frames move it visibly
        Asset->AddToRoot();
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = Asset;
    }
    ~FSessionSettings()
    {
        URZ_TimeOfDayDeveloperSettings::Get()->Settings = Configured;
        Asset->RemoveFromRoot();
        Asset->MarkAsGarbage();
    }
};
}

TEST(RZTimeOfDayNet, ClientsFollowTheServersClock)
{
    FSessionSettings Settings;
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    ARZ_TimeOfDaySubsystemActor* ServerClock = nullptr;
    ARZ_TimeOfDaySubsystemActor* ClientClock = nullptr;
    ASSERT_TRUE(Session.TickUntil(
        [&]
        {
            ServerClock = ClockOf(Session.Server());
            ClientClock = ClockOf(Session.Client(0));
            return ServerClock && ClientClock && ServerClock->GetHasTimeStarted() &&
                   Session.FindClientCopy(0, ServerClock) == ClientClock && ClientClock->GetLocalRole() == ROLE_SimulatedProxy;
        },
        300));
    EXPECT_TRUE(ClientClock->IsActorTickEnabled());

    // The server jumps to the evening; the client's copy follows.
    ServerClock->SetTimeOfDay(18.0f);
    ASSERT_TRUE(Session.TickUntil([&] { return std::abs(ClientClock->GetGameTimeOfDay().CurrentTime - 0.75) < 0.01; }, 120));

    // The server pauses: once the last update is in, both clocks stand still at the same time.
    ServerClock->PauseTime();
    Session.Tick(30);
    const double Paused = ServerClock->GetGameTimeOfDay().CurrentTime;
    EXPECT_DOUBLE_EQ(ClientClock->GetGameTimeOfDay().CurrentTime, Paused);
    EXPECT_EQ(ClientClock->GetDaysPassed(), ServerClock->GetDaysPassed());

    // A client that changes its own time is put back by the server's next change.
    ClientClock->SetTimeOfDay(3.0f);
    ServerClock->SetTimeOfDay(12.0f);
    ASSERT_TRUE(Session.TickUntil([&] { return ClientClock->GetGameTimeOfDay().CurrentTime == 0.5; }, 120));
}
