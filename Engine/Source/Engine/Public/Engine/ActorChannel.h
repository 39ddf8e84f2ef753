#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Net/DataReplication.h"
#include "Net/NetworkGuid.h"
#include "UObject/WeakObjectPtr.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class FBitReader;
class FBitWriter;
class UNetConnection;
class FActorChannel;

// One actor channel's send bookkeeping, held by its connection in a plain table by the actor's GUID
// beside the channel's address, one cache line a channel: a look at a channel and a steady update
// of its actor read and write this line and not the channel. The channel and the net driver reach
// it through FActorChannel::State(); the connection's table is its only place once the channel has
// its actor.
//
//   offset  size  field
//        0     8  Channel                 the channel (null: no channel for this GUID)
//        8     8  LastLookedFrame         the server's replication frame of the last look at the actor
//       16     8  LastRelevantTime        world time the actor was last relevant to the connection
//       24     8  LastSendTime            world time the actor was last sent on the channel
//       32     8  LastChangeStamp         the actor's stamp when the channel last replicated it whole
//       40     8  StepPoint               the tracker point the actor's replicator is in step at
//                                         (FStepPoint::PointId; 0: unknown, a steady update needs it)
//       48     4  LastDormancyFlushCount  the actor's dormancy flush count the channel has
//       52     4  Notes                   the block of the takes noted here (UNetConnection's noted
//                                         takes, index + 1; 0: none)
//       56     4  ChannelIndex            the channel's index (never changes)
//       60     2  StepFlagsKey            the replicator's step point's flags key
//       62     1  LastSentRole, NumNotes  the role the connection was last sent (4 bits); the number
//                                         of noted takes (4 bits, at most UNetConnection::MaxNotedTakes)
//       63     1  flags                   pending, stamp valid, net owner, opened, open acknowledged,
//                                         sent initial
//
// A steady update (UNetDriver::SendSteadyUpdate) notes the actor's shared write it takes here, not
// in the replicator; the channel hands its objects' states out only after making those takes the
// replicator's own (FActorChannel::SettleNotedTakes), which also forgets StepPoint until the
// next whole update records it again. A steady update finding the entry's notes full settles them
// itself and keeps StepPoint: the replicator then stands at the newest take's point, which it is.
struct alignas(64) FChannelSendState
{
    FActorChannel* Channel = nullptr;
    uint64 LastLookedFrame = 0;
    double LastRelevantTime = 0.0;
    // When the actor was last sent on this channel (world time).
    double LastSendTime = 0.0;
    // The actor's stamp when this channel last replicated it whole.
    uint64 LastChangeStamp = 0;
    uint64 StepPoint = 0;
    int32 LastDormancyFlushCount = 0;
    uint32 Notes = 0;
    int32 ChannelIndex = 0;
    uint16 StepFlagsKey = 0;
    // An ENetRole (below ROLE_MAX).
    uint8 LastSentRole : 4 = 0;
    uint8 NumNotes : 4 = 0;
    // An update came due but did not fit the connection's budget (it goes first thing on a later frame).
    bool bUpdatePending : 1 = false;
    bool bLastStampValid : 1 = false;
    // Whether the connection owned the actor when the stamp was taken (ownership decides which
    // properties go).
    bool bLastNetOwner : 1 = false;
    bool bOpened : 1 = false;
    // The client acknowledged the open (every reliable bunch of the channel was acknowledged once
    // since it opened); latched by UNetDriver::IsChannelOpenAcknowledged and before each send.
    bool bOpenAcknowledged : 1 = false;
    bool bSentInitial : 1 = false;
};
static_assert(sizeof(FChannelSendState) == 64);

// What an actor channel bunch carries (its first bits).
enum class EActorBunchKind : uint8
{
    // Opens the channel: the actor's identity (stable path or class and transform), then an update.
    Open,
    // Roles, changed properties, sub-objects added, updated and removed.
    Update,
    // A remote call on the actor or one of its sub-objects.
    Call,
    // Closes the channel; the client's copy goes unless it is a stable (map) actor kept by relevancy.
    Close,
    Max,
};

