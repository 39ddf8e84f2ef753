// Calling a reflected function: by name with C++ arguments (ProcessEventWithArgs), with a parameter
// buffer the caller fills (ProcessEvent(UFunction*)), and the plain C++ virtual call a user would
// write instead. And finding a property by name (the struct's name index) against walking the
// property list. Each group runs in alternating rounds in one process; the ratios are printed at
// the end. Each call case also times as many C++ virtual calls right after it and prints its
// "ratio" to them.
#include "CoreMinimal.h"
#include "UObject/Object.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

class UReflectionCallBenchTarget : public UObject
{
    DECLARE_CLASS(UReflectionCallBenchTarget, UObject)

public:
    int32 Total = 0;
    virtual int32 AddPoints(int32 Points, float Scale)
    {
        Total += static_cast<int32>(static_cast<float>(Points) * Scale);
        return Total;
    }
};

IMPLEMENT_CLASS(UReflectionCallBenchTarget).Function("AddPoints", &ThisClass::AddPoints, FUNC_None, {"Points", "Scale"});

namespace
{
enum EMethod
{
    WithArgs,
    WithConvertedArgs,
    WithBuffer,
    Virtual,
    FindByIndex,
    FindByWalk,
    NumMethods
};
const char* const MethodNames[NumMethods] = {"ProcessEventWithArgs", "ProcessEventWithArgs (double to float)",
                                             "ProcessEvent(UFunction*)", "C++ virtual call",
                                             "FindPropertyByName (64 properties)", "walking the property list"};
double TotalNanoseconds[NumMethods] = {};
double TotalCalls[NumMethods] = {};

UReflectionCallBenchTarget* Target()
{
    static UReflectionCallBenchTarget* Object = []
    {
        UReflectionCallBenchTarget* O = NewObject<UReflectionCallBenchTarget>();
        O->AddToRoot();
        return O;
    }();
    return Object;
}

// Through a pointer the optimiser cannot see through, as a call from another translation unit.
UReflectionCallBenchTarget* volatile GOpaqueTarget = nullptr;

// A type made at run time with 64 int32 properties; the names looked up are spread over it.
const UClass* WideClass()
{
    static const UClass* Class = []
    {
        UPackage* Package = CreatePackage(TEXT("/Game/Bench/WideRecord"));
        UClass* C = NewObject<UClass>(Package, TEXT("WideRecord"), RF_Public | RF_Standalone);
        C->AddToRoot();
        C->SetSuperStruct(UObject::StaticClass());
        int32 Offset = UObject::StaticClass()->GetPropertiesSize();
        for (int32 I = 0; I < 64; ++I)
        {
            C->AddCppProperty(TW::Reflection::CreatePropertyFor<int32>(C, FName(*FString::Printf(TEXT("Field%d"), I)), Offset, CPF_None));
            Offset += 4;
        }
        C->SetPropertiesSize(Offset);
        return C;
    }();
    return Class;
}

FProperty* WalkForProperty(const UStruct* Struct, FName Name)
{
    for (const UStruct* S = Struct; S; S = S->GetSuperStruct())
    {
        for (FField* F = S->ChildProperties; F; F = F->Next)
        {
            if (F->GetFName() == Name) return static_cast<FProperty*>(F);
        }
    }
    return nullptr;
}

void RunLookups(benchmark::State& State, EMethod Method)
{
    const UClass* Class = WideClass();
    FName Names[16];
    for (int32 I = 0; I < 16; ++I) Names[I] = FName(*FString::Printf(TEXT("Field%d"), I * 4 + 3));
    int32 I = 0;
    const auto Start = std::chrono::steady_clock::now();
    for (auto _ : State)
    {
        const FName Name = Names[I++ & 15];
        benchmark::DoNotOptimize(Method == FindByIndex ? Class->FindPropertyByName(Name) : WalkForProperty(Class, Name));
    }
    const double Elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
    TotalNanoseconds[Method] += Elapsed;
    TotalCalls[Method] += static_cast<double>(State.iterations());
    State.SetItemsProcessed(State.iterations());
}

void RunCalls(benchmark::State& State, EMethod Method)
{
    UReflectionCallBenchTarget* O = Target();
    GOpaqueTarget = O;
    static const FName FunctionName(TEXT("AddPoints"));
    UFunction* Function = O->FindFunction(FunctionName);
    struct
    {
        int32 Points;
        float Scale;
        int32 ReturnValue;
    } Parms{};
    const auto Start = std::chrono::steady_clock::now();
    for (auto _ : State)
    {
        switch (Method)
        {
        case WithArgs:
            benchmark::DoNotOptimize(ProcessEventWithArgs<int32>(O, FunctionName, 3, 0.5f));
            break;
        case WithConvertedArgs:
            benchmark::DoNotOptimize(ProcessEventWithArgs<int32>(O, FunctionName, 3, 0.5));
            break;
        case WithBuffer:
            Parms.Points = 3;
            Parms.Scale = 0.5f;
            O->ProcessEvent(Function, &Parms);
            benchmark::DoNotOptimize(Parms.ReturnValue);
            break;
        default:
            benchmark::DoNotOptimize(GOpaqueTarget->AddPoints(3, 0.5f));
            break;
        }
    }
    const double Elapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - Start).count();
    TotalNanoseconds[Method] += Elapsed;
    TotalCalls[Method] += static_cast<double>(State.iterations());
    State.SetItemsProcessed(State.iterations());
    // The reference right after, as many times: the C++ virtual call; "ratio" is this call's time over it.
    if (Method == Virtual) return;
    const auto VirtualStart = std::chrono::steady_clock::now();
    for (benchmark::IterationCount Call = 0; Call < State.iterations(); ++Call) benchmark::DoNotOptimize(GOpaqueTarget->AddPoints(3, 0.5f));
    const double VirtualElapsed = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - VirtualStart).count();
    const double Calls = static_cast<double>(std::max<benchmark::IterationCount>(State.iterations(), 1));
    State.counters["ns"] = Elapsed / Calls;
    State.counters["virtual_ns"] = VirtualElapsed / Calls;
    State.counters["ratio"] = VirtualElapsed > 0.0 ? Elapsed / VirtualElapsed : 0.0;
}
}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Alternating rounds, so a change of clock speed during the run touches every method alike.
    for (int Round = 0; Round < 3; ++Round)
    {
        for (int M = 0; M < NumMethods; ++M)
        {
            const EMethod Method = static_cast<EMethod>(M);
            benchmark::RegisterBenchmark((std::string(MethodNames[M]) + "/round" + std::to_string(Round)).c_str(),
                                         [Method](benchmark::State& State)
                                         {
                                             if (Method >= FindByIndex) RunLookups(State, Method);
                                             else RunCalls(State, Method);
                                         });
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double VirtualNs = TotalCalls[Virtual] > 0 ? TotalNanoseconds[Virtual] / TotalCalls[Virtual] : 0.0;
    const double BufferNs = TotalCalls[WithBuffer] > 0 ? TotalNanoseconds[WithBuffer] / TotalCalls[WithBuffer] : 0.0;
    std::printf("\nMean time per call over all rounds (ratios to the C++ virtual call and to ProcessEvent(UFunction*)):\n");
    for (int M = 0; M < FindByIndex; ++M)
    {
        if (TotalCalls[M] <= 0) continue;
        const double Ns = TotalNanoseconds[M] / TotalCalls[M];
        std::printf("  %-40s %8.1f ns  x%7.1f virtual  x%5.2f buffer\n", MethodNames[M], Ns, VirtualNs > 0 ? Ns / VirtualNs : 0.0,
                    BufferNs > 0 ? Ns / BufferNs : 0.0);
    }
    if (TotalCalls[FindByIndex] > 0 && TotalCalls[FindByWalk] > 0)
    {
        const double IndexNs = TotalNanoseconds[FindByIndex] / TotalCalls[FindByIndex];
        const double WalkNs = TotalNanoseconds[FindByWalk] / TotalCalls[FindByWalk];
        std::printf("\nFinding a property by name among 64:\n  %-40s %8.1f ns\n  %-40s %8.1f ns  (walk / index x%.1f)\n",
                    MethodNames[FindByIndex], IndexNs, MethodNames[FindByWalk], WalkNs, WalkNs / IndexNs);
    }
    return 0;
}
