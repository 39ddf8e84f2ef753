#pragma once

#include "CoreMinimal.h"
#include "Engine/ActorChannel.h"
#include "Engine/Player.h"
#include "HAL/PlatformMisc.h"
#include "Net/NetConnectionTypes.h"
#include "Net/NetPacketConnection.h"
#include "Net/NetWarningBudget.h"
#include "Net/NetworkGuid.h"
#include "UObject/ObjectPtr.h"

#include <map>
#include <set>
#include <unordered_map>
#include <memory>
#include <vector>

class AActor;
class FActorChannel;
class UNetDriver;
class UPackageMapClient;

// Where a connection stands in joining the game.
enum class ENetLoginState : uint8
{
    // Client: hello sent. Server: waiting for the hello.
    Hello,
    // The server answered with its map; the client loads it and then asks to join.
    Welcomed,
    // The player is in the game (the server logged it in).
    Joined,
    // Refused or closed.
    Closed,
};

// One remote peer of a net driver: the server's connection on a client, or one client's on the
// server. It is the player of the remote machine (the game mode logs it in like a local player),
// owns its player controller, and keeps the actor channels and the package map of that peer.
// Channel 0 carries the control messages (hello, welcome, join, failure); the actor channels use
// the indices from 1.
class UNetConnection : public UPlayer
{
    DECLARE_CLASS(UNetConnection, UPlayer)

public:
    static constexpr int32 ControlChannelIndex = 0;

    UNetConnection();
    ~UNetConnection() override;

    void InitConnection(UNetDriver* InDriver, INetTransport& Transport, FNetPeerId PeerId, ENetConnectionRole Role,
                        const FNetConnectionSettings& Settings);

    UNetDriver* GetDriver() const { return Driver; }
    FNetPacketConnection* GetPacketConnection() const { return Packets.get(); }
    UPackageMapClient* GetPackageMap() const { return PackageMap; }
    FString GetRemoteAddress() const;
    ENetLoginState GetLoginState() const { return LoginState; }
    void SetLoginState(ENetLoginState State) { LoginState = State; }
    bool IsClosed() const;

    // The actor that owns this connection's side of the game (its player controller on the server).
    TObjectPtr<AActor> OwningActor;
    // The URL options the client asked to join with ("?Name=Player2").
    FString RequestOptions;
    // The reason the server gave when it refused the player (client side).
    FString FailureMessage;
    // The server said it ended the session before it closed (client side).
    bool bSessionEndedByServer = false;
    // The server told this player the session ends (server side).
    bool bToldSessionEnded = false;
    // Server: the connection's clock (FNetPacketConnection::GetTime) when its hello was answered.
    double WelcomedAt = 0.0;
    // Server: set when the link came up past a limit; its hello is answered with this refusal.
    FString AdmissionRefusal;

    // Channels.
    FActorChannel* GetChannel(int32 ChannelIndex) const;
    FActorChannel* FindActorChannel(FNetworkGUID ActorGUID) const;
    // The send bookkeeping of the channel of an actor (null when the connection has no channel for
    // it): what a look and a steady update read, in one line beside the channel's address.
    FChannelSendState* FindSendState(FNetworkGUID ActorGUID) { return ActorGUID.IsValid() ? ChannelsByActor.FindState(ActorGUID.Value) : nullptr; }
    // Asks the processor for the table slot FindActorChannel will read for this GUID (a hint for
    // walks that know which actors come next; it changes nothing).
    void PrefetchActorChannel(FNetworkGUID ActorGUID) const { ChannelsByActor.Prefetch(ActorGUID.Value); }
    FActorChannel* FindActorChannel(const AActor* Actor) const;
    // Takes of an actor's shared write that a steady update noted for a channel (see
    // FChannelSendState), oldest first, each under exactly the maker's flags: Replicator (the
    // channel's actor state, null when it has none) makes them its own, and the channel's
    // StepPoint is forgotten. What every connection taking the write has alike (where it leaves the
    // replicator, its number of bits) is kept once with the write's values, which every take
    // holds; a take adds only its own: the tag of the bunch it went in. Four takes to a cache line.
    struct FNotedTake
    {
        FObjectReplicator::FSharedValuesRef Values;
        uint64 Tag = 0;

