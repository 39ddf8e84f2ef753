/*
 * Works out where a settings class is listed: container, category and section. The answers come
 * from the class's config name, or its own name for the section, unless a category or section name
 * was set explicitly.
 */
#include "Engine/DeveloperSettings.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UDeveloperSettings)
    .Abstract()
    .Config("Game");

FName UDeveloperSettings::GetContainerName() const
{
    const FString Config = GetClass()->GetConfigName();
    if (Config == TEXT("EditorSettings") || Config == TEXT("EditorPerProjectUserSettings")) return FName(TEXT("Editor"));
    return FName(TEXT("Project"));
}

FName UDeveloperSettings::GetCategoryName() const
{
    if (!CategoryName.IsNone()) return CategoryName;
    const FString Config = GetClass()->GetConfigName();
    // The comparisons run on the config name, so Input settings land in the Engine category and an
    // unlisted name falls through to Game.
    if (Config == TEXT("Engine") || Config == TEXT("Input")) return FName(TEXT("Engine"));
    if (Config == TEXT("EditorSettings") || Config == TEXT("EditorPerProjectUserSettings")) return FName(TEXT("General"));
    if (Config == TEXT("Editor") || Config == TEXT("EditorKeyBindings") || Config == TEXT("EditorLayout")) return FName(TEXT("Editor"));
    return FName(TEXT("Game"));
}

FName UDeveloperSettings::GetSectionName() const
{
    if (!SectionName.IsNone()) return SectionName;
    return GetClass()->GetFName();
}
