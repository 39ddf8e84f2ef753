// Objects: creation, names, paths, lookup, classes, enums, functions.

#include "ReflectionTestTypes.h"
#include "Logging/LogCapture.h"
#include "Misc/OutputDevice.h"
#include "UObject/GarbageCollection.h"

#include <gtest/gtest.h>

TEST(Objects, NewObjectCopiesTheTemplateOverTheClassDefaults)
{
    UTestDerived* FromDefaults = NewObject<UTestDerived>();
    EXPECT_EQ(FromDefaults->Health, 150);
    UTestDerived* Template = NewObject<UTestDerived>();
    Template->Health = 7;
    Template->Title = TEXT("Templated");
    Template->Speed = 9.f;
    // The last argument is the template. Its values 7, Templated and 9 replace those of the class
    // default object, whose Health of 150 was seen above.
    UTestDerived* FromTemplate = NewObject<UTestDerived>(GetTransientPackage(), UTestDerived::StaticClass(), NAME_None, RF_NoFlags, Template);
    EXPECT_EQ(FromTemplate->Health, 7);
    EXPECT_EQ(FromTemplate->Title, FString(TEXT("Templated")));
    EXPECT_EQ(FromTemplate->Speed, 9.f);
    // Changing the class default object changes later objects.
    UTestDerived* CDO = GetMutableDefault<UTestDerived>();
    EXPECT_TRUE(CDO->HasAnyFlags(RF_ClassDefaultObject));
    EXPECT_EQ(CDO->GetFName(), FName(TEXT("Default__TestDerived")));
    CDO->Title = TEXT("Changed default");
    EXPECT_EQ(NewObject<UTestDerived>()->Title, FString(TEXT("Changed default")));
    // The class default object outlives this test and later objects copy from it, so the title has
    // to be put back.
    CDO->Title = TEXT("Base");
}

