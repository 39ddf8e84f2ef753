#include "Misc/App.h"
#include "NetTestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <sys/stat.h>

using namespace NetTest;
using NetPacket::EPacketType;

namespace
{
// A fresh folder under the system's temporary folder, removed at the end: one installation's
// saved-data folder.
class FScratchFolder
{
public:
    FScratchFolder()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "tarnwick-identity-XXXXXX").string();
        if (::mkdtemp(Pattern.data())) Path = Pattern;
    }
    ~FScratchFolder()
    {
        std::error_code Error;
        if (!Path.empty()) std::filesystem::remove_all(Path, Error);
    }
    FString Get() const { return FString(Path.c_str()); }
    std::string KeyFile() const { return Path + "/" + FNetPlayerIdentity::FileName; }
    std::string Read() const
    {
        std::ifstream Stream(KeyFile(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
    }
    void Write(const std::string& Text) const { std::ofstream(KeyFile(), std::ios::binary | std::ios::trunc) << Text; }
    mode_t Mode() const
    {
        struct stat Info{};
        stat(KeyFile().c_str(), &Info);
        return Info.st_mode & 0777;
    }

private:
    std::string Path;
};

std::shared_ptr<const FNetPlayerIdentity> Load(const FScratchFolder& Folder)
{
    FString Error;
    std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::LoadOrCreate(Folder.Get(), Error);
    EXPECT_TRUE(Identity) << *Error;
    return Identity;
}

// Names the project for the scope, then gives the earlier name back.
class FScopedProjectName
{
public:
    explicit FScopedProjectName(const TCHAR* Name) : Previous(FApp::GetProjectName()) { FApp::SetProjectName(Name); }
    ~FScopedProjectName() { FApp::SetProjectName(*Previous); }
    FScopedProjectName(const FScopedProjectName&) = delete;
    FScopedProjectName& operator=(const FScopedProjectName&) = delete;

private:
    FString Previous;
};

// The player id the server end of a fresh connection pair knows the client by.
FString JoinAndGetServersPlayerId(std::shared_ptr<const FNetPlayerIdentity> Identity)
{
    FConnectionPair Pair;
    Pair.ClientSettings.Identity = std::move(Identity);
    Pair.Connect();
    return Pair.Server ? Pair.Server->GetRemotePlayerId() : FString();
}
}

TEST(NetPlayerIdentity, AnInstallationKeepsItsIdAcrossRunsInAFileOnlyTheUserReads)
{
    FScratchFolder Folder;
    const std::shared_ptr<const FNetPlayerIdentity> First = Load(Folder);
    ASSERT_TRUE(First);
    const FString Id = First->GetPlayerId();
    EXPECT_EQ(Id.Len(), 64);
    EXPECT_EQ(Folder.Mode(), 0600u);
    // The file holds the secret, never the id alone; nothing of it is logged.
    EXPECT_EQ(Folder.Read().find(*Id), std::string::npos);

    // The next run reads the same key; another installation has another one.
    const std::shared_ptr<const FNetPlayerIdentity> Again = Load(Folder);
    ASSERT_TRUE(Again);
    EXPECT_EQ(Again->GetPlayerId(), Id);
    FScratchFolder OtherFolder;
    const std::shared_ptr<const FNetPlayerIdentity> Other = Load(OtherFolder);
    ASSERT_TRUE(Other);
    EXPECT_NE(Other->GetPlayerId(), Id);

    // A key file others can read is kept, and made the user's only.
    chmod(Folder.KeyFile().c_str(), 0644);
    FLogCapture Capture;
    const std::shared_ptr<const FNetPlayerIdentity> Opened = Load(Folder);
    ASSERT_TRUE(Opened);
    EXPECT_EQ(Opened->GetPlayerId(), Id);
    EXPECT_EQ(Folder.Mode(), 0600u);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("was readable by others")));
}

