// The actors that replicate through the world's network driver on the Replication layer: their kind,
// their relevancy settings and, for the observed client, the state of the server's channel to it
// (opening, open and acknowledged, dormant). On a client, what the client received from the server.
// Registered as the capture hook "native.Replication"; it keeps nothing between captures.

#include "Capture/RZ_WorldDebugCapture.h"
#include "Capture/RZ_WorldDebugReplication.h"
#include "Components/SceneComponent.h"
#include "Engine/ActorChannel.h"
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "Layers/RZ_WorldDebugLayers.h"
#include "ProfilingDebugging/CpuProfilerTrace.h"
#include "UObject/Class.h"

#include <cmath>
#include <unordered_map>

namespace
{
// CaptureReplication walks the actors of the capture context once and turns each one that passes
// its filters into a single frame entry. Before the loop, ChooseObservedClient settles whose
// connection the capture looks through, since the connection text and state of an entry depend on
// it. Kinds come from the path table through GetWorldDebugNetKindOfClass, with a cache by class
// that lives for one capture. The entry that matches the selected key also gets its facts from
// AddActorDetails, which reads fields the loop has filled by then. The registration object near
// the end of the file hands the capture function to the hook registry.
constexpr uint32 ReplicationMask = RZWorldDebug::LayerBit(ERZ_WorldDebugLayer::Replication);

struct FReplicationClassKind
{
    // Classes are named by path text, so the table needs none of their headers; a path that
    // matches no loaded class simply never hits.
    const TCHAR* Path;
    ERZ_WorldDebugNetKind Kind;
};

// The class paths the kinds are read from; a class takes the kind of its nearest listed ancestor.
constexpr FReplicationClassKind ReplicationClassKinds[] = {
    {TEXT("/Script/Angelscript.MineableResourceActor"), ERZ_WorldDebugNetKind::Mineable},
    {TEXT("/Script/TarnwickGame.TarnwickResourceSpawnerActor"), ERZ_WorldDebugNetKind::Harvestable},
    {TEXT("/Script/TarnwickGame.TarnwickResourceActor"), ERZ_WorldDebugNetKind::Resource},
    {TEXT("/Script/Angelscript.RZ_ItemActor"), ERZ_WorldDebugNetKind::Item},
    {TEXT("/Script/Angelscript.DroppedLootContainer"), ERZ_WorldDebugNetKind::Item},
    {TEXT("/Script/TarnwickGame.TarnwickMeleeWeapon"), ERZ_WorldDebugNetKind::Item},
    {TEXT("/Script/TarnwickGame.RZ_PlaceableStructureActor"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/TarnwickGame.RZ_StructureGridActor"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/Angelscript.ZiplineSystemActor"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/Angelscript.ZiplineRope"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/Angelscript.ZiplineAnchor"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/Angelscript.PlaceholderTile"), ERZ_WorldDebugNetKind::Construction},
    {TEXT("/Script/Angelscript.Vehicle"), ERZ_WorldDebugNetKind::Vehicle},
    {TEXT("/Script/Angelscript.Projectile"), ERZ_WorldDebugNetKind::Projectile},
    {TEXT("/Script/Angelscript.ThrowableActor_AS"), ERZ_WorldDebugNetKind::Projectile},
    {TEXT("/Script/TarnwickGame.RZ_DestructibleObject"), ERZ_WorldDebugNetKind::Destructible},
    {TEXT("/Script/TarnwickGame.RZ_FoliagePartitionActor"), ERZ_WorldDebugNetKind::Foliage},
    {TEXT("/Script/Engine.Pawn"), ERZ_WorldDebugNetKind::Character},
    {TEXT("/Script/Engine.Controller"), ERZ_WorldDebugNetKind::Controller},
    {TEXT("/Script/Engine.Info"), ERZ_WorldDebugNetKind::WorldState},
    {TEXT("/Script/Angelscript.MeteorSpawner"), ERZ_WorldDebugNetKind::WorldState},
    {TEXT("/Script/Angelscript.NightTimeManager"), ERZ_WorldDebugNetKind::WorldState},
    {TEXT("/Script/Angelscript.EffectSpawner"), ERZ_WorldDebugNetKind::Effect},
    {TEXT("/Script/Angelscript.AudioStimVIsActor"), ERZ_WorldDebugNetKind::Effect},
    {TEXT("/Script/Angelscript.GnomeMusicActorStem"), ERZ_WorldDebugNetKind::Effect},
    {TEXT("/Script/Angelscript.GnomeMusicActorManual"), ERZ_WorldDebugNetKind::Effect},
    {TEXT("/Script/Angelscript.FoliageStealthAudioActor"), ERZ_WorldDebugNetKind::Effect},
    {TEXT("/Script/Angelscript.WildWhistle_Audio_Actor"), ERZ_WorldDebugNetKind::Effect},
};

const TMap<FName, ERZ_WorldDebugNetKind>& ReplicationClassKindTable()
{
    // Built on the first call and kept for the life of the process. Add replaces the value of an
    // existing key, so if a path were listed twice the later row would win.
    static const TMap<FName, ERZ_WorldDebugNetKind> Table = [] {
        TMap<FName, ERZ_WorldDebugNetKind> Built;
        for (const FReplicationClassKind& Entry : ReplicationClassKinds) Built.Add(FName(Entry.Path), Entry.Kind);
        return Built;
    }();
    return Table;
}

FString ReplicationYesNo(bool bValue)
{
    return bValue ? TEXT("Yes") : TEXT("No");
}

// The first matching test wins, so an actor that is both always relevant and owner only reads
// "Always relevant". An actor set to use its owner's relevancy but without an owner falls through
// to the later tests.
FString RelevancyPolicyOf(const AActor& Actor)
{
    if (Actor.bAlwaysRelevant) return TEXT("Always relevant");
    if (Actor.bNetUseOwnerRelevancy && Actor.GetOwner()) return TEXT("Owner relevance");
    if (Actor.bOnlyRelevantToOwner) return TEXT("Owner only");
    return TEXT("Distance / custom");
}

// The client a capture looks through: its connection (null: none) and whether it is the host's own.
struct FObservedClient
{
    // True when this process is itself a network client; bHasClient instead means that the query
    // of a non-client process names a client to look through.
    bool bClient = false;
    bool bHasClient = false;
    bool bLocal = false;
    bool bHasPlayerId = false;
    int32 PlayerId = 0;
    UNetConnection* Connection = nullptr;
};

// On a client the connection is the one to the server and the query's client is ignored. Elsewhere
// the query's client id is matched against the player states of the controllers. Connection can
// stay null in both cases, so callers must test it.
FObservedClient ChooseObservedClient(UWorld& World, UNetDriver& Driver, const FRZ_WorldDebugQuery& Query)
{
    FObservedClient Observed;
    Observed.bClient = World.GetNetMode() == NM_Client;
    if (Observed.bClient)
    {
        Observed.Connection = Driver.ServerConnection;
        for (const TWeakObjectPtr<AActor>& Weak : World.PlayerControllerList)
        {
            const APlayerController* Controller = Cast<APlayerController>(Weak.Get());
            if (!Controller) continue;
            if (const APlayerState* PlayerState = Controller->GetPlayerState<APlayerState>())
            {
                Observed.bHasPlayerId = true;
                Observed.PlayerId = PlayerState->GetPlayerId();
            }
            // Stops at the first live controller even when it has no player state yet; the player
            // id then stays unknown and the client key empty.
            break;
        }
        return Observed;
    }
    if (!Query.bHasClient) return Observed;
    // Set before the search, so an id that matches no controller reads "No connection" later on
    // rather than "Select client".
    Observed.bHasClient = true;
    Observed.bHasPlayerId = true;
    Observed.PlayerId = Query.ClientId;
    for (const TWeakObjectPtr<AActor>& Weak : World.PlayerControllerList)
    {
        const APlayerController* Controller = Cast<APlayerController>(Weak.Get());
        if (!IsValid(Controller)) continue;
        const APlayerState* PlayerState = Controller->GetPlayerState<APlayerState>();
        if (!PlayerState || PlayerState->GetPlayerId() != Query.ClientId) continue;
        Observed.Connection = Controller->GetNetConnection();
        // Kept apart from the connection because the host's own controller has no network
        // connection; without this flag it would look like a client that is not connected.
        Observed.bLocal = Controller->IsLocalController();
        break;
    }
    return Observed;
}

// Runs only for the selected entry, as it builds many strings. The kind, class path and receipt
// key must be set on the entry before the call, because the facts are read back from there.
void AddActorDetails(FRZ_WorldDebugEntry& Entry, const AActor& Actor)
{
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_Detail");
    const FRZ_WorldDebugReplicationData& Net = Entry.Replication;
    Entry.AddFact(TEXT("Category"), GetWorldDebugNetKindLabel(Net.NetKind));
    Entry.AddFact(TEXT("Actor class"), Net.NetActorClass);
    Entry.AddFact(TEXT("Actor path"), Actor.GetPathName());
    Entry.AddFact(TEXT("Network ID"), Entry.ReceiptKey.IsEmpty() ? FString(TEXT("Unassigned")) : Entry.ReceiptKey);
    const AActor* Owner = Actor.GetOwner();
    Entry.AddFact(TEXT("Owner"), Owner ? Owner->GetName() : FString(TEXT("None")));
    const UEnum* Dormancy = StaticEnum<ENetDormancy>();
    Entry.AddFact(TEXT("Actor dormancy"), Dormancy ? Dormancy->GetNameStringByValue(static_cast<int64>(Actor.NetDormancy)) : FString());
    Entry.AddFact(TEXT("Always relevant"), ReplicationYesNo(Actor.bAlwaysRelevant));
    Entry.AddFact(TEXT("Owner only"), ReplicationYesNo(Actor.bOnlyRelevantToOwner));
    Entry.AddFact(TEXT("Observation"), TEXT("Server channel state\nClient presence requires its own report"));
}

void CaptureReplication(UWorld* World, const FBox2D& Bounds, FRZ_WorldDebugFrame& Frame)
{
    // The layer test comes before any work, so a query without the Replication layer costs almost
    // nothing and adds no availability note.
    if (!IsWorldDebugGameWorld(World) || (Frame.Query.LayerMask & ReplicationMask) == 0) return;
    TRACE_CPUPROFILER_EVENT_SCOPE_STR("WorldDebug_ReplicationProvider");
    UNetDriver* Driver = World->GetNetDriver();
    if (!Driver)
    {
        Frame.Availability.Emplace(TEXT("Replication"), TEXT("Standalone; no network driver"));
        return;
    }
    // This replication layer has no Iris path: every driver replicates through actor channels.
    const FObservedClient Observed = ChooseObservedClient(*World, *Driver, Frame.Query);
    const FString ClientKey = Observed.bHasPlayerId ? FString::Printf(TEXT("player:%d"), Observed.PlayerId) : FString();
    // The driver culls by distance from each client's pawn, always.
    constexpr bool bDistanceRelevancy = true;

    // Saves the ancestor walk, which builds a path string per level, for actors that share a
    // class. It must not outlive the capture, since a raw class pointer could dangle after garbage
    // collection.
    std::unordered_map<const UClass*, ERZ_WorldDebugNetKind> KindOfClass;
    for (AActor* Actor : Frame.GetCaptureContext(World).GetActors())
    {
        // Actors that replicate through another driver are left out, because their GUIDs and
        // channels would not be found in this one. Actors that have not begun play are skipped as
        // well.
        if (!Actor || !Actor->GetIsReplicated() || Actor->GetNetDriver() != Driver || !Actor->HasActorBegunPlay()) continue;
        FVector Position = FVector::ZeroVector;
        bool bHasPosition = false;
        const USceneComponent* Root = Actor->GetRootComponent();
        // Without a registered root or a usable location the actor is still reported, only without
        // a position. The bounds can therefore drop only actors whose place is known; one exactly
        // on an edge is kept.
        if (IsValid(Root) && Root->IsRegistered())
        {
            const FVector Location = Root->GetComponentLocation();
            if (!Location.ContainsNaN())
            {
                if (Location.X < Bounds.Min.X || Location.X > Bounds.Max.X || Location.Y < Bounds.Min.Y || Location.Y > Bounds.Max.Y) continue;
                Position = Location;
                bHasPosition = true;
            }
        }

        FRZ_WorldDebugEntry Entry;
        MakeWorldDebugActorEntry(Entry, Actor, ERZ_WorldDebugLayer::Replication, Position);
        // Replaces whatever the shared helper set, so that the zero vector of an actor without a
        // usable location is not taken for a real place.
        Entry.bHasPosition = bHasPosition;
        FRZ_WorldDebugReplicationData& Net = Entry.Replication;
        Net.bNetActor = true;
        const UClass* Class = Actor->GetClass();
        const APawn* Pawn = Cast<APawn>(Actor);
        // Tested per actor and kept out of the class cache: two pawns of one class can differ in
        // who controls them, and a cached Player would spread to the other.
        if (Pawn && Pawn->IsPlayerControlled())
        {
            Net.NetKind = ERZ_WorldDebugNetKind::Player;
        }
        else
        {
            auto Found = KindOfClass.find(Class);
            if (Found == KindOfClass.end()) Found = KindOfClass.emplace(Class, GetWorldDebugNetKindOfClass(Class)).first;
            Net.NetKind = Found->second;
        }
        Net.NetActorClass = Class->GetPathName();
        Net.NetRelevancyPolicy = RelevancyPolicyOf(*Actor);
        const double CullSquared = Actor->NetCullDistanceSquared;
        // The engine stores the square, so 225000000 becomes 15000. Zero, negative and non-finite
        // values all give 0, which also keeps the square root from yielding NaN.
        Net.NetCullDistance = std::isfinite(CullSquared) && CullSquared > 0.0 ? std::sqrt(CullSquared) : 0.0;
        Net.bNetDistanceRelevancy = bDistanceRelevancy;

        const FNetworkGUID Guid = Driver->GetGUID(Actor);
        // A GUID value of 0 or 1 gives no receipt key; the entry then counts as unidentified
        // below.
        if (Guid.Value > 1) Entry.ReceiptKey = FString::Printf(TEXT("net:%llu"), static_cast<unsigned long long>(Guid.Value));
        // The separate prefix keeps object-based keys from colliding with GUID keys. The key of an
        // actor changes once it gets a GUID, so a selection made by the earlier key no longer
        // matches it.
        Entry.Key = Entry.ReceiptKey.IsEmpty() ? TEXT("net-unidentified:") + WorldDebugObjectKey(Actor) : Entry.ReceiptKey;
        Net.NetClient = ClientKey;
        // Needs all three: a client process, an actor this client has no authority over, and a
        // GUID. An actor the client spawned for itself fails the role test.
        Net.bNetClientObserved = Observed.bClient && Actor->GetLocalRole() != ROLE_Authority && !Entry.ReceiptKey.IsEmpty();
        Entry.State = ERZ_WorldDebugState::Unknown;
        // These are the texts for an actor without a channel; the block below overwrites them when
        // it finds one. The local test must precede the connection test, because the host's own
        // player has no connection.
        if (Observed.bClient) Net.NetConnectionState = TEXT("Client observed");
        else if (!Observed.bHasClient) Net.NetConnectionState = TEXT("Select client");
        else if (Observed.bLocal) Net.NetConnectionState = TEXT("Local authority");
        else if (!Observed.Connection) Net.NetConnectionState = TEXT("No connection");
        else Net.NetConnectionState = TEXT("No channel");

        if (Observed.Connection)
        {
            // A dormant actor keeps its channel in this replication layer: asleep for the client reads Dormant.
            if (!Observed.bClient && Driver->IsActorDormantFor(*Actor, *Observed.Connection))
            {
                Net.NetConnectionState = TEXT("Dormant");
                Entry.State = ERZ_WorldDebugState::Pending;
            }
            else if (FActorChannel* Channel = Observed.Connection->FindActorChannel(Actor))
            {
                // A closing channel is gone at once here: it reads as no channel.
                const bool bAcknowledged = Driver->IsChannelOpenAcknowledged(*Channel);
                Net.NetConnectionState = bAcknowledged ? TEXT("Open acknowledged") : TEXT("Opening");
                // An opening channel is Pending until the other side has acknowledged it; only
                // then does the actor count as Present.
                Entry.State = bAcknowledged ? ERZ_WorldDebugState::Present : ERZ_WorldDebugState::Pending;
            }
        }
        Entry.bActive = Net.bNetClientObserved;
        // Must come after every field is set and before the entry is moved into the frame.
        if (RZWorldDebug::KeysEqual(Entry.Key, Frame.Query.SelectedKey)) AddActorDetails(Entry, *Actor);
        Frame.AddEntry(MoveTemp(Entry));
    }
    // Added even when no actor passed the filters, so an empty result can be told from a world
    // without a driver.
    Frame.Availability.Emplace(TEXT("Replication"), TEXT("Existing GUIDs / legacy channels"));
}

FRZ_WorldDebugCaptureHook ReplicationHook()
{
    FRZ_WorldDebugCaptureHook Hook;
    Hook.Capture = &CaptureReplication;
    return Hook;
}

// Constructed during static initialisation, and the only place in this file that refers to the
// capture; without it nothing here would make CaptureReplication run.
const TRZ_WorldDebugRegistration<FRZ_WorldDebugCaptureHook> GReplicationHook(GetWorldDebugCaptureHookRegistry(), TEXT("native.Replication"), ReplicationHook(),
                                                                             2);
}

// Walks from the class up through its parents and returns at the first listed path.
// APlayerController is not listed, so its parent AController decides and gives Controller;
// APlayerState reaches AInfo and gives WorldState. A null class, or one without a listed ancestor,
// gives Other.
ERZ_WorldDebugNetKind GetWorldDebugNetKindOfClass(const UClass* Class)
{
    const TMap<FName, ERZ_WorldDebugNetKind>& Table = ReplicationClassKindTable();
    for (const UClass* Current = Class; Current; Current = Current->GetSuperClass())
    {
        if (const ERZ_WorldDebugNetKind* Kind = Table.Find(FName(*Current->GetPathName()))) return *Kind;
    }
    return ERZ_WorldDebugNetKind::Other;
}
