/*
 * Runs two or more transports over one in-memory network and checks what reaches each end. Nothing
 * travels by itself: Connect, Send, Disconnect and Close take effect at the other end at the next
 * Pump, and Poll then hands out the resulting events one at a time. Most tests open an FLink
 * first, which leaves both ends connected with their Connected events already taken, so that the
 * next event polled belongs to the test. Filters set on the network decide the fate of each
 * datagram, and the tests compare the bytes that arrive with a list worked out by hand.
 */
#include "Net/LoopbackTransport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
struct FLink
{
    // Declared before the transports because members are built in order and both transports take a
    // reference to it.
    FLoopbackNetwork Network;
    FLoopbackTransport Host{Network};
    FLoopbackTransport Guest{Network};
    FNetPeerId HostPeer = InvalidNetPeerId;
    FNetPeerId GuestPeer = InvalidNetPeerId;

    void Open()
    {
        // A second Open on the same link finds the host still listening and makes only a new
        // connection.
        if (!Host.IsListening())
        {
            ASSERT_TRUE(Host.Listen(7777));
        }
        GuestPeer = Guest.Connect(TEXT("127.0.0.1"), 7777);
        ASSERT_NE(GuestPeer, InvalidNetPeerId);
        Network.Pump();
        FNetTransportEvent Event;
        ASSERT_TRUE(Host.Poll(Event));
        ASSERT_EQ(Event.Type, ENetTransportEventType::Connected);
        // The two ends know the link by different ids: the guest gets its id from Connect, the
        // host learns its own from this event.
        HostPeer = Event.PeerId;
        ASSERT_TRUE(Guest.Poll(Event));
        ASSERT_EQ(Event.Type, ENetTransportEventType::Connected);
        ASSERT_EQ(Event.PeerId, GuestPeer);
    }

    // Sends one-byte datagrams 0 .. Count-1 from the guest and returns what the host received.
    std::vector<int32> Exchange(int32 Count)
    {
        for (int32 I = 0; I < Count; ++I)
        {
            // The byte is the datagram's index, so the result shows loss, copies and order.
            // Indices stay distinct up to a Count of 256.
            const uint8 Byte = static_cast<uint8>(I);
            EXPECT_TRUE(Guest.Send(GuestPeer, &Byte, 1));
        }
        Network.Pump();
        Network.Pump(); // what was held back
        std::vector<int32> Got;
        for (FNetTransportEvent Event; Host.Poll(Event);)
        {
            EXPECT_EQ(Event.Type, ENetTransportEventType::Datagram);
            EXPECT_EQ(Event.PeerId, HostPeer);
            Got.push_back(Event.Data[0]);
        }
        return Got;
    }
};
}

TEST(LoopbackTransport, NothingMovesUntilPumpedThenAllInOrder)
{
    FLink Link;
    ASSERT_TRUE(Link.Host.Listen(7777));
    Link.GuestPeer = Link.Guest.Connect(TEXT("127.0.0.1"), 7777);
    FNetTransportEvent Event;
    EXPECT_FALSE(Link.Host.Poll(Event));
    EXPECT_FALSE(Link.Guest.IsPeerConnected(Link.GuestPeer));
    const uint8 Early = 1;
    EXPECT_FALSE(Link.Guest.Send(Link.GuestPeer, &Early, 1)) << "not connected yet";

    Link.Network.Pump();
    ASSERT_TRUE(Link.Host.Poll(Event));
    Link.HostPeer = Event.PeerId;
    ASSERT_TRUE(Link.Guest.Poll(Event));
    EXPECT_TRUE(Link.Guest.IsPeerConnected(Link.GuestPeer));

    for (uint8 I = 0; I < 5; ++I)
    {
        EXPECT_TRUE(Link.Host.Send(Link.HostPeer, &I, 1));
    }
    EXPECT_FALSE(Link.Guest.Poll(Event));
    // The handshake is over by now, so the count covers just the five datagrams sent above.
    EXPECT_EQ(Link.Network.GetNumInFlight(), 5);
    Link.Network.Pump();
    for (uint8 I = 0; I < 5; ++I)
    {
        ASSERT_TRUE(Link.Guest.Poll(Event));
        EXPECT_EQ(Event.Type, ENetTransportEventType::Datagram);
        EXPECT_EQ(Event.Data, (TArray<uint8>{I}));
    }
    EXPECT_FALSE(Link.Guest.Poll(Event));
}

