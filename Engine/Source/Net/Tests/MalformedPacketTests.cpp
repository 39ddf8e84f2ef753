/*
 * Feeds hand-made packets to a real FNetPacketConnection and checks what it refuses, logs and
 * keeps. The fixture plays the client through a raw peer: SetUp takes the server through hello,
 * welcome and proof, after which tests seal bodies of their own and pass them straight to
 * ReceivePacket or send them over the loopback network. Step is one frame of the server and moves
 * finished bunches into Delivered. The raw peer holds the session's keys, counter and sequence
 * numbers, so packets have to be made in the order in which they are handed over. Derived fixtures
 * tighten limits through Settings, and the last test swaps the roles and plays the server against
 * a real client.
 */
#include "NetTestSupport.h"

using namespace NetTest;
using NetPacket::EPacketType;

namespace
{
// Fixed, so that a test can build a handshake packet that belongs to this session, or with one
// added, one that does not.
constexpr uint64 RawClientNonce = 42;

// A server connection whose client is driven by hand, so that a test can hand it any bytes.
class MalformedPacketTest : public ::testing::Test
{
protected:
    // The transports refer to the network and the raw peer to its transport, so the order of these
    // members matters.
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    FRawPeer Raw{ClientTransport};
    std::unique_ptr<FNetPacketConnection> Server;
    // Constructors may change this; SetUp copies it into the server, so a change made after SetUp
    // has no effect on the connection.
    FNetConnectionSettings Settings;
    // Step appends to this and nothing clears it, so tests compare sizes before and after or
    // expect the total.
    std::vector<FNetBunch> Delivered;

    // Every case here is told in the log: nothing is held back.
    MalformedPacketTest() { Settings.WarningBurst = 1000; }

    // Runs after all constructors, those of derived fixtures included, so their limits are in
    // Settings when the server is made.
    void SetUp() override
    {
        ASSERT_TRUE(ServerTransport.Listen(ServerPort));
        Raw.PeerId = ClientTransport.Connect(TEXT("127.0.0.1"), ServerPort);
        Network.Pump();
        FNetTransportEvent Event;
        // The host's Connected event carries the id under which the server connection will send to
        // this client.
        ASSERT_TRUE(ServerTransport.Poll(Event));
        Settings.NonceSource = CountingNonces(7);
        Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId, ENetConnectionRole::Server, Settings);
        ASSERT_TRUE(ClientTransport.Poll(Event));

        ASSERT_TRUE(Raw.Send(Raw.Hello(RawClientNonce)));
        Step();
        // Step pumps before the server reads, so the welcome written during Step is still in
        // flight and needs a Pump of its own.
        Network.Pump();
        const std::vector<NetPacket::FPacket> Replies = Raw.Receive();
        ASSERT_EQ(Replies.size(), 1u);
        EXPECT_EQ(Replies[0].Type, EPacketType::Welcome);
        EXPECT_EQ(Replies[0].Handshake.ClientNonce, RawClientNonce);
        // The welcome holds the server's half of the key exchange. Without it the raw peer could
        // neither prove itself nor seal data the server can open.
        ASSERT_TRUE(Raw.TakeWelcome(Replies[0]));
        ASSERT_TRUE(Raw.Send(Raw.Proof()));
        Step();
        ASSERT_TRUE(Server->IsConnected());
        EXPECT_EQ(Server->GetRemotePlayerId(), Raw.Identity->GetPlayerId());

        // One data packet from the server, so that acknowledgements have something to refer to.
        ASSERT_TRUE(Server->SendBunch(0, MakePayload(0, 0, 10), false));
        Server->Flush();
        Network.Pump();
        // Takes the server's packets off the queue, so that a test's first Receive shows only what
        // came later.
        Raw.Receive();
    }

    // Pumps once, hands over what arrived, lets one frame pass, then drains the bunches. Tests
    // that call ReceivePacket themselves still need it to get their bunches into Delivered.
    void Step()
    {
        Network.Pump();
        for (FNetTransportEvent Event; ServerTransport.Poll(Event);)
        {
            if (Event.Type == ENetTransportEventType::Datagram)
            {
                // The result is ignored here; a test that cares whether a packet was accepted
                // calls ReceivePacket directly.
                Server->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
            }
        }
        Server->Tick(FrameSeconds);
        for (FNetBunch Bunch; Server->PopReceivedBunch(Bunch);)
        {
            Delivered.push_back(std::move(Bunch));
        }
    }

