#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineTypes.h"
#include "Engine/PackageMapClient.h"
#include "Engine/URL.h"
#include "Net/Core/PushModel/PushModel.h"
#include "Net/DataReplication.h"
#include "Net/NetConnectionTypes.h"
#include "Net/NetTransport.h"
#include "Net/NetWarningBudget.h"
#include "Net/RepLayout.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class AActor;
class APawn;
class FActorChannel;
struct FChannelSendState;
class FNetRelevancyGrid;
class FBitReader;
class FBitWriter;
class FNetSentUpdates;
class UFunction;
class UNetConnection;
class ULevel;
class UWorld;

// Runs a world online: the server end (one connection per client) or the client end (the server
// connection). The world ticks it: TickDispatch at the start of a frame takes what arrived and
// applies it, TickFlush at the end sends what changed.
//
// The server replicates, to each joined connection, the replicated actors relevant to it: owned by
// its player, always relevant, within the cull distance of its pawn (or everything when it has
// none), never hidden ones. Each actor is considered at most NetUpdateFrequency times per second of
// world time (ForceNetUpdate: at the next flush); dormant actors send nothing after their initial
// state until FlushNetDormancy. A channel whose actor stopped being relevant closes after
// RelevantTimeout seconds and opens again when it is relevant again.
//
// The transport belongs to the caller (loopback in tests) or to the driver (SetOwnedTransport).
class UNetDriver : public UObject
{
    DECLARE_CLASS(UNetDriver, UObject)

public:
    UNetDriver();
    ~UNetDriver() override;

    // Server: listens on Port of the transport. False when the transport cannot listen there.
    bool InitListen(UWorld* InWorld, uint16 Port, INetTransport& InTransport);
    // Client: connects to Address:Port and says hello with the URL's map and options.
    bool InitConnect(const FString& Address, uint16 Port, INetTransport& InTransport, const FURL& InURL);
    // The driver owns this transport from now on (and uses it when the Init* functions get it).
    INetTransport& SetOwnedTransport(std::unique_ptr<INetTransport> InTransport);
    INetTransport* GetTransport() const { return Transport; }
    // Closes every connection (a server first tells its joined players that it ended the session,
    // when it has not yet); the driver sends nothing more.
    void Shutdown();
    // Server: tells every joined player, once, that the session ends (a player then leaves). Ticking
    // on until the players have gone lets the word reach them behind what they were still sent.
    void SendSessionEnded();
    // Server: players whose connection is still open.
    int32 GetNumOpenClientConnections() const;

    // Receive: polls the transport, feeds the connections, handles their bunches.
    void TickDispatch(float DeltaSeconds);
    // Send: replicates actors (server), then flushes every connection.
    void TickFlush(float DeltaSeconds);

    bool IsServer() const { return bIsServer; }
    UWorld* GetWorld() const override { return World; }
    // The client's world once the map is loaded (the driver starts without one on a client).
    void SetWorld(UWorld* InWorld);

    // Client: the server's answer.
    bool HasWelcome() const { return bWelcomed; }
    const FString& GetWelcomeMap() const { return WelcomeMap; }
    const FString& GetWelcomeGameMode() const { return WelcomeGameMode; }
    const FURL& GetConnectURL() const { return ConnectURL; }
    // Client: after loading the map, asks the server to log the player in.
    void SendJoin();

    // Remote calls (AActor::CallRemoteFunction).
    void ProcessRemoteFunction(AActor* Actor, UFunction* Function, void* Parms, UObject* SubObject = nullptr);

    // Actors leaving the world: their channels close (and their copies go).
    void NotifyActorDestroyed(AActor* Actor);
    // Server: something of the actor's replication changed that no property mark shows (its
    // dormancy, owner, hiddenness, a forced update); the next frame looks at it.
    void NoteActorChanged(AActor* Actor);

