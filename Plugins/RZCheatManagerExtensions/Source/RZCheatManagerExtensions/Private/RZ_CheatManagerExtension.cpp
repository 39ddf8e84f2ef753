#include "RZ_CheatManagerExtension.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_CheatManagerExtension)
    .ClassWithin<UCheatManager>();

URZ_CheatManagerExtension::URZ_CheatManagerExtension()
{
    if (!HasAnyFlags(RF_ClassDefaultObject)) return;
    TWeakObjectPtr<URZ_CheatManagerExtension> DefaultObject(this);
    UCheatManager::RegisterForOnCheatManagerCreated(FOnCheatManagerCreated::FDelegate::CreateLambda(
        [DefaultObject](UCheatManager* CheatManager)
        {
            URZ_CheatManagerExtension* Default = DefaultObject.Get();
            if (!Default || !IsValid(CheatManager)) return;
            UClass* Class = Default->GetClass();
            if (Class->HasAnyClassFlags(CLASS_Abstract)) return;
            CheatManager->AddCheatManagerExtension(NewObject<URZ_CheatManagerExtension>(CheatManager, Class));
        }));
}
