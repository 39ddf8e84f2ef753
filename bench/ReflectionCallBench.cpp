// Calling a reflected function: by name with C++ arguments (ProcessEventWithArgs), with a parameter
// buffer the caller fills (ProcessEvent(UFunction*)), and the plain C++ virtual call a user would
// write instead. The three run in alternating rounds in one process; the ratios to the virtual call
// are printed at the end.
#include "CoreMinimal.h"
#include "UObject/Object.h"

#include <benchmark/benchmark.h>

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
    NumMethods
};
const char* const MethodNames[NumMethods] = {"ProcessEventWithArgs", "ProcessEventWithArgs (double to float)",
                                             "ProcessEvent(UFunction*)", "C++ virtual call"};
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
                                         [Method](benchmark::State& State) { RunCalls(State, Method); });
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const double VirtualNs = TotalCalls[Virtual] > 0 ? TotalNanoseconds[Virtual] / TotalCalls[Virtual] : 0.0;
    const double BufferNs = TotalCalls[WithBuffer] > 0 ? TotalNanoseconds[WithBuffer] / TotalCalls[WithBuffer] : 0.0;
    std::printf("\nMean time per call over all rounds (ratios to the C++ virtual call and to ProcessEvent(UFunction*)):\n");
    for (int M = 0; M < NumMethods; ++M)
    {
        if (TotalCalls[M] <= 0) continue;
        const double Ns = TotalNanoseconds[M] / TotalCalls[M];
        std::printf("  %-40s %8.1f ns  x%7.1f virtual  x%5.2f buffer\n", MethodNames[M], Ns, VirtualNs > 0 ? Ns / VirtualNs : 0.0,
                    BufferNs > 0 ? Ns / BufferNs : 0.0);
    }
    return 0;
}
