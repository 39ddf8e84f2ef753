// Calling reflected functions: which body runs for a call through a base function, and how
// parameter types are compared.

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// The function is looked up on UTestHitBase and not on the class of Object, so a subclass object
// gets the base function and ProcessEvent has to pick the body. ASSERT_NE leaves only this helper
// when the lookup fails; the calling test goes on and its own expectations fail after it.
void CallBaseHit(UObject* Object, int32 Amount)
{
    UFunction* BaseHit = UTestHitBase::StaticClass()->FindFunctionByName(TEXT("Hit"));
    ASSERT_NE(BaseHit, nullptr);
    struct
    {
        // Stands in for the parameter block of Hit(int32), with the int at offset 0. ProcessEvent
        // is handed only an address, so this layout must follow the parameter list of the
        // function.
        int32 Amount;
    } Parms{Amount};
    Object->ProcessEvent(BaseHit, &Parms);
}
}

TEST(ReflectionCalls, OverridesAreMatchedByParameterTypes)
{
    // A subclass's Hit(float) hides Hit(int32) but is no override: the base body runs, with the int.
    UTestHitFloat* Hidden = NewObject<UTestHitFloat>();
    // Were the body picked by name alone, Hit(float) would read the bits of the integer 7 as a
    // float, LastBody would be "Float" and LastInt would stay 0.
    CallBaseHit(Hidden, 7);
    EXPECT_EQ(Hidden->LastBody, FString(TEXT("Base")));
    EXPECT_EQ(Hidden->LastInt, 7);
    // Still the initial value, which shows that Hit(float) did not run in addition to the base
    // body.
    EXPECT_EQ(Hidden->LastFloat, 0.f);

    // A subclass's Hit(int32) overrides it.
    UTestHitOverride* Overriding = NewObject<UTestHitOverride>();
    // Hit is not virtual in C++, so reaching the "Override" body from the base UFunction is the
    // work of reflection: it matches the name and the int32 parameter.
    CallBaseHit(Overriding, 9);
    EXPECT_EQ(Overriding->LastBody, FString(TEXT("Override")));
    EXPECT_EQ(Overriding->LastInt, 9);

    // The base class itself.
    UTestHitBase* Base = NewObject<UTestHitBase>();
    CallBaseHit(Base, 3);
    EXPECT_EQ(Base->LastBody, FString(TEXT("Base")));
}

TEST(ReflectionCalls, SignatureCompatibility)
{
    UFunction* BaseHit = UTestHitBase::StaticClass()->FindFunctionByName(TEXT("Hit"));
    UFunction* FloatHit = UTestHitFloat::StaticClass()->FindFunctionByName(TEXT("Hit"));
    UFunction* OverrideHit = UTestHitOverride::StaticClass()->FindFunctionByName(TEXT("Hit"));
    // Stops the test here if a lookup failed, since the lines below call methods on these
    // pointers.
    ASSERT_TRUE(BaseHit && FloatHit && OverrideHit);
    // Each class registers its own Hit, so the lookup on the subclass must find that one before
    // the inherited one.
    EXPECT_NE(BaseHit, FloatHit);
    EXPECT_TRUE(OverrideHit->IsSignatureCompatibleWith(BaseHit));
    EXPECT_FALSE(FloatHit->IsSignatureCompatibleWith(BaseHit));
    // A null function counts as incompatible and must not be dereferenced.
    EXPECT_FALSE(BaseHit->IsSignatureCompatibleWith(nullptr));
    // Same size, other parameters; an out parameter against an in one.
    UFunction* Scale = UTestBase::StaticClass()->FindFunctionByName(TEXT("Scale"));
    UFunction* Damage = UTestBase::StaticClass()->FindFunctionByName(TEXT("Damage"));
    UFunction* Add = UTestBase::StaticClass()->FindFunctionByName(TEXT("AddNumbers"));
    ASSERT_TRUE(Scale && Damage && Add);
    // Scale takes (float, int32&) and Damage takes (int32, bool), so the types differ at both
    // positions.
    EXPECT_FALSE(Scale->IsSignatureCompatibleWith(Damage));
    EXPECT_FALSE(Add->IsSignatureCompatibleWith(Scale));
}