    // The body of a well-formed packet carrying one reliable bunch, and the packet sealed.
    FBitWriter ValidBody(uint16 ReliableSequence, uint32 Index)
    {
        return Raw.DataBody({{FRawPeer::Reliable(0, ReliableSequence), MakePayload(0, Index, 12)}});
    }
    // Bad packets often start from one of these with a single thing spoilt, so that nothing else
    // can be the reason for the refusal.
    TArray<uint8> ValidPacket(uint16 ReliableSequence, uint32 Index) { return Raw.Seal(ValidBody(ReliableSequence, Index)); }

    // A data header with the next sequence number, for bodies built by hand after it.
    FBitWriter Header(uint16 Sequence, bool bHasAck = false, uint16 AckSequence = 0)
    {
        // The caller chooses the sequence and advances Raw.NextSequence itself. Nothing is written
        // after the header, so the caller must add the bunches and the end mark, or leave them out
        // on purpose.
        NetPacket::FDataHeader DataHeader;
        DataHeader.Sequence = Sequence;
        DataHeader.bHasAck = bHasAck;
        DataHeader.AckSequence = AckSequence;
        FBitWriter Writer;
        NetPacket::WriteDataHeader(Writer, DataHeader);
        return Writer;
    }

    // Checks that a valid reliable bunch still goes through.
    void ExpectStillWorking(uint16 ReliableSequence, uint32 Index)
    {
        // Callers pass reliable sequences that carry on from those already used on channel 0.
        const size_t Before = Delivered.size();
        const TArray<uint8> Packet = ValidPacket(ReliableSequence, Index);
        EXPECT_TRUE(Server->ReceivePacket(Packet.GetData(), Packet.Num()));
        Step();
        // Exactly one more bunch: none would mean the connection got stuck, two that part of an
        // earlier bad packet came through.
        ASSERT_EQ(Delivered.size(), Before + 1);
        EXPECT_EQ(PayloadIndex(Delivered.back()), Index);
    }
};

// Handshake packets travel unsealed, so their cases use this in place of Raw.Seal.
TArray<uint8> Bytes(const FBitWriter& Writer)
{
    return Writer.GetBuffer();
}
}