TEST(Objects, AbstractClassesAndWrongOutersAreRefused)
{
    FLogCapture Capture;
    // Refusal means a null result and a logged error, so callers that might pass an abstract class
    // have to check the pointer.
    EXPECT_EQ(NewObject<UTestAbstract>(), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("abstract"), ELogVerbosity::Error));
    EXPECT_TRUE(UTestAbstract::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_FALSE(UTestDerived::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    // A class that must live in another class's objects.
    EXPECT_EQ(NewObject<UTestWithin>(), nullptr);
    UTestOwner* Owner = NewObject<UTestOwner>();
    EXPECT_NE(NewObject<UTestWithin>(Owner), nullptr);
    // A name held by a live object of the same outer.
    UPackage* Package = CreatePackage(TEXT("/Game/Tests/Refusals"));
    ASSERT_NE(NewObject<UTestBase>(Package, TEXT("Taken")), nullptr);
    // Asking for a taken name neither returns the existing object nor replaces it.
    EXPECT_EQ(NewObject<UTestBase>(Package, TEXT("Taken")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("the name is taken"), ELogVerbosity::Error));
}

TEST(Objects, UniqueNamesAndGarbageNamesAreReleased)
{
    UPackage* Package = CreatePackage(TEXT("/Game/Tests/Names"));
    UTestBase* A = NewObject<UTestBase>(Package);
    UTestBase* B = NewObject<UTestBase>(Package);
    // A name made up by the system is the class name without its U prefix, an underscore and a
    // suffix that differs between the two objects.
    EXPECT_TRUE(A->GetName().StartsWith(TEXT("TestBase_")));
    EXPECT_NE(A->GetFName(), B->GetFName());
    UTestBase* Named = NewObject<UTestBase>(Package, TEXT("Reused"));
    // No collection runs in this test, so the marked object still exists when its name is asked
    // for again. The name has to pass to the new object anyway, and the old one ends up under
    // another name, so that a lookup has one answer.
    Named->MarkAsGarbage();
    UTestBase* Again = NewObject<UTestBase>(Package, TEXT("Reused"));
    ASSERT_NE(Again, nullptr);
    EXPECT_EQ(StaticFindObjectFast(nullptr, Package, TEXT("Reused")), Again);
    EXPECT_NE(Named->GetFName(), FName(TEXT("Reused")));
}

TEST(Objects, PathNamesAndLookup)
{
    // Reflected names drop the U of classes and the F of structs, but enums keep their E.
    EXPECT_EQ(UTestAllKinds::StaticClass()->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.TestAllKinds")));
    EXPECT_EQ(UObject::StaticClass()->GetPathName(), FString(TEXT("/Script/CoreUObject.Object")));
    EXPECT_EQ(FTestInner::StaticStruct()->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.TestInner")));
    EXPECT_EQ(StaticEnum<ETestColor>()->GetPathName(), FString(TEXT("/Script/CoreUObjectTests.ETestColor")));
    // A function lives inside its class, which is the top object of the package, so a colon
    // separates the two.
    EXPECT_EQ(UTestBase::StaticClass()->FindFunctionByName(TEXT("AddNumbers"))->GetPathName(),
              FString(TEXT("/Script/CoreUObjectTests.TestBase:AddNumbers")));

    UPackage* Package = CreatePackage(TEXT("/Game/Maps/Level"));
    UTestOwner* Asset = NewObject<UTestOwner>(Package, TEXT("Level"));
    UTestBase* Sub = NewObject<UTestBase>(Asset, TEXT("Crate"));
    UTestBase* Deeper = NewObject<UTestBase>(Sub, TEXT("Lid"));
    // The separators depend on depth: a dot after the package, a colon after the top object, and
    // dots again below that. Lid in Crate in Level therefore gives Level.Level:Crate.Lid after the
    // folder part.
    EXPECT_EQ(Asset->GetPathName(), FString(TEXT("/Game/Maps/Level.Level")));
    EXPECT_EQ(Sub->GetPathName(), FString(TEXT("/Game/Maps/Level.Level:Crate")));
    EXPECT_EQ(Deeper->GetPathName(), FString(TEXT("/Game/Maps/Level.Level:Crate.Lid")));
    EXPECT_EQ(Deeper->GetFullName(), FString(TEXT("TestBase /Game/Maps/Level.Level:Crate.Lid")));
    // With a stop object the path starts below it, and the result can be looked up again relative
    // to that object, as done further down.
    EXPECT_EQ(Deeper->GetPathName(Asset), FString(TEXT("Crate.Lid")));
    EXPECT_EQ(Deeper->GetOutermost(), Package);
    EXPECT_EQ(Deeper->GetTypedOuter<UTestOwner>(), Asset);
    // GetOutermost goes up to the package, while GetOutermostObject stops one step earlier, at the
    // object directly inside it.
    EXPECT_EQ(Deeper->GetOutermostObject(), Asset);
    EXPECT_TRUE(Deeper->IsIn(Asset));

    EXPECT_EQ(StaticFindObjectFast(UTestBase::StaticClass(), Asset, TEXT("Crate")), Sub);
    // The class argument accepts the class itself and its subclasses. Crate is a UTestBase, so
    // asking for the more derived class finds nothing.
    EXPECT_EQ(StaticFindObjectFast(UTestDerived::StaticClass(), Asset, TEXT("Crate")), nullptr);
    // The closing true demands the exact class, so a UTestBase no longer passes as a UObject.
    EXPECT_EQ(StaticFindObjectFast(UObject::StaticClass(), Asset, TEXT("Crate"), true), nullptr);
    EXPECT_EQ(FindObject<UTestBase>(nullptr, TEXT("/Game/Maps/Level.Level:Crate.Lid")), Deeper);
    // Lookup is more lenient than the path it prints: a dot is accepted where GetPathName writes
    // the colon.
    EXPECT_EQ(FindObject<UTestBase>(nullptr, TEXT("/Game/Maps/Level.Level.Crate.Lid")), Deeper);
    EXPECT_EQ(FindObject<UTestBase>(Asset, TEXT("Crate.Lid")), Deeper);
    EXPECT_EQ(FindObject<UClass>(nullptr, TEXT("/Script/CoreUObjectTests.TestDerived")), UTestDerived::StaticClass());
    // The form with a class in front and the path in quotes is also understood; the decoration is
    // removed before the search.
    EXPECT_EQ(StaticFindObject(UClass::StaticClass(), nullptr, TEXT("/Script/CoreUObject.Class'/Script/CoreUObjectTests.TestBase'")),
              UTestBase::StaticClass());
    EXPECT_EQ(FindObject<UTestBase>(nullptr, TEXT("/Game/Maps/Level.Level:Nope")), nullptr);
    EXPECT_EQ(FindObject<UTestBase>(nullptr, TEXT("")), nullptr);
    EXPECT_EQ(GetTransientPackage()->GetName(), FString(TEXT("/Engine/Transient")));
    UTestBase* Public = NewObject<UTestBase>(Package, TEXT("PublicAsset"), RF_Public);
    // RF_Public alone does not make an asset. The public object in a game package counts, while
    // the one there without the flag and the public one made with a null outer do not.
    EXPECT_TRUE(Public->IsAsset());
    EXPECT_FALSE(Asset->IsAsset());
    EXPECT_FALSE(NewObject<UTestBase>(nullptr, NAME_None, RF_Public)->IsAsset());
    EXPECT_FALSE(UTestBase::StaticClass()->IsAsset());
    const UObject* ConstSub = Sub;
    const UTestBase* ConstCast = Cast<UTestBase>(ConstSub);
    EXPECT_EQ(ConstCast, Sub);
    // Creating a package under an existing name returns the package already there, so callers need
    // not look first.
    EXPECT_EQ(CreatePackage(TEXT("/Game/Maps/Level")), Package);
}

TEST(Objects, LoadObjectAsksTheAssetLoaderWhenNotInMemory)
{
    int32 Asked = 0;
    const int32 Hook = AddAssetLoaderHook(
        [&Asked](UClass* Class, const FString& Path) -> UObject*
        {
            // Counts the requests that get past the search in memory.
            ++Asked;
            if (Path != TEXT("/Game/Data/Loaded.Loaded")) return nullptr;
            UPackage* Package = CreatePackage(TEXT("/Game/Data/Loaded"));
            // The object is made under exactly the path that was asked for, so the next load finds
            // it in memory without the hook.
            return NewObject<UTestBase>(Package, TEXT("Loaded"));
        });
    UTestBase* Loaded = LoadObject<UTestBase>(nullptr, TEXT("/Game/Data/Loaded.Loaded"));
    ASSERT_NE(Loaded, nullptr);
    EXPECT_EQ(LoadObject<UTestBase>(nullptr, TEXT("/Game/Data/Loaded.Loaded")), Loaded);
    // Two loads but one request: the second was answered from memory.
    EXPECT_EQ(Asked, 1);
    EXPECT_EQ(LoadObject<UTestBase>(nullptr, TEXT("/Game/Data/Missing.Missing")), nullptr);
    // The hook holds a reference to the local counter, so it must be removed before this function
    // returns. After that, a load of something unknown fails without asking, and the count stays
    // at 2, one for Loaded and one for Missing.
    RemoveAssetLoaderHook(Hook);
    EXPECT_EQ(LoadObject<UTestBase>(nullptr, TEXT("/Game/Data/Other.Other")), nullptr);
    EXPECT_EQ(Asked, 2);
}

TEST(Objects, RenameMovesNameAndOuter)
{
    UPackage* P1 = CreatePackage(TEXT("/Game/Tests/RenameA"));
    UPackage* P2 = CreatePackage(TEXT("/Game/Tests/RenameB"));
    UTestBase* O = NewObject<UTestBase>(P1, TEXT("Thing"));
    NewObject<UTestBase>(P2, TEXT("Taken"));
    // Name and outer change in one call, and the old key in the first package is given up at once.
    EXPECT_TRUE(O->Rename(TEXT("Moved"), P2));
    EXPECT_EQ(O->GetOuter(), P2);
    EXPECT_EQ(StaticFindObjectFast(nullptr, P2, TEXT("Moved")), O);
    EXPECT_EQ(StaticFindObjectFast(nullptr, P1, TEXT("Thing")), nullptr);
    FLogCapture Capture;
    // No outer is given, so the object stays in the second package, where Taken is already in use.
    EXPECT_FALSE(O->Rename(TEXT("Taken")));
    // An object inside itself would make the chain of outers a loop, and walks up to the package
    // would not end.
    EXPECT_FALSE(O->Rename(nullptr, O));
    // A refused rename leaves the object as it was.
    EXPECT_EQ(O->GetFName(), FName(TEXT("Moved")));
}

TEST(Classes, IsAIsChildOfAndDerivedClasses)
{
    UTestDerived* D = NewObject<UTestDerived>();
    EXPECT_TRUE(D->IsA<UTestBase>());
    EXPECT_TRUE(D->IsA(UObject::StaticClass()));
    EXPECT_FALSE(D->IsA<UTestOwner>());
    EXPECT_EQ(Cast<UTestBase>(D), D);
    EXPECT_EQ(Cast<UTestOwner>(D), nullptr);
    // ExactCast wants the very class and rejects subclasses, unlike Cast above.
    EXPECT_EQ(ExactCast<UTestBase>(D), nullptr);
    EXPECT_EQ(Cast<UTestBase>(static_cast<UObject*>(nullptr)), nullptr);
    EXPECT_TRUE(UTestDeprecated::StaticClass()->IsChildOf(UTestBase::StaticClass()));
    EXPECT_FALSE(UTestBase::StaticClass()->IsChildOf(UTestDerived::StaticClass()));
    EXPECT_EQ(UTestDerived::StaticClass()->GetSuperClass(), UTestBase::StaticClass());
    EXPECT_EQ(UObject::StaticClass()->GetSuperClass(), nullptr);
    // The class of UClass is UClass itself, so following GetClass upwards ends here and never
    // reaches null.
    EXPECT_EQ(UClass::StaticClass()->GetClass(), UClass::StaticClass());
    EXPECT_TRUE(UTestBase::StaticClass()->IsNative());

    TArray<UClass*> Derived;
    GetDerivedClasses(UTestBase::StaticClass(), Derived);
    EXPECT_TRUE(Derived.Contains(UTestDerived::StaticClass()));
    EXPECT_TRUE(Derived.Contains(UTestAbstract::StaticClass()));
    EXPECT_TRUE(Derived.Contains(UTestDeprecated::StaticClass()));
    TArray<UClass*> Direct;
    // With false just the immediate children are listed. UTestDeprecated was in the full list but
    // is missing here, so it derives from UTestBase through another class.
    GetDerivedClasses(UTestBase::StaticClass(), Direct, false);
    EXPECT_FALSE(Direct.Contains(UTestDeprecated::StaticClass()));

    // All loaded classes, with their flags.
    int32 Found = 0;
    for (TObjectIterator<UClass> It; It; ++It)
    {
        // The iterator walks all loaded classes, so the filter keeps the native ones strictly
        // below UTestBase. Without the native check, classes created at run time under UTestBase
        // would change the count.
        if (!It->IsNative() || !It->IsChildOf(UTestBase::StaticClass()) || *It == UTestBase::StaticClass()) continue;
        ++Found;
        if (*It == UTestDeprecated::StaticClass())
        {
            EXPECT_TRUE(It->HasAnyClassFlags(CLASS_Deprecated));
        }
    }
    // These are UTestDerived, UTestAbstract and UTestDeprecated. A new native subclass of
    // UTestBase in the test program changes this number.
    EXPECT_EQ(Found, 3);
    EXPECT_TRUE(UTestConfig::StaticClass()->HasAnyClassFlags(CLASS_Config));
    EXPECT_EQ(UTestConfig::StaticClass()->GetConfigName(), FString(TEXT("Game")));
    EXPECT_EQ(UTestWithin::StaticClass()->ClassWithin, UTestOwner::StaticClass());
    EXPECT_EQ(UTestAllKinds::StaticClass()->GetPrefixCPP(), FString(TEXT("U")));
}

TEST(Classes, NativeInterfaces)
{
    UTestAllKinds* O = NewObject<UTestAllKinds>();
    EXPECT_TRUE(O->GetClass()->ImplementsInterface(UTestInterface::StaticClass()));
    ITestInterface* I = Cast<ITestInterface>(O);
    ASSERT_NE(I, nullptr);
    EXPECT_EQ(I->Answer(), 42);
    // An interface base can sit at another address than the object itself. Cast therefore has to
    // return the same adjusted pointer as the compiler's own conversion, and has to undo the
    // adjustment on the way back to the object.
    EXPECT_EQ(static_cast<ITestInterface*>(O), I);
    EXPECT_EQ(Cast<ITestInterface>(NewObject<UTestBase>()), nullptr);
    EXPECT_EQ(Cast<UTestAllKinds>(I), O);
    TScriptInterface<ITestInterface> Script(O);
    EXPECT_EQ(Script.GetObject(), O);
    EXPECT_EQ(Script->Answer(), 42);
}

TEST(Enums, NamesValuesAndForms)
{
    UEnum* Color = StaticEnum<ETestColor>();
    ASSERT_NE(Color, nullptr);
    EXPECT_EQ(Color->GetCppForm(), UEnum::ECppForm::EnumClass);
    EXPECT_EQ(Color->NumEnums(), 4); // with the generated ETestColor_MAX
    // The full name carries the enum's scope, while the string form gives the short name. Values
    // may have gaps: 3 lies between Green at 1 and Blue at 5 and gives an empty string.
    EXPECT_EQ(Color->GetNameByValue(5), FName(TEXT("ETestColor::Blue")));
    EXPECT_EQ(Color->GetNameStringByValue(5), FString(TEXT("Blue")));
    EXPECT_EQ(Color->GetNameStringByValue(3), FString());
    EXPECT_EQ(Color->GetValueByNameString(TEXT("Green")), 1);
    EXPECT_EQ(Color->GetValueByNameString(TEXT("ETestColor::Green")), 1);
    EXPECT_EQ(Color->GetValueByNameString(TEXT("Purple")), INDEX_NONE);
    // Azure is the authored name of Blue and is matched just when the flag asks for it; otherwise
    // it is as unknown as Purple.
    EXPECT_EQ(Color->GetValueByNameString(TEXT("Azure")), INDEX_NONE);
    EXPECT_EQ(Color->GetValueByNameString(TEXT("Azure"), UEnum::EGetByNameFlags::CheckAuthoredName), 5);
    EXPECT_EQ(Color->GetDisplayNameStringByValue(1), FString(TEXT("Verdant")));
    // Without a display name of its own, an enumerator shows its plain name; Green has one,
    // Verdant.
    EXPECT_EQ(Color->GetDisplayNameStringByValue(0), FString(TEXT("Red")));
    // The generated last entry is one above the highest value, 5 + 1 = 6. Its index is 3, so index
    // and value must not be mixed up.
    EXPECT_EQ(Color->GetMaxEnumValue(), 6);
    EXPECT_EQ(Color->GetNameStringByIndex(3), FString(TEXT("ETestColor_MAX")));
    EXPECT_EQ(UEnum::GetValueAsString(ETestColor::Green), FString(TEXT("ETestColor::Green")));

    UEnum* Plain = StaticEnum<ETestPlain>();
    EXPECT_EQ(Plain->GetCppForm(), UEnum::ECppForm::Regular);
    // Enumerators of a plain enum are not scoped, so their names stand without the enum's name in
    // front.
    EXPECT_EQ(Plain->GetNameByValue(1), FName(TEXT("TP_Second")));
    EXPECT_EQ(Plain->GetNameByIndex(2), FName(TEXT("ETestPlain_MAX")));
    UEnum* Space = StaticEnum<ETestSpace::Type>();
    // For an enum wrapped in a namespace the reflected name is that of the namespace, not the
    // inner Type.
    EXPECT_EQ(Space->GetName(), FString(TEXT("ETestSpace")));
    EXPECT_EQ(Space->GetCppForm(), UEnum::ECppForm::Namespaced);
    EXPECT_EQ(Space->GetNameByValue(1), FName(TEXT("ETestSpace::Beta")));
    EXPECT_EQ(Space->GetValueByNameString(TEXT("Beta")), 1);
}

TEST(Functions, ReflectedParametersAndLayout)
{
    UFunction* Add = UTestBase::StaticClass()->FindFunctionByName(TEXT("AddNumbers"));
    ASSERT_NE(Add, nullptr);
    EXPECT_TRUE(Add->HasAllFunctionFlags(FUNC_Native | FUNC_BlueprintCallable | FUNC_Exec | FUNC_Public));
    // The return value counts as a parameter: A, B and ReturnValue make three, and three int32 of
    // 4 bytes fill 12 bytes.
    EXPECT_EQ(Add->NumParms, 3);
    EXPECT_EQ(Add->ParmsSize, 12);
    FProperty* Ret = Add->GetReturnProperty();
    ASSERT_NE(Ret, nullptr);
    EXPECT_EQ(Ret->GetName(), FString(TEXT("ReturnValue")));
    EXPECT_TRUE(Ret->HasAllPropertyFlags(CPF_Parm | CPF_OutParm | CPF_ReturnParm));
    // Defaults are kept as text and have to be parsed before use.
    EXPECT_EQ(Add->GetParameterDefault(TEXT("B")), FString(TEXT("10")));
    UFunction* SetTitle = UTestBase::StaticClass()->FindFunctionByName(TEXT("SetTitle"));
    FProperty* NewTitle = SetTitle->FindPropertyByName(TEXT("NewTitle"));
    // A const reference is marked as a reference but is input, whereas InOut below is also marked
    // as output because the function writes to it.
    EXPECT_TRUE(NewTitle->HasAllPropertyFlags(CPF_Parm | CPF_ConstParm | CPF_ReferenceParm));
    UFunction* Scale = UTestBase::StaticClass()->FindFunctionByName(TEXT("Scale"));
    EXPECT_TRUE(Scale->FindPropertyByName(TEXT("InOut"))->HasAllPropertyFlags(CPF_OutParm | CPF_ReferenceParm));
    EXPECT_TRUE(Scale->HasAnyFunctionFlags(FUNC_HasOutParms));
    EXPECT_TRUE(UTestBase::StaticClass()->FindFunctionByName(TEXT("Describe"))->HasAnyFunctionFlags(FUNC_Const));
    EXPECT_TRUE(UTestBase::StaticClass()->FindFunctionByName(TEXT("Twice"))->HasAnyFunctionFlags(FUNC_Static));
    UFunction* Hit = UTestBase::StaticClass()->FindFunctionByName(TEXT("ReceiveHit"));
    EXPECT_TRUE(Hit->HasAllFunctionFlags(FUNC_Event | FUNC_BlueprintEvent));
    // Inherited through the class hierarchy.
    EXPECT_EQ(UTestDerived::StaticClass()->FindFunctionByName(TEXT("AddNumbers")), Add);
    EXPECT_EQ(UTestDerived::StaticClass()->FindFunctionByName(TEXT("AddNumbers"), EIncludeSuperFlag::ExcludeSuper), nullptr);
    int32 Count = 0;
    for (TFieldIterator<UFunction> It(UTestBase::StaticClass()); It; ++It) ++Count;
    // A lower bound, so adding functions to the class does not break the test.
    EXPECT_GE(Count, 7);
}

TEST(Functions, CallWithParameterBuffer)
{
    UTestBase* O = NewObject<UTestBase>();
    UFunction* Add = O->FindFunction(TEXT("AddNumbers"));
    // Must match the function's parameter layout exactly: inputs in declaration order, then the
    // return value, at offsets 0, 4 and 8. ProcessEvent is handed just an address, and the result
    // is written back into this buffer.
    struct
    {
        int32 A;
        int32 B;
        int32 ReturnValue;
    } Parms{2, 40, 0};
    O->ProcessEvent(Add, &Parms);
    EXPECT_EQ(Parms.ReturnValue, 42);

    EXPECT_EQ(ProcessEventWithArgs<int32>(O, TEXT("AddNumbers"), 5, 6), 11);
    int32 Value = 10;
    // The reference parameter is copied back into the caller's variable after the call: 10 * 2.5 =
    // 25.
    ProcessEventWithArgs(O, TEXT("Scale"), 2.5f, Value);
    EXPECT_EQ(Value, 25);
    EXPECT_EQ(ProcessEventWithArgs<FString>(O, TEXT("Describe")), FString(TEXT("Base:100")));
    EXPECT_EQ(ProcessEventWithArgs<int32>(O, TEXT("Twice"), 21), 42);
    // A double converts to the int32 parameter, as in C++; a text is refused, not misread.
    EXPECT_EQ(ProcessEventWithArgs<int32>(O, TEXT("AddNumbers"), 5.0, 6), 11);
    FLogCapture Capture;
    // The returned object also tells how the call went, so a refused call can be told from one
    // that returned some number.
    EXPECT_EQ(ProcessEventWithArgs<int32>(O, TEXT("AddNumbers"), FString(TEXT("5")), 6).GetResult(), EReflectedCallResult::WrongArgumentType);
    EXPECT_TRUE(Capture.Contains(TEXT("does not have the type"), ELogVerbosity::Error));
    // Events run their native default.
    O->ReceiveHit(30);
    // Health starts at 100, and the hit takes 30.
    EXPECT_EQ(O->Health, 70);
}

TEST(Functions, CallByNameWithTextArguments)
{
    UTestBase* O = NewObject<UTestBase>();
    FStringOutputDevice Ar;
    // The result tells whether the call was made, not what the function returned; the Calls
    // counter shows that it ran.
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("AddNumbers 4 5"), Ar, nullptr));
    EXPECT_EQ(O->Calls, 1);
    // A text parameter at the end takes the rest of the line, spaces included. Surrounding quotes
    // are removed, as the next call shows.
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("SetTitle A title with spaces"), Ar, nullptr));
    EXPECT_EQ(O->Title, FString(TEXT("A title with spaces")));
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("SetTitle \"Quoted\""), Ar, nullptr));
    EXPECT_EQ(O->Title, FString(TEXT("Quoted")));
    // The second argument is left out and its default applies: 100 - 10 = 90. With True given
    // below, Health drops to 0 although the amount is 1.
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("Damage 10"), Ar, nullptr));
    EXPECT_EQ(O->Health, 90);
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("Damage 1 True"), Ar, nullptr));
    EXPECT_EQ(O->Health, 0);
    // Not exec, unknown, or a bad argument.
    EXPECT_FALSE(O->CallFunctionByNameWithArguments(TEXT("Describe"), Ar, nullptr));
    // The closing true lifts the requirement that the function be marked exec, which made the same
    // call fail just above.
    EXPECT_TRUE(O->CallFunctionByNameWithArguments(TEXT("Describe"), Ar, nullptr, true));
    EXPECT_FALSE(O->CallFunctionByNameWithArguments(TEXT("NoSuchFunction 1"), Ar, nullptr));
    EXPECT_FALSE(O->CallFunctionByNameWithArguments(TEXT("Damage lots"), Ar, nullptr));
    // The complaint about the argument goes to the output device that was passed in.
    EXPECT_TRUE(Ar.Contains(TEXT("bad value")));
}

