/*
 * Declares the reflected enums, structs and classes that the object-model tests work on, with
 * small bodies that record what reached them. Defaults are chosen to differ between related types,
 * so a test can see which constructor or default supplied a value. Members declared here become
 * visible to reflection only through the matching registration chain, and some are left out of it
 * on purpose. The classes cover property kinds, references, nested default sub-objects,
 * configuration, overriding by signature, and calls by name.
 */
#pragma once

// Reflected types shared by the object-model tests.

#include "UObject/Object.h"

enum class ETestColor : uint8
{
    Red,
    Green,
    // Leaves a gap after Green, so values (0, 1, 5) and positions (0, 1, 2) differ for this
    // enumerator.
    Blue = 5,
};
DECLARE_ENUM(ETestColor)

enum ETestPlain
{
    TP_First,
    TP_Second,
};
DECLARE_ENUM(ETestPlain)

namespace ETestSpace
{
enum Type
{
    Alpha,
    Beta,
};
}
DECLARE_ENUM(ETestSpace::Type)

struct FTestInner
{
    DECLARE_STRUCT(FTestInner)

    int32 Number = 0;
    FString Label;
    TArray<FName> Tags;

    bool operator==(const FTestInner& Other) const
    {
        // The label is compared with regard to case, so "Crate" and "crate" make two structs
        // unequal. The order of Tags counts as well.
        return Number == Other.Number && Label.Equals(Other.Label, ESearchCase::CaseSensitive) && Tags == Other.Tags;
    }
};

struct FTestBaseRecord
{
    DECLARE_STRUCT(FTestBaseRecord)
    int32 BaseValue = 1;
};

struct FTestDerivedRecord : public FTestBaseRecord
{
    DECLARE_STRUCT(FTestDerivedRecord)
    float DerivedValue = 2.f;
};

struct FTestRefHolder
{
    DECLARE_STRUCT(FTestRefHolder)
    TObjectPtr<UObject> Ref;
    TArray<TObjectPtr<UObject>> MoreRefs;
};

// A struct of another module reflected from outside.
struct FTestExternal
{
    int32 X = 0;
    int32 Y = 0;
};
// Stands outside the struct, whose body holds nothing but its data.
TW_STRUCT(FTestExternal)

class UTestInterface : public UInterface
{
    DECLARE_CLASS(UTestInterface, UInterface)
};
class ITestInterface
{
    DECLARE_INTERFACE_BODY(ITestInterface, UTestInterface)
public:
    virtual int32 Answer() const = 0;
};

// The parameters agree with UTestAllKinds::OnSignal, and those of the next delegate with OnQuery,
// so these functions can be bound to them.
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnTestSignal, int32, Amount, const FString&, Reason);
DECLARE_DYNAMIC_DELEGATE_RetVal_OneParam(int32, FTestQuery, int32, Input);

// Holds one property of every kind.
class UTestAllKinds : public UObject, public ITestInterface
{
    DECLARE_CLASS(UTestAllKinds, UObject)

public:
    bool bNative = false;
    // Not registered under its own name; it is the storage behind two bool properties that each
    // use one bit.
    uint8 FlagBits = 0;
    int8 I8 = 0;
    uint8 U8 = 0;
    int16 I16 = 0;
    uint16 U16 = 0;
    int32 I32 = 0;
    uint32 U32 = 0;
    int64 I64 = 0;
    uint64 U64 = 0;
    float F32 = 0.f;
    double F64 = 0.0;
    ETestColor Color = ETestColor::Red;
    TEnumAsByte<ETestPlain> PlainByte = TP_First;
    FString Str;
    FName Name;
    TArray<int32> IntArray;
    TArray<FString> StrArray;
    TSet<FName> NameSet;
    TMap<FName, int32> NameToInt;
    TMap<FString, TArray<TOptional<FTestInner>>> Nested;
    TOptional<int32> MaybeInt;
    TOptional<FString> MaybeStr;
    FTestInner Inner;
    FTestExternal External;
    FInstancedStruct Instanced;
    TObjectPtr<UObject> ObjectRef;
    // Refers to this class while ObjectRef refers to UObject, so the two differ in the class they
    // point to as well as in the pointer type.
    UTestAllKinds* RawRef = nullptr;
    TWeakObjectPtr<UObject> WeakRef;
    TSoftObjectPtr<UObject> SoftRef;
    TSoftClassPtr<UObject> SoftClass;
    TSubclassOf<UObject> SubClass;
    UClass* ClassRef = nullptr;
    TLazyObjectPtr<UObject> LazyRef;
    FSoftObjectPath SoftPath;
    TScriptInterface<ITestInterface> Interface;
    FTestQuery Query;
    FOnTestSignal Signal;
    // One property with three elements, unlike IntArray, whose elements live in a container.
    int32 Fixed[3] = {0, 0, 0};
    FText Text;
    TArray<FText> TextArray;
    TMap<FName, FText> NameToText;