    // Whether the remote end has the open of the channel. A client's channels were opened by the
    // server, so they always have it; on the server, once every reliable bunch sent on the channel
    // since its open was acknowledged (latched then, also when later reliable bunches follow).
    bool IsChannelOpenAcknowledged(FActorChannel& Channel) const;
    // Server: whether the actor's channel to the connection has sent the sub-object (a replicated
    // component or a registered sub-object) there. Its creation goes reliably, so a reliable remote
    // call on it sent from now on reaches the client after it; until then the client would drop the
    // call. False while the actor's next update has not carried it, when the actor has no channel
    // there, and on a client.
    bool HasSentSubObject(const UNetConnection& Connection, const AActor& Actor, const UObject& SubObject) const;
    // Server: whether the actor sleeps for the connection: it is dormant and the connection's
    // channel holds its state as of its last flush, so nothing more goes to that client until the
    // actor is flushed or woken. A dormant actor keeps its channel here.
    bool IsActorDormantFor(const AActor& Actor, const UNetConnection& Connection) const;

    FNetGUIDCache& GetGUIDCache() { return *GUIDCache; }
    // Server: the objects the driver keeps replication state for (actors and their sub-objects).
    int32 GetNumObjectEntries() const { return static_cast<int32>(ActorInfos.size()); }
    FNetworkGUID GetGUID(const UObject* Object) const { return GUIDCache->GetGUID(Object); }

    // Server.
    TArray<TObjectPtr<UNetConnection>> ClientConnections;
    // Client.
    TObjectPtr<UNetConnection> ServerConnection;

    // How long an actor may stay irrelevant before its channel closes (seconds of world time).
    float RelevantTimeout = 2.0f;
    FNetConnectionSettings ConnectionSettings;
    // Server: links one address may hold at once (the host part of the transport's address); one
    // more is refused as it comes up. 0: no limit.
    int32 MaxConnectionsPerAddress = 8;
    // Server: links still on their way in (no hello yet, or welcomed and not joined) held at once.
    // A link coming up when that many are waiting takes the place of one of them, never the newest:
    // first one refused already; else one of the address with the most links waiting, when that
    // address holds several and at least as many as the new link's own (the oldest of it first),
    // so no address keeps the room from others; else one that has had its grace (half its hello deadline
    // without a hello, or WelcomedGraceSeconds without its join), silent ones first. The one that
    // gives way is told why when it can read it. When none can, the new link is refused and told
    // why at its hello. 0: no limit.
    int32 MaxWaitingConnections = 16;
    // Server: how long a welcomed link (a client loading the map) keeps its place in a full waiting
    // room before a newer link may take it. Its join deadline (the connection settings'
    // JoinTimeoutSeconds) holds besides.
    float WelcomedGraceSeconds = 5.0f;
    // Server: bunches (remote calls) taken from one client each frame; the rest wait in the
    // connection, whose receive buffer then makes the client slow down.
    int32 ServerCallBudgetPerFrame = 64;
    // What one frame takes from the transport (0: no limit of that kind): events (datagrams, links
    // coming and going), datagram bytes and seconds of receiving. The rest stays queued in the
    // transport for the next frame, so traffic never holds a frame however fast it comes.
    int32 MaxReceivePacketsPerFrame = 1024;
    int64 MaxReceiveBytesPerFrame = 1024 * 1024;
    float MaxReceiveSecondsPerFrame = 0.004f;
    // The last TickDispatch: events it took, and whether a budget above ended it.
    int32 LastDispatchEvents = 0;
    bool bLastDispatchHitBudget = false;
    // How long the link of a connection this end closed stays up, so the far end reads what was sent
    // last (seconds of the ticks given to TickFlush).
    float CloseLingerSeconds = 0.5f;
    // Server: the actor state sent to one client, in bytes per second of world time. Each frame's
    // share goes to the due actors by priority (their NetPriority, growing with the time since
    // they were last sent and with nearness to the client's pawn); what does not fit waits, and
    // nothing more is sent while the connection still holds a frame's worth unsent. 0: no limit.
    float MaxClientRate = 1024.0f * 1024.0f;

    // Server: property updates go unreliable once everything reliable of their channel has arrived,
    // and what a lost one carried goes again with its values then. Opens, closes, sub-objects made
    // or removed, role changes, fast array deltas and dormant actors' updates stay reliable. False:
    // every update is reliable.
    bool bUnreliablePropertyUpdates = true;

