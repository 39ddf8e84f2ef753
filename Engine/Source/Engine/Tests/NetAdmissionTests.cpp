// A host over UDP under floods of links from addresses of the loopback range, the project's own
// transport and connections speaking the wire: the host's table of links keeps room for players,
// and a player joins each time.

#include "Engine/Engine.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/NetTestSession.h"
#include "Engine/World.h"
#include "NetLinkFlood.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
struct FFloodCase
{
    const char* Name;
    // The attacking addresses (127.0.0.<n>) and the links each keeps open.
    std::vector<int32> Addresses;
    int32 LinksEach = 0;
    bool bSpeak = false;
    // Whether the flood's links are refused over their address's limit, and let go for room (the
    // flood fills the host's table).
    bool bWantRefusedForAddress = false;
    bool bWantLetGoForRoom = false;
};

struct FFlooded
{
    FNetTestSession Session{{.NumClients = 0, .JoinFrames = 600, .bUseENet = true}};
    std::vector<std::unique_ptr<FNetLinkFlood>> Floods;

    explicit FFlooded(const FFloodCase& Case)
    {
        for (const int32 Address : Case.Addresses)
        {
            Floods.push_back(std::make_unique<FNetLinkFlood>(FString::Printf(TEXT("127.0.0.%d"), Address), Session.GetPort(), Case.LinksEach,
                                                             Case.bSpeak));
        }
    }
    bool AllBound() const
    {
        for (const auto& Flood : Floods)
        {
            if (!Flood->IsBound()) return false;
        }
        return true;
    }
    // A frame of the session with every flood stepped beside it.
    void Tick()
    {
        for (const auto& Flood : Floods) Flood->Pump(Session.GetDeltaSeconds());
        Session.Tick(1);
    }
    bool TickUntil(const std::function<bool()>& Done, int32 MaxFrames)
    {
        for (int32 Frame = 0; Frame < MaxFrames && !Done(); ++Frame) Tick();
        return Done();
    }
    int32 EndedWith(const FString& Reason) const
    {
        int32 Count = 0;
        for (const auto& Flood : Floods) Count += Flood->EndedWith(Reason);
        return Count;
    }
    // A player from 127.0.0.1 comes while the floods go on; true once it is in the game.
    bool PlayerJoins(int32& OutIndex)
    {
        OutIndex = Session.AddClient(TEXT("?Name=Real"), /*bWaitForJoin*/ false);
        if (OutIndex == INDEX_NONE) return false;
        const int32 Index = OutIndex;
        return TickUntil([&] { return Session.ServerControllerOf(Index) != nullptr; }, 600);
    }
};

const FString TooMany = GetLinkRefusalText(ENetLinkRefusal::TooManyFromAddress);
const FString Busy = GetLinkRefusalText(ENetLinkRefusal::Busy);
}

// However the links are spread, a player coming from an address of its own gets in, three times
// over while the flood goes on; a flood over its address's limit hears why it was refused, and
// one that fills the table hears why it lost a link.
TEST(NetAdmissionOverUDP, FloodsOfLinksNeverKeepAPlayerOut)
{
    const FFloodCase Cases[] = {
        {"no flood", {}, 0, false, false, false},
        {"64 silent links from one address", {2}, 64, false, true, false},
        {"16 silent links from one address", {2}, 16, false, true, false},
        {"8 silent links from each of 8 addresses", {2, 3, 4, 5, 6, 7, 8, 9}, 8, false, false, true},
        {"8 links from each of 8 addresses that say hello and never join", {2, 3, 4, 5, 6, 7, 8, 9}, 8, true, false, true},
    };
    for (const FFloodCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFlooded Host(Case);
        ASSERT_TRUE(Host.Session.IsReady());
        ASSERT_TRUE(Host.AllBound());
        // The flood settles in first: the host's table is as full as the flood makes it.
        for (int32 Frame = 0; Frame < 60; ++Frame) Host.Tick();
        for (int32 Round = 0; Round < 3; ++Round)
        {
            int32 Player = INDEX_NONE;
            EXPECT_TRUE(Host.PlayerJoins(Player)) << "round " << Round;
            if (Player == INDEX_NONE) continue;
            FWorldContext* Context = GEngine->GetWorldContextFromGameInstance(Host.Session.ClientGameInstance(Player));
            EXPECT_TRUE(Context && Context->PendingNetFailure.IsEmpty()) << *Context->PendingNetFailure;
        }
        // Over the address's limit: refused at once, and told. A full table lets a link go for each
        // player, and the link's far end is told.
        if (Case.bWantRefusedForAddress)
        {
            EXPECT_GT(Host.EndedWith(TooMany), 0);
        }
        EXPECT_EQ(Host.EndedWith(Busy) > 0, Case.bWantLetGoForRoom);
    }
}

// Players who come together from one address (a household behind one router) hold more of the
// waiting room than any one flooding address does, and still all get in: links of addresses whose
// links never join give way to them, never the other way round.
TEST(NetAdmissionOverUDP, PlayersArrivingTogetherFromOneAddressAllJoinThroughAFlood)
{
    const FFloodCase Cases[] = {
        {"8 silent links from each of 8 addresses", {2, 3, 4, 5, 6, 7, 8, 9}, 8, false, false, true},
        {"8 links from each of 8 addresses that say hello and never join", {2, 3, 4, 5, 6, 7, 8, 9}, 8, true, false, true},
    };
    for (const FFloodCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FFlooded Host(Case);
        ASSERT_TRUE(Host.Session.IsReady());
        ASSERT_TRUE(Host.AllBound());
        for (int32 Frame = 0; Frame < 60; ++Frame) Host.Tick();
        std::vector<int32> Players;
        for (int32 Index = 0; Index < 4; ++Index)
        {
            const int32 Player = Host.Session.AddClient(FString::Printf(TEXT("?Name=Real%d"), Index), /*bWaitForJoin*/ false);
            ASSERT_NE(Player, INDEX_NONE);
            Players.push_back(Player);
        }
        const auto AllIn = [&] {
            for (const int32 Player : Players)
            {
                if (!Host.Session.ServerControllerOf(Player)) return false;
            }
            return true;
        };
        EXPECT_TRUE(Host.TickUntil(AllIn, 900));
        for (const int32 Player : Players)
        {
            FWorldContext* Context = GEngine->GetWorldContextFromGameInstance(Host.Session.ClientGameInstance(Player));
            EXPECT_TRUE(Context && Context->PendingNetFailure.IsEmpty()) << "player " << Player << ": " << *Context->PendingNetFailure;
        }
    }
}
