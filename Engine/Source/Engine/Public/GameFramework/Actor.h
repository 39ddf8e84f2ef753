#pragma once

#include "CoreMinimal.h"
#include "Engine/ReplicatedMovement.h"
#include "Delegates/Delegate.h"
#include "Engine/EngineTypes.h"
#include "Math/Box.h"
#include "Templates/Casts.h"
#include "UObject/ObjectPtr.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class APawn;
class IRepChangedPropertyTracker;
class UActorComponent;
class UGameInstance;
class ULevel;
class UNetConnection;
class UNetDriver;
class USceneComponent;
class UWorld;

DECLARE_MULTICAST_DELEGATE_OneParam(FActorDestroyedSignature, AActor* /*DestroyedActor*/);
DECLARE_MULTICAST_DELEGATE_TwoParams(FActorEndPlaySignature, AActor* /*Actor*/, EEndPlayReason::Type /*EndPlayReason*/);

// Something placed or spawned in a level. An actor's outer is its level; its components are objects
// inside it. Life cycle: spawn (components registered, construction, component initialization),
// BeginPlay once the world plays, Tick, EndPlay, then Destroy marks it as garbage.
class AActor : public UObject
{
    DECLARE_CLASS(AActor, UObject)

public:
    AActor();
    ~AActor() override;

