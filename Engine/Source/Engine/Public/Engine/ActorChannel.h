#pragma once

#include "CoreMinimal.h"
#include "Net/DataReplication.h"
#include "Net/NetworkGuid.h"
#include "UObject/WeakObjectPtr.h"

#include <map>
#include <memory>
#include <optional>
#include <vector>

class AActor;
class FBitReader;
class FBitWriter;
class UNetConnection;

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

class FActorChannel;

// What the server's replication frame reads of a channel each time a connection looks at its
// actor, kept in one cache line: on the server in its connection's plain array of these records,
// indexed by the actor's slot in the driver (UNetConnection::FindChannelState), so a walk over the
// actors reads one record each instead of a table entry and then the channel.
struct alignas(64) FActorChannelState
{
    // The channel (null when the slot has none) and its actor's GUID: a slot is handed to another
    // actor once its actor is gone, and a record counts only for the GUID it holds.
    FActorChannel* Channel = nullptr;
    // The channel's entry of its actor (FActorChannel::PeekActorState), for hints to the processor.
    const void* ActorState = nullptr;
    uint32 ActorGuid = 0;
    int32 LastDormancyFlushCount = 0;
    // The server's replication frame in which the connection last looked at this channel's actor.
    uint64 LastLookedFrame = 0;
    double LastRelevantTime = 0.0;
    // When the actor was last sent on this channel (world time), and whether an update came due
    // but did not fit the connection's budget (it goes first thing on a later frame).
    double LastSendTime = 0.0;
    // The actor's stamp when this channel last replicated it whole, and whether the connection
    // owned the actor then (ownership decides which properties go).
    uint64 LastChangeStamp = 0;
    uint8 LastSentRole = 0;
    bool bUpdatePending = false;
    bool bLastStampValid = false;
    bool bLastNetOwner = false;
    bool bSentInitial = false;
};
static_assert(sizeof(FActorChannelState) == 64, "a channel's state is one cache line");

// The channel of one actor on one connection. On the server it keeps, per replicated object (the
// actor, its replicated components and registered sub-objects), what this connection was sent;
// on the client, the receiving replicators of the local copies.
//
// A replication frame reads its state record for each look at the channel's actor, and the
// channel's first two cache lines for each update (the connection, the actor, its entry), so those
// come first.
class alignas(64) FActorChannel
{
public:
    struct FObjectState;

private:
    UNetConnection* Connection = nullptr;
    // The actor's entry of Objects (map entries stay where they are until erased).
    FObjectState* ActorState = nullptr;
    TWeakObjectPtr<AActor> Actor;
    FNetworkGUID ActorGUID;
    int32 ChannelIndex = 0;
    // Its record: the connection's for the actor's slot, or OwnState while it has none.
    FActorChannelState* State = nullptr;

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
    // Moves the channel's state into Record (the connection's for the actor's slot; null: back
    // into a record of the channel's own). UNetConnection::SetChannelActor keeps both in step.
    void MoveState(FActorChannelState* Record);

    // The state kept for one replicated object of the channel.
    struct FObjectState
    {
        TWeakObjectPtr<UObject> Object;
        FNetworkGUID GUID;
        // In the entry itself (one look-up less for each update).
        std::optional<FObjectReplicator> Replicator;
        bool bSentInitial = false;
        // Client: the channel made this object (it goes when the server removes it).
        bool bCreatedHere = false;
    };
    FObjectState& FindOrAddObject(UObject* Object, FNetworkGUID Guid, bool bSender);
    // FindOrAddObject for the channel's actor (valid), kept at hand for the channel's updates.
    FObjectState& FindOrAddActorState(bool bSender);
    // The actor's entry as last found (null when none yet), for hints to the processor.
    const FObjectState* PeekActorState() const { return ActorState; }
    FObjectState* FindObject(FNetworkGUID Guid);
    void RemoveObject(FNetworkGUID Guid);
    std::map<uint32, FObjectState>& GetObjects() { return Objects; }

    // The bookkeeping every look at the channel's actor reads (see FActorChannelState): in the
    // connection's record of the actor's slot on the server, in the channel's own on a client.
    FActorChannelState& GetState() { return *State; }
    const FActorChannelState& GetState() const { return *State; }
    // Whether the state is in a record of the channel's own (a client's channel, or one whose slot
    // went to another actor's channel).
    bool HasOwnState() const { return State == OwnState.get(); }
    bool bOpened = false;
    // The client acknowledged the open (every reliable bunch of the channel was acknowledged once
    // since it opened); latched by UNetDriver::IsChannelOpenAcknowledged and before each send.
    bool bOpenAcknowledged = false;
    // The actor's sub-objects as this channel last sent them: the gathering's key and each one's
    // stamp, in the gathering's order (0 for one to look at again); empty when not known.
    uint64 SentSubObjectListKey = 0;
    std::vector<uint64> SentSubObjectStamps;
    // Client bookkeeping: the actor was made here by the channel (destroyed when it closes).
    bool bSpawnedHere = false;
    bool bHasUnmapped = false;
    // Client: the packet ids of the open and of the update whose role applied last; an unreliable
    // update from before the open was for an earlier channel of this index.
    uint64 OpenOrder = 0;
    uint64 RoleOrder = 0;

private:
    void NoteActorState(FObjectState* InActorState);
    std::map<uint32, FObjectState> Objects;
    std::unique_ptr<FActorChannelState> OwnState;
};