// Walks one connection through a table of bad packets. Each must be refused, counted and told once
// with its own reason, and a valid packet must then still get through, so a case that damaged the
// state shows up at once and not in a later one.
TEST_F(MalformedPacketTest, EachMalformedPacketIsDroppedWithAWarningAndChangesNothing)
{
    // Each packet is made just before it is handed over, with the sequence numbers of that moment.
    struct FCase
    {
        const char* Name;
        std::function<TArray<uint8>()> Make;
        const char* Warning;
    };
    // Wraps a bunch header in an otherwise correct, properly sealed packet. The 64 bits match the
    // 8 payload bytes, so only the header itself can be at fault.
    auto WithBunch = [this](const NetPacket::FBunchHeader& BunchHeader)
    {
        FBitWriter W = Header(Raw.NextSequence++);
        NetPacket::WriteBunch(W, BunchHeader, MakePayload(0, 0, 8).GetData(), 64);
        NetPacket::WriteEnd(W);
        return Raw.Seal(W);
    };
    const FCase Cases[] = {
        {"empty", [] { return TArray<uint8>(); }, "empty packet"},
        {"oversized",
         [&]
         {
             // The added zeros also spoil the seal, yet the warning names the size: length is
             // judged before authentication.
             TArray<uint8> Big = ValidPacket(0, 1);
             Big.AddZeroed(1025 - Big.Num());
             return Big;
         },
         "oversized packet of 1025 bytes"},
        {"truncated header",
         [&]
         {
             // Five bytes get past the type byte but end before the header does.
             const TArray<uint8> Whole = ValidPacket(0, 1);
             return TArray<uint8>(Whole.GetData(), 5);
         },
         "truncated header"},
        {"foreign handshake",
         []
         {
             // The type and the nonce are right for this session, so the refusal has to come from
             // the two words between them.
             FBitWriter W;
             W.WriteInt(static_cast<uint32>(EPacketType::Hello), NetPacket::NumPacketTypes);
             W.WriteBits(0xDEADBEEF, 32);
             W.WriteBits(1, 32);
             W.WriteBits(RawClientNonce, 64);
             return Bytes(W);
         },
         "not a handshake of this protocol"},
        {"truncated hello", [] { return TArray<uint8>{0x50, 0x57, 0x4E}; }, "truncated handshake"},
        {"tampered ciphertext",
         [&]
         {
             // One flipped bit is enough to fail authentication, and the warning does not tell
             // which part was changed.
             TArray<uint8> Packet = ValidPacket(0, 1);
             Packet[12] ^= 0x20;
             return Packet;
         },
         "it does not authenticate"},
        {"tampered counter",
         [&]
         {
             // The counter travels in the open but is covered by the seal: here the ciphertext and
             // the tag are untouched and the packet still fails.
             TArray<uint8> Packet = ValidPacket(0, 1);
             Packet[1] ^= 0x40;
             return Packet;
         },
         "it does not authenticate"},
        {"tampered tag",
         [&]
         {
             TArray<uint8> Packet = ValidPacket(0, 1);
             Packet.Last() ^= 0x01;
             return Packet;
         },
         "it does not authenticate"},
        {"sealed with other keys",
         [&]
         {
             FRawPeer Stranger(ClientTransport);
             // The stranger completes an exchange with a key pair made up here, so its packets are
             // well sealed, but under keys the server does not hold.
             const NetCrypto::FKxKeyPair OtherServer;
             NetPacket::FPacket Welcome;
             Welcome.Handshake.ExchangeKey = OtherServer.Public;
             EXPECT_TRUE(Stranger.TakeWelcome(Welcome));
             // Ahead of every counter the server has seen, so that it is not taken for a replay.
             for (int32 Skip = 0; Skip < 100; ++Skip) Stranger.Seal(ValidBody(0, 1));
             return Stranger.Seal(ValidBody(0, 1));
         },
         "it does not authenticate"},
        {"not a data packet's first byte",
         [&]
         {
             // The type fills only part of the first byte, and the bits left over may not carry
             // anything.
             TArray<uint8> Packet = ValidPacket(0, 1);
             Packet[0] = 0x0B;
             return Packet;
         },
         "data after the type of a data packet"},
        {"sequence far ahead",
         [&]
         {
             // The cast lets the sum wrap as sequence numbers do. NextSequence is left alone, so
             // the next valid packet carries on from where it was.
             FBitWriter W = Header(static_cast<uint16>(Raw.NextSequence + 10000));
             NetPacket::WriteEnd(W);
             return Raw.Seal(W);
         },
         "is out of window"},
        {"ack beyond what was sent",
         [&]
         {
             // The number is properly used up although the packet is refused, so the next valid
             // packet leaves a gap that the server has to accept. The same holds for the other
             // bodies that advance NextSequence.
             FBitWriter W = Header(Raw.NextSequence++, /*bHasAck*/ true, /*AckSequence*/ 100);
             NetPacket::WriteEnd(W);
             return Raw.Seal(W);
         },
         "beyond the last one sent"},
        {"bunch longer than the packet",
         [&]
         {
             FBitWriter W = Header(Raw.NextSequence++);
             // A set bit says that a bunch follows, a clear one ends the packet. The fields are
             // written by hand because the announced length must not match the data.
             W.WriteBit(true);
             W.WriteIntPacked(0);
             W.WriteBit(false);
             W.WriteBit(false);
             W.WriteIntPacked(5000);    // bits announced
             W.WriteBits(0xABCDEF, 24); // bits there
             return Raw.Seal(W);
         },
         "runs past the end of the packet"},
        {"bunch header cut off",
         [&]
         {
             FBitWriter W = Header(Raw.NextSequence++);
             W.WriteBit(true);
             W.WriteBits(0x80, 8); // a packed channel that goes on past the end
             return Raw.Seal(W);
         },
         "truncated bunch header"},
        {"channel out of range", [&] { return WithBunch(FRawPeer::Reliable(40000, 0)); }, "channel 40000 is out of range"},
        {"reliable sequence out of window", [&] { return WithBunch(FRawPeer::Reliable(0, 300)); },
         "reliable bunch 300 on channel 0 is out of window"},
        {"first part that is not the first",
         [&]
         {
             // The part says it is the first and at the same time carries index 2, which cannot
             // both hold.
             NetPacket::FBunchHeader Part;
             Part.bPartial = true;
             Part.bPartialInitial = true;
             Part.PartIndex = 2;
             return WithBunch(Part);
         },
         "inconsistent partial bunch"},
        {"bytes after the end",
         [&]
         {
             // The body is complete, end mark included, and the extra byte is sealed with it, so
             // the packet authenticates and fails only when it is parsed.
             FBitWriter Tail = ValidBody(0, 1);
             Tail.WriteBits(0xFF, 8);
             return Raw.Seal(Tail);
         },
         "data after the end of the packet"},
        {"garbage padding",
         [&]
         {
             FBitWriter W = Header(Raw.NextSequence++);
             // Ends the packet with no bunch in it; the next three bits are 1, 0, 1 where only
             // zeros may stand. Less than a byte of stray data is enough for a refusal.
             W.WriteBit(false);
             W.WriteBits(0x5, 3);
             return Raw.Seal(W);
         },
         "data after the end of the packet"},
        {"welcome sent to the server",
         [&] { return Bytes(FRawPeer::Handshake(EPacketType::Welcome, Raw.Version, RawClientNonce, 9)); }, "a welcome sent to a server"},
        {"hello of another client",
         [&] { return Bytes(FRawPeer::Handshake(EPacketType::Hello, Raw.Version, RawClientNonce + 1)); }, "a hello with another nonce"},
        {"a proof for another handshake",
         [&]
         {
             // A genuine proof in form, but tied to a client nonce this server never agreed on.
             FRawPeer Other(ClientTransport);
             Other.ClientNonce = RawClientNonce + 1;
             return Bytes(Other.Proof());
         },
         "a proof for another handshake"},
        {"a second, different proof", [&] { return Bytes(Raw.Proof(FNetPlayerIdentity::Generate().get())); },
         "a second, different proof"},
        {"random bytes", [] { return TArray<uint8>{0xFF, 0x13, 0x37, 0x00, 0xC4, 0x7E, 0x55}; }, ""},
    };

    const FNetConnectionStats Before = Server->GetStats();
    // Serves as both the reliable sequence and the payload index. It rises by one for each case
    // because refused packets use up no reliable number.
    uint16 NextReliable = 0;
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // A new capture for each case, so that the count of one below cannot include warnings from
        // an earlier case.
        FLogCapture Capture;
        const int64 Dropped = Server->GetStats().PacketsDropped;
        const TArray<uint8> Packet = Case.Make();
        EXPECT_FALSE(Server->ReceivePacket(Packet.GetData(), Packet.Num()));
        EXPECT_EQ(Server->GetStats().PacketsDropped, Dropped + 1);
        // Relies on the fixture's large WarningBurst; with a small one the later cases would be
        // refused without a word in the log.
        EXPECT_EQ(CountLogNetWarnings(Capture), 1);
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, Case.Warning));
        EXPECT_TRUE(Server->IsConnected());
        // Has to be asked before ExpectStillWorking, whose Step empties this queue.
        EXPECT_EQ(Server->GetNumReceivedBunches(), 0);

        // The connection carries on as if the packet had never come.
        ExpectStillWorking(NextReliable, NextReliable);
        ++NextReliable;
    }
    // Each case hands over two packets, the bad one and the valid one after it, but the count
    // rises by one: refused packets go into PacketsDropped, not here.
    EXPECT_EQ(Server->GetStats().PacketsReceived - Before.PacketsReceived, static_cast<int64>(std::size(Cases)));
}