    // ---- Ticking. Registered when play begins; runs TickActor -> Tick.
    FActorTickFunction PrimaryActorTick;
    virtual void Tick(float DeltaSeconds) {}
    virtual void TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction);
    // Whether the actor and its components tick while the world ticks viewports only (players-only
    // mode): only the players' own actors do.
    virtual bool ShouldTickIfViewportsOnly() const { return false; }
    void SetActorTickEnabled(bool bEnabled);
    bool IsActorTickEnabled() const;
    void SetActorTickInterval(float TickInterval);
    float GetActorTickInterval() const { return PrimaryActorTick.TickInterval; }
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    void RemoveTickPrerequisiteActor(AActor* PrerequisiteActor);
    virtual void RegisterActorTickFunctions(bool bRegister);
    void RegisterAllActorTickFunctions(bool bRegister, bool bDoComponents);

    // ---- Life cycle.
    virtual void PostActorCreated() {}
    virtual void OnConstruction(const FTransform& Transform) {}
    virtual void PreInitializeComponents() {}
    virtual void PostInitializeComponents();
    void InitializeComponents();
    void UninitializeComponents();
    // Completes a deferred spawn: construction, component initialization, begin play when the world plays.
    void FinishSpawning(const FTransform& Transform, bool bIsDefaultTransform = false);
    bool IsActorInitialized() const { return bActorInitialized; }
    // The script event of begin play, raised by BeginPlay once the components have begun play.
    void ReceiveBeginPlay();
    virtual void ReceiveBeginPlay_Implementation() {}
    // Starts play once (BeginPlay and the components' BeginPlay).
    void DispatchBeginPlay(bool bFromLevelStreaming = false);
    bool HasActorBegunPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::HasBegunPlay; }
    bool IsActorBeginningPlay() const { return ActorHasBegunPlay == EActorBeginPlayState::BeginningPlay; }
    // Ends play once: EndPlay then the components' EndPlay.
    void RouteEndPlay(EEndPlayReason::Type EndPlayReason);
    virtual void Destroyed();
    bool Destroy(bool bNetForce = false, bool bShouldModifyLevel = true);
    void K2_DestroyActor() { Destroy(); }
    bool IsActorBeingDestroyed() const { return bActorIsBeingDestroyed; }
    // The actor is destroyed LifeSpan seconds of game time from now; 0 clears it.
    virtual void SetLifeSpan(float InLifespan);
    virtual float GetLifeSpan() const;
    // Life span given at begin play.
    float InitialLifeSpan = 0.0f;
    virtual void LifeSpanExpired() { Destroy(); }

    FActorDestroyedSignature OnDestroyed;
    FActorEndPlaySignature OnEndPlay;

    // ---- Ownership.
    virtual void SetOwner(AActor* NewOwner);
    AActor* GetOwner() const { return Owner; }
    template <typename T>
    T* GetOwner() const
    {
        return Cast<T>(GetOwner());
    }
    bool IsOwnedBy(const AActor* TestOwner) const;
    const TArray<TObjectPtr<AActor>>& GetChildren() const { return Children; }
    APawn* GetInstigator() const { return Instigator; }
    void SetInstigator(APawn* InInstigator);
    TObjectPtr<APawn> Instigator;

    // ---- Components.
    USceneComponent* GetRootComponent() const { return RootComponent; }
    bool SetRootComponent(USceneComponent* NewRootComponent);
    void AddOwnedComponent(UActorComponent* Component);
    void RemoveOwnedComponent(UActorComponent* Component);
    // Owned components in the order they were added.
    const TArray<TObjectPtr<UActorComponent>>& GetComponents() const { return OwnedComponents; }
    template <typename T, typename AllocatorType = FDefaultAllocator>
    void GetComponents(TArray<T*, AllocatorType>& OutComponents, bool bIncludeFromChildActors = false) const
    {
        OutComponents.Reset();
        for (UActorComponent* Component : OwnedComponents)
        {
            if (T* Typed = Cast<T>(Component)) OutComponents.Add(Typed);
        }
    }
    // The first owned component that is a ComponentClass.
    UActorComponent* FindComponentByClass(const TSubclassOf<UActorComponent> ComponentClass) const;
    template <typename T>
    T* FindComponentByClass() const
    {
        return Cast<T>(FindComponentByClass(TSubclassOf<UActorComponent>(T::StaticClass())));
    }
    UActorComponent* GetComponentByClass(TSubclassOf<UActorComponent> ComponentClass) const { return FindComponentByClass(ComponentClass); }
    template <typename T>
    T* GetComponentByClass() const
    {
        return FindComponentByClass<T>();
    }
    TArray<UActorComponent*> K2_GetComponentsByClass(TSubclassOf<UActorComponent> ComponentClass) const;
    TArray<UActorComponent*> GetComponentsByTag(TSubclassOf<UActorComponent> ComponentClass, FName Tag) const;
    void RegisterAllComponents();
    // Called once every component of the actor is registered with the world.
    virtual void PostRegisterAllComponents() {}
    void UnregisterAllComponents(bool bForReregister = false);
    bool HasActorRegisteredAllComponents() const { return bHasRegisteredAllComponents; }

    // ---- Transform, through the root component (identity without one).
    FVector GetActorLocation() const;
    FRotator GetActorRotation() const;
    FQuat GetActorQuat() const;
    FVector GetActorScale3D() const;
    const FTransform& GetActorTransform() const;
    FVector GetActorForwardVector() const;
    FVector GetActorRightVector() const;
    FVector GetActorUpVector() const;
    bool SetActorLocation(const FVector& NewLocation, bool bSweep = false);
    bool SetActorRotation(const FRotator& NewRotation);
    bool SetActorRotation(const FQuat& NewRotation);
    bool SetActorLocationAndRotation(const FVector& NewLocation, const FRotator& NewRotation, bool bSweep = false);
    bool SetActorTransform(const FTransform& NewTransform, bool bSweep = false);
    void SetActorScale3D(const FVector& NewScale3D);
    bool SetActorRelativeLocation(const FVector& NewRelativeLocation);
    bool AddActorWorldOffset(const FVector& DeltaLocation);
    // Moves the actor to DestLocation and DestRotation at once, without sweeping. Unless bNoCheck,
    // an actor whose root is a primitive must fit there (UWorld::FindTeleportSpot): where it would
    // encroach on blocking geometry it stays put and the answer is false. bIsATest only asks. False
    // without a root component or for a NaN destination.
    virtual bool TeleportTo(const FVector& DestLocation, const FRotator& DestRotation, bool bIsATest = false, bool bNoCheck = false);
    FVector K2_GetActorLocation() const { return GetActorLocation(); }
    FRotator K2_GetActorRotation() const { return GetActorRotation(); }
    double GetDistanceTo(const AActor* OtherActor) const;
    void AttachToActor(AActor* ParentActor, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    void AttachToComponent(USceneComponent* Parent, const FAttachmentTransformRules& AttachmentRules, FName SocketName = NAME_None);
    void DetachFromActor(const FDetachmentTransformRules& DetachmentRules);
    AActor* GetAttachParentActor() const;

    // ---- Tags and visibility.
    TArray<FName> Tags;
    bool ActorHasTag(FName Tag) const;
    bool bHidden = false;
    bool IsHidden() const { return bHidden; }
    virtual void SetActorHiddenInGame(bool bNewHidden)
    {
        bHidden = bNewHidden;
        NoteNetStateChanged();
    }
    bool bCanBeDamaged = true;
    // Whether the actor collides at all (the "Ghost" cheat turns it off).
    void SetActorEnableCollision(bool bNewActorEnableCollision) { bActorEnableCollision = bNewActorEnableCollision; }
    bool GetActorEnableCollision() const { return bActorEnableCollision; }
    bool bActorEnableCollision = true;

    // How fast this actor's own time runs against the world's (1: the same). The code that scales
    // its per-frame steps reads it; the engine's tick passes the world's delta unscaled.
    float CustomTimeDilation = 1.0f;

    // The world box around the actor's registered primitive components: their collision shapes and
    // the meshes they show. With bNonColliding, components without collision count as well. An
    // invalid box when none of them has one.
    FBox GetComponentsBoundingBox(bool bNonColliding = false) const;
    // The centre and half size of GetComponentsBoundingBox (of every registered primitive unless
    // bOnlyCollidingComponents); both zero when it is invalid. Child actors are not part of it here
    // (bIncludeFromChildActors is recorded only).
    void GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors = false) const;
    // The latest game time at which one of the actor's primitives was drawn on screen; -1000 when
    // none ever was (UPrimitiveComponent::LastRenderTimeOnScreen).
    float GetLastRenderTime() const;

    // ---- Networking fields, read and written by the net driver.
    bool bReplicates = false;
    bool bAlwaysRelevant = false;
    bool bOnlyRelevantToOwner = false;
    bool bNetUseOwnerRelevancy = false;
    // The server sends where the actor stands (ReplicatedMovement) to its simulated copies, which move there.
    bool bReplicateMovement = false;
    FRepMovement ReplicatedMovement;
    void SetReplicateMovement(bool bInReplicateMovement)
    {
        bReplicateMovement = bInReplicateMovement;
        NoteNetStateChanged();
    }
    // Server: fills ReplicatedMovement from the actor's transform and velocity.
    virtual void GatherCurrentMovement();
    // Client: a new ReplicatedMovement arrived; a simulated copy moves to it.
    virtual void OnRep_ReplicatedMovement();
    // How fast the actor moves (what movement replication sends along); still by default.
    virtual FVector GetVelocity() const { return FVector::ZeroVector; }
    bool bNetLoadOnClient = true;
    bool bForceNetAddressable = false;
    float NetUpdateFrequency = 100.0f;
    float MinNetUpdateFrequency = 2.0f;
    float NetPriority = 1.0f;
    float NetCullDistanceSquared = 225000000.0f;
    ENetDormancy NetDormancy = DORM_Awake;
    void SetReplicates(bool bInReplicates);
    bool GetIsReplicated() const { return bReplicates; }
    void SetNetDormancy(ENetDormancy NewDormancy)
    {
        NetDormancy = NewDormancy;
        NoteNetStateChanged();
    }
    void FlushNetDormancy()
    {
        ++NetDormancyFlushCount;
        NoteNetStateChanged();
    }
    int32 GetNetDormancyFlushCount() const { return NetDormancyFlushCount; }
    void ForceNetUpdate()
    {
        bNetForceUpdatePending = true;
        NoteNetStateChanged();
    }
    // Tells the world's net driver that something of the actor's replication changed that no
    // property mark shows (the setters above call it; code that writes the replication switches
    // directly may too, or the driver sees it at its next look at the actor).
    void NoteNetStateChanged();
    bool bNetForceUpdatePending = false;
    // Set by the server's net driver while the actor is dormant and every client has its state:
    // the driver then passes it by until its dormancy is flushed or changed, or clients come or go.
    bool bNetAsleep = false;
    int32 NetAsleepFlushCount = 0;
    uint64 NetAsleepEpoch = 0;
    // Set by the net driver while a client's new copy is made: its components initialize, then its
    // first state is applied, then it begins play.
    bool bDeferBeginPlayForNetInit = false;
    ENetRole GetLocalRole() const { return Role; }
    ENetRole GetRemoteRole() const { return RemoteRole; }
    void SetRole(ENetRole InRole) { Role = InRole; }
    void SetRemoteRoleForBackwardsCompat(ENetRole InRemoteRole) { RemoteRole = InRemoteRole; }
    void SetAutonomousProxy(bool bInAutonomousProxy);
    // Sets the roles of an actor that was made as the copy of another machine's actor.
    void ExchangeNetRoles(bool bRemoteOwner);
    bool HasAuthority() const { return Role == ROLE_Authority; }
    // Where the roles and the play-state flags lie together (a brain's record of the memory it reads).
    const void* GetRoleAndPlayStateFields() const { return &Role; }
    ENetMode GetNetMode() const;
    bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }
    // Loaded with its level (placed in the map) rather than spawned at run time.
    bool IsNetStartupActor() const { return bNetStartup; }
    void SetNetStartup(bool bInNetStartup) { bNetStartup = bInNetStartup; }
    bool IsNameStableForNetworking() const override;
    bool IsFullNameStableForNetworking() const override;
    bool IsSupportedForNetworking() const override { return true; }
    virtual AActor* GetNetOwner() const;
    virtual UNetConnection* GetNetConnection() const;
    UNetDriver* GetNetDriver() const;
    // Owner, Instigator and ReplicatedMovement are push-based: their setters mark them.
    void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
    int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
    bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;
    // Called by the net driver before it replicates this actor (on the server), to switch
    // properties of custom conditions on or off for this send.
    virtual void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) {}
    // A client made (or lost) a sub-object of this actor because the server's copy has (or no longer has) it.
    virtual void OnSubobjectCreatedFromReplication(UObject* NewSubobject) {}
    virtual void OnSubobjectDestroyFromReplication(UObject* Subobject) {}
    // Replicated sub-objects sent with this actor (the registered list).
    bool bReplicateUsingRegisteredSubObjectList = true;
    void AddReplicatedSubObject(UObject* SubObject, ELifetimeCondition NetCondition = COND_None);
    void RemoveReplicatedSubObject(UObject* SubObject);
    bool IsReplicatedSubObjectRegistered(const UObject* SubObject) const;
    const TArray<FReplicatedSubObjectInfo>& GetReplicatedSubObjects() const { return ReplicatedSubObjects; }
    // Moves whenever a sub-object is registered or let go (the net driver keeps its gathering until then).
    uint32 GetReplicatedSubObjectsVersion() const { return ReplicatedSubObjectsVersion; }

    // ---- Places.
    UWorld* GetWorld() const override;
    ULevel* GetLevel() const;
    UGameInstance* GetGameInstance() const;
    template <typename T>
    T* GetGameInstance() const
    {
        return Cast<T>(GetGameInstanceObject());
    }
    UObject* GetGameInstanceObject() const;
    // The time this actor's world has played.
    double GetGameTimeSinceCreation() const;
    double CreationTime = 0.0;

    void BeginDestroy() override;
    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