    // Counters of the last TickFlush (server): bunches and bits of actor updates sent, and the
    // objects (actors and sub-objects) whose change stamp was brought up to date.
    int64 LastFlushBunches = 0;
    int64 LastFlushBits = 0;
    int64 LastFlushStampedObjects = 0;
    // Counters since the start (server): actor updates sent unreliable, and properties sent again
    // because the update with their latest value was lost.
    int64 UnreliableUpdatesSent = 0;
    int64 PropertiesResent = 0;
    // Server: a connection with a pawn looks only at the actors a spatial grid finds near it (and
    // those it has channels to, and those relevant whatever the distance); off, it looks at every
    // actor. What is sent is the same either way.
    bool bUseRelevancyGrid = true;
    // Server: an object's properties written for one connection in step with the object's shared
    // comparison go as the same bits to every other connection in step at the same point, instead
    // of each comparing and writing them again. What is sent is the same either way.
    bool bShareObjectWrites = true;
    // Server: a connection that takes another's shared write only notes it, and copies its values
    // into its own state when it next needs them (see FObjectReplicator::FSharedWrite::Values).
    // What is sent is the same either way.
    bool bDeferSharedTakes = true;
    // Server, since the start: object property writes copied from another connection's.
    int64 SharedObjectWrites = 0;
    // Server: an actor update that is the same for every connection in the steady case (see
    // FActorInfo::SharedBunchFrame) is written once a frame and copied for the others. What is
    // sent is the same either way.
    bool bShareActorBunches = true;
    // Server, since the start: actor update bunches copied from one written for another connection.
    int64 SharedActorBunches = 0;
    // Server: a steady update (the actor's shared write, taken by a channel whose replicator stands
    // where it starts, as the bunch another connection put together this frame) is sent from the
    // channel's entry in the connection's table alone (SendSteadyUpdate). What is sent is the same
    // either way.
    bool bSendSteadyUpdates = true;
    // Server, since the start: updates sent so, and of those the ones that first made the takes
    // noted in a full entry the replicator's own.
    int64 SteadyUpdatesSent = 0;
    int64 SteadyUpdatesAfterSettling = 0;
    // Server: how many actors beyond those that changed a frame looks at again in turn (see
    // ServerReplicateActors); worlds with no more replicated actors than this look at all of them.
    int32 IdleActorChecksPerFrame = 128;
    // Server, for tests and tools: called with every actor bunch as it is sent.
    TFunction<void(const UNetConnection& Connection, int32 ChannelIndex, const FBitWriter& Bunch)> OnActorBunchSent;

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);
    void BeginDestroy() override;