// Puts four reliable parts in one packet: a middle without a start, a start, a second start and a
// final. The reliable numbers 0 to 3 are in order, so only the first and final flags are wrong.
TEST_F(MalformedPacketTest, PartialBunchPartsOutOfOrderAreDropped)
{
    FLogCapture Capture;
    NetPacket::FBunchHeader Middle = FRawPeer::Reliable(0, 0);
    Middle.bPartial = true; // neither first nor final: its start never came
    NetPacket::FBunchHeader Start = FRawPeer::Reliable(0, 1);
    Start.bPartial = true;
    Start.bPartialInitial = true;
    // A second start while the first is unfinished: part 101 is thrown away and reassembly begins
    // again with 102.
    NetPacket::FBunchHeader Restart = FRawPeer::Reliable(0, 2);
    Restart.bPartial = true;
    Restart.bPartialInitial = true;
    NetPacket::FBunchHeader Final = FRawPeer::Reliable(0, 3);
    Final.bPartial = true;
    Final.bPartialFinal = true;

    const TArray<uint8> Packet = Raw.Data({{Middle, MakePayload(0, 100, 8)},
                                                {Start, MakePayload(0, 101, 8)},
                                                {Restart, MakePayload(0, 102, 8)},
                                                {Final, MakePayload(0, 103, 8)}});
    // The packet counts as good; only the bunches inside it are dropped.
    EXPECT_TRUE(Server->ReceivePacket(Packet.GetData(), Packet.Num()));
    Step();
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("its first part never came")));
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("a new one began")));
    // Only the bunch that began and ended in order is delivered: parts 102 and 103.
    ASSERT_EQ(Delivered.size(), 1u);
    // Two parts of 8 bytes joined make 16 bytes, or 128 bits.
    EXPECT_EQ(Delivered[0].NumBits, 128);
    // The index is read from the front of the joined payload, so it is that of the first part.
    EXPECT_EQ(PayloadIndex(Delivered[0]), 102u);
    EXPECT_TRUE(Server->IsConnected());
    // The dropped parts used up their reliable numbers too, so the next one is 4.
    ExpectStillWorking(4, 4);
}