        FNotedTake() = default;
        FNotedTake(FObjectReplicator::FSharedValuesRef InValues, uint64 InTag) : Values(std::move(InValues)), Tag(InTag) {}
    };
    static_assert(sizeof(FNotedTake) == 16);
    static constexpr int32 MaxNotedTakes = 7;
    static_assert(MaxNotedTakes < 16, "FChannelSendState::NumNotes has four bits");
    void NoteTake(FChannelSendState& State, FNotedTake&& Take);
    // Makes the takes noted in the channel's entry the replicator's own, the entry then forgetting
    // where the replicator stands (the channel hands its states out after this).
    void SettleNotedTakes(FActorChannel& Channel, FObjectReplicator* Replicator);
    // The same for an entry whose replicator goes on standing where the entry says (the newest
    // take's point): a steady update that found the entry's notes full.
    void SettleNotedTakes(FChannelSendState& State, FObjectReplicator* Replicator);
    // Asks the processor for the takes noted in this entry when they are full (to be settled), or
    // else for the place of the next one (a hint for a walk that will send the actor soon; it
    // changes nothing).
    void PrefetchNotedTakes(const FChannelSendState& State) const;
    // When the entry's takes are full (to be settled), asks for their kept values: the records
    // (bLists false), then, once those have arrived, what the records point to (bLists true).
    void PrefetchNotedValues(const FChannelSendState& State, bool bLists) const;
    // A new channel at the lowest free index (server), or at the index the server chose (client).
    // Null when every index below the connection's MaxChannels is in use.
    FActorChannel* CreateChannel(int32 ChannelIndex = -1);
    // Gives the channel its actor; channels are found by their actor's GUID from then on.
    void SetChannelActor(FActorChannel& Channel, AActor* Actor, FNetworkGUID ActorGUID);
    void RemoveChannel(int32 ChannelIndex);
    int32 GetNumChannels() const { return NumChannels; }
    // The open channels in the order of their indices: for (FActorChannel* Channel : GetChannels()).
    class FChannelRange
    {
    public:
        using FSlots = std::vector<std::unique_ptr<FActorChannel>>;
        class FIterator
        {
        public:
            FIterator(const FSlots& InSlots, size_t InIndex) : Slots(&InSlots), Index(InIndex) { Skip(); }
            FActorChannel* operator*() const { return (*Slots)[Index].get(); }
            FIterator& operator++()
            {
                ++Index;
                Skip();
                return *this;
            }
            bool operator!=(const FIterator& Other) const { return Index != Other.Index; }

        private:
            void Skip()
            {
                while (Index < Slots->size() && !(*Slots)[Index]) ++Index;
            }
            const FSlots* Slots;
            size_t Index;
        };
        explicit FChannelRange(const FSlots& InSlots) : Slots(InSlots) {}
        FIterator begin() const { return FIterator(Slots, 0); }
        FIterator end() const { return FIterator(Slots, Slots.size()); }

    private:
        const FSlots& Slots;
    };
    FChannelRange GetChannels() const { return FChannelRange(Channels); }

    // Sends what is queued and closes; the remote end learns of it.
    void Close();

    // Set once a channel could not be made because all were in use (so that is said once); cleared
    // when a channel closes.
    bool bChannelLimitReported = false;

    // Send a control message (reliable, on channel 0).
    bool SendControl(const class FBitWriter& Writer);

    // Whether a line about a refusal of this kind that the remote player caused (a server call
    // refused, a request it may not make) may be written now: a burst, then one a second
    // (FNetConnectionSettings::WarningBurst, WarningsPerSecond), for each kind, so that a flood of
    // one kind neither fills the log nor hides the first of another. OutHeldBack counts the lines
    // of that kind held back since the last one written. See also ShouldLogNetRefusal.
    bool ShouldLogRefusal(FName Kind, int32& OutHeldBack);

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);
    void BeginDestroy() override;

