// The net benches' actor: always relevant, with 10 replicated numbers (5 int32, 5 float). Include it
// from one source file of a bench executable (it registers its class).
#pragma once

#include "GameFramework/Actor.h"
#include "Net/UnrealNetwork.h"
#include "UObject/ReflectionBuilder.h"

class ANetBenchActor : public AActor
{
    DECLARE_CLASS(ANetBenchActor, AActor)

public:
    static constexpr int32 NumProperties = 10;

    ANetBenchActor()
    {
        bReplicates = true;
        bAlwaysRelevant = true;
        NetUpdateFrequency = 1000.0f;
        PrimaryActorTick.bCanEverTick = false;
    }
    int32 I0 = 0, I1 = 0, I2 = 0, I3 = 0, I4 = 0;
    float F0 = 0, F1 = 0, F2 = 0, F3 = 0, F4 = 0;

    // Changes the property with this index (0 to 9), marking it as a push-based write must (the mark
    // is only a hint for classes that compare their properties).
    void Bump(int32 Index)
    {
        int32* Ints[] = {&I0, &I1, &I2, &I3, &I4};
        float* Floats[] = {&F0, &F1, &F2, &F3, &F4};
        if (Index < 5) ++*Ints[Index];
        else *Floats[Index - 5] += 0.5f;
        static const FProperty* const Properties[] = {
            StaticClass()->FindPropertyByName(FName(TEXT("I0"))), StaticClass()->FindPropertyByName(FName(TEXT("I1"))),
            StaticClass()->FindPropertyByName(FName(TEXT("I2"))), StaticClass()->FindPropertyByName(FName(TEXT("I3"))),
            StaticClass()->FindPropertyByName(FName(TEXT("I4"))), StaticClass()->FindPropertyByName(FName(TEXT("F0"))),
            StaticClass()->FindPropertyByName(FName(TEXT("F1"))), StaticClass()->FindPropertyByName(FName(TEXT("F2"))),
            StaticClass()->FindPropertyByName(FName(TEXT("F3"))), StaticClass()->FindPropertyByName(FName(TEXT("F4")))};
        MARK_PROPERTY_DIRTY(this, Properties[Index]);
    }
    bool SameAs(const ANetBenchActor& Other) const
    {
        return I0 == Other.I0 && I1 == Other.I1 && I2 == Other.I2 && I3 == Other.I3 && I4 == Other.I4 && F0 == Other.F0 &&
               F1 == Other.F1 && F2 == Other.F2 && F3 == Other.F3 && F4 == Other.F4;
    }
};
IMPLEMENT_CLASS(ANetBenchActor)
    .Property("I0", &ThisClass::I0).Replicated()
    .Property("I1", &ThisClass::I1).Replicated()
    .Property("I2", &ThisClass::I2).Replicated()
    .Property("I3", &ThisClass::I3).Replicated()
    .Property("I4", &ThisClass::I4).Replicated()
    .Property("F0", &ThisClass::F0).Replicated()
    .Property("F1", &ThisClass::F1).Replicated()
    .Property("F2", &ThisClass::F2).Replicated()
    .Property("F3", &ThisClass::F3).Replicated()
    .Property("F4", &ThisClass::F4).Replicated();