TEST(Functions, ReplicatedPropertyKeepsConditionAndNotify)
{
    FProperty* Rep = UTestBase::StaticClass()->FindPropertyByName(TEXT("RepValue"));
    ASSERT_NE(Rep, nullptr);
    EXPECT_TRUE(Rep->HasAllPropertyFlags(CPF_Net | CPF_RepNotify));
    EXPECT_EQ(Rep->RepCondition, COND_InitialOnly);
    EXPECT_EQ(Rep->RepNotifyFunc, FName(TEXT("OnRep_RepValue")));
    UTestBase* O = NewObject<UTestBase>();
    // The notify function is found by the name stored in the property and receives the old value
    // as its argument, here 17.
    ProcessEventWithArgs(O, Rep->RepNotifyFunc, 17);
    EXPECT_EQ(O->LastRepOld, 17);
}

TEST(Objects, DefaultSubobjectsFollowTheirTemplates)
{
    UTestOwner* Default = GetMutableDefault<UTestOwner>();
    ASSERT_NE(Default->Part, nullptr);
    // The sub-object of the class default object is itself a template for the sub-objects of later
    // instances.
    EXPECT_TRUE(Default->Part->HasAnyFlags(RF_DefaultSubObject | RF_ArchetypeObject));
    UTestOwner* A = NewObject<UTestOwner>();
    ASSERT_NE(A->Part, nullptr);
    EXPECT_NE(A->Part, Default->Part);
    EXPECT_EQ(A->Part->GetOuter(), A);
    EXPECT_TRUE(A->Part->IsDefaultSubobject());
    A->Part->Health = 3;
    // The template's Part must not be taken over as a pointer, or both owners would share one
    // object. B gets its own Part, and the values, Health 3 among them, are copied into it.
    UTestOwner* B = NewObject<UTestOwner>(GetTransientPackage(), UTestOwner::StaticClass(), NAME_None, RF_NoFlags, A);
    ASSERT_NE(B->Part, nullptr);
    EXPECT_NE(B->Part, A->Part);
    EXPECT_EQ(B->Part->GetOuter(), B);
    EXPECT_EQ(B->Part->Health, 3);
}