TEST_F(MalformedPacketTest, OversizedReassemblyIsDiscardedWithinItsLimit)
{
    FLogCapture Capture;
    // Parts of a bunch that never ends: the connection keeps at most MaxBunchBytes of it.
    const int32 Limit = Server->GetSettings().MaxBunchBytes;
    const int32 PartBytes = 900;
    uint16 Sequence = 0;
    // Goes on past the limit far enough for at least one part to arrive after the bunch was given
    // up. With a limit of 9000, Sent would run from 0 to 9900: twelve parts, of which the eleventh
    // passes the limit and the twelfth is skipped.
    for (int32 Sent = 0; Sent <= Limit + PartBytes; Sent += PartBytes, ++Sequence)
    {
        NetPacket::FBunchHeader Part = FRawPeer::Reliable(0, Sequence);
        Part.bPartial = true;
        // Only the first part is marked as a start. Another start would begin a new bunch and the
        // size would not add up.
        Part.bPartialInitial = Sequence == 0;
        const TArray<uint8> Packet = Raw.Data({{Part, MakePayload(0, Sequence, PartBytes)}});
        // Each packet is well formed, so it is accepted even once its part is being thrown away.
        ASSERT_TRUE(Server->ReceivePacket(Packet.GetData(), Packet.Num()));
    }
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("larger than")));
    EXPECT_EQ(CountLogNetWarnings(Capture), 1) << "the rest of it is skipped quietly";

    // Its final part ends the skipping; the next bunch is delivered.
    NetPacket::FBunchHeader Final = FRawPeer::Reliable(0, Sequence++);
    Final.bPartial = true;
    Final.bPartialFinal = true;
    const TArray<uint8> Packet = Raw.Data({{Final, MakePayload(0, 0, 8)}});
    EXPECT_TRUE(Server->ReceivePacket(Packet.GetData(), Packet.Num()));
    Step();
    // The final part closes the bunch that was given up, and nothing of that bunch is delivered.
    EXPECT_TRUE(Delivered.empty());
    ExpectStillWorking(Sequence, 9);
}

