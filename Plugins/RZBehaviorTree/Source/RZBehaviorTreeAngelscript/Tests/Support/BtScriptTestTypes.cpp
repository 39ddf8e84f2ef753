/*
 * Collects what test scripts hand back, in a static list that lasts until Clear. Keep roots each
 * object and Clear unroots it, so the two must stay paired; null is recorded too, which keeps the
 * count of calls right.
 */
#include "BtScriptTestTypes.h"

#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

IMPLEMENT_CLASS(UBtBuilderScriptTestLibrary)
    .Function("Keep", &ThisClass::Keep, FUNC_BlueprintCallable | FUNC_Static, {"Object"})
    .Function("GetHolder", &ThisClass::GetHolder, FUNC_BlueprintCallable | FUNC_Static);

namespace
{
UObject*& Holder()
{
    static UObject* Object = nullptr;
    return Object;
}
}

TArray<UObject*>& UBtBuilderScriptTestLibrary::Kept()
{
    static TArray<UObject*> Objects;
    return Objects;
}

void UBtBuilderScriptTestLibrary::Keep(UObject* Object)
{
    if (Object) Object->AddToRoot();
    Kept().Add(Object);
}

UObject* UBtBuilderScriptTestLibrary::GetHolder()
{
    // Created on first use and rooted for good; Clear does not release it.
    if (!Holder())
    {
        Holder() = NewObject<UBtBuilderScriptTestLibrary>(GetTransientPackage());
        Holder()->AddToRoot();
    }
    return Holder();
}

void UBtBuilderScriptTestLibrary::Clear()
{
    for (UObject* Object : Kept())
    {
        if (Object) Object->RemoveFromRoot();
    }
    Kept().Reset();
}