TEST(NetPlayerIdentity, FirstUsesAtOnceAllTakeTheOneKeyLeftOnDisk)
{
    constexpr int Rounds = 20;
    constexpr int Racers = 8;
    for (int Round = 0; Round < Rounds; ++Round)
    {
        FScratchFolder Folder;
        std::vector<FString> Ids(Racers);
        std::vector<FString> Errors(Racers);
        {
            std::vector<std::thread> Threads;
            for (int Racer = 0; Racer < Racers; ++Racer)
            {
                Threads.emplace_back([&, Racer] {
                    const std::shared_ptr<const FNetPlayerIdentity> Identity = FNetPlayerIdentity::LoadOrCreate(Folder.Get(), Errors[Racer]);
                    if (Identity) Ids[Racer] = Identity->GetPlayerId();
                });
            }
            for (std::thread& Thread : Threads) Thread.join();
        }
        const std::shared_ptr<const FNetPlayerIdentity> OnDisk = Load(Folder);
        ASSERT_TRUE(OnDisk);
        for (int Racer = 0; Racer < Racers; ++Racer)
        {
            EXPECT_EQ(Ids[Racer], OnDisk->GetPlayerId()) << "round " << Round << ", racer " << Racer << ": " << *Errors[Racer];
        }
        // Nothing but the key is left in the folder.
        int Entries = 0;
        for ([[maybe_unused]] const auto& Entry : std::filesystem::directory_iterator(std::string(*Folder.Get()))) ++Entries;
        EXPECT_EQ(Entries, 1) << "round " << Round;
    }
}

TEST(NetPlayerIdentity, ADamagedKeyFileIsReportedAndLeftAsItIs)
{
    const std::string Cases[] = {"", "tarnwick-player-key-1\nnot hex at all\n", "tarnwick-player-key-1\n00ff\n",
                                 std::string("tarnwick-player-key-2\n") + std::string(64, 'a') + "\n"};
    for (const std::string& Text : Cases)
    {
        SCOPED_TRACE(Text);
        FScratchFolder Folder;
        Folder.Write(Text);
        FString Error;
        EXPECT_FALSE(FNetPlayerIdentity::LoadOrCreate(Folder.Get(), Error));
        EXPECT_NE(std::string(*Error).find("is not a key this program wrote"), std::string::npos) << *Error;
        EXPECT_EQ(Folder.Read(), Text);
    }
}

TEST(NetPlayerIdentity, TheSameInstallationRejoinsWithTheSameId)
{
    FScratchFolder Folder;
    const FString FirstRun = JoinAndGetServersPlayerId(Load(Folder));
    const FString SecondRun = JoinAndGetServersPlayerId(Load(Folder));
    EXPECT_EQ(FirstRun.Len(), 64);
    EXPECT_EQ(FirstRun, SecondRun);
    EXPECT_EQ(FirstRun, Load(Folder)->GetPlayerId());
    // Without an installation key every connection is somebody new.
    EXPECT_NE(JoinAndGetServersPlayerId(nullptr), JoinAndGetServersPlayerId(nullptr));
}

namespace
{
// A server connection and a hand-driven client that has had its welcome and not yet sent its proof.
class FHalfJoined
{
public:
    FLoopbackNetwork Network;
    FLoopbackTransport ServerTransport{Network};
    FLoopbackTransport ClientTransport{Network};
    FRawPeer Raw{ClientTransport};
    std::unique_ptr<FNetPacketConnection> Server;

    void Begin()
    {
        ASSERT_TRUE(ServerTransport.Listen(ServerPort));
        Raw.PeerId = ClientTransport.Connect(TEXT("127.0.0.1"), ServerPort);
        Network.Pump();
        FNetTransportEvent Event;
        ASSERT_TRUE(ServerTransport.Poll(Event));
        Server = std::make_unique<FNetPacketConnection>(ServerTransport, Event.PeerId, ENetConnectionRole::Server);
        ASSERT_TRUE(ClientTransport.Poll(Event));
        ASSERT_TRUE(Raw.Send(Raw.Hello(5)));
        Deliver();
        const std::vector<NetPacket::FPacket> Replies = Raw.Receive();
        ASSERT_EQ(Replies.size(), 1u);
        ASSERT_TRUE(Raw.TakeWelcome(Replies[0]));
    }

    void Deliver()
    {
        Network.Pump();
        for (FNetTransportEvent Event; ServerTransport.Poll(Event);)
        {
            if (Event.Type == ENetTransportEventType::Datagram) Server->ReceivePacket(Event.Data.GetData(), Event.Data.Num());
        }
        Network.Pump();
    }
};

class ProofTest : public ::testing::Test, public FHalfJoined
{
protected:
    void SetUp() override { Begin(); }
};
}

