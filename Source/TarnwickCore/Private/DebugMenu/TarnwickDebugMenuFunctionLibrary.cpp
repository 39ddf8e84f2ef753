#include "DebugMenu/TarnwickDebugMenuFunctionLibrary.h"

#include "DebugMenu/TarnwickDebugMenuSubsystem.h"
#include "Engine/GameInstance.h"
#include "System/ScriptLibraryWorld.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UTarnwickDebugMenuFunctionLibrary)
    .Function("AddButtonAsVoid", &ThisClass::AddButtonAsVoid, FUNC_BlueprintCallable, {"InDebugData", "ButtonName"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddButtonAsGameplayTag", &ThisClass::AddButtonAsGameplayTag, FUNC_BlueprintCallable, {"InDebugData", "InText", "InTagCategory"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddButtonAsFloat", &ThisClass::AddButtonAsFloat, FUNC_BlueprintCallable, {"InDebugData", "InText"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddButtonAsInt", &ThisClass::AddButtonAsInt, FUNC_BlueprintCallable, {"InDebugData", "InText"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddButtonAsToggle", &ThisClass::AddButtonAsToggle, FUNC_BlueprintCallable, {"InDebugData", "InText", "StartValue"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddParagraph", &ThisClass::AddParagraph, FUNC_BlueprintCallable, {"InDebugData", "InParagraph"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("AddTitleWithParagraph", &ThisClass::AddTitleWithParagraph, FUNC_BlueprintCallable, {"InDebugData", "InTitleWithParagraph"})
        .Meta(TEXT("ScriptInOut"), TEXT("InDebugData"))
    .Function("GetTitleWithParagraph", &ThisClass::GetTitleWithParagraph, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"InOptionalTitleText"})
    .Function("SanitizeFloatToText", &ThisClass::SanitizeFloatToText, FUNC_BlueprintCallable | FUNC_BlueprintPure,
              {"InFloat", "InMinFractionalUnits"})
    .Function("AddDebugContext", &ThisClass::AddDebugContext, FUNC_BlueprintCallable, {"DebugMenu", "WorldContextObject"})
    .Function("RemoveDebugContext", &ThisClass::RemoveDebugContext, FUNC_BlueprintCallable, {"DebugMenu", "WorldContextObject"});

namespace
{
UTarnwickDebugMenuSubsystem* DebugMenuSubsystemOf(const UObject* WorldContextObject)
{
    const UWorld* World = ScriptLibraryWorldOf(WorldContextObject);
    return World ? UTarnwickDebugMenuSubsystem::Get(World->GetGameInstance()) : nullptr;
}
}

FDebugButtonData& UTarnwickDebugMenuFunctionLibrary::AddButtonAsVoid(FDebugData& InDebugData, const FText& ButtonName)
{
    return InDebugData.AddVoidButton(ButtonName);
}

FDebugButtonData& UTarnwickDebugMenuFunctionLibrary::AddButtonAsGameplayTag(FDebugData& InDebugData, const FText& InText, FGameplayTag InTagCategory)
{
    FDebugButtonData& Button = InDebugData.AddButton(InText);
    Button.bIsGameplayTagButton = true;
    Button.TagCategory = InTagCategory;
    return Button;
}

FDebugButtonData& UTarnwickDebugMenuFunctionLibrary::AddButtonAsFloat(FDebugData& InDebugData, const FText& InText)
{
    FDebugButtonData& Button = InDebugData.AddButton(InText);
    Button.bIsFloatButton = true;
    return Button;
}

FDebugButtonData& UTarnwickDebugMenuFunctionLibrary::AddButtonAsInt(FDebugData& InDebugData, const FText& InText)
{
    FDebugButtonData& Button = InDebugData.AddButton(InText);
    Button.bIsIntButton = true;
    return Button;
}

FDebugButtonData& UTarnwickDebugMenuFunctionLibrary::AddButtonAsToggle(FDebugData& InDebugData, const FText& InText, bool StartValue)
{
    return InDebugData.AddToggleButton(InText, StartValue);
}

void UTarnwickDebugMenuFunctionLibrary::AddParagraph(FDebugData& InDebugData, const FText& InParagraph)
{
    if (InDebugData.TitlesWithParagraphs.IsEmpty()) InDebugData.TitlesWithParagraphs.AddDefaulted();
    InDebugData.TitlesWithParagraphs.Last().Paragraphs.Add(InParagraph);
}

void UTarnwickDebugMenuFunctionLibrary::AddTitleWithParagraph(FDebugData& InDebugData, const FTitleWithParagraph& InTitleWithParagraph)
{
    InDebugData.TitlesWithParagraphs.Add(InTitleWithParagraph);
}

FTitleWithParagraph UTarnwickDebugMenuFunctionLibrary::GetTitleWithParagraph(const FText& InOptionalTitleText)
{
    FTitleWithParagraph Section;
    Section.Title = InOptionalTitleText;
    return Section;
}

FText UTarnwickDebugMenuFunctionLibrary::SanitizeFloatToText(float InFloat, int32 InMinFractionalUnits)
{
    return FText::FromString(FString::SanitizeFloat(InFloat, FMath::Clamp(InMinFractionalUnits, 0, MaxFractionalUnits)));
}

void UTarnwickDebugMenuFunctionLibrary::AddDebugContext(TScriptInterface<ITarnwickDebugMenu> DebugMenu, const UObject* WorldContextObject)
{
    if (UTarnwickDebugMenuSubsystem* Subsystem = DebugMenuSubsystemOf(WorldContextObject)) Subsystem->AddDebugMenuInterface(DebugMenu);
}

void UTarnwickDebugMenuFunctionLibrary::RemoveDebugContext(TScriptInterface<ITarnwickDebugMenu> DebugMenu, const UObject* WorldContextObject)
{
    if (UTarnwickDebugMenuSubsystem* Subsystem = DebugMenuSubsystemOf(WorldContextObject)) Subsystem->RemoveDebugMenuInterface(DebugMenu);
}
