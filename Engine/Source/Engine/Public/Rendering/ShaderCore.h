#pragma once

// Shaders of the stand-in renderer. No shader is compiled here: a shader type is known by its name,
// its source file (a virtual path such as "/Plugin/Name/File.usf"), its entry point, its frequency
// and how many permutations it has; passes name the type and the permutation they use.

#include "CoreMinimal.h"
#include "Rendering/SceneView.h"

enum EShaderFrequency : uint8
{
    SF_Vertex,
    SF_Pixel,
    SF_Compute,
};

// Maps a virtual shader directory ("/Plugin/Name") to a real one; shader source files below the
// virtual directory are read from there. A virtual directory is mapped once (a second mapping of it
// is refused: false).
bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory);
void ResetAllShaderSourceDirectoryMappings();
const TMap<FString, FString>& AllShaderSourceDirectoryMappings();
// The real file of a virtual shader path through the mappings (the longest mapped directory it
// lies in); empty when none maps it.
FString GetShaderSourceFilePath(const FString& VirtualFilePath);

class FShaderType
{
public:
    FShaderType(const TCHAR* InName, const TCHAR* InSourceFile, const TCHAR* InEntryPoint, EShaderFrequency InFrequency, int32 InPermutationCount);
    FShaderType(const FShaderType&) = delete;
    FShaderType& operator=(const FShaderType&) = delete;

    const TCHAR* GetName() const { return Name; }
    const TCHAR* GetShaderFilename() const { return SourceFile; }
    const TCHAR* GetFunctionName() const { return EntryPoint; }
    EShaderFrequency GetFrequency() const { return Frequency; }
    int32 GetPermutationCount() const { return PermutationCount; }

    // Every shader type the program registered, by name; null for a name none has.
    static const FShaderType* Find(const FString& TypeName);

private:
    const TCHAR* Name;
    const TCHAR* SourceFile;
    const TCHAR* EntryPoint;
    EShaderFrequency Frequency;
    int32 PermutationCount;
};

// A shader of the global shader map (not tied to a material). Subclasses declare their parameter
// structure as FParameters and their number of permutations.
class FGlobalShader
{
public:
    static constexpr int32 PermutationCount = 1;
};

// In the shader's class: DECLARE_GLOBAL_SHADER(FMyShaderPS); in a .cpp:
// IMPLEMENT_GLOBAL_SHADER(FMyShaderPS, "/Plugin/My/MyShader.usf", "MainPS", SF_Pixel);
#define DECLARE_GLOBAL_SHADER(ShaderClass) \
public:                                    \
    static const FShaderType& GetStaticType();

#define IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency)                                             \
    const FShaderType& ShaderClass::GetStaticType()                                                                                \
    {                                                                                                                              \
        static const FShaderType Type(TEXT(#ShaderClass), TEXT(SourceFilename), TEXT(FunctionName), Frequency, ShaderClass::PermutationCount); \
        return Type;                                                                                                               \
    }                                                                                                                              \
    static const FShaderType& GShaderTypeRegistration_##ShaderClass = ShaderClass::GetStaticType();

// The global shaders of one feature level.
class FGlobalShaderMap
{
public:
    explicit FGlobalShaderMap(ERHIFeatureLevel::Type InFeatureLevel) : FeatureLevel(InFeatureLevel) {}
    ERHIFeatureLevel::Type GetFeatureLevel() const { return FeatureLevel; }

private:
    ERHIFeatureLevel::Type FeatureLevel;
};
// The global shader map of a feature level (one per level, for the program's life).
FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel);

// One permutation of a global shader in a shader map; invalid for a permutation the type does not have.
template <typename TShaderClass>
class TShaderMapRef
{
public:
    explicit TShaderMapRef(const FGlobalShaderMap* InShaderMap, int32 InPermutationId = 0)
        : ShaderMap(InShaderMap), PermutationId(InPermutationId)
    {
    }

    bool IsValid() const { return ShaderMap != nullptr && PermutationId >= 0 && PermutationId < GetType().GetPermutationCount(); }
    const FShaderType& GetType() const { return TShaderClass::GetStaticType(); }
    int32 GetPermutationId() const { return PermutationId; }
    const FGlobalShaderMap* GetShaderMap() const { return ShaderMap; }

private:
    const FGlobalShaderMap* ShaderMap;
    int32 PermutationId;
};