TEST(NetPlayerIdentityProof, AProofThatDoesNotVerifyIsRefusedWithItsReason)
{
    const std::shared_ptr<const FNetPlayerIdentity> Victim = FNetPlayerIdentity::Generate();
    struct FCase
    {
        const char* Name;
        std::function<FBitWriter(FRawPeer&)> Make;
    };
    const FCase Cases[] = {
        // Another key claims the victim's id: its signature does not verify with the victim's key.
        {"another key claims the id", [&](FRawPeer& Raw) { return Raw.Proof(Raw.Identity.get(), Victim.get()); }},
        {"a forged signature",
         [&](FRawPeer& Raw)
         {
             FBitWriter Proof = Raw.Proof(Victim.get());
             TArray<uint8> Bytes = Proof.GetBuffer();
             Bytes[Bytes.Num() - 3] ^= 0x10;
             FBitWriter Forged;
             Forged.WriteBitsFrom(Bytes.GetData(), static_cast<int64>(Bytes.Num()) * 8);
             return Forged;
         }},
        // The victim's own proof of another handshake (another challenge and exchange keys).
        {"a proof of another handshake",
         [&](FRawPeer& Raw)
         {
             FRawPeer Elsewhere(Raw.Transport);
             Elsewhere.ClientNonce = Raw.ClientNonce;
             Elsewhere.ServerNonce = Raw.ServerNonce;
             NetCrypto::RandomBytes(Elsewhere.PeerKey.data(), 32);
             NetCrypto::RandomBytes(Elsewhere.Challenge.data(), 32);
             return Elsewhere.Proof(Victim.get());
         }},
        // The victim's proof of this handshake, signed by a build of another game.
        {"a proof made for another game",
         [&](FRawPeer& Raw)
         {
             const FScopedProjectName OtherGame(TEXT("OtherGame"));
             return Raw.Proof(Victim.get());
         }},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        auto Join = std::make_unique<FHalfJoined>();
        Join->Begin();
        FRawPeer& Raw = Join->Raw;
        FLogCapture Capture;
        ASSERT_TRUE(Raw.Send(Case.Make(Raw)));
        Join->Deliver();
        EXPECT_TRUE(Join->Server->IsClosed());
        EXPECT_EQ(Join->Server->GetCloseReason(), ENetCloseReason::IdentityRefused);
        EXPECT_EQ(Join->Server->GetRemotePlayerId(), FString());
        EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning,
                                     *FString::Printf(TEXT("proof of being player %s does not verify"), *Victim->GetPlayerId())));
        const std::vector<NetPacket::FPacket> Replies = Raw.Receive();
        ASSERT_EQ(Replies.size(), 1u);
        EXPECT_EQ(Replies[0].Type, EPacketType::Refuse);
        EXPECT_EQ(Replies[0].Handshake.RefuseReason, static_cast<uint8>(NetPacket::ERefuseReason::IdentityNotProven));
    }
}

// Peers of one game must keep computing the bytes they always did: the transcript opens with the
// project name, " join proof" and a zero byte, and the rest does not depend on the name.
TEST(NetPlayerIdentityProof, TheTranscriptOpensWithTheProjectsJoinProofLabel)
{
    NetCrypto::FKey ClientKx{};
    NetCrypto::FKey ServerKx{};
    NetCrypto::FKey IdentityKey{};
    NetCrypto::FChallenge Challenge{};
    ClientKx.fill(1);
    ServerKx.fill(2);
    IdentityKey.fill(3);
    Challenge.fill(4);
    auto TranscriptFor = [&](const TCHAR* ProjectName)
    {
        const FScopedProjectName Named(ProjectName);
        return NetCrypto::MakeTranscript(7, 0x1122334455667788ull, 0x99AABBCCDDEEFF00ull, ClientKx, ServerKx, Challenge, IdentityKey);
    };
    const TArray<uint8> Game = TranscriptFor(TEXT("Tarnwick"));
    const TArray<uint8> Other = TranscriptFor(TEXT("OtherGame"));
    const std::string GameLabel("Tarnwick join proof", sizeof("Tarnwick join proof"));
    const std::string OtherLabel("OtherGame join proof", sizeof("OtherGame join proof"));
    const int32 Rest = 4 + 8 + 8 + 3 * NetCrypto::KeyBytes + NetCrypto::ChallengeBytes;
    ASSERT_EQ(Game.Num(), static_cast<int32>(GameLabel.size()) + Rest);
    ASSERT_EQ(Other.Num(), static_cast<int32>(OtherLabel.size()) + Rest);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Game.GetData()), GameLabel.size()), GameLabel);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(Other.GetData()), OtherLabel.size()), OtherLabel);
    EXPECT_TRUE(std::equal(Game.GetData() + GameLabel.size(), Game.GetData() + Game.Num(), Other.GetData() + OtherLabel.size()));
    // The version follows the label, little-endian.
    EXPECT_EQ(Game[static_cast<int32>(GameLabel.size())], 7);
}