TEST(Objects, ConstructorSettingsOnDefaultSubobjectsSurviveConstruction)
{
    // The subclass's constructor tunes the sub-object its parent's constructor made.
    const UTestTunedOwner* Default = GetDefault<UTestTunedOwner>();
    ASSERT_NE(Default->Part, nullptr);
    EXPECT_EQ(Default->Part->Health, 7);
    EXPECT_EQ(Default->Part->Title, FString(TEXT("Tuned")));
    // The tuning stays with the subclass: the parent's default still has 100.
    EXPECT_EQ(GetDefault<UTestOwner>()->Part->Health, 100);

    UTestTunedOwner* A = NewObject<UTestTunedOwner>();
    ASSERT_NE(A->Part, nullptr);
    EXPECT_NE(A->Part, Default->Part);
    EXPECT_EQ(A->Part->Health, 7);
    EXPECT_EQ(A->Part->Title, FString(TEXT("Tuned")));

    // Made from a template, the template's sub-object values win over the constructor's.
    A->Part->Health = 9;
    UTestTunedOwner* B = NewObject<UTestTunedOwner>(GetTransientPackage(), UTestTunedOwner::StaticClass(), NAME_None, RF_NoFlags, A);
    EXPECT_EQ(B->Part->Health, 9);
    EXPECT_EQ(B->Part->Title, FString(TEXT("Tuned")));

    // One level deeper: the outer's constructor tunes its sub-object's sub-object.
    for (const UTestNestedOwner* Nested : {GetDefault<UTestNestedOwner>(), static_cast<const UTestNestedOwner*>(NewObject<UTestNestedOwner>())})
    {
        ASSERT_NE(Nested->Inner, nullptr);
        ASSERT_NE(Nested->Inner->Part, nullptr);
        EXPECT_EQ(Nested->Inner->Part->GetOuter(), Nested->Inner);
        EXPECT_EQ(Nested->Inner->Part->Health, 5);
        EXPECT_EQ(Nested->Inner->Part->Title, FString(TEXT("Tuned")));
    }
}

