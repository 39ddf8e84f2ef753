/*
 * Gives scripts build details, class lookup and primary asset types. The build getters read one
 * shared FTarnwickBuildInfo, filled on the first call to Current, and shape it into text where
 * needed. The class and asset helpers don't use that record and work from their arguments alone.
 */
#include "FunctionLibraries/TarnwickEngineBlueprintFunctionLibrary.h"

#include "UObject/Class.h"
#include "Crafting/RZ_ReplicatedRecipeList.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

// ToString takes its names from this registration, so a new enumerator has to be added here as
// well.
IMPLEMENT_ENUM(ETarnwickBuildConfiguration)
    .Value("Unknown", ETarnwickBuildConfiguration::Unknown)
    .Value("Debug", ETarnwickBuildConfiguration::Debug)
    .Value("DebugGame", ETarnwickBuildConfiguration::DebugGame)
    .Value("Development", ETarnwickBuildConfiguration::Development)
    .Value("Shipping", ETarnwickBuildConfiguration::Shipping)
    .Value("Test", ETarnwickBuildConfiguration::Test);

IMPLEMENT_CLASS(UTarnwickEngineBlueprintFunctionLibrary)
    .Function("GetBuildConfiguration", &ThisClass::GetBuildConfiguration, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsShippingOrTest", &ThisClass::IsShippingOrTest, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("ToString", &ThisClass::ToString, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"BuildConfiguration"})
    .Function("GetBuildDate", &ThisClass::GetBuildDate, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetBuildDateAndTime", &ThisClass::GetBuildDateAndTime, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetBranchName", &ThisClass::GetBranchName, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"WithStreamRoot"})
    .Function("GetCurrentChangelist", &ThisClass::GetCurrentChangelist, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("FindFirstClass", &ThisClass::FindFirstClass, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"ClassName"})
    .Function("GetPrimaryAssetType", &ThisClass::GetPrimaryAssetType, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Object"})
    .Function("GetPrimaryAssetTypeHash", &ThisClass::GetPrimaryAssetTypeHash, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Key"});

// The record is a function-local static, built once on first use. It is returned by non-const
// reference, so a change made by one caller is seen by all later ones.
FTarnwickBuildInfo& FTarnwickBuildInfo::Current()
{
    static FTarnwickBuildInfo Info = [] {
        FTarnwickBuildInfo Built;
#if defined(NDEBUG)
        // NDEBUG separates just these two cases; the other configurations are not assigned here.
        Built.Configuration = ETarnwickBuildConfiguration::Development;
#else
        Built.Configuration = ETarnwickBuildConfiguration::Debug;
#endif
        // Date and time are those of compiling this source file. A build that reuses its object
        // file keeps the old values.
        Built.BuildDate = TEXT(__DATE__);
        Built.BuildTime = TEXT(__TIME__);
        Built.BranchName = TEXT("++Tarnwick+Main");
        return Built;
    }();
    return Info;
}

ETarnwickBuildConfiguration UTarnwickEngineBlueprintFunctionLibrary::GetBuildConfiguration()
{
    return FTarnwickBuildInfo::Current().Configuration;
}

bool UTarnwickEngineBlueprintFunctionLibrary::IsShippingOrTest()
{
    return static_cast<uint8>(GetBuildConfiguration()) >= static_cast<uint8>(ETarnwickBuildConfiguration::Test);
}

FString UTarnwickEngineBlueprintFunctionLibrary::ToString(ETarnwickBuildConfiguration BuildConfiguration)
{
    // The enum's short name already drops the "ETarnwickBuildConfiguration::" part.
    const UEnum* Enum = StaticEnum<ETarnwickBuildConfiguration>();
    // Falls back to an empty string if the enum is not registered.
    return Enum ? Enum->GetNameStringByValue(static_cast<int64>(BuildConfiguration)) : FString();
}

FString UTarnwickEngineBlueprintFunctionLibrary::GetBuildDate()
{
    return FTarnwickBuildInfo::Current().BuildDate;
}

FString UTarnwickEngineBlueprintFunctionLibrary::GetBuildDateAndTime()
{
    // The time comes first, then " - " and the date.
    return FTarnwickBuildInfo::Current().BuildTime + TEXT(" - ") + FTarnwickBuildInfo::Current().BuildDate;
}

FString UTarnwickEngineBlueprintFunctionLibrary::GetCurrentChangelist()
{
    // Current doesn't fill in Changelist, so this is the struct's initial value unless something
    // has set it through the shared record.
    return FString::FromInt(FTarnwickBuildInfo::Current().Changelist);
}

FString UTarnwickEngineBlueprintFunctionLibrary::GetBranchName(bool WithStreamRoot)
{
    // Turns "++Tarnwick+Main" into "//Tarnwick/Main", which is returned whole if the stream root
    // is wanted.
    const FString Branch = FTarnwickBuildInfo::Current().BranchName.Replace(TEXT("+"), TEXT("/"));
    if (WithStreamRoot) return Branch;
    int32 Slash = INDEX_NONE;
    // Keeps what follows the last slash: in "//Tarnwick/Main" that is index 10, so the result is
    // "Main". The length check stops a name ending in a slash from becoming empty; it is returned
    // whole instead.
    if (Branch.FindLastChar(TEXT('/'), Slash) && Slash < Branch.Len() - 1) return Branch.RightChop(Slash + 1);
    return Branch;
}

UClass* UTarnwickEngineBlueprintFunctionLibrary::FindFirstClass(const FString& ClassName)
{
    if (ClassName.IsEmpty()) return nullptr;
    // Looks up a short name among objects already in memory and loads nothing, so a class that
    // isn't loaded gives null. If several packages have a class of that name, don't rely on which
    // one is returned.
    return FindFirstObject<UClass>(*ClassName);
}

// An asset's own type comes first. Data assets without a valid type, and all other objects, fall
// back to their class name; an invalid object gives an empty type.
FPrimaryAssetType UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetType(const UObject* Object)
{
    if (!IsValid(Object)) return FPrimaryAssetType();
    if (const UPrimaryDataAsset* Asset = Cast<UPrimaryDataAsset>(Object))
    {
        const FPrimaryAssetType Type = Asset->GetPrimaryAssetId().PrimaryAssetType;
        if (Type.IsValid()) return Type;
    }
    return FPrimaryAssetType(Object->GetClass()->GetFName());
}

uint32 UTarnwickEngineBlueprintFunctionLibrary::GetPrimaryAssetTypeHash(const FPrimaryAssetId& Key)
{
    // Hands over the whole id, not just its type, so the result matches the compact recipe ids
    // made elsewhere by the same function.
    return RZRecipeIds::GetCompactRecipeId(Key);
}