    int32 Answer() const override { return 42; }
    void OnSignal(int32 Amount, const FString& Reason) {}
    // Returns a value that depends on its input, such as 42 for 21, so a caller can tell that both
    // went through.
    int32 OnQuery(int32 Input) { return Input * 2; }
};

// A base with defaults, a derived class and an abstract one.
class UTestBase : public UObject
{
    DECLARE_CLASS(UTestBase, UObject)

public:
    int32 Health = 100;
    FString Title = TEXT("Base");
    TArray<TObjectPtr<UObject>> Refs;
    TMap<FName, TObjectPtr<UObject>> RefMap;
    TSet<TObjectPtr<UObject>> RefSet;
    TOptional<TObjectPtr<UObject>> MaybeRef;
    FInstancedStruct InstancedRef;
    TObjectPtr<UTestBase> Next;
    FString TransientNote;
    // Only AddNumbers increments this in UTestBase; the other functions leave it alone.
    int32 Calls = 0;

    // Functions.
    int32 AddNumbers(int32 A, int32 B) { ++Calls; return A + B; }
    void SetTitle(const FString& NewTitle) { Title = NewTitle; }
    // The product is computed as a float and cut toward zero: InOut = 5 with Factor 1.5 gives 7.5
    // and stores 7.
    void Scale(float Factor, int32& InOut) { InOut = static_cast<int32>(InOut * Factor); }
    FString Describe() const { return FString::Printf(TEXT("%s:%d"), *Title, Health); }
    static int32 Twice(int32 V) { return V * 2; }
    // A lethal hit subtracts all of Health and ends at 0 whatever Amount is. Any other hit has no
    // lower bound: 100 with an Amount of 130 gives -30.
    void Damage(int32 Amount, bool bLethal) { Health -= bLethal ? Health : Amount; }

    // An event with a native default.
    void ReceiveHit(int32 Amount);
    // The native default body of the event. Calling it directly bypasses the lookup by name that
    // ReceiveHit makes.
    void ReceiveHit_Implementation(int32 Amount) { Health -= Amount; }

    int32 RepValue = 0;
    // Starts at -1 and not at 0, the initial RepValue, so a notification with an old value of 0
    // differs from none at all.
    int32 LastRepOld = -1;
    void OnRep_RepValue(int32 Old) { LastRepOld = Old; }

    static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);
    // Kept alive through AddReferencedObjects and not through a property.
    UObject* HeldOutsideReflection = nullptr;
};

class UTestDerived : public UTestBase
{
    DECLARE_CLASS(UTestDerived, UTestBase)

public:
    // Runs after the member initializers of the base, so it replaces 100 with 150.
    UTestDerived() { Health = 150; }
    float Speed = 3.5f;
};

class UTestAbstract : public UTestBase
{
    DECLARE_CLASS(UTestAbstract, UTestBase)
};

class UTestDeprecated : public UTestDerived
{
    DECLARE_CLASS(UTestDeprecated, UTestDerived)
};

// Owns a default sub-object.
class UTestOwner : public UObject
{
    DECLARE_CLASS(UTestOwner, UObject)

public:
    // Created in the constructor, so constructors of derived classes can already use Part.
    UTestOwner() { Part = CreateDefaultSubobject<UTestBase>(TEXT("Part")); }
    TObjectPtr<UTestBase> Part;
    TObjectPtr<UObject> Extra;
    FString OwnerText;
};

// Tunes its inherited default sub-object in its constructor.
class UTestTunedOwner : public UTestOwner
{
    DECLARE_CLASS(UTestTunedOwner, UTestOwner)

public:
    UTestTunedOwner()
    {
        // The UTestOwner constructor has finished by now, so Part exists. This replaces its
        // defaults of 100 and "Base".
        Part->Health = 7;
        Part->Title = TEXT("Tuned");
    }
};