TEST_F(MalformedPacketTest, RepeatedHelloIsAnsweredAndCloseIsHonoured)
{
    // The client asks again at its own pace, once an interval after the welcome.
    Server->Tick(Server->GetSettings().HandshakeResendInterval);
    ASSERT_TRUE(Raw.Send(Raw.Hello(RawClientNonce)));
    Step();
    // Carries the welcome that the server wrote during Step back to the raw peer.
    Network.Pump();
    const std::vector<NetPacket::FPacket> Replies = Raw.Receive();
    ASSERT_FALSE(Replies.empty());
    EXPECT_EQ(Replies[0].Type, EPacketType::Welcome);

    // No bunches, just the close flag. It comes sealed with the session's keys, and the server
    // reports the close as the remote's.
    const TArray<uint8> Close = Raw.Data({}, /*bClose*/ true);
    EXPECT_TRUE(Server->ReceivePacket(Close.GetData(), Close.Num()));
    EXPECT_EQ(Server->GetCloseReason(), ENetCloseReason::RemoteClose);
}

// Hellos repeated faster than a client repeats them are a flood: the welcome goes out at most once
// each half resend interval, however many come, and never for a hello of another handshake.
TEST_F(MalformedPacketTest, AFloodOfRepeatedHellosGetsOneWelcomeEachHalfInterval)
{
    const float Interval = Server->GetSettings().HandshakeResendInterval;
    struct FCase
    {
        const char* Name;
        uint64 Nonce;
        // Time passed on the server's clock before the hellos are sent. The cases share one
        // connection, so a welcome sent in one case also starts the wait for the next.
        float SecondsBefore;
        int32 Hellos;
        size_t WantWelcomes;
    };
    const FCase Cases[] = {
        {"right after the welcome", RawClientNonce, 0.0f, 50, 0},
        {"at the client's pace", RawClientNonce, Interval, 1, 1},
        {"a flood a while later", RawClientNonce, Interval, 200, 1},
        {"another handshake's hello", RawClientNonce + 1, Interval, 20, 0},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Moves the server's clock by hand; the test does not wait. With 0 only the frames run by
        // Step have passed since the last welcome.
        Server->Tick(Case.SecondsBefore);
        // All of them are queued first and arrive in a single Step, so no time passes between one
        // hello and the next.
        for (int32 Index = 0; Index < Case.Hellos; ++Index) ASSERT_TRUE(Raw.Send(Raw.Hello(Case.Nonce)));
        Step();
        Network.Pump();
        size_t Welcomes = 0;
        // Counts by type, as other packets from the server may be among the replies.
        for (const NetPacket::FPacket& Reply : Raw.Receive()) Welcomes += Reply.Type == EPacketType::Welcome ? 1 : 0;
        EXPECT_EQ(Welcomes, Case.WantWelcomes);
        EXPECT_TRUE(Server->IsConnected());
    }
    // No data has been sent so far, so the first reliable number on channel 0 is still free.
    ExpectStillWorking(0, 1);
}

// Lowers the limits so that a short flood reaches them. This constructor runs after the base's and
// replaces its WarningBurst of 1000.
class MalformedPacketFloodTest : public MalformedPacketTest
{
protected:
    MalformedPacketFloodTest()
    {
        Settings.WarningBurst = 3;
        Settings.MisbehaviourLimit = 40;
    }
};

