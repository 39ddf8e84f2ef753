#pragma once

#include "CoreMinimal.h"
#include "Engine/AssetUserData.h"
#include "Engine/EngineTypes.h"
#include "Templates/Casts.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UWorld;

// A piece of behaviour owned by an actor. Its owner is the actor in its outer chain. Registered
// components take part in the world; their tick runs TickComponent. A component carries asset user
// data (one datum of each class).
class UActorComponent : public UObject, public IInterface_AssetUserData
{
    DECLARE_CLASS(UActorComponent, UObject)

public:
    UActorComponent();
    ~UActorComponent() override;

    void AddAssetUserData(UAssetUserData* InUserData) override;
    UAssetUserData* GetAssetUserDataOfClass(UClass* InUserDataClass) const override;
    TArray<TObjectPtr<UAssetUserData>> AssetUserData;

    FActorComponentTickFunction PrimaryComponentTick;

protected:
    // Right after the tick function: whether the component replicates, its state flags and replication
    // settings in the padding after that, then its owner. A tick's checks (registered, not being destroyed)
    // and its owner are one run of 16 bytes where the tick function ends, on the tick function's last
    // line in three of the four 16-byte placements of the object.
    bool bReplicates = false;

private:
    bool bRegistered = false;
    bool bIsActive = false;
    bool bHasBeenInitialized = false;
    bool bHasBegunPlay = false;
    bool bIsBeingDestroyed = false;

public:
    // Replication settings, in the rest of the padding before the owner.
    bool bReplicateUsingRegisteredSubObjectList = false;
    bool bNetAddressable = false;

private:
    AActor* OwnerPrivate = nullptr;
    UWorld* WorldPrivate = nullptr;

public:
    virtual void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) {}
    void SetComponentTickEnabled(bool bEnabled);
    bool IsComponentTickEnabled() const { return PrimaryComponentTick.IsTickFunctionEnabled(); }
    void SetComponentTickInterval(float TickInterval);
    void AddTickPrerequisiteActor(AActor* PrerequisiteActor);
    void AddTickPrerequisiteComponent(UActorComponent* PrerequisiteComponent);
    virtual void RegisterComponentTickFunctions(bool bRegister);

    // Registration with the owner's world.
    void RegisterComponent();
    void UnregisterComponent();
    bool IsRegistered() const { return bRegistered; }
    // Registers with a specific world (the owner's when null).
    void RegisterComponentWithWorld(UWorld* InWorld);
    virtual void OnRegister();
    virtual void OnUnregister();

    // Navigation. A registered component that is relevant to navigation is in its world's navigation
    // data (UNavigationSystemV1); changing whether it can ever be updates that at once.
    bool bCanEverAffectNavigation = false;
    void SetCanEverAffectNavigation(bool bRelevant);
    virtual bool IsNavigationRelevant() const { return bCanEverAffectNavigation; }

    // Activation. Components with bAutoActivate are activated when registered.
    bool bAutoActivate = false;
    virtual void Activate(bool bReset = false);
    virtual void Deactivate();
    void SetActive(bool bNewActive, bool bReset = false);
    void ToggleActive() { SetActive(!bIsActive); }
    bool IsActive() const { return bIsActive; }

    // Initialization, once the owner's world initializes its actors (bWantsInitializeComponent).
    bool bWantsInitializeComponent = false;
    virtual void InitializeComponent();
    virtual void UninitializeComponent();
    bool HasBeenInitialized() const { return bHasBeenInitialized; }

    // Play.
    virtual void BeginPlay();
    virtual void EndPlay(const EEndPlayReason::Type EndPlayReason);
    bool HasBegunPlay() const { return bHasBegunPlay; }

    // Destruction: unregisters, ends play, leaves the owner and marks the component as garbage.
    virtual void DestroyComponent(bool bPromoteChildren = false);
    virtual void OnComponentDestroyed(bool bDestroyingHierarchy);
    bool IsBeingDestroyed() const { return bIsBeingDestroyed; }

    // Tells the renderer to pick up changed values (counted here: nothing is drawn).
    void MarkRenderStateDirty() { ++RenderStateDirtyCount; }
    int32 RenderStateDirtyCount = 0;

    // Owner and world.
    AActor* GetOwner() const { return OwnerPrivate; }
    // Where its state flags (registered, active, being destroyed) and its owner lie, for a record of the
    // memory its tick reads.
    const void* GetStateFlagsAndOwnerFields() const { return &bRegistered; }
    template <typename T>
    T* GetOwner() const
    {
        return Cast<T>(GetOwner());
    }
    UWorld* GetWorld() const override;
    ENetRole GetOwnerRole() const;
    ENetMode GetNetMode() const;
    bool IsNetMode(ENetMode Mode) const { return GetNetMode() == Mode; }

    // Tags.
    TArray<FName> ComponentTags;
    bool ComponentHasTag(FName Tag) const;

    // Replication.
    void SetIsReplicated(bool bShouldReplicate);
    bool GetIsReplicated() const { return bReplicates; }
    void SetIsReplicatedByDefault(bool bNewReplicates) { bReplicates = bNewReplicates; }
    // bReplicateUsingRegisteredSubObjectList and bNetAddressable are with the state flags (after the tick function).
    void SetNetAddressable() { bNetAddressable = true; }
    bool IsNameStableForNetworking() const override;
    bool IsSupportedForNetworking() const override;
    int32 GetFunctionCallspace(UFunction* Function, FFrame* Stack) override;
    bool CallRemoteFunction(UFunction* Function, void* Parms, FOutParmRec* OutParms, FFrame* Stack) override;
    // Called by the net driver (on the server) before it replicates the owner, for a replicated
    // component: custom conditions and run-time conditions of its properties are set here.
    virtual void PreReplication(class IRepChangedPropertyTracker& ChangedPropertyTracker) {}
    void AddReplicatedSubObject(UObject* SubObject, ELifetimeCondition NetCondition = COND_None);
    void RemoveReplicatedSubObject(UObject* SubObject);
    bool IsReplicatedSubObjectRegistered(const UObject* SubObject) const;
    const TArray<FReplicatedSubObjectInfo>& GetReplicatedSubObjects() const { return ReplicatedSubObjects; }
    // Moves whenever a sub-object is registered or let go (the net driver keeps its gathering until then).
    uint32 GetReplicatedSubObjectsVersion() const { return ReplicatedSubObjectsVersion; }

    void PostInitProperties() override;
    void BeginDestroy() override;

private:
    friend class AActor;
    friend class UWorld;

    TArray<FReplicatedSubObjectInfo> ReplicatedSubObjects;
    uint32 ReplicatedSubObjectsVersion = 0;
    // Whether the world's navigation data holds this component.
    bool bInNavigationData = false;
    void UpdateNavigationData();
};