TEST(ReflectionCalls, SameTypeLooksAtTheTypesAKindRefersTo)
{
    const UClass* Kinds = UTestAllKinds::StaticClass();
    // Finds a property by its registered name. The lambda returns a value, so it can't use
    // ASSERT_NE: a missing name is reported, but the null still goes back to the caller, which
    // dereferences it. Names in the table below must therefore be registered for UTestAllKinds.
    auto Prop = [&](const TCHAR* Name)
    {
        FProperty* P = Kinds->FindPropertyByName(Name);
        EXPECT_NE(P, nullptr) << Name;
        return P;
    };
    struct FCase
    {
        const TCHAR* A;
        const TCHAR* B;
        bool bSame;
    };
    const FCase Cases[] = {
        {TEXT("I32"), TEXT("I32"), true},
        {TEXT("I32"), TEXT("U32"), false},
        {TEXT("IntArray"), TEXT("StrArray"), false},   // both arrays, other elements
        {TEXT("ObjectRef"), TEXT("RawRef"), false},    // both object references, other classes
        {TEXT("Color"), TEXT("PlainByte"), false},
        {TEXT("NameToInt"), TEXT("NameToText"), false}, // both maps, other values
        {TEXT("MaybeInt"), TEXT("MaybeStr"), false},
        {TEXT("Inner"), TEXT("External"), false},       // both structs
        {TEXT("Fixed"), TEXT("I32"), false},            // a fixed array of the same element
    };
    for (const FCase& C : Cases)
    {
        // SameType is asked in one direction, A against B. For "Fixed" and "I32" that compares
        // int32[3] with int32: the elements agree, so only the array length can tell them apart.
        EXPECT_EQ(Prop(C.A)->SameType(Prop(C.B)), C.bSame) << C.A << " / " << C.B;
    }
    // Same kind and referenced type from two owners.
    FProperty* Health = UTestBase::StaticClass()->FindPropertyByName(TEXT("Health"));
    // Both are plain int32 members, one of UTestBase and one of UTestAllKinds, so neither the name
    // nor the owner may enter the comparison.
    EXPECT_TRUE(Health->SameType(Prop(TEXT("I32"))));
    FProperty* Refs = UTestBase::StaticClass()->FindPropertyByName(TEXT("Refs"));
    FProperty* MoreRefs = FTestRefHolder::StaticStruct()->FindPropertyByName(TEXT("MoreRefs"));
    // One array belongs to a class and the other to a struct, yet both are
    // TArray<TObjectPtr<UObject>>, so the comparison has to follow array, element and class and
    // find them equal.
    EXPECT_TRUE(Refs->SameType(MoreRefs));
}

// ---------------------------------------------------------------------------------------------
// Calls by name with C++ arguments.