TEST_F(ProofTest, TheTrueProofAdmitsThePlayerAndDataBeforeItIsRefused)
{
    // Data sealed with the right keys before the proof: the player is not admitted yet.
    const TArray<uint8> Early = Raw.Data({{FRawPeer::Reliable(0, 0), MakePayload(0, 0, 8)}});
    EXPECT_FALSE(Server->ReceivePacket(Early.GetData(), Early.Num()));
    EXPECT_EQ(Server->GetNumReceivedBunches(), 0);

    ASSERT_TRUE(Raw.Send(Raw.Proof()));
    Deliver();
    ASSERT_TRUE(Server->IsConnected());
    EXPECT_EQ(Server->GetRemotePlayerId(), Raw.Identity->GetPlayerId());
    // The server's first data packet tells the client it is in.
    const std::vector<NetPacket::FPacket> Replies = Raw.Receive();
    ASSERT_EQ(Replies.size(), 1u);
    EXPECT_EQ(Replies[0].Type, EPacketType::Data);
    // A repeated proof (the client had not heard yet) changes nothing.
    ASSERT_TRUE(Raw.Send(Raw.Proof()));
    Deliver();
    EXPECT_TRUE(Server->IsConnected());
    EXPECT_EQ(Server->GetRemotePlayerId(), Raw.Identity->GetPlayerId());
}

TEST(NetPlayerIdentity, ARefusedClientLearnsWhy)
{
    FClientWithRawServer Link;
    ASSERT_NO_FATAL_FAILURE(Link.Start());
    FNetPacketConnection& Client = *Link.Client;
    FRawPeer& RawServer = Link.RawServer;
    const uint64 Nonce = Link.Hello.Handshake.ClientNonce;
    const FBitWriter Welcome = RawServer.Welcome(9, Nonce);
    ASSERT_TRUE(Client.ReceivePacket(Welcome.GetData(), static_cast<int32>(Welcome.GetNumBytes())));

    FLogCapture Capture;
    const FBitWriter Refusal = FRawPeer::Handshake(EPacketType::Refuse, RawServer.Version, Nonce, 0,
                                                   static_cast<uint8>(NetPacket::ERefuseReason::IdentityNotProven));
    EXPECT_TRUE(Client.ReceivePacket(Refusal.GetData(), static_cast<int32>(Refusal.GetNumBytes())));
    EXPECT_TRUE(Client.IsClosed());
    EXPECT_EQ(Client.GetCloseReason(), ENetCloseReason::IdentityRefused);
    EXPECT_TRUE(Capture.Contains(FName(TEXT("LogNet")), ELogVerbosity::Warning, TEXT("it did not accept the proof of player")));
}

