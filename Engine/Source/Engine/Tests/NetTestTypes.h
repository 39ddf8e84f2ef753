/*
 * Provides actors, a component, a sub-object and a game mode whose state shows what the net driver
 * delivered. Each remote call is a pair: a stub that passes its own name and arguments to
 * ProcessEventWithArgs, and an _Implementation that records the arrival in an array, counter or
 * reference. Those records and the test switches are not replicated, so the server's object and a
 * client's copy each hold their own, and a test reads the one on the side it asks about.
 */
#pragma once

// Replicated actors, components and sub-objects for the net driver tests.

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/Pawn.h"
#include "Net/RepLayout.h"
#include "UObject/ReflectionBuilder.h"
#include "Net/Serialization/FastArraySerializer.h"

struct FNetTestItem : public FFastArraySerializerItem
{
    DECLARE_STRUCT(FNetTestItem)
    int32 Value = 0;
};

struct FNetTestList : public FFastArraySerializer
{
    DECLARE_STRUCT(FNetTestList)
    TArray<FNetTestItem> Items;
    // Copies the values in local array order. A fast array does not promise the same order on
    // server and client, so compare with care once items have been removed.
    TArray<int32> Values() const
    {
        TArray<int32> Out;
        for (const FNetTestItem& Item : Items) Out.Add(Item.Value);
        return Out;
    }
    // Sends changes per item instead of the whole array. As usual with fast arrays, code that
    // edits Items has to mark the item dirty, or the array after a removal, for the change to be
    // noticed.
    bool NetDeltaSerialize(FNetDeltaSerializeInfo& Parms)
    {
        return FFastArraySerializer::FastArrayDeltaSerialize<FNetTestItem, FNetTestList>(Items, Parms, *this);
    }
};

class UNetTestComponent : public UActorComponent
{
    DECLARE_CLASS(UNetTestComponent, UActorComponent)

public:
    UNetTestComponent();
    int32 Level = 0;
    // Sent under the condition chosen at run time.
    int32 Secret = 0;
    // Not replicated itself: PreReplication reads it on the sending side, so set it on the
    // server's component.
    ELifetimeCondition SecretCondition = COND_None;
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override;
    void ServerSetLevel(int32 NewLevel) { ProcessEventWithArgs(this, TEXT("ServerSetLevel"), NewLevel); }
    void ServerSetLevel_Implementation(int32 NewLevel) { Level = NewLevel; }
};

class UNetTestSubObject : public UObject
{
    DECLARE_CLASS(UNetTestSubObject, UObject)

public:
    int32 Value = 0;
    // A plain UObject is not supported for networking by default; without this override it could
    // not be replicated as a sub-object.
    bool IsSupportedForNetworking() const override { return true; }
};

class ANetTestActor : public AActor
{
    DECLARE_CLASS(ANetTestActor, AActor)

public:
    ANetTestActor();

    int32 Health = 100;
    float Speed = 0.0f;
    int32 OwnerSecret = 0;
    int32 NotForOwner = 0;
    int32 InitialValue = 0;
    int32 CustomValue = 0;
    // Read in PreReplication; false holds CustomValue back.
    bool bSendCustom = true;
    TObjectPtr<AActor> Target;
    FNetTestList List;
    TObjectPtr<UNetTestComponent> Part;
    // Keeps a sub-object alive on the server (the registered list holds it weakly).
    TObjectPtr<UObject> Kept;

    // Counts notifications, not assignments: Health going from 100 to 90 to 80 between two updates
    // can arrive as a single change to 80.
    int32 HealthNotifies = 0;
    void OnRep_Health() { ++HealthNotifies; }

    // Remote calls and what arrived.
    TArray<int32> ServerReceived;
    TArray<int32> ClientReceived;
    int32 MulticastCount = 0;
    TObjectPtr<AActor> ReceivedRef;
    void ServerAdd(int32 Value) { ProcessEventWithArgs(this, TEXT("ServerAdd"), Value); }
    void ServerAdd_Implementation(int32 Value) { ServerReceived.Add(Value); }
    void ServerUnreliable(int32 Value) { ProcessEventWithArgs(this, TEXT("ServerUnreliable"), Value); }
    // Shares ServerReceived with ServerAdd, so the array shows the order in which reliable and
    // unreliable calls arrived.
    void ServerUnreliable_Implementation(int32 Value) { ServerReceived.Add(Value); }
    void ServerPoint(AActor* Ref) { ProcessEventWithArgs(this, TEXT("ServerPoint"), Ref); }
    // Keeps the latest reference alone. A null that arrived looks the same as no call at all.
    void ServerPoint_Implementation(AActor* Ref) { ReceivedRef = Ref; }
    TArray<FName> ServerTags;
    void ServerTag(FName Tag) { ProcessEventWithArgs(this, TEXT("ServerTag"), Tag); }
    void ServerTag_Implementation(FName Tag) { ServerTags.Add(Tag); }
    TArray<FString> ServerTexts;
    void ServerText(const FString& Text) { ProcessEventWithArgs(this, TEXT("ServerText"), Text); }
    void ServerText_Implementation(const FString& Text) { ServerTexts.Add(Text); }
    void ClientNote(int32 Value) { ProcessEventWithArgs(this, TEXT("ClientNote"), Value); }
    void ClientNote_Implementation(int32 Value) { ClientReceived.Add(Value); }
    void MulticastPing() { ProcessEventWithArgs(this, TEXT("MulticastPing")); }
    void MulticastPing_Implementation() { ++MulticastCount; }
    // A float argument, unchecked and checked by a validation of its own (which refuses negatives).
    TArray<float> ServerSpeeds;
    void ServerSpeed(float Value) { ProcessEventWithArgs(this, TEXT("ServerSpeed"), Value); }
    void ServerSpeed_Implementation(float Value) { ServerSpeeds.Add(Value); }
    void ServerCheckedSpeed(float Value) { ProcessEventWithArgs(this, TEXT("ServerCheckedSpeed"), Value); }
    // Records into the same array as the unchecked call, so an entry does not tell which of the
    // two delivered it.
    void ServerCheckedSpeed_Implementation(float Value) { ServerSpeeds.Add(Value); }
    // Refuses -1 and accepts 0. NaN is accepted as well, since NaN < 0 is false; writing this as
    // Value >= 0 would change that.
    bool ServerCheckedSpeed_Validate(float Value) { return !(Value < 0.0f); }

    int32 PreReplicationCount = 0;
    // Spawns this many actors of its class in its next PreReplication.
    int32 SpawnInPreReplication = 0;
    void PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker) override;

    TArray<FString> SubobjectEvents;
    void OnSubobjectCreatedFromReplication(UObject* NewSubobject) override;
    void OnSubobjectDestroyFromReplication(UObject* Subobject) override;
};

class ANetTestPawn : public APawn
{
    DECLARE_CLASS(ANetTestPawn, APawn)

public:
    ANetTestPawn();
};

class ANetTestRefuseGameMode : public AGameModeBase
{
    DECLARE_CLASS(ANetTestRefuseGameMode, AGameModeBase)

public:
    void PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage) override;
};