TEST(ReflectionCalls, ArgumentsConvertAsCxxConvertsThem)
{
    // One target takes all the calls and keeps only the latest values, so each group of checks
    // must come straight after its call.
    UTestCallTarget* T = NewObject<UTestCallTarget>();

    // Numbers, wider and narrower.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeFloat"), 2.5).WasCalled());
    // The argument 2.5 is a double. It has an exact float form, as have 3 and 1.5 below, so
    // comparing with == is sound.
    EXPECT_EQ(T->LastFloat, 2.5f);
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeFloat"), 3).WasCalled());
    EXPECT_EQ(T->LastFloat, 3.f);
    // The arguments int, int, int, float, int go to int8, uint16, int64, double and bool, which
    // covers narrowing, widening and 1 becoming true.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeNumbers"), 5, 7, 9, 1.5f, 1).WasCalled());
    EXPECT_EQ(T->LastI8, 5);
    EXPECT_EQ(T->LastU16, 7);
    EXPECT_EQ(T->LastI64, 9);
    EXPECT_EQ(T->LastDouble, 1.5);
    EXPECT_TRUE(T->bLastBool);

    // Texts: a string literal to FString and FName, an FString to FName.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeTexts"), TEXT("hello"), TEXT("World")).WasCalled());
    EXPECT_EQ(T->LastString, FString(TEXT("hello")));
    EXPECT_EQ(T->LastName, FName(TEXT("World")));
    // A literal has an array type when it is passed, while this variable is a plain pointer, so
    // the two take separate paths through argument deduction.
    const char* Pointer = "pointer";
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeTexts"), Pointer, FString(TEXT("FromString"))).WasCalled());
    EXPECT_EQ(T->LastString, FString(TEXT("pointer")));
    EXPECT_EQ(T->LastName, FName(TEXT("FromString")));

    // Objects: a derived pointer (raw or TObjectPtr) to a base parameter, nullptr, a weak parameter.
    UTestDerived* Derived = NewObject<UTestDerived>();
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeObject"), Derived).WasCalled());
    EXPECT_EQ(T->LastObject, Derived);
    // UTestDeprecated lies two levels below UTestBase, so the conversion has to look past the
    // direct parent class.
    TObjectPtr<UTestDeprecated> Deeper = NewObject<UTestDeprecated>();
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeObject"), Deeper).WasCalled());
    EXPECT_EQ(T->LastObject, Deeper.Get());
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeObject"), nullptr).WasCalled());
    // The call before left a non-null LastObject, so null here shows that the body ran and stored
    // the argument.
    EXPECT_EQ(T->LastObject, nullptr);
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeWeak"), Derived).WasCalled());
    EXPECT_EQ(T->LastWeak.Get(), Derived);

    // Classes: a UClass* or the TSubclassOf of a derived class.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeClass"), TSubclassOf<UTestDerived>(UTestDerived::StaticClass())).WasCalled());
    EXPECT_EQ(T->LastClass, UTestDerived::StaticClass());
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeClass"), UTestBase::StaticClass()).WasCalled());
    // The class that bounds the parameter is accepted itself, not only classes derived from it.
    EXPECT_EQ(T->LastClass, UTestBase::StaticClass());

    // Enumerators: to TEnumAsByte of their enum, and their own enum.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("TakeEnums"), TP_Second, ETestColor::Blue).WasCalled());
    EXPECT_EQ(T->LastPlain, TP_Second);
    // Blue has the value 5 but is the third enumerator, so passing its position in place of its
    // value would show up here.
    EXPECT_EQ(T->LastColor, ETestColor::Blue);
}

TEST(ReflectionCalls, OutParametersAndReturnValues)
{
    UTestCallTarget* T = NewObject<UTestCallTarget>();
    int32 Value = 21;
    // Value is a variable of exactly the parameter's type, int32, so the result is copied back
    // into it: 21 goes in and 42 comes out.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("Double"), Value).WasCalled());
    EXPECT_EQ(Value, 42);
    // A value for an out parameter goes in; nothing comes back to it.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("Double"), 5).WasCalled());

    // The return value as its own type, or converted as C++ converts it.
    const TReflectedCallResult<int32> Seven = ProcessEventWithArgs<int32>(T, TEXT("Seven"));
    EXPECT_TRUE(Seven.WasCalled());
    EXPECT_EQ(Seven.GetValue(), 7);
    // The function returns an int32 7, which is converted to 7.0 after the call.
    EXPECT_EQ(ProcessEventWithArgs<double>(T, TEXT("Seven")).GetValue(), 7.0);
    EXPECT_EQ(ProcessEventWithArgs<FName>(T, TEXT("Label")).GetValue(), FName(TEXT("Crate")));
    // Must be set before the next line, because the reflected Derived function just returns this
    // member. Its UTestDerived* then converts up to UTestBase*.
    T->DerivedObject = NewObject<UTestDerived>();
    EXPECT_EQ(ProcessEventWithArgs<UTestBase*>(T, TEXT("Derived")).GetValue(), T->DerivedObject);
    // The result reads as the value where one is expected.
    const int32 Plain = ProcessEventWithArgs<int32>(T, TEXT("Seven"));
    // Shows the implicit conversion of the result object to int32, without GetValue().
    EXPECT_EQ(Plain, 7);
}

