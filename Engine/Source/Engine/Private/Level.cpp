#include "Engine/Level.h"

#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/WorldSettings.h"

IMPLEMENT_CLASS(ULevel)
    .CastFlags(CASTCLASS_ULevel)
    .Property("Actors", &ThisClass::Actors, CPF_Transient)
    .Property("OwningWorld", &ThisClass::OwningWorld, CPF_Transient)
    .Property("WorldSettings", &ThisClass::WorldSettings, CPF_Transient);

ULevel::~ULevel()
{
    UnregisterAllTickFunctions();
}

UWorld* ULevel::GetWorld() const
{
    return OwningWorld;
}

bool ULevel::IsPersistentLevel() const
{
    return OwningWorld && OwningWorld->PersistentLevel == this;
}

void ULevel::BeginDestroy()
{
    UnregisterAllTickFunctions();
    Super::BeginDestroy();
}

void ULevel::AddTickFunction(FTickFunction* Function)
{
    Function->RegistrationSerial = NextTickSerial++;
    TickFunctions.Add(Function);
}

void ULevel::RemoveTickFunction(FTickFunction* Function)
{
    TickFunctions.RemoveSingle(Function);
}

void ULevel::UnregisterAllTickFunctions()
{
    for (FTickFunction* Function : TickFunctions)
    {
        Function->RegisteredLevel = nullptr;
    }
    TickFunctions.Empty();
}

void ULevel::AddActor(AActor* Actor)
{
    ActorIndexHints.Add(Actor, Actors.Add(Actor));
}

int32 ULevel::FindActorIndex(const AActor* Actor)
{
    if (const int32* Hint = ActorIndexHints.Find(Actor))
    {
        // Ordered removals before it moved it towards the front by as many places.
        for (int32 Index = FMath::Min(*Hint, Actors.Num() - 1); Index >= 0; --Index)
        {
            if (Actors[Index] == Actor)
            {
                ActorIndexHints.Add(Actor, Index);
                return Index;
            }
            if (*Hint - Index > 64)
            {
                break;
            }
        }
    }
    for (int32 Index = Actors.Num() - 1; Index >= 0; --Index)
    {
        if (Actors[Index] == Actor)
        {
            ActorIndexHints.Add(Actor, Index);
            return Index;
        }
    }
    return INDEX_NONE;
}

bool ULevel::RemoveActor(AActor* Actor, bool bKeepOrder)
{
    const int32 Index = FindActorIndex(Actor);
    ActorIndexHints.Remove(Actor);
    if (Index == INDEX_NONE)
    {
        return false;
    }
    if (bKeepOrder || Index == Actors.Num() - 1)
    {
        Actors.RemoveAt(Index);
        return true;
    }
    Actors.RemoveAtSwap(Index);
    ActorIndexHints.Add(Actors[Index].Get(), Index);
    return true;
}