// Owns a tuned owner and tunes that one's sub-object in turn.
class UTestNestedOwner : public UObject
{
    DECLARE_CLASS(UTestNestedOwner, UObject)

public:
    UTestNestedOwner()
    {
        Inner = CreateDefaultSubobject<UTestTunedOwner>(TEXT("Inner"));
        // Must follow the creation of Inner, whose constructor sets the same field. Health goes
        // from 100 to 7 to 5, while Title stays "Tuned".
        Inner->Part->Health = 5;
    }
    TObjectPtr<UTestTunedOwner> Inner;
};

class UTestWithin : public UObject
{
    DECLARE_CLASS(UTestWithin, UObject)

protected:
    // Only the object system constructs it.
    UTestWithin() = default;
};

class UTestConfig : public UObject
{
    DECLARE_CLASS(UTestConfig, UObject)

public:
    int32 Volume = 5;
    FString Greeting = TEXT("Hi");
    TArray<int32> Levels;
};

// Functions named alike along a class chain: an override with the same parameters, and a function
// of another parameter type that hides the base one in C++ without overriding it.
class UTestHitBase : public UObject
{
    DECLARE_CLASS(UTestHitBase, UObject)

public:
    FString LastBody;
    int32 LastInt = 0;
    float LastFloat = 0.f;
    // Not virtual: a plain C++ call through a UTestHitBase pointer lands here, whatever the class
    // of the object. Only a reflected call can reach the version in UTestHitOverride.
    void Hit(int32 Amount)
    {
        LastBody = TEXT("Base");
        LastInt = Amount;
    }
};

class UTestHitFloat : public UTestHitBase
{
    DECLARE_CLASS(UTestHitFloat, UTestHitBase)

public:
    void Hit(float Amount)
    {
        LastBody = TEXT("Float");
        // Leaves LastInt untouched, so the two Last fields show which parameter type arrived.
        LastFloat = Amount;
    }
};

class UTestHitOverride : public UTestHitBase
{
    DECLARE_CLASS(UTestHitOverride, UTestHitBase)

public:
    void Hit(int32 Amount)
    {
        LastBody = TEXT("Override");
        LastInt = Amount;
    }
};

// Functions with parameters of many kinds, for calls by name with C++ arguments.
class UTestCallTarget : public UObject
{
    DECLARE_CLASS(UTestCallTarget, UObject)

public:
    // Counts runs of the Take functions and Double. Seven, Label and Derived are const and don't
    // count.
    int32 Calls = 0;
    float LastFloat = 0.f;
    int8 LastI8 = 0;
    uint16 LastU16 = 0;
    int64 LastI64 = 0;
    double LastDouble = 0.0;
    bool bLastBool = false;
    FString LastString;
    FName LastName;
    UTestBase* LastObject = nullptr;
    UClass* LastClass = nullptr;
    TWeakObjectPtr<UTestBase> LastWeak;
    ETestPlain LastPlain = TP_First;
    ETestColor LastColor = ETestColor::Red;

    void TakeFloat(float V) { ++Calls; LastFloat = V; }
    void TakeNumbers(int8 A, uint16 B, int64 C, double D, bool E)
    {
        ++Calls;
        LastI8 = A;
        LastU16 = B;
        LastI64 = C;
        LastDouble = D;
        bLastBool = E;
    }
    void TakeTexts(const FString& S, FName N)
    {
        ++Calls;
        LastString = S;
        LastName = N;
    }
    void TakeObject(UTestBase* O) { ++Calls; LastObject = O; }
    void TakeClass(TSubclassOf<UTestBase> C) { ++Calls; LastClass = C.Get(); }
    void TakeWeak(TWeakObjectPtr<UTestBase> W) { ++Calls; LastWeak = W; }
    void TakeEnums(TEnumAsByte<ETestPlain> P, ETestColor C)
    {
        ++Calls;
        LastPlain = P.GetValue();
        LastColor = C;
    }
    // Changes its argument in place, so the caller sees the result only if the value is written
    // back after the call.
    void Double(int32& InOut) { ++Calls; InOut *= 2; }
    int32 Seven() const { return 7; }
    FName Label() const { return FName(TEXT("Crate")); }
    UTestDerived* Derived() const { return DerivedObject; }
    // Null until a test sets it, and Derived() returns it as it is. It is not registered as a
    // property.
    UTestDerived* DerivedObject = nullptr;
};
