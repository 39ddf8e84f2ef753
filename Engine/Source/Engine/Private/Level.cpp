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