private:
    struct FActorInfo
    {
        double NextUpdateTime = 0.0;
        FRepChangedPropertyTracker Tracker;
        // The replication frame the actor was last due in, and the last whose shared comparison
        // of the object ran (UpdateSharedChanges).
        uint64 DueFrame = 0;
        uint64 ComparedFrame = 0;
        // Actors: what the actor and its sub-objects are this frame (their change versions and
        // condition switches, which sub-objects it has); a channel that sent this stamp has nothing
        // new to send. Not valid for actors whose state can change unseen (delta structs, conditions
        // chosen at run time).
        uint64 ChangeStamp = 0;
        bool bStampValid = false;
        // Where the actor stands in the list of actors to replicate (valid while ListSerial is the
        // list's), the last connection pass that took it, and the last frame that looked at it.
        int32 ConsideredIndex = -1;
        uint64 ListSerial = 0;
        uint64 VisitMark = 0;
        uint64 WalkMark = 0;
        bool bInGrid = false;
        // What the relevancy of the actor depends on besides its place (see RelevancyInputsOf).
        uint64 RelevancyInputs = 0;
        // The layout of the object's class (layouts live as long as the program).
        const UClass* LayoutClass = nullptr;
        const FRepLayout* Layout = nullptr;
        // Actors: the replicated sub-objects as of the frame SubObjectsFrame stamped the actor, so
        // its updates to each connection that frame gather them once (a GUID of 0: none yet, its
        // entry found when first needed). Each has its own stamp of that frame (valid when its
        // state cannot change unseen), so an update passes by those a channel has as they are.
        struct FSubObjectRef
        {
            UObject* Object = nullptr;
            ELifetimeCondition Condition = COND_None;
            uint32 Guid = 0;
            FActorInfo* Info = nullptr;
            uint64 Stamp = 0;
            bool bStampValid = false;
            // Every change of it shows as a push mark: it is stamped again only once marked.
            bool bStampedOnMark = false;
        };
        std::vector<FSubObjectRef> SubObjects;
        uint64 SubObjectsFrame = 0;
        // The sub-objects stamped every frame, and the others marked since they were last stamped
        // (places in SubObjects); the sum of every sub-object's share of the stamp, so one stamped
        // again changes the sum by its own share. Valid while bSubObjectStampsKnown holds (the
        // gathering and the push model switch as they were when all were stamped).
        std::vector<int32> EveryFrameRefs;
        std::vector<int32> MarkedRefs;
        uint64 SubObjectStampSum = 0;
        bool bSubObjectStampsKnown = false;
        bool bStampsKnownWithPushModel = false;
        // Sub-objects: the actor whose gathering holds this one, and its place there, so that a
        // push mark of it reaches that actor's stamp.
        uint32 StampOwnerGuid = 0;
        int32 StampRefIndex = -1;
        // What the gathering above depends on (the registered lists' versions, the replicated
        // components, the garbage collections): it is gathered again only when this moves.
        uint64 SubObjectListKey = 0;
        bool bSubObjectListKnown = false;
        // The object's last property write made for a connection in step with its tracker,
        // copied for every other connection in step at the same point.
        FObjectReplicator::FSharedWrite SharedWrite;
        // Actors: this frame's update bunch for the connections in the steady case (an update, not
        // an open, that carries the shared write above for its latest revision and no sub-object
        // record or deletion): the first such connection writes it, the others copy its bytes.
        // Where it lies in the driver's frame store, for which write revision and role.
        uint64 SharedBunchFrame = 0;
        uint64 SharedBunchRevision = 0;
        uint32 SharedBunchOffset = 0;
        uint32 SharedBunchBits = 0;
        uint8 SharedBunchRole = 0;
    };
    // The key of what an actor's sub-object gathering depends on.
    static uint64 SubObjectListKeyOf(const AActor* Actor);
    // The GUID and entry of a replicated object, found by its object index in a plain array (the
    // GUID cache and ActorInfos are hash tables, looked up for each of thousands of actors each
    // frame). A slot holds while its object lives: the array is emptied after a garbage collection
    // (an index and an address may then belong to another object) and an actor's slot goes with
    // its entry.
    struct FObjectSlot
    {
        const UObject* Object = nullptr;
        uint32 Guid = 0;
        FActorInfo* Info = nullptr;
    };
    std::vector<FObjectSlot> ObjectSlots;
    int32 ObjectSlotsCollections = -1;
    const FObjectSlot& SlotOf(const UObject* Object);
    // The slot when the object has one already (null otherwise); it assigns nothing.
    const FObjectSlot* FindSlot(const UObject* Object) const;
    void ForgetSlot(const UObject* Object);
    // After a collection: the entries of spawned objects that were collected go.
    void ForgetCollectedObjects();
    // Hints for walks that know which actors come next (they change nothing).
    static void PrefetchActor(const AActor* Actor);
    static void PrefetchInfo(const FActorInfo& Info);
    // An entry's shared comparison state and write (once the entry has arrived), then the versions
    // and the object's values the write takes (once those have). A steady update reads only the
    // write's parents and kept values of it; a whole one (bWhole) the rest as well.
    static void PrefetchSharedState(const FActorInfo& Info, bool bWhole);
    static void PrefetchSharedValues(const FActorInfo& Info, const AActor* Actor);
    void PrefetchSlot(const UObject* Object) const;
    // Once its entry has arrived: the tracker's shared state (bShadows false), then, once that has
    // arrived, the values the frame's comparison reads (true).
    void PrefetchTracker(const UObject* Object, bool bShadows) const;
    // The object's slot itself (once the object's header has arrived).
    void PrefetchSlotEntry(const UObject* Object) const;
    // Brings the shared comparisons of the actor and its sub-objects up to this frame and stamps them.
    // Sub-objects every change of which shows as a push mark are looked at only when marked.
    void StampActor(AActor* Actor, FActorInfo& Info);
    bool StampObject(UObject* Object, FActorInfo& ObjectInfo, uint64& OutStamp);
    // Stamps one sub-object of the gathering and returns its share of the actor's stamp.
    uint64 StampSubObject(FActorInfo& Info, int32 RefIndex);
    bool IsStampedOnMark(const UObject* Object, const FActorInfo& ObjectInfo) const;
    // Hands the push marks of sub-objects (MarkedObjects) to the stamps of their actors.
    void RouteSubObjectMarks();

    UNetConnection* AddConnection(FNetPeerId PeerId, ENetConnectionRole Role);
    UNetConnection* FindConnection(FNetPeerId PeerId) const;
    void RemoveClosedConnections();
    void HandleConnectionClosed(UNetConnection* Connection);

    void ReceiveBunch(UNetConnection* Connection, const struct FNetBunch& Bunch);
    void ReceiveControl(UNetConnection* Connection, FBitReader& Reader);
    // Order: the packet id the bunch came in (FNetBunch::PacketId).
    void ReceiveActorBunch(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader, uint64 Order, bool bReliable);
    bool ReceiveOpen(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader, uint64 Order);
    bool ReceiveUpdate(UNetConnection* Connection, FActorChannel& Channel, FBitReader& Reader, uint64 Order, bool bReliable);
    bool ReceiveCall(UNetConnection* Connection, FActorChannel* Channel, FBitReader& Reader);
    void ReceiveClose(UNetConnection* Connection, int32 ChannelIndex, FBitReader& Reader);
    void DropMalformed(UNetConnection* Connection, int32 ChannelIndex, const TCHAR* What);
    // Whether a warning of this kind about this connection's traffic may be written now (see
    // UNetConnection::ShouldLogRefusal); OutSuppressed counts those held back.
    bool ShouldWarnAbout(UNetConnection* Connection, const TCHAR* Kind, int32& OutSuppressed) const;
    bool ValidateServerCall(UNetConnection* Connection, UObject* Target, UFunction* Function, void* Parms);
    // Whether a link that came up may hold a connection; OutRefusal: the reason its hello is answered with instead.
    bool AdmitConnection(FNetPeerId PeerId, FString& OutRefusal);
    // The link on its way in that gives way to a new one from ArrivingHost when the waiting room is
    // full, if any: ArrivingCount is how many that address has waiting already.
    UNetConnection* ChooseWaitingLinkToGiveWay(const FString& ArrivingHost, int32 ArrivingCount, const TMap<FString, int32>& WaitingByHost) const;
    // How many links of an address (host part) ended lately without joining, each counted at half
    // its weight after NeverJoinedHalfLifeSeconds: an address whose links keep coming and never join
    // gives way to one whose links join. At most MaxNeverJoinedHosts addresses are remembered (the
    // one marked longest ago goes).
    void NoteNeverJoined(const FString& Address);
    double GetNeverJoined(const FString& Host) const;
    struct FNeverJoinedRecord
    {
        double Weight = 0.0;
        double MarkedAt = 0.0;
    };
    std::map<FString, FNeverJoinedRecord> NeverJoinedByHost;
    static constexpr double NeverJoinedHalfLifeSeconds = 30.0;
    static constexpr size_t MaxNeverJoinedHosts = 1024;
    // Whether a warning about links on their way in (refused, dropped for room) may be written now:
    // one budget for all of them, as ConnectionSettings gives each connection (links from many
    // addresses write no more than one would); OutSuppressed counts those held back.
    bool ShouldWarnAboutAdmission(int32& OutSuppressed);
    // Lines about links of an address that have not joined (come, welcomed, closed, dropped late):
    // a budget for each address and kind of line, so that a flood of links writes a few and a count.
    enum class ELinkLine : uint8
    {
        Arrived,
        Welcomed,
        Closed,
        Late,
        Refused,
    };
    bool ShouldLogLinkLine(const FString& Address, ELinkLine Line, int32& OutHeldBack);
    static FString DescribeHeldBackLines(int32 HeldBack);
    TNetWarningBudgets<std::pair<FString, uint8>> LinkLineBudgets{256};
    // Closes what missed its deadline: links without a hello, welcomed ones that never joined.
    void DropLateConnections();
    void SendFailure(UNetConnection* Connection, const FString& Error);
    void DisconnectLingeringLinks(float DeltaSeconds, bool bAll);
    struct FPendingDisconnect
    {
        FNetPeerId PeerId = InvalidNetPeerId;
        float SecondsLeft = 0.0f;
    };
    std::vector<FPendingDisconnect> PendingDisconnects;
    void UpdateUnmapped();

    void ServerReplicateActors(float DeltaSeconds);
    // The replication frame's list of actors (FReplicationScratch::Considered) stands between
    // frames. A whole walk of the levels rebuilds it when actors came or went, levels or clients
    // changed, a collection ran or an actor fell asleep; otherwise a frame looks only at the actors
    // something may have happened to (GatherChangedActors): those marked through push-based
    // properties, those the actor's replication setters noted (NoteActorChanged), those not quiet
    // (compared properties, sub-objects, movement, owner relevancy), those left with marks
    // because they were not due, and IdleActorChecksPerFrame more in turn, so that what nothing
    // notes (a switch written directly, a move without movement replication) is seen within a
    // bounded number of frames (a list mostly of actors looked at every frame is walked whole). A
    // quiet actor's PreReplication runs only when it is looked at.
    struct FConsider;
    static bool IsConsiderable(const AActor* Actor);
    bool IsQuietUnlessMarked(const AActor* Actor, const FActorInfo& Info) const;
    FConsider ConsiderActor(AActor* Actor, FActorInfo& Info, uint32 Guid, double Now, bool bWasInList);
    void PlaceInLists(int32 Index, bool bAppend);
    bool NeedsWholeWalk(int32 Collections) const;
    void NoteListState(int32 Collections);
    bool GatherChangedActors(TArray<AActor*>& Out);
    uint64 ListSerial = 0;
    bool bRebuildList = true;
    int32 ListCollections = -1;
    uint64 ListEpoch = 0;
    std::vector<std::pair<const ULevel*, uint64>> ListLevels;
    std::vector<FWeakObjectPtr> NotedActors;
    std::vector<UE::Net::PushModel::FHandle> MarkedObjects;
    int32 RotateCursor = 0;
    // The push-mark watcher of this driver's objects (0 until the first server frame).
    int32 PushWatcher = 0;
    // A joined connection looks each frame only at the actors that changed since the previous one
    // (their state, or what their relevancy follows: owner, hiddenness, dormancy, cull distance),
    // at those it has something unfinished with, and, when it has a pawn, at those whose distance
    // decides; an actor nothing happened to costs it nothing. Its first frame, a new pawn, a
    // changed level list or a client joining or leaving makes it look at everything once.
    // Unsettled: the actors it must look at again next frame (an update pending or not sent yet,
    // a channel whose actor it does not see).
    struct FConnectionLook
    {
        std::vector<uint32> Unsettled;
        FWeakObjectPtr LastPawn;
        bool bLastHadPawn = false;
        bool bLastNarrow = false;
        uint64 LastFrame = 0;
        uint64 LastEpoch = 0;
    };
    std::unordered_map<const UNetConnection*, FConnectionLook> Looks;
    // Server: the world time of the previous replication frame.
    double LastReplicationTime = 0.0;
    double AdmissionWarningTokens = -1.0;
    double LastAdmissionWarningTime = 0.0;
    int32 SuppressedAdmissionWarnings = 0;
    // Builds the list of actors (indices of this frame's considered list, in order) the connection
    // looks at this frame; false when it must look at all of them.
    bool GatherLooks(UNetConnection* Connection, FConnectionLook& Look, const APawn* ViewPawn, bool bNarrow, bool bWhole);
    // Whether the channel has everything of its actor this connection should have.
    bool IsChannelSettled(const FChannelSendState& Channel, const AActor* Actor, const FActorInfo& Info, const UNetConnection* Connection) const;
    // Takes the connection's notices of unreliable updates: what a lost one carried goes again.
    void SettleSentUpdates(UNetConnection* Connection);
    void SettleLost(UNetConnection* Connection, uint64 Tag);
    // What each connection's unreliable updates in flight carried.
    std::unordered_map<const UNetConnection*, std::unique_ptr<FNetSentUpdates>> SentUpdates;
    // The ledger SentUpdatesOf found last, and its connection (asked for by every update a
    // connection sends); forgotten when a ledger goes.
    const UNetConnection* LastLedgerConnection = nullptr;
    FNetSentUpdates* LastLedger = nullptr;
    bool IsActorRelevant(AActor* Actor, UNetConnection* Connection) const;
    FActorChannel* OpenChannel(UNetConnection* Connection, AActor* Actor);
    // KnownInfo: the actor's entry of ActorInfos when the caller has it at hand; KnownActor the
    // channel's actor (found by the channel's GUID this frame), which saves resolving the channel's
    // weak reference to it.
    bool ReplicateActor(FActorChannel& Channel, bool bForce, FActorInfo* KnownInfo = nullptr, AActor* KnownActor = nullptr);
    // A steady update of an actor whose channel and replicator stand where its shared write starts:
    // the bunch another connection put together this frame is sent as it is, the take noted in the
    // channel's table entry, reading and writing neither the channel nor the replicator (but for
    // making the entry's takes the replicator's own when it has no room for another). False
    // (nothing done) when the update is not such a one; ReplicateActor then sends it.
    bool SendSteadyUpdate(UNetConnection* Connection, FChannelSendState& Sending, AActor* Actor, uint32 ActorGuid, FActorInfo& Info);
    // The two ways an actor bunch goes (ReplicateActor, SendSteadyUpdate) end alike: the ledger of
    // the connection's unreliable updates in flight (made on first use), and after the bunch is
    // handed to the connection, a loss told at once when an unreliable one was not even queued,
    // and the frame's counts.
    FNetSentUpdates& SentUpdatesOf(UNetConnection* Connection);
    void CountActorBunch(UNetConnection* Connection, bool bReliable, bool bQueued, uint64 Tag, int64 NumBits);
    void CloseChannel(UNetConnection* Connection, FActorChannel& Channel, bool bDestroyed);
    uint8 RoleFor(const AActor* Actor, const UNetConnection* Connection) const;

    UWorld* World = nullptr;
    INetTransport* Transport = nullptr;
    std::unique_ptr<INetTransport> OwnedTransport;
    std::unique_ptr<FNetGUIDCache> GUIDCache;
    std::unordered_map<uint32, FActorInfo> ActorInfos;
    // Server: the distance-culled actors by place (keyed by GUID).
    std::unique_ptr<FNetRelevancyGrid> RelevancyGrid;
    uint64 VisitSerial = 0;
    // Counts the server's replication frames: the trackers compare each object once a frame.
    uint64 ReplicationFrame = 1;
    // Moves when a client joins or leaves: dormant actors asleep before it are looked at again.
    uint64 ConnectionEpoch = 1;
    // Server: the channels of actors that went away without the driver being told (garbage, a level
    // gone, a collection) are looked for only when one of those may have happened.
    bool bSweepChannels = true;
    int32 SweptCollections = -1;
    std::vector<const void*> SweptLevels;
    // The gone actors (object index and serial) a sweep has already dealt with: one that lingers in
    // its level until the next collection asks for no more sweeps.
    std::unordered_set<uint64> SweptGoneActors;
    // Server: the lists a replication frame builds, kept between frames so their memory is reused.
    struct FReplicationScratch;
    std::unique_ptr<FReplicationScratch> Scratch;
    FURL ConnectURL;
    FString WelcomeMap;
    FString WelcomeGameMode;
    bool bIsServer = false;
    bool bWelcomed = false;
    bool bJoinSent = false;
    bool bShutdown = false;
};
