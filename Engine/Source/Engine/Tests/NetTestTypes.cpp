/*
 * Registers the net test types with reflection and defines their constructors and overrides. A
 * property crosses the network here only if its entry carries Replicated, with the condition given
 * there, while an Event entry ties the name a calling stub passes to ProcessEventWithArgs to its
 * _Implementation method, so the two names must stay equal. The PreReplication overrides supply
 * what the registration leaves open: the run-time condition of one property and the on/off state
 * of another.
 */
#include "NetTestTypes.h"

#include "Engine/World.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FNetTestItem).Super<FFastArraySerializerItem>().Property("Value", &FNetTestItem::Value);
IMPLEMENT_STRUCT(FNetTestList).Super<FFastArraySerializer>().Property("Items", &FNetTestList::Items);

IMPLEMENT_CLASS(UNetTestComponent)
    .Property("Level", &ThisClass::Level)
        .Replicated()
    .Property("Secret", &ThisClass::Secret)
        .Replicated(COND_Dynamic)
    .Event("ServerSetLevel", &ThisClass::ServerSetLevel_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"NewLevel"});

UNetTestComponent::UNetTestComponent()
{
    SetIsReplicatedByDefault(true);
}

void UNetTestComponent::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
    // Secret is registered as COND_Dynamic, which names no fixed audience, so the condition held
    // in SecretCondition is handed over here.
    DOREPDYNAMICCONDITION_INITCONDITION_FAST(UNetTestComponent, Secret, SecretCondition);
}

IMPLEMENT_CLASS(UNetTestSubObject)
    .Property("Value", &ThisClass::Value)
        .Replicated();

// Part and Kept have no Replicated entry, so setting them on the server does not send the
// pointers. ServerCheckedSpeed carries FUNC_NetValidate, and its check is registered under the
// same name plus _Validate; the check is itself no remote call, hence FUNC_None.
IMPLEMENT_CLASS(ANetTestActor)
    .Property("Health", &ThisClass::Health)
        .Replicated(COND_None, &ThisClass::OnRep_Health)
    .Property("Speed", &ThisClass::Speed)
        .Replicated()
    .Property("OwnerSecret", &ThisClass::OwnerSecret)
        .Replicated(COND_OwnerOnly)
    .Property("NotForOwner", &ThisClass::NotForOwner)
        .Replicated(COND_SkipOwner)
    .Property("InitialValue", &ThisClass::InitialValue)
        .Replicated(COND_InitialOnly)
    .Property("CustomValue", &ThisClass::CustomValue)
        .Replicated(COND_Custom)
    .Property("Target", &ThisClass::Target)
        .Replicated()
    .Property("List", &ThisClass::List)
        .Replicated()
    .Property("Part", &ThisClass::Part)
    .Property("Kept", &ThisClass::Kept)
    .Event("ServerAdd", &ThisClass::ServerAdd_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Value"})
    .Event("ServerUnreliable", &ThisClass::ServerUnreliable_Implementation, FUNC_Net | FUNC_NetServer, {"Value"})
    .Event("ServerPoint", &ThisClass::ServerPoint_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Ref"})
    .Event("ServerTag", &ThisClass::ServerTag_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Tag"})
    .Event("ServerText", &ThisClass::ServerText_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Text"})
    .Event("ClientNote", &ThisClass::ClientNote_Implementation, FUNC_Net | FUNC_NetClient | FUNC_NetReliable, {"Value"})
    .Event("MulticastPing", &ThisClass::MulticastPing_Implementation, FUNC_Net | FUNC_NetMulticast | FUNC_NetReliable, {})
    .Event("ServerSpeed", &ThisClass::ServerSpeed_Implementation, FUNC_Net | FUNC_NetServer | FUNC_NetReliable, {"Value"})
    .Event("ServerCheckedSpeed", &ThisClass::ServerCheckedSpeed_Implementation,
           FUNC_Net | FUNC_NetServer | FUNC_NetReliable | FUNC_NetValidate, {"Value"})
    .Event("ServerCheckedSpeed_Validate", &ThisClass::ServerCheckedSpeed_Validate, FUNC_None, {"Value"});

ANetTestActor::ANetTestActor()
{
    bReplicates = true;
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
    Part = CreateDefaultSubobject<UNetTestComponent>(TEXT("Part"));
}

void ANetTestActor::PreReplication(IRepChangedPropertyTracker& ChangedPropertyTracker)
{
    ++PreReplicationCount;
    // Counts down to zero as it spawns, so a value of 2 adds two actors during this call and none
    // in the next. The spawned actors start with their own counter at zero and do not spawn
    // further ones.
    for (; SpawnInPreReplication > 0; --SpawnInPreReplication) GetWorld()->SpawnActor<ANetTestActor>();
    // CustomValue is registered as COND_Custom, so this switch decides whether it is sent.
    DOREPLIFETIME_ACTIVE_OVERRIDE(ANetTestActor, CustomValue, bSendCustom);
}

void ANetTestActor::OnSubobjectCreatedFromReplication(UObject* NewSubobject)
{
    // Creations and destructions go into one array, which keeps their relative order. Storing the
    // name rather than the pointer lets the entry outlast the sub-object.
    SubobjectEvents.Add(TEXT("Created ") + NewSubobject->GetName());
}

void ANetTestActor::OnSubobjectDestroyFromReplication(UObject* Subobject)
{
    SubobjectEvents.Add(TEXT("Destroyed ") + Subobject->GetName());
}

IMPLEMENT_CLASS(ANetTestPawn);

ANetTestPawn::ANetTestPawn()
{
    RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
}

IMPLEMENT_CLASS(ANetTestRefuseGameMode);

void ANetTestRefuseGameMode::PreLogin(const FString& Options, const FString& Address, const FString& UniqueId, FString& ErrorMessage)
{
    // A non-empty ErrorMessage refuses the login. This is a substring match, so "Name=Banned2" is
    // refused too; other options leave the message as it came in.
    if (Options.Contains(TEXT("Name=Banned"))) ErrorMessage = TEXT("Banned players may not join");
}