TEST(Objects, DuplicateObjectCopiesOwnedSubobjectsAndSharesOthers)
{
    UTestBase* Shared = NewObject<UTestBase>();
    UTestOwner* Source = NewObject<UTestOwner>(GetTransientPackage(), TEXT("DupSource"));
    Source->OwnerText = TEXT("text");
    Source->Part->Health = 12;
    // Shared lives outside Source, so the copy should keep pointing to the same object. Inside,
    // made below with Source as its outer, has to be duplicated instead.
    Source->Part->Next = Shared;
    UTestBase* Inside = NewObject<UTestBase>(Source, TEXT("Inside"));
    Inside->Title = TEXT("inner");
    Inside->TransientNote = TEXT("not copied");
    Source->Extra = Inside;
    // Inside is now reachable by two routes, through Extra and through the Part's array. Both
    // references in the copy must lead to one and the same duplicate.
    Source->Part->Refs.Add(Inside);
    UTestOwner* Copy = DuplicateObject(Source, GetTransientPackage(), TEXT("DupCopy"));
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Copy->OwnerText, FString(TEXT("text")));
    ASSERT_NE(Copy->Part, nullptr);
    EXPECT_NE(Copy->Part, Source->Part);
    EXPECT_EQ(Copy->Part->Health, 12);
    EXPECT_EQ(Copy->Part->Next, Shared);
    UTestBase* CopiedInside = Cast<UTestBase>(Copy->Extra);
    ASSERT_NE(CopiedInside, nullptr);
    EXPECT_NE(CopiedInside, Inside);
    EXPECT_EQ(CopiedInside->GetOuter(), Copy);
    EXPECT_EQ(CopiedInside->Title, FString(TEXT("inner")));
    // Transient properties are skipped when duplicating, so the note has its default again.
    EXPECT_TRUE(CopiedInside->TransientNote.IsEmpty());
    ASSERT_EQ(Copy->Part->Refs.Num(), 1);
    EXPECT_EQ(Copy->Part->Refs[0], CopiedInside);
}

