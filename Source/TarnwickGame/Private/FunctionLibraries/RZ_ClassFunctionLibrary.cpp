/*
 * Resolves a soft class reference at once, blocking the calling thread if the class must be
 * loaded.
 */
#include "FunctionLibraries/RZ_ClassFunctionLibrary.h"

#include "UObject/Class.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(URZ_ClassFunctionLibrary)
    .Function("LoadClass_Synchronous_DoNotOveruseThis", &ThisClass::LoadClass_Synchronous_DoNotOveruseThis, FUNC_BlueprintCallable, {"SoftClass"});

UClass* URZ_ClassFunctionLibrary::LoadClass_Synchronous_DoNotOveruseThis(const TSoftClassPtr<UObject>& SoftClass)
{
    // A class already in memory is returned without any load.
    if (UClass* Loaded = SoftClass.Get()) return Loaded;
    if (SoftClass.IsNull()) return nullptr;
    return SoftClass.LoadSynchronous();
}