TEST(LoopbackTransport, RefusesWhatUdpWouldNot)
{
    FLink Link;
    Link.Open();
    // One byte over the limit, so the same buffer serves both sides of it: Num() is refused, Num()
    // - 1 is the largest size accepted.
    TArray<uint8> Big;
    Big.AddZeroed(FLoopbackTransport::MaxDatagramSize + 1);
    EXPECT_FALSE(Link.Guest.Send(Link.GuestPeer, Big.GetData(), Big.Num()));
    EXPECT_TRUE(Link.Guest.Send(Link.GuestPeer, Big.GetData(), Big.Num() - 1));
    EXPECT_FALSE(Link.Guest.Send(Link.GuestPeer, Big.GetData(), 0));
    EXPECT_FALSE(Link.Guest.Send(12345, Big.GetData(), 1));

    FLoopbackTransport Other(Link.Network);
    EXPECT_FALSE(Other.Listen(7777)) << "port taken";
    // Port 0 asks the network to choose a free port. 49152 is where the dynamic port range begins.
    EXPECT_TRUE(Other.Listen(0));
    EXPECT_GE(Other.GetLocalPort(), 49152);
}

TEST(LoopbackTransport, ConnectingToNobodyEndsInDisconnected)
{
    FLoopbackNetwork Network;
    FLoopbackTransport Guest(Network);
    // Connect hands out an id even though nobody listens on that port; the failure comes later, as
    // an event carrying this id.
    const FNetPeerId Peer = Guest.Connect(TEXT("127.0.0.1"), 9999);
    Network.Pump();
    FNetTransportEvent Event;
    ASSERT_TRUE(Guest.Poll(Event));
    EXPECT_EQ(Event.Type, ENetTransportEventType::Disconnected);
    EXPECT_EQ(Event.PeerId, Peer);
    EXPECT_FALSE(Guest.IsPeerConnected(Peer));
}

TEST(LoopbackTransport, DisconnectAndCloseReachTheOtherSide)
{
    FLink Link;
    Link.Open();
    const uint8 Byte = 9;
    EXPECT_TRUE(Link.Guest.Send(Link.GuestPeer, &Byte, 1));
    Link.Guest.Disconnect(Link.GuestPeer);
    // The sending side is cut off at once, before any Pump, while the host hears of it only after
    // the Pump below.
    EXPECT_FALSE(Link.Guest.Send(Link.GuestPeer, &Byte, 1));
    Link.Network.Pump();
    FNetTransportEvent Event;
    ASSERT_TRUE(Link.Host.Poll(Event));
    EXPECT_EQ(Event.Type, ENetTransportEventType::Datagram) << "sent before the disconnect";
    ASSERT_TRUE(Link.Host.Poll(Event));
    EXPECT_EQ(Event.Type, ENetTransportEventType::Disconnected);
    EXPECT_EQ(Event.PeerId, Link.HostPeer);
    FNetTransportEvent None;
    EXPECT_FALSE(Link.Guest.Poll(None)) << "no event for a link ended here";

    // A new link gets a new id; closing a transport ends all of its links.
    Link.Open();
    EXPECT_NE(Link.GuestPeer, 1u);
    {
        // Gives the host a second link, which ends with this scope. The address "x" is no IP
        // address and the connection is still made, so the port is what finds the host here.
        FLoopbackTransport Third(Link.Network);
        Third.Connect(TEXT("x"), 7777);
        Link.Network.Pump();
        Link.Host.Poll(Event);
        EXPECT_EQ(Event.Type, ENetTransportEventType::Connected);
    } // Third goes away
    Link.Host.Close();
    EXPECT_FALSE(Link.Host.IsListening());
    Link.Network.Pump();
    // Open already took the guest's Connected event, so the first event left for it is the end of
    // the link.
    ASSERT_TRUE(Link.Guest.Poll(Event));
    EXPECT_EQ(Event.Type, ENetTransportEventType::Disconnected);
    // What the closed host still has queued is not checked; polling it only has to come to an end.
    while (Link.Host.Poll(Event))
    {
    }
}

