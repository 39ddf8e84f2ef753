/*
 * Each class's default object listens for cheat managers and answers by adding an instance of its
 * own class, so deriving a class is enough to have it added.
 */
#include "RZ_CheatManagerExtension.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CheatManagerExtension)
    .ClassWithin<UCheatManager>();

URZ_CheatManagerExtension::URZ_CheatManagerExtension()
{
    if (!HasAnyFlags(RF_ClassDefaultObject)) return;
    // Held weakly so that the handler does not keep the object alive; once it is gone, Get() gives
    // null and AddInstanceTo returns.
    TWeakObjectPtr<URZ_CheatManagerExtension> DefaultObject(this);
    CreationHandle = UCheatManager::RegisterForOnCheatManagerCreated(
        FOnCheatManagerCreated::FDelegate::CreateLambda([DefaultObject](UCheatManager* CheatManager) { AddInstanceTo(DefaultObject.Get(), CheatManager); }));
}

void URZ_CheatManagerExtension::BeginDestroy()
{
    if (CreationHandle.IsValid())
    {
        UCheatManager::UnregisterFromOnCheatManagerCreated(CreationHandle);
        CreationHandle.Reset();
    }
    Super::BeginDestroy();
}

void URZ_CheatManagerExtension::AddInstanceTo(const URZ_CheatManagerExtension* Default, UCheatManager* CheatManager)
{
    if (!Default || !IsValid(CheatManager)) return;
    UClass* Class = Default->GetClass();
    if (Class->HasAnyClassFlags(CLASS_Abstract | CLASS_NewerVersionExists)) return;
    // A default object that is no longer its class's own (the class got a new one) is stale.
    if (Class->GetDefaultObject(false) != Default) return;
    for (const UCheatManagerExtension* Existing : CheatManager->CheatManagerExtensions)
    {
        // Compares exact classes: an instance of a derived class must not stop its base from
        // getting one too.
        if (Existing && Existing->GetClass() == Class) return;
    }
    CheatManager->AddCheatManagerExtension(NewObject<URZ_CheatManagerExtension>(CheatManager, Class));
}