protected:
    virtual void BeginPlay();
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);

    TObjectPtr<USceneComponent> RootComponent;

private:
    friend class UWorld;
    friend class UActorComponent;

    enum class EActorBeginPlayState : uint8
    {
        HasNotBegunPlay,
        BeginningPlay,
        HasBegunPlay,
    };

    void PostSpawnInitialize(const FTransform& SpawnTransform, AActor* InOwner, APawn* InInstigator, bool bRemoteOwned,
                             bool bNoFail, bool bDeferConstruction);
    void PostActorConstruction();

    TObjectPtr<AActor> Owner;
    TArray<TObjectPtr<AActor>> Children;
    TArray<TObjectPtr<UActorComponent>> OwnedComponents;
    TArray<FReplicatedSubObjectInfo> ReplicatedSubObjects;
    uint32 ReplicatedSubObjectsVersion = 0;
    int32 NetDormancyFlushCount = 0;

protected:
    // The roles sit with the play-state flags after them, at the end of the actor's fields (and so next to
    // a pawn's controller): a creature's brain reads all of them on each of its ticks.
    ENetRole Role = ROLE_Authority;
    ENetRole RemoteRole = ROLE_None;

private:
    EActorBeginPlayState ActorHasBegunPlay = EActorBeginPlayState::HasNotBegunPlay;
    bool bActorInitialized = false;
    bool bActorIsBeingDestroyed = false;
    bool bHasRegisteredAllComponents = false;
    bool bHasFinishedSpawning = false;
    bool bHasEndedPlay = false;
    bool bNetStartup = false;
};