TEST(ReflectionCalls, CallsThatCannotBeMadeSaySo)
{
    UTestCallTarget* T = NewObject<UTestCallTarget>();
    // The object is a UTestDerived and would fit TakeObject at run time, but the argument type is
    // UObject*. The refusal goes by the static type, as a C++ call would.
    UObject* AsBase = NewObject<UTestDerived>();
    // An int64 could be narrowed on the way in, but the int32 out parameter can't be written back
    // to it as its own type, so the whole call is refused.
    int64 Wide = 3;
    struct FCase
    {
        const TCHAR* What;
        // The call is wrapped so that it runs inside the loop, after that case's log capture has
        // been set up. The lambdas hold T, AsBase and Wide by reference, which is fine while the
        // table stays in this test.
        std::function<EReflectedCallResult()> Call;
        EReflectedCallResult Expected;
        // Text the logged error must contain. Entries such as "parameter O" use the parameter
        // names given at the registration of UTestCallTarget, so renaming one there means changing
        // it here.
        const TCHAR* Logged;
    };
    const FCase Cases[] = {
        {TEXT("base pointer to a derived parameter"), [&] { return ProcessEventWithArgs(T, TEXT("TakeObject"), AsBase).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("does not have the type")},
        {TEXT("object of an unrelated class"), [&] { return ProcessEventWithArgs(T, TEXT("TakeObject"), T).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("parameter O")},
        {TEXT("number to an enum class"), [&] { return ProcessEventWithArgs(T, TEXT("TakeEnums"), TP_First, 5).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("parameter C")},
        {TEXT("number to TEnumAsByte"), [&] { return ProcessEventWithArgs(T, TEXT("TakeEnums"), 1, ETestColor::Red).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("parameter P")},
        {TEXT("text to a number"), [&] { return ProcessEventWithArgs(T, TEXT("TakeFloat"), TEXT("2.5")).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("parameter V")},
        {TEXT("class not derived from the parameter's"),
         [&] { return ProcessEventWithArgs(T, TEXT("TakeClass"), TSubclassOf<UObject>(UTestCallTarget::StaticClass())).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("parameter C")},
        {TEXT("variable of another type for an out parameter"), [&] { return ProcessEventWithArgs(T, TEXT("Double"), Wide).GetResult(); },
         EReflectedCallResult::WrongArgumentType, TEXT("written back only")},
        {TEXT("too few arguments"), [&] { return ProcessEventWithArgs(T, TEXT("TakeNumbers"), 1, 2).GetResult(); },
         EReflectedCallResult::WrongArgumentCount, TEXT("with 2 arguments; it takes 5")},
        {TEXT("no such function"), [&] { return ProcessEventWithArgs(T, TEXT("NoSuchFunction")).GetResult(); },
         EReflectedCallResult::NoFunction, TEXT("no function NoSuchFunction")},
        {TEXT("no object"), [&] { return ProcessEventWithArgs(nullptr, TEXT("TakeFloat"), 1.f).GetResult(); },
         EReflectedCallResult::NoObject, TEXT("no object")},
        {TEXT("return value asked of a function without one"), [&] { return ProcessEventWithArgs<int32>(T, TEXT("TakeFloat"), 1.f).GetResult(); },
         EReflectedCallResult::WrongReturnType, TEXT("return value")},
        {TEXT("returned object as an unrelated class"), [&] { return ProcessEventWithArgs<UTestCallTarget*>(T, TEXT("Derived")).GetResult(); },
         EReflectedCallResult::WrongReturnType, TEXT("return value")},
        {TEXT("returned name as a number"), [&] { return ProcessEventWithArgs<int32>(T, TEXT("Label")).GetResult(); },
         EReflectedCallResult::WrongReturnType, TEXT("return value")},
    };
    for (const FCase& C : Cases)
    {
        // A new capture for each case keeps a message logged by an earlier case from satisfying
        // this one.
        FLogCapture Capture;
        EXPECT_EQ(C.Call(), C.Expected) << C.What;
        EXPECT_TRUE(Capture.Contains(C.Logged, ELogVerbosity::Error)) << C.What;
    }
    // The Take functions and Double increment Calls, so zero shows that their refusals came before
    // the body ran.
    EXPECT_EQ(T->Calls, 0);
    EXPECT_EQ(Wide, 3);
    // A refused call keeps being refused (from the resolved call, too).
    EXPECT_EQ(ProcessEventWithArgs(T, TEXT("TakeObject"), AsBase).GetResult(), EReflectedCallResult::WrongArgumentType);
    // With no return type asked for, the result itself tests as false when the call was not made.
    EXPECT_FALSE(ProcessEventWithArgs(T, TEXT("NoSuchFunction")));
    EXPECT_EQ(T->Calls, 0);
}

TEST(ReflectionCalls, ResolvedCallsFollowChangesOfReflection)
{
    // A class made at run time gains a function after a call of it was refused.
    UPackage* Package = CreatePackage(TEXT("/Game/Scripts/LateTarget"));
    UClass* Class = NewObject<UClass>(Package, TEXT("LateTarget"), RF_Public | RF_Standalone);
    // Class adds no properties of its own, so it takes over the size and alignment of its parent.
    // All three must be set before the object is created, because T is used as a UTestCallTarget.
    Class->SetSuperStruct(UTestCallTarget::StaticClass());
    Class->SetPropertiesSize(UTestCallTarget::StaticClass()->GetPropertiesSize());
    Class->SetMinAlignment(UTestCallTarget::StaticClass()->GetMinAlignment());
    // NewObject returns a UObject* here, and the cast is valid only because Class has
    // UTestCallTarget as its super class.
    UTestCallTarget* T = static_cast<UTestCallTarget*>(NewObject<UObject>(GetTransientPackage(), Class));
    ASSERT_NE(T, nullptr);
    {
        FLogCapture Capture;
        // This refusal comes first on purpose: it gives the call a failed outcome that must not
        // outlive the addition of the function.
        EXPECT_EQ(ProcessEventWithArgs(T, TEXT("LateHit"), 4).GetResult(), EReflectedCallResult::NoFunction);
    }
    UFunction* Late = NewObject<UFunction>(Class, TEXT("LateHit"), RF_Public);
    // Amount sits at offset 0, and its four bytes are the whole parameter block, hence the size of
    // 4 in the next two calls.
    Late->AddCppProperty(TW::Reflection::CreatePropertyFor<int32>(Late, TEXT("Amount"), 0, CPF_Parm));
    Late->ParmsSize = 4;
    Late->SetPropertiesSize(4);
    Late->FinishParameters();
    // The body reads Amount straight from the start of Stack.Locals, matching the offset above,
    // and adds it to Calls. A call with 4 thus gives 4 and not 1.
    Late->SetNativeFunc([](UObject* Context, FFrame& Stack, RESULT_DECL) { static_cast<UTestCallTarget*>(Context)->Calls += *reinterpret_cast<int32*>(Stack.Locals); });
    Class->AddChildField(Late);
    Class->AddFunctionToFunctionMap(Late, Late->GetFName());
    // Same object, name and argument type as the refused call above, so success means that the
    // earlier failure was dropped when the class changed.
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("LateHit"), 4).WasCalled());
    EXPECT_EQ(T->Calls, 4);
    // The same signature on another class resolves apart.
    UTestCallTarget* Native = NewObject<UTestCallTarget>();
    {
        FLogCapture Capture;
        // Native is of the parent class, which has no LateHit. The outcome resolved for the
        // derived class must not be used for it.
        EXPECT_EQ(ProcessEventWithArgs(Native, TEXT("LateHit"), 4).GetResult(), EReflectedCallResult::NoFunction);
    }
    EXPECT_TRUE(ProcessEventWithArgs(T, TEXT("LateHit"), 1).WasCalled());
    // The refusal for the parent class left the resolved call of T alone: 4 + 1 = 5.
    EXPECT_EQ(T->Calls, 5);
}

TEST(ReflectionCalls, CallFunctionWithArgsTakesTheFunction)
{
    UTestCallTarget* T = NewObject<UTestCallTarget>();
    UFunction* TakeFloat = T->FindFunction(TEXT("TakeFloat"));
    EXPECT_TRUE(TW::Reflection::CallFunctionWithArgs(T, TakeFloat, 1.25).WasCalled());
    EXPECT_EQ(T->LastFloat, 1.25f);
    FLogCapture Capture;
    // A null function and a null object are told apart in the result, and neither is called.
    EXPECT_EQ(TW::Reflection::CallFunctionWithArgs(T, nullptr, 1.25).GetResult(), EReflectedCallResult::NoFunction);
    EXPECT_EQ(TW::Reflection::CallFunctionWithArgs(nullptr, TakeFloat, 1.25).GetResult(), EReflectedCallResult::NoObject);
}

// Argument types that no reflected parameter holds are refused when the call is compiled.
static_assert(TW::Reflection::IsReflectableValueType<int32>());
// Accepted although no parameter is declared with this type, because text converts to FString and
// FName parameters.
static_assert(TW::Reflection::IsReflectableValueType<const TCHAR*>());
static_assert(TW::Reflection::IsReflectableValueType<UTestBase*>());
static_assert(TW::Reflection::IsReflectableValueType<TArray<TObjectPtr<UTestBase>>>());
static_assert(TW::Reflection::IsReflectableValueType<TMap<FName, FTestInner>>());
static_assert(!TW::Reflection::IsReflectableValueType<std::vector<int32>>());
static_assert(!TW::Reflection::IsReflectableValueType<FLogCapture*>());
// The element type decides for a container: TArray by itself is reflectable, but std::vector
// inside it is not.
static_assert(!TW::Reflection::IsReflectableValueType<TArray<std::vector<int32>>>());

// A function runs only on objects of its class: one of another class is refused with a log line
// and the call's failure, and nothing is written to the object.
TEST(ReflectionCalls, AFunctionOfAnotherClassIsRefused)
{
    UTestCallTarget* T = NewObject<UTestCallTarget>();
    // UTestDerived and UTestCallTarget are related only through UObject. Running TakeFloat on this
    // object would write LastFloat and Calls at offsets that belong to other members.
    UTestDerived* Other = NewObject<UTestDerived>();
    UFunction* TakeFloat = T->FindFunction(TEXT("TakeFloat"));
    ASSERT_NE(TakeFloat, nullptr);
    {
        FLogCapture Capture;
        EXPECT_EQ(TW::Reflection::CallFunctionWithArgs(Other, TakeFloat, 1.25).GetResult(), EReflectedCallResult::NoFunction);
        // The message names the class without its U prefix and starts with the function that
        // refused the call, which differs between the two paths tested here.
        EXPECT_TRUE(Capture.Contains(TEXT("CallFunctionWithArgs: TakeFloat is a function of TestCallTarget"), ELogVerbosity::Error));
    }
    {
        FLogCapture Capture;
        // A hand-built parameter block: V is the first float, and the zeros behind it are spare
        // room.
        float Parms[4] = {2.5f, 0.f, 0.f, 0.f};
        Other->ProcessEvent(TakeFloat, Parms);
        // No result of ProcessEvent is looked at, so the log line is what shows the refusal on
        // this path.
        EXPECT_TRUE(Capture.Contains(TEXT("ProcessEvent: TakeFloat is a function of TestCallTarget"), ELogVerbosity::Error));
    }
    // The object's own class still runs it.
    EXPECT_TRUE(TW::Reflection::CallFunctionWithArgs(T, TakeFloat, 1.25).WasCalled());
    EXPECT_EQ(T->LastFloat, 1.25f);
}
