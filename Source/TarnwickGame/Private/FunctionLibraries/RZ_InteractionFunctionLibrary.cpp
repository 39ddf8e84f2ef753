#include "FunctionLibraries/RZ_InteractionFunctionLibrary.h"

#include "UObject/ReflectionBuilder.h"

#include <algorithm>

void URZ_InteractionFunctionLibrary::NormalizeArray(TArray<int32>& OutArray)
{
    // Negative entries go first, each replaced by the current last one (order does not matter: a sort follows).
    for (int32 Index = OutArray.Num() - 1; Index >= 0; --Index)
    {
        if (OutArray[Index] >= 0) continue;
        OutArray[Index] = OutArray.Last();
        OutArray.Pop();
    }
    if (OutArray.Num() <= 1) return;
    int32* const First = OutArray.GetData();
    int32* const End = First + OutArray.Num();
    std::sort(First, End);
    const int32 Kept = static_cast<int32>(std::unique(First, End) - First);
    OutArray.RemoveAt(Kept, OutArray.Num() - Kept);
}

IMPLEMENT_CLASS(URZ_InteractionFunctionLibrary)
    .Function("NormalizeArray", &URZ_InteractionFunctionLibrary::NormalizeArray, FUNC_BlueprintCallable, {"OutArray"});
