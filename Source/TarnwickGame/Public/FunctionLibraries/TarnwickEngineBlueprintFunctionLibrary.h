#pragma once

#include "CoreMinimal.h"
#include "Engine/DataAsset.h"
#include "UObject/Object.h"
#include "UObject/ObjectMacros.h"

// The engine's build configurations, in the engine's order.
enum class ETarnwickBuildConfiguration : uint8
{
    Unknown = 0,
    Debug = 1,
    DebugGame = 2,
    Development = 3,
    Shipping = 4,
    Test = 5,
};
DECLARE_ENUM(ETarnwickBuildConfiguration)

// What the program was built as. The engine stand-in keeps no build record of its own: the values
// come from the compiler (configuration, date and time) and the branch the program is built from.
struct FTarnwickBuildInfo
{
    ETarnwickBuildConfiguration Configuration = ETarnwickBuildConfiguration::Unknown;
    // As the compiler writes them: "Nov 11 2026" and "13:11:07".
    FString BuildDate;
    FString BuildTime;
    // The engine's form: the path with "+" for "/" ("++Tarnwick+Main").
    FString BranchName;
    // The source control change the build was made from; 0 for a build from a work tree.
    int32 Changelist = 0;

    // The process's record (tests may change it).
    static FTarnwickBuildInfo& Current();
};

// Build information and class and asset-type lookups for scripts.
class UTarnwickEngineBlueprintFunctionLibrary : public UObject
{
    DECLARE_CLASS(UTarnwickEngineBlueprintFunctionLibrary, UObject)

public:
    UTarnwickEngineBlueprintFunctionLibrary() = default;

    static ETarnwickBuildConfiguration GetBuildConfiguration();
    // True from the Test configuration up (Shipping, which comes before it, answers false).
    static bool IsShippingOrTest();
    // The enumerator's short name ("Test"); empty for a value that is no configuration.
    static FString ToString(ETarnwickBuildConfiguration BuildConfiguration);
    static FString GetBuildDate();
    // "<time> - <date>".
    static FString GetBuildDateAndTime();
    // The branch with "/" separators; without WithStreamRoot only its last part.
    static FString GetBranchName(bool WithStreamRoot);
    // The build's changelist number as decimal text.
    static FString GetCurrentChangelist();
    // The first class of that name; null when there is none.
    static UClass* FindFirstClass(const FString& ClassName);
    // The type of the object's primary asset id, else its class's name; none for no object.
    static FPrimaryAssetType GetPrimaryAssetType(const UObject* Object);
    // The 32-bit hash of a primary asset id that every peer computes alike (ASCII letters count as
    // upper case); recipe lists send recipes by it.
    static uint32 GetPrimaryAssetTypeHash(const FPrimaryAssetId& Key);
};
