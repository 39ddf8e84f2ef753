#include "RZ_SaveBlueprintFunctionLibrary.h"

#include "Misc/Paths.h"
#include "RZ_SaveUtilities.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_STRUCT(FRZ_SaveFileInfo)
    .Property("Name", &FRZ_SaveFileInfo::Name, CPF_BlueprintVisible)
    .Property("Path", &FRZ_SaveFileInfo::Path, CPF_BlueprintVisible)
    .Property("LastModified", &FRZ_SaveFileInfo::LastModified, CPF_BlueprintVisible)
    .Property("Size", &FRZ_SaveFileInfo::Size, CPF_BlueprintVisible);

IMPLEMENT_CLASS(URZ_SaveBlueprintFunctionLibrary)
    .Function("GetSaveGameDirectory", &URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetSaveSlots", &URZ_SaveBlueprintFunctionLibrary::GetSaveSlots, FUNC_BlueprintCallable,
              {{TEXT("BaseFolder")}, {TEXT("OutSlots")}, {TEXT("SortByDate")}});

FString URZ_SaveBlueprintFunctionLibrary::GetSaveGameDirectory()
{
    // Function-local statics are initialised once, thread-safely.
    static const FString Directory = FPaths::Combine(FPaths::ProjectSavedDir(), FString(TEXT("SaveGames")));
    return Directory;
}

void URZ_SaveBlueprintFunctionLibrary::GetSaveSlots(const FString& BaseFolder, TArray<FRZ_SaveFileInfo>& OutSlots, bool SortByDate)
{
    RZ_SaveUtilities::GetSaveFiles(BaseFolder, OutSlots, SortByDate);
}