// The channel of one actor on one connection. On the server it keeps, per replicated object (the
// actor, its replicated components and registered sub-objects), what this connection was sent;
// on the client, the receiving replicators of the local copies.
//
// A look at a channel and a steady update read only its entry in the connection's table
// (FChannelSendState); a whole update reads the channel's first two cache lines (the connection,
// the actor and the actor's own object state, which the channel holds itself), so those come first.
class alignas(64) FActorChannel
{
public:
    struct FObjectState;

private:
    UNetConnection* Connection = nullptr;
    TWeakObjectPtr<AActor> Actor;
    FNetworkGUID ActorGUID;
    int32 ChannelIndex = 0;

public:
    FActorChannel(UNetConnection* InConnection, int32 InChannelIndex);
    ~FActorChannel();
    FActorChannel(const FActorChannel&) = delete;
    FActorChannel& operator=(const FActorChannel&) = delete;

    UNetConnection* GetConnection() const { return Connection; }
    int32 GetChannelIndex() const { return ChannelIndex; }
    AActor* GetActor() const { return Actor.Get(); }
    FNetworkGUID GetActorGUID() const { return ActorGUID; }
    void SetActor(AActor* InActor, FNetworkGUID InGUID);

    // The state kept for one replicated object of the channel.
    struct FObjectState
    {
        // In the entry itself (one look-up less for each update).
        std::optional<FObjectReplicator> Replicator;
        TWeakObjectPtr<UObject> Object;
        FNetworkGUID GUID;
        bool bSentInitial = false;
        // Client: the channel made this object (it goes when the server removes it).
        bool bCreatedHere = false;
    };
    // Makes the takes a steady update noted in the connection's table the actor's replicator's own
    // (every way to the channel's object states below does so first).
    void SettleNotedTakes();
    FObjectState& FindOrAddObject(UObject* Object, FNetworkGUID Guid, bool bSender);
    // FindOrAddObject for the channel's actor (valid).
    FObjectState& FindOrAddActorState(bool bSender);
    // The actor's entry (null when none yet), for hints to the processor.
    const FObjectState* PeekActorState() const { return bHasActorEntry ? &ActorEntry : nullptr; }
    // The actor's replicator (null when none yet), which takes the noted takes.
    FObjectReplicator* GetActorReplicator() { return bHasActorEntry && ActorEntry.Replicator ? &*ActorEntry.Replicator : nullptr; }
    FObjectState* FindObject(FNetworkGUID Guid);
    void RemoveObject(FNetworkGUID Guid);
    // Calls Visit(GUID, state) for each of the channel's objects, in the order of their GUIDs.
    template <typename FVisit>
    void ForEachObject(FVisit&& Visit)
    {
        SettleNotedTakes();
        bool bActorDue = bHasActorEntry;
        const uint32 ActorEntryGuid = ActorEntry.GUID.Value;
        for (auto& [Guid, State] : Objects)
        {
            if (bActorDue && ActorEntryGuid < Guid)
            {
                bActorDue = false;
                Visit(ActorEntryGuid, ActorEntry);
            }
            Visit(Guid, State);
        }
        if (bActorDue) Visit(ActorEntryGuid, ActorEntry);
    }

    // What a replication frame reads and writes of the channel for each look and steady update
    // (see FChannelSendState): in the connection's table once the channel has its actor's GUID.
    FChannelSendState& State();
    const FChannelSendState& State() const { return const_cast<FActorChannel*>(this)->State(); }

private:
    // Whether ActorEntry holds an object's state: the actor's, kept in the channel's own lines. It
    // is the entry of its GUID (Objects never has that GUID while it is held), taken by the first
    // object of the actor's GUID the channel keeps.
    bool bHasActorEntry = false;

public:
    // The actor's sub-objects as this channel last sent them: the gathering's key and each one's
    // stamp, in the gathering's order (0 for one to look at again); empty when not known.
    uint64 SentSubObjectListKey = 0;
    std::vector<uint64> SentSubObjectStamps;
    // No object state but the actor's own, and no sub-object stamps: what a steady update leaves as it is.
    bool HasOnlyActorState() const;

private:
    FObjectState ActorEntry;

public:
    // Client bookkeeping: the actor was made here by the channel (destroyed when it closes).
    bool bSpawnedHere = false;
    bool bHasUnmapped = false;
    // Client: the packet ids of the open and of the update whose role applied last; an unreliable
    // update from before the open was for an earlier channel of this index.
    uint64 OpenOrder = 0;
    uint64 RoleOrder = 0;

private:
    std::map<uint32, FObjectState> Objects;
    friend class UNetConnection;
    // The state while the channel has no actor's GUID (a channel just made): taken into the
    // connection's table with the GUID.
    FChannelSendState Unkeyed;
};