// Sealed packets once the session is up: replays and packets far behind are dropped, reordered
// ones within the window are taken, and the connection goes on.
TEST(NetSessionSealing, ReplayedAndStalePacketsAreDroppedReorderedOnesTaken)
{
    FConnectionPair Pair;
    Pair.Connect();
    ASSERT_TRUE(Pair.Server);
    std::vector<TArray<uint8>> Captured;
    // The client's packets are kept back instead of delivered.
    const FLoopbackNetwork::FFilter Capture = [&Captured, &Pair](const FLoopbackDatagramInfo& Info)
    {
        if (Info.From == &Pair.ClientTransport)
        {
            Captured.push_back(*Info.Data);
            return ELoopbackFate::Drop;
        }
        return ELoopbackFate::Deliver;
    };
    Pair.Network.SetFilter(Capture);
    for (uint32 Index = 0; Index < 3; ++Index)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, Index, 16), true));
        Pair.Client->Flush();
        Pair.Network.Pump();
    }
    ASSERT_EQ(Captured.size(), 3u);
    Pair.Network.ClearFilter();

    FNetPacketConnection& Server = *Pair.Server;
    const FNetConnectionStats Before = Server.GetStats();
    // Out of order: the last first; the reliable channel still delivers in order.
    EXPECT_TRUE(Server.ReceivePacket(Captured[2].GetData(), Captured[2].Num()));
    EXPECT_TRUE(Server.ReceivePacket(Captured[0].GetData(), Captured[0].Num()));
    EXPECT_TRUE(Server.ReceivePacket(Captured[1].GetData(), Captured[1].Num()));
    // Each of them again: replays.
    for (const TArray<uint8>& Packet : Captured)
    {
        EXPECT_FALSE(Server.ReceivePacket(Packet.GetData(), Packet.Num()));
    }
    EXPECT_EQ(Server.GetStats().PacketsDropped - Before.PacketsDropped, 3);
    Pair.Drain();
    ASSERT_EQ(Pair.ServerReceived.size(), 3u);
    for (uint32 Index = 0; Index < 3; ++Index)
    {
        EXPECT_EQ(PayloadIndex(Pair.ServerReceived[Index]), Index);
    }

    // A packet more than the replay window behind the newest is dropped too.
    Pair.Network.SetFilter(Capture);
    Captured.clear();
    for (int32 Index = 0; Index < NetCrypto::FSessionCipher::ReplayWindow + 2; ++Index)
    {
        ASSERT_TRUE(Pair.Client->SendBunch(1, MakePayload(1, static_cast<uint32>(Index), 8), false));
        Pair.Client->Flush();
        Pair.Network.Pump();
    }
    Pair.Network.ClearFilter();
    ASSERT_EQ(Captured.size(), static_cast<size_t>(NetCrypto::FSessionCipher::ReplayWindow + 2));
    EXPECT_TRUE(Server.ReceivePacket(Captured.back().GetData(), Captured.back().Num()));
    EXPECT_FALSE(Server.ReceivePacket(Captured.front().GetData(), Captured.front().Num()));
    EXPECT_TRUE(Server.IsConnected());

    // The link carries on.
    Pair.Drain();
    Pair.ServerReceived.clear();
    ASSERT_TRUE(Pair.Client->SendBunch(0, MakePayload(0, 3, 16), true));
    ASSERT_TRUE(Pair.StepUntil([&] { return !Pair.ServerReceived.empty(); }, 100));
    EXPECT_EQ(PayloadIndex(Pair.ServerReceived.back()), 3u);
}

TEST(NetSessionSealing, SealedPacketsStayWithinTheLargestPacketSize)
{
    FConnectionPair Pair;
    int32 Largest = 0;
    Pair.Network.SetFilter([&Largest](const FLoopbackDatagramInfo& Info)
    {
        Largest = std::max(Largest, Info.Data->Num());
        return ELoopbackFate::Deliver;
    });
    Pair.Connect();
    const TArray<uint8> Large = MakePayload(0, 1, 20000);
    ASSERT_TRUE(Pair.Client->SendBunch(0, Large, true));
    ASSERT_TRUE(Pair.Client->SendBunch(1, MakePayload(1, 2, 3000), false));
    ASSERT_TRUE(Pair.StepUntil([&] { return Pair.ServerReceived.size() == 2; }, 200));
    EXPECT_EQ(Pair.ServerReceived[0].Data, Large);
    // Nearly full packets were sent, and none is larger than the setting, the sealing included.
    const int32 MaxPacketSize = Pair.Client->GetSettings().MaxPacketSize;
    EXPECT_LE(Largest, MaxPacketSize);
    EXPECT_GT(Largest, MaxPacketSize - 32);
}
