// Types made at run time (as a script host makes them): a class deriving from a native one with
// properties of its own, and a function body that overrides a native event.

#include "ReflectionTestTypes.h"

#include <gtest/gtest.h>

namespace
{
int32 GScriptHits = 0;

void ScriptReceiveHit(UObject* Context, FFrame& Stack, RESULT_DECL)
{
    const int32 Amount = *reinterpret_cast<int32*>(Stack.Locals);
    GScriptHits += Amount;
}

UClass* MakeScriptClass(const TCHAR* Name = TEXT("ScriptCrate"))
{
    UPackage* Package = CreatePackage(TEXT("/Game/Scripts/Crate"));
    UClass* Class = NewObject<UClass>(Package, Name, RF_Public | RF_Standalone);
    Class->SetSuperStruct(UTestBase::StaticClass());
    int32 Offset = TW::Reflection::AlignUp(UTestBase::StaticClass()->GetPropertiesSize(), static_cast<int32>(alignof(FString)));
    FProperty* Note = TW::Reflection::CreatePropertyFor<FString>(Class, TEXT("Note"), Offset, CPF_SaveGame);
    Class->AddCppProperty(Note);
    Offset = TW::Reflection::AlignUp(Offset + Note->GetSize(), static_cast<int32>(alignof(TArray<int32>)));
    FProperty* Values = TW::Reflection::CreatePropertyFor<TArray<int32>>(Class, TEXT("Values"), Offset, CPF_None);
    Class->AddCppProperty(Values);
    Class->SetPropertiesSize(Offset + Values->GetSize());
    Class->SetMinAlignment(std::max<int32>(UTestBase::StaticClass()->GetMinAlignment(), alignof(FString)));

    // An override of the native event, with the same parameters.
    UFunction* Override = NewObject<UFunction>(Class, TEXT("ReceiveHit"), RF_Public);
    Override->AddCppProperty(TW::Reflection::CreatePropertyFor<int32>(Override, TEXT("Amount"), 0, CPF_Parm));
    Override->ParmsSize = 4;
    Override->SetPropertiesSize(4);
    Override->FunctionFlags = FUNC_Event | FUNC_BlueprintEvent;
    Override->FinishParameters();
    Override->SetNativeFunc(&ScriptReceiveHit);
    Class->AddChildField(Override);
    Class->AddFunctionToFunctionMap(Override, Override->GetFName());
    return Class;
}
}

TEST(RuntimeTypes, ScriptClassesAddPropertiesAndOverrideEvents)
{
    UClass* Class = MakeScriptClass();
    EXPECT_FALSE(Class->IsNative());
    EXPECT_TRUE(Class->IsChildOf(UTestBase::StaticClass()));
    EXPECT_EQ(Class->GetPathName(), FString(TEXT("/Game/Scripts/Crate.ScriptCrate")));
    TArray<UClass*> Derived;
    GetDerivedClasses(UTestBase::StaticClass(), Derived);
    EXPECT_TRUE(Derived.Contains(Class));

    // Defaults: the native constructor's values, and the script properties from the class default.
    UObject* CDO = Class->GetDefaultObject();
    ASSERT_NE(CDO, nullptr);
    FProperty* Note = Class->FindPropertyByName(TEXT("Note"));
    *Note->ContainerPtrToValuePtr<FString>(CDO) = TEXT("default note");
    UTestBase* Obj = NewObject<UTestBase>(GetTransientPackage(), Class);
    ASSERT_NE(Obj, nullptr);
    EXPECT_EQ(Obj->Health, 100);
    EXPECT_EQ(*Note->ContainerPtrToValuePtr<FString>(Obj), FString(TEXT("default note")));
    FProperty* Values = Class->FindPropertyByName(TEXT("Values"));
    Values->ContainerPtrToValuePtr<TArray<int32>>(Obj)->Add(5);

    // The event runs the script body instead of the native default.
    GScriptHits = 0;
    Obj->ReceiveHit(7);
    EXPECT_EQ(GScriptHits, 7);
    EXPECT_EQ(Obj->Health, 100);
    UTestBase* Native = NewObject<UTestBase>();
    Native->ReceiveHit(7);
    EXPECT_EQ(Native->Health, 93);

    // Collected like any object; the script properties are destroyed with it.
    const TWeakObjectPtr<UTestBase> Weak(Obj);
    CollectGarbage();
    EXPECT_FALSE(Weak.IsValid());
}

// A class made at run time, its default object and an instance become garbage in the same collection:
// every instance is released through its class, so the class must be released after them (under the
// address sanitizer, releasing it first is a use after free).
TEST(RuntimeTypes, AClassDyingWithItsInstancesIsReleasedAfterThem)
{
    UClass* Class = MakeScriptClass(TEXT("ShortLivedScriptCrate"));
    ASSERT_NE(Class, nullptr);
    ASSERT_NE(Class->GetDefaultObject(), nullptr);
    UTestBase* Obj = NewObject<UTestBase>(GetTransientPackage(), Class);
    ASSERT_NE(Obj, nullptr);
    Class->FindPropertyByName(TEXT("Values"))->ContainerPtrToValuePtr<TArray<int32>>(Obj)->Add(5);
    const TWeakObjectPtr<UClass> WeakClass(Class);
    const TWeakObjectPtr<UTestBase> WeakObj(Obj);

    Class->ClearFlags(RF_Standalone);
    Class->MarkAsGarbage();
    Class->GetDefaultObject()->MarkAsGarbage();
    Obj->MarkAsGarbage();
    CollectGarbage();
    EXPECT_FALSE(WeakObj.IsValid());
    EXPECT_FALSE(WeakClass.IsValid());
}