namespace
{
// Records how often objects are created and destroyed, with the last object and index seen. It
// must be registered separately for each of the two events, and removed from both before it goes
// away.
class FCountingListener : public FUObjectArray::FUObjectCreateListener, public FUObjectArray::FUObjectDeleteListener
{
public:
    void NotifyUObjectCreated(const UObjectBase* Object, int32 Index) override
    {
        ++Created;
        LastCreated = Object;
        LastIndex = Index;
    }
    void NotifyUObjectDeleted(const UObjectBase* Object, int32 Index) override
    {
        ++Deleted;
        LastDeletedIndex = Index;
    }
    int32 Created = 0;
    int32 Deleted = 0;
    const UObjectBase* LastCreated = nullptr;
    int32 LastIndex = INDEX_NONE;
    int32 LastDeletedIndex = INDEX_NONE;
};
}

TEST(Objects, CreationAndDeletionListeners)
{
    GetDefault<UTestBase>(); // the class default object is not part of the count
    FCountingListener Listener;
    GUObjectArray.AddUObjectCreateListener(&Listener);
    GUObjectArray.AddUObjectDeleteListener(&Listener);
    UTestBase* O = NewObject<UTestBase>();
    // An exact count works because the default object already exists, so this creation is the only
    // one reported.
    EXPECT_EQ(Listener.Created, 1);
    EXPECT_EQ(Listener.LastCreated, O);
    EXPECT_EQ(Listener.LastIndex, O->GetInternalIndex());
    const int32 Index = O->GetInternalIndex();
    O->MarkAsGarbage();
    CollectGarbage();
    // The collection may also destroy objects left over from earlier tests, in any order, so there
    // is a lower bound on the count and no comparison with this object's index.
    EXPECT_GE(Listener.Deleted, 1);
    EXPECT_EQ(Listener.LastDeletedIndex >= 0, true);
    // The array holds the address of a local variable, so both registrations have to end before
    // the function does. The object made afterwards must leave the count at 1.
    GUObjectArray.RemoveUObjectCreateListener(&Listener);
    GUObjectArray.RemoveUObjectDeleteListener(&Listener);
    NewObject<UTestBase>();
    EXPECT_EQ(Listener.Created, 1);
    (void)Index;
}

