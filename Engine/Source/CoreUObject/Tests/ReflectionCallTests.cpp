// Calling reflected functions: which body runs for a call through a base function, and how
// parameter types are compared.

#include "ReflectionTestTypes.h"

#include "Logging/LogCapture.h"

#include <gtest/gtest.h>

namespace
{
void CallBaseHit(UObject* Object, int32 Amount)
{
    UFunction* BaseHit = UTestHitBase::StaticClass()->FindFunctionByName(TEXT("Hit"));
    ASSERT_NE(BaseHit, nullptr);
    struct
    {
        int32 Amount;
    } Parms{Amount};
    Object->ProcessEvent(BaseHit, &Parms);
}
}

TEST(ReflectionCalls, OverridesAreMatchedByParameterTypes)
{
    // A subclass's Hit(float) hides Hit(int32) but is no override: the base body runs, with the int.
    UTestHitFloat* Hidden = NewObject<UTestHitFloat>();
    CallBaseHit(Hidden, 7);
    EXPECT_EQ(Hidden->LastBody, FString(TEXT("Base")));
    EXPECT_EQ(Hidden->LastInt, 7);
    EXPECT_EQ(Hidden->LastFloat, 0.f);

    // A subclass's Hit(int32) overrides it.
    UTestHitOverride* Overriding = NewObject<UTestHitOverride>();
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
    ASSERT_TRUE(BaseHit && FloatHit && OverrideHit);
    EXPECT_NE(BaseHit, FloatHit);
    EXPECT_TRUE(OverrideHit->IsSignatureCompatibleWith(BaseHit));
    EXPECT_FALSE(FloatHit->IsSignatureCompatibleWith(BaseHit));
    EXPECT_FALSE(BaseHit->IsSignatureCompatibleWith(nullptr));
    // Same size, other parameters; an out parameter against an in one.
    UFunction* Scale = UTestBase::StaticClass()->FindFunctionByName(TEXT("Scale"));
    UFunction* Damage = UTestBase::StaticClass()->FindFunctionByName(TEXT("Damage"));
    UFunction* Add = UTestBase::StaticClass()->FindFunctionByName(TEXT("AddNumbers"));
    ASSERT_TRUE(Scale && Damage && Add);
    EXPECT_FALSE(Scale->IsSignatureCompatibleWith(Damage));
    EXPECT_FALSE(Add->IsSignatureCompatibleWith(Scale));
}

TEST(ReflectionCalls, SameTypeLooksAtTheTypesAKindRefersTo)
{
    const UClass* Kinds = UTestAllKinds::StaticClass();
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
        EXPECT_EQ(Prop(C.A)->SameType(Prop(C.B)), C.bSame) << C.A << " / " << C.B;
    }
    // Same kind and referenced type from two owners.
    FProperty* Health = UTestBase::StaticClass()->FindPropertyByName(TEXT("Health"));
    EXPECT_TRUE(Health->SameType(Prop(TEXT("I32"))));
    FProperty* Refs = UTestBase::StaticClass()->FindPropertyByName(TEXT("Refs"));
    FProperty* MoreRefs = FTestRefHolder::StaticStruct()->FindPropertyByName(TEXT("MoreRefs"));
    EXPECT_TRUE(Refs->SameType(MoreRefs));
}