private:
    UNetDriver* Driver = nullptr;
    std::unique_ptr<FNetPacketConnection> Packets;
    TObjectPtr<UPackageMapClient> PackageMap;
    ENetLoginState LoginState = ENetLoginState::Hello;
    // The channels by index (null where none is open): looked up for every bunch either way.
    std::vector<std::unique_ptr<FActorChannel>> Channels;
    int32 NumChannels = 0;
    // The channels by their actor's GUID (a replication frame looks up every actor it sends for
    // every connection): GUIDs below DirectLimit index a plain array (they are handed out in
    // order, so a frame's look-ups walk it mostly forward), the rest go to one flat table probed
    // in place.
    class FChannelTable
    {
    public:
        static constexpr uint32 DirectLimit = 1u << 18;
        FActorChannel* Find(uint32 Guid) const
        {
            const FChannelSendState* State = const_cast<FChannelTable*>(this)->FindState(Guid);
            return State ? State->Channel : nullptr;
        }
        // The entry of the GUID's channel (null when none).
        FChannelSendState* FindState(uint32 Guid)
        {
            if (Guid < DirectLimit)
            {
                FChannelSendState* State = Guid < Direct.size() ? &Direct[Guid] : nullptr;
                return State && State->Channel ? State : nullptr;
            }
            return FindProbed(Guid);
        }
        void Prefetch(uint32 Guid) const
        {
            if (Guid < DirectLimit)
            {
                if (Guid < Direct.size()) FPlatformMisc::Prefetch(&Direct[Guid]);
            }
            else if (!Slots.empty())
            {
                FPlatformMisc::Prefetch(&Slots[Home(Guid)]);
            }
        }
        // Sets (or replaces) the channel of a valid (non-zero) GUID, with the bookkeeping it starts from.
        void Set(uint32 Guid, const FChannelSendState& State);
        // Removes the GUID's entry when it holds this channel (any channel: null).
        void Remove(uint32 Guid, const FActorChannel* Channel);
        void Clear();

    private:
        struct FSlot
        {
            uint32 Guid = 0;
            FChannelSendState State;
        };
        FChannelSendState* FindProbed(uint32 Guid);
        size_t Home(uint32 Guid) const;
        void Grow();
        std::vector<FChannelSendState> Direct;
        std::vector<FSlot> Slots;
        size_t NumUsed = 0;
    };
    FChannelTable ChannelsByActor;
    // The noted takes of every channel, a block a channel (its takes side by side, oldest first,
    // read together when they are settled: two cache lines), and the free blocks among them.
    struct alignas(64) FNotedTakes
    {
        FNotedTake Takes[MaxNotedTakes];
    };
    std::vector<FNotedTakes> NotedTakes;
    std::vector<uint32> FreeNotedTakes;
    void DropNotedTakes(FChannelSendState& State);
    // Indices below NextFreshChannel that were used and are free again, lowest first.
    std::set<int32> FreeChannelIndices;
    int32 NextFreshChannel = ControlChannelIndex + 1;
    TNetWarningBudgets<FName> RefusalBudgets{64};
};

// Whether a line about a refusal the player behind Context caused may be written now (Context: the
// actor or component a server call came to, or any object inside an actor). A remote player's
// refusals go through its connection's budget for the kind (UNetConnection::ShouldLogRefusal);
// the server's own players' and those of a game without connections are always written.
//
//   int32 HeldBack = 0;
//   if (ShouldLogNetRefusal(this, TEXT("Customization"), HeldBack))
//       UE_LOG(LogX, Warning, TEXT("Customization request refused: %s%s"), *Reason, *DescribeHeldBackRefusals(HeldBack));
bool ShouldLogNetRefusal(const UObject* Context, FName Kind, int32& OutHeldBack);
// " (N more refusals held back)" when N is above 0; empty otherwise.
FString DescribeHeldBackRefusals(int32 HeldBack);

inline FChannelSendState& FActorChannel::State()
{
    if (ActorGUID.IsValid())
    {
        if (FChannelSendState* Kept = Connection->FindSendState(ActorGUID); Kept && Kept->Channel == this) return *Kept;
    }
    return Unkeyed;
}