TEST(Classes, CoreValueTypesAreReflected)
{
    UScriptStruct* Guid = TBaseStructure<FGuid>::Get();
    ASSERT_NE(Guid, nullptr);
    EXPECT_EQ(Guid->GetPathName(), FString(TEXT("/Script/CoreUObject.Guid")));
    EXPECT_NE(Guid->FindPropertyByName(TEXT("D")), nullptr);
    // The largest uint32 shows that the parts are written as unsigned: 4294967295, not -1.
    FGuid G(1, 2, 3, 0xFFFFFFFFu);
    FString Text;
    Guid->ExportText(Text, &G, nullptr, nullptr, PPF_None, nullptr);
    EXPECT_EQ(Text, FString(TEXT("(A=1,B=2,C=3,D=4294967295)")));
    FGuid Back;
    // ImportText returns the position after the text it has read, or null on failure.
    EXPECT_NE(Guid->ImportText(*Text, &Back, nullptr, PPF_None, nullptr, TEXT("Guid")), nullptr);
    EXPECT_EQ(Back, G);
}

// An outer the collector already found unreachable is being destroyed: nothing new goes into it.
TEST(Objects, AnUnreachableOuterIsRefused)
{
    UTestOwner* Doomed = NewObject<UTestOwner>();
    // With false the collector just marks unreachable objects and leaves their destruction for
    // later. Nothing refers to Doomed, so it is marked, but its memory can still be read by the
    // checks below.
    CollectGarbage(GARBAGE_COLLECTION_KEEPFLAGS, false);
    ASSERT_TRUE(Doomed->HasAnyInternalFlags(EInternalObjectFlags::Unreachable));
    {
        FLogCapture Capture;
        EXPECT_EQ(NewObject<UTestBase>(Doomed), nullptr);
        EXPECT_EQ(NewObject<UTestBase>(Doomed, TEXT("Named")), nullptr);
        EXPECT_TRUE(Capture.Contains(TEXT("the outer was found unreachable"), ELogVerbosity::Error));
    }
    // Without a time limit the pending destruction is carried through to the end. Doomed must not
    // be used from here on.
    IncrementalPurgeGarbage(false);
    EXPECT_FALSE(IsIncrementalPurgePending());
    // A live outer still takes objects.
    UTestOwner* Live = NewObject<UTestOwner>();
    EXPECT_NE(NewObject<UTestBase>(Live), nullptr);
}