TEST(LoopbackTransport, FiltersAreDeterministic)
{
    struct FCase
    {
        const char* Name;
        FLoopbackNetwork::FFilter Filter;
        std::vector<int32> Expected;
    };
    // Nth filters count from one: every third of 0 to 7 means bytes 2 and 5. DropRange takes a
    // start index and a count, so (2, 4) loses 2, 3, 4 and 5. Delayed bytes come with the second
    // Pump, after the rest. In the combined case 3 and 7 are lost, and the duplicating filter
    // counts the lost ones too: its sixth is 5. Counting only the survivors would have doubled 6
    // instead.
    FCase Cases[] = {
        {"none", nullptr, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"drop every third", FLoopbackNetwork::DropEveryNth(3), {0, 1, 3, 4, 6, 7}},
        {"drop a burst", FLoopbackNetwork::DropRange(2, 4), {0, 1, 6, 7}},
        {"duplicate every fourth", FLoopbackNetwork::DuplicateEveryNth(4), {0, 1, 2, 3, 3, 4, 5, 6, 7, 7}},
        {"delay every third", FLoopbackNetwork::DelayEveryNth(3), {0, 1, 3, 4, 6, 7, 2, 5}},
        {"combined", FLoopbackNetwork::Combine({FLoopbackNetwork::DropEveryNth(4), FLoopbackNetwork::DuplicateEveryNth(3)}),
         {0, 1, 2, 2, 4, 5, 5, 6}},
        {"predicate", [](const FLoopbackDatagramInfo& Info)
         { return (*Info.Data)[0] % 2 ? ELoopbackFate::Drop : ELoopbackFate::Deliver; },
         {0, 2, 4, 6}},
    };
    for (FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // The second run shows that a filter's count does not carry over. If it did, dropping
        // every third would go on with the ninth datagram and lose bytes 0, 3 and 6.
        for (int32 Run = 0; Run < 2; ++Run)
        {
            FLink Link;
            Link.Open();
            Link.Network.SetFilter(Case.Filter);
            EXPECT_EQ(Link.Exchange(8), Case.Expected);
        }
    }
}

TEST(LoopbackTransport, FilterBySenderLeavesTheOtherDirectionAlone)
{
    FLink Link;
    Link.Open();
    Link.Network.SetFilter(FLoopbackNetwork::DropEveryNth(1, &Link.Host)); // the host loses everything
    const uint8 Byte = 1;
    // Send reports success for a datagram that the filter then drops, as the sender cannot know of
    // the loss.
    EXPECT_TRUE(Link.Host.Send(Link.HostPeer, &Byte, 1));
    EXPECT_EQ(Link.Exchange(3), (std::vector<int32>{0, 1, 2}));
    FNetTransportEvent Event;
    EXPECT_FALSE(Link.Guest.Poll(Event));
    EXPECT_EQ(Link.Network.GetNumDatagramsDropped(), 1);
    // One from the host and three from the guest: dropped datagrams count as sent.
    EXPECT_EQ(Link.Network.GetNumDatagramsSent(), 4);
}

TEST(LoopbackTransport, OutlivingTheNetworkIsSafe)
{
    auto Network = std::make_unique<FLoopbackNetwork>();
    FLoopbackTransport Transport(*Network);
    EXPECT_TRUE(Transport.Listen(1234));
    // From here on the transport's calls, and its destructor at the end of the test, run without a
    // network.
    Network.reset();
    EXPECT_FALSE(Transport.Listen(1235));
    EXPECT_EQ(Transport.Connect(TEXT("127.0.0.1"), 1234), InvalidNetPeerId);
}

TEST(LoopbackTransport, RandomLossFollowsItsSeedAndRate)
{
    auto Run = [](uint64 Seed)
    {
        FLink Link;
        Link.Open();
        Link.Network.SetFilter(FLoopbackNetwork::DropRandomly(0.25, Seed));
        return Link.Exchange(200);
    };
    const std::vector<int32> First = Run(3);
    EXPECT_EQ(Run(3), First) << "the same seed loses the same datagrams";
    EXPECT_NE(Run(4), First);
    // A quarter lost leaves about 150 of 200. The bounds of 120 and 180 are wide, and the fixed
    // seed gives the same count on each run.
    EXPECT_GT(First.size(), 200u * 60 / 100);
    EXPECT_LT(First.size(), 200u * 90 / 100);
    // Loss must not reorder. This works because 200 indices fit in a byte without wrapping.
    EXPECT_TRUE(std::is_sorted(First.begin(), First.end()));
}
