// Lines about refusals a remote player causes keep to a budget of that player's, one for each kind;
// the server's own players' are always written. A message to a remote player goes to its machine.

#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "Logging/LogCapture.h"
#include "Net/NetPacketConnection.h"

#include <gtest/gtest.h>

// A player's refusals of one kind write a burst of lines, then one as time allows, telling how many
// were held back; another kind, or another player, has a budget of its own; the host's own player
// and a world without connections are not limited.
TEST(NetRefusalLog, EachRemotePlayerAndKindHasABudgetOfItsOwn)
{
    FNetTestSession Session({.NumClients = 2});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* First = Session.ServerControllerOf(0);
    APlayerController* Second = Session.ServerControllerOf(1);
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    const FNetConnectionSettings& Settings = First->GetNetConnection()->GetPacketConnection()->GetSettings();
    const int32 Burst = Settings.WarningBurst;
    auto Allowed = [](const UObject* Context, const TCHAR* Kind, int32 Calls, int32& OutLastHeldBack) {
        int32 Written = 0;
        for (int32 Call = 0; Call < Calls; ++Call)
        {
            int32 HeldBack = 0;
            if (ShouldLogNetRefusal(Context, FName(Kind), HeldBack))
            {
                ++Written;
                OutLastHeldBack = HeldBack;
            }
        }
        return Written;
    };
    int32 HeldBack = -1;
    struct FCase
    {
        const char* Name;
        const UObject* Context;
        const TCHAR* Kind;
        int32 Calls;
        int32 WantWritten;
    };
    APlayerController* Host = nullptr;
    for (APlayerController* Controller : Session.Server()->GetPlayerControllers())
    {
        if (Controller && Controller->IsLocalController()) Host = Controller;
    }
    ASSERT_NE(Host, nullptr);
    const FCase Cases[] = {
        {"a storm of one kind", First, TEXT("Cheat"), 500, Burst},
        {"the same kind again, no time passed", First, TEXT("Cheat"), 50, 0},
        {"another kind of the same player", First, TEXT("Customization"), 5, 5},
        {"the same kind of another player", Second, TEXT("Cheat"), 5, 5},
        {"the host's own player", Host, TEXT("Cheat"), 500, 500},
        {"nothing online", nullptr, TEXT("Cheat"), 3, 3},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Allowed(Case.Context, Case.Kind, Case.Calls, HeldBack), Case.WantWritten);
    }
    // Once time has passed, the next line tells how many of the kind were held back.
    Session.Tick(static_cast<int32>(2.0f / Session.GetDeltaSeconds()));
    HeldBack = -1;
    ASSERT_GE(Allowed(First, TEXT("Cheat"), 1, HeldBack), 1);
    EXPECT_EQ(HeldBack, 500 + 50 - Burst);
    EXPECT_EQ(DescribeHeldBackRefusals(HeldBack), FString::Printf(TEXT(" (%d more refusals held back)"), HeldBack));
    EXPECT_TRUE(DescribeHeldBackRefusals(0).IsEmpty());
}

// A message to a remote player is a call to its machine, which writes it there; the host's own
// player's is written at home and sends nothing.
TEST(NetRefusalLog, AMessageToARemotePlayerGoesToItsMachine)
{
    FNetTestSession Session({.NumClients = 1});
    ASSERT_TRUE(Session.IsReady());
    APlayerController* Remote = Session.ServerControllerOf(0);
    ASSERT_NE(Remote, nullptr);
    APlayerController* Host = nullptr;
    for (APlayerController* Controller : Session.Server()->GetPlayerControllers())
    {
        if (Controller && Controller->IsLocalController()) Host = Controller;
    }
    ASSERT_NE(Host, nullptr);
    const FNetPacketConnection* ToClient = Remote->GetNetConnection()->GetPacketConnection();
    ASSERT_NE(ToClient, nullptr);
    Session.Tick(10);
    FLogCapture Capture;
    const int64 Before = ToClient->GetStats().BunchesSent;
    Host->ClientMessage(TEXT("For the host's own player."));
    EXPECT_TRUE(Capture.Contains(TEXT("For the host's own player.")));
    EXPECT_EQ(ToClient->GetStats().BunchesSent, Before);
    Remote->ClientMessage(TEXT("For the remote player."));
    // Not written where it was sent from: it is written once its machine has it.
    EXPECT_FALSE(Capture.Contains(TEXT("For the remote player.")));
    ASSERT_TRUE(Session.TickUntil([&] { return Capture.Contains(TEXT("For the remote player.")); }, 60));
    EXPECT_GT(ToClient->GetStats().BunchesSent, Before);
}
