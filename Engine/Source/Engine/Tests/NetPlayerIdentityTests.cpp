#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Logging/LogCapture.h"
#include "Net/NetPlayerIdentity.h"

#include <gtest/gtest.h>

namespace
{
// The unique id the server gives the player of one client that proves Identity, in a session of its own.
FString UniqueIdOnJoin(const std::shared_ptr<const FNetPlayerIdentity>& Identity)
{
    FNetTestSession Session({.NumClients = 1, .ClientIdentities = {Identity}});
    EXPECT_TRUE(Session.IsReady());
    APlayerController* PC = Session.ServerControllerOf(0);
    return PC && PC->PlayerState ? PC->PlayerState->GetUniqueId() : FString();
}
}

TEST(NetPlayerIdentity, APlayerIsKnownByItsProvenIdInEverySession)
{
    const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::Generate();
    const FString First = UniqueIdOnJoin(Identity);
    EXPECT_EQ(First, Identity->GetPlayerId());
    // Another session, another address and port: the same player.
    EXPECT_EQ(UniqueIdOnJoin(Identity), First);
    EXPECT_NE(UniqueIdOnJoin(FNetPlayerIdentity::Generate()), First);
}

TEST(NetPlayerIdentity, APlayerAlreadyInTheGameCannotJoinASecondTime)
{
    const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::Generate();
    FLogCapture Capture;
    FNetTestSession Session({.NumClients = 1, .ClientIdentities = {Identity, Identity, nullptr}});
    ASSERT_TRUE(Session.IsReady());
    EXPECT_EQ(Session.AddClient(), INDEX_NONE);
    EXPECT_TRUE(Capture.Contains(TEXT("This player is already in the game."), ELogVerbosity::Warning));
    // Somebody else still gets in, and the first player stays.
    EXPECT_NE(Session.AddClient(), INDEX_NONE);
    EXPECT_EQ(Session.ServerControllerOf(0)->PlayerState->GetUniqueId(), Identity->GetPlayerId());
    EXPECT_EQ(Session.Server()->GetNumPlayerControllers(), 3);
}