// Uses direct calls to ReceivePacket, so time stands still except for the one Tick, and the number
// of warnings can be foretold exactly.
TEST_F(MalformedPacketFloodTest, AFloodIsToldAFewTimesThenCutOff)
{
    FLogCapture Capture;
    const TArray<uint8> Junk{0xFF, 0x13, 0x37, 0x00, 0xC4, 0x7E, 0x55};
    for (int32 Index = 0; Index < 30; ++Index) EXPECT_FALSE(Server->ReceivePacket(Junk.GetData(), Junk.Num()));
    // A burst of three, then nothing while no time passes; the connection stays up below the limit.
    EXPECT_EQ(CountLogNetWarnings(Capture), 3);
    // 30 bad packets against a limit of 40.
    EXPECT_TRUE(Server->IsConnected());
    // A second later one more is told, with what was held back.
    Server->Tick(1.0f);
    EXPECT_FALSE(Server->ReceivePacket(Junk.GetData(), Junk.Num()));
    // Of the first 30, three were told and 27 were not; the one sent after the Tick brings that
    // number along.
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("27 more warnings about it held back")));
    // Past the limit the connection closes, and says why.
    for (int32 Index = 0; Index < 20 && Server->IsConnected(); ++Index) Server->ReceivePacket(Junk.GetData(), Junk.Num());
    // 31 bad packets came before the last loop and up to 20 more could follow, 51 in all against a
    // limit of 40. The loop stops as soon as the connection closes.
    EXPECT_TRUE(Server->IsClosed());
    EXPECT_EQ(Server->GetCloseReason(), ENetCloseReason::Misbehaving);
}

// Only builds a connection and reads its settings back; no packet is exchanged.
TEST(NetConnectionSettingsTest, TheReceiveHoldFitsOneWindowAndTheLargestBunch)
{
    FLoopbackNetwork Network;
    FLoopbackTransport Transport(Network);
    const FNetConnectionSettings Defaults;
    FNetPacketConnection Connection(Transport, 1, ENetConnectionRole::Server, Defaults);
    const FNetConnectionSettings& Used = Connection.GetSettings();
    // Room for one bunch of the largest size and a full window of packets. A bunch limit of 50000,
    // a window of 100 and packets of 1000 bytes would give 150000. The casts keep the product in
    // 64 bits.
    EXPECT_EQ(Used.MaxReceiveBufferBytes, static_cast<int64>(Used.MaxBunchBytes) + static_cast<int64>(Used.ReliableWindow) * Used.MaxPacketSize);
    // An upper bound on what one connection may hold with default settings, so raising one of the
    // three values above can fail here.
    EXPECT_LE(Used.MaxReceiveBufferBytes, 512 * 1024);
}

// Gives the server a receive buffer of 8 KB, small enough for a few packets of empty bunches to
// fill.
class MalformedPacketSmallBufferTest : public MalformedPacketTest
{
protected:
    MalformedPacketSmallBufferTest() { Settings.MaxReceiveBufferBytes = 8192; }
};

TEST_F(MalformedPacketSmallBufferTest, AFloodOfEmptyBunchesIsHeldWithinTheLimit)
{
    // Nobody takes the received bunches, and each packet is packed with empty ones.
    std::vector<std::pair<NetPacket::FBunchHeader, TArray<uint8>>> Empties(60);
    // Step is not called in this test, so nothing is popped and the queue can only grow.
    int32 Refused = 0;
    for (int32 I = 0; I < 200; ++I)
    {
        const TArray<uint8> Packet = Raw.Data(Empties);
        Refused += Server->ReceivePacket(Packet.GetData(), Packet.Num()) ? 0 : 1;
    }
    EXPECT_GT(Refused, 0);
    // 12000 bunches are offered and at most 256 may be held: an empty bunch has to be charged at
    // least 32 bytes. Counting payload alone would charge nothing and the queue would have no
    // bound. At 60 to a packet, the room is gone by the fifth packet.
    EXPECT_LE(Server->GetNumReceivedBunches(), 8192 / 32);
    // Being refused for lack of room does not end the connection.
    EXPECT_TRUE(Server->IsConnected());
}

