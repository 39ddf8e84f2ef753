/*
 * Resolves virtual shader paths to real ones, and keeps the lookups for shader types by name and
 * global shader maps by feature level. Directory mappings are added first, and path resolution
 * then picks the longest matching virtual directory under the same mutex. Shader types enter their
 * table from their own constructor.
 */
#include "Rendering/ShaderCore.h"

#include "Misc/Paths.h"

#include <mutex>

namespace
{
struct FShaderDirectoryMappings
{
    std::mutex Mutex;
    TMap<FString, FString> Mappings;
};

FShaderDirectoryMappings& ShaderDirectoryMappings()
{
    static FShaderDirectoryMappings Instance;
    return Instance;
}

TMap<FString, const FShaderType*>& ShaderTypesByName()
{
    // A function-local static exists by the time the first FShaderType registers, even when that
    // happens during static initialisation.
    static TMap<FString, const FShaderType*> Types;
    return Types;
}

FString WithoutTrailingSlash(FString Path)
{
    while (Path.Len() > 1 && Path.EndsWith(TEXT("/"))) Path.LeftChopInline(1);
    return Path;
}
}

bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory)
{
    const FString Virtual = WithoutTrailingSlash(VirtualShaderDirectory);
    // A virtual directory must start with a slash and name something beyond the root, so "/" alone
    // is refused.
    if (!Virtual.StartsWith(TEXT("/")) || Virtual.Len() < 2 || RealShaderDirectory.IsEmpty()) return false;
    FShaderDirectoryMappings& State = ShaderDirectoryMappings();
    const std::lock_guard<std::mutex> Lock(State.Mutex);
    // The first mapping wins. Trailing slashes are already gone, so "/Engine/" counts as a
    // duplicate of "/Engine".
    if (State.Mappings.Contains(Virtual)) return false;
    State.Mappings.Add(Virtual, WithoutTrailingSlash(RealShaderDirectory));
    return true;
}

void ResetAllShaderSourceDirectoryMappings()
{
    FShaderDirectoryMappings& State = ShaderDirectoryMappings();
    const std::lock_guard<std::mutex> Lock(State.Mutex);
    State.Mappings.Reset();
}

const TMap<FString, FString>& AllShaderSourceDirectoryMappings()
{
    return ShaderDirectoryMappings().Mappings;
}

FString GetShaderSourceFilePath(const FString& VirtualFilePath)
{
    FShaderDirectoryMappings& State = ShaderDirectoryMappings();
    const std::lock_guard<std::mutex> Lock(State.Mutex);
    const FString* BestReal = nullptr;
    int32 BestLength = 0;
    for (const auto& [Virtual, Real] : State.Mappings)
    {
        // Appending the slash stops "/Engine" from matching "/EngineExtra/A.usf". For
        // "/Engine/Private/A.usf", BestLength is 7 and Mid(8) yields "Private/A.usf".
        if (Virtual.Len() <= BestLength || !VirtualFilePath.StartsWith(Virtual + TEXT("/"), ESearchCase::CaseSensitive)) continue;
        BestReal = &Real;
        BestLength = Virtual.Len();
    }
    return BestReal ? FPaths::Combine(*BestReal, VirtualFilePath.Mid(BestLength + 1)) : FString();
}

FShaderType::FShaderType(const TCHAR* InName, const TCHAR* InSourceFile, const TCHAR* InEntryPoint, EShaderFrequency InFrequency, int32 InPermutationCount)
    : Name(InName), SourceFile(InSourceFile), EntryPoint(InEntryPoint), Frequency(InFrequency), PermutationCount(InPermutationCount)
{
    // The table stores a raw pointer, so a shader type must outlive any lookup of its name.
    ShaderTypesByName().Add(FString(InName), this);
}

const FShaderType* FShaderType::Find(const FString& TypeName)
{
    const FShaderType* const* Found = ShaderTypesByName().Find(TypeName);
    return Found ? *Found : nullptr;
}

FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel)
{
    // The array is indexed by the enum value, so these entries must stay in enum order.
    static FGlobalShaderMap Maps[ERHIFeatureLevel::Num] = {FGlobalShaderMap(ERHIFeatureLevel::ES3_1), FGlobalShaderMap(ERHIFeatureLevel::SM5),
                                                           FGlobalShaderMap(ERHIFeatureLevel::SM6)};
    return FeatureLevel < ERHIFeatureLevel::Num ? &Maps[FeatureLevel] : nullptr;
}