// The client's side: answers to a hello it did not send are not believed.
TEST(MalformedHandshake, ClientRefusesStaleOrForgedAnswers)
{
    FNetConnectionSettings Settings;
    Settings.NonceSource = CountingNonces(500);
    FClientWithRawServer Link;
    // A failed ASSERT inside Start leaves only Start; this macro ends the test as well, before the
    // client is used.
    ASSERT_NO_FATAL_FAILURE(Link.Start(Settings));
    FNetPacketConnection& Client = *Link.Client;
    FRawPeer& RawServer = Link.RawServer;
    const uint64 Nonce = Link.Hello.Handshake.ClientNonce;
    // The nonce source starts at the number it was given, so the client's first nonce is known.
    EXPECT_EQ(Nonce, 500u);
    const uint32 Version = RawServer.Version;

    struct FCase
    {
        const char* Name;
        FBitWriter Packet;
        const char* Warning;
    };
    // These can be built ahead of time, unlike the sealed packets above, as they carry no counter
    // or sequence number. Each differs from an acceptable answer in the nonce or in the type.
    FCase Cases[] = {
        {"welcome for another hello", RawServer.Welcome(77, Nonce + 1), "a welcome for another hello"},
        {"refusal of another hello", FRawPeer::Handshake(EPacketType::Refuse, Version, Nonce + 1, 0, 1), "a refusal of another hello"},
        {"hello sent to a client", FRawPeer::Handshake(EPacketType::Hello, Version, Nonce), "a hello sent to a client"},
        {"proof sent to a client", FRawPeer::Handshake(EPacketType::Proof, Version, Nonce), "a proof sent to a client"},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        FLogCapture Capture;
        EXPECT_FALSE(Client.ReceivePacket(Case.Packet.GetData(), static_cast<int32>(Case.Packet.GetNumBytes())));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, Case.Warning));
        // A forged refusal must not end the attempt, nor a forged welcome move it forward.
        EXPECT_EQ(Client.GetState(), ENetConnectionState::Connecting);
    }

    // The true welcome is answered with a proof of the client's identity; a second, different
    // welcome is refused.
    const FBitWriter Welcome = RawServer.Welcome(77, Nonce);
    EXPECT_TRUE(Client.ReceivePacket(Welcome.GetData(), static_cast<int32>(Welcome.GetNumBytes())));
    // Sending the proof is not enough to be connected; the client waits for a sealed packet from
    // the server.
    EXPECT_EQ(Client.GetState(), ENetConnectionState::Connecting);
    Link.Network.Pump();
    const std::vector<NetPacket::FPacket> Proofs = RawServer.Receive();
    ASSERT_EQ(Proofs.size(), 1u);
    ASSERT_EQ(Proofs[0].Type, EPacketType::Proof);
    // The player id follows from the identity key in the proof, so the server can work it out
    // instead of being told.
    EXPECT_EQ(FNetPlayerIdentity::PlayerIdOf(Proofs[0].Handshake.IdentityKey), Client.GetLocalPlayerId());
    {
        FLogCapture Capture;
        // Answers the right hello, but with server nonce 78 after 77 was accepted. Taking it would
        // change the session halfway through.
        const FBitWriter Other = RawServer.Welcome(78, Nonce);
        EXPECT_FALSE(Client.ReceivePacket(Other.GetData(), static_cast<int32>(Other.GetNumBytes())));
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("a welcome with another nonce")));
    }

    // Data sealed with keys of another session does not get in; the server's own first packet
    // connects the client.
    FRawPeer Stranger(Link.ServerTransport);
    // The stranger answers the same hello under the same peer id, so only its keys set it apart
    // from the real server.
    Stranger.PeerId = RawServer.PeerId;
    ASSERT_TRUE(Stranger.TakeHello(Link.Hello));
    const TArray<uint8> Stale = Stranger.Data({{FRawPeer::Reliable(0, 0), MakePayload(0, 0, 8)}});
    EXPECT_FALSE(Client.ReceivePacket(Stale.GetData(), Stale.Num()));
    EXPECT_EQ(Client.GetNumReceivedBunches(), 0);
    EXPECT_EQ(Client.GetState(), ENetConnectionState::Connecting);
    // Holds the same bunch as the stale packet, which leaves the keys as the reason why one is
    // refused and the other accepted.
    const TArray<uint8> Fresh = RawServer.Data({{FRawPeer::Reliable(0, 0), MakePayload(0, 0, 8)}});
    EXPECT_TRUE(Client.ReceivePacket(Fresh.GetData(), Fresh.Num()));
    EXPECT_TRUE(Client.IsConnected());
    // One bunch: the packet that completes the connection also has its data delivered, and nothing
    // of the stale one was kept.
    EXPECT_EQ(Client.GetNumReceivedBunches(), 1);
}
