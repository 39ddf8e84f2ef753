/*
 * Registers the clock's settings asset, and the developer settings object that points to it, with
 * the reflection system, so both can be edited.
 */
#include "RZ_TimeOfDayDataAsset.h"

#include "RZ_TimeOfDayDeveloperSettings.h"

IMPLEMENT_CLASS(URZ_TimeOfDayDataAsset)
    .Property("TimeOfDaySettings", &ThisClass::TimeOfDaySettings, CPF_Edit | CPF_BlueprintVisible)
    .Property("TimeSegmentConcepts", &ThisClass::TimeSegmentConcepts, CPF_Edit | CPF_BlueprintVisible);

URZ_TimeOfDayDeveloperSettings::URZ_TimeOfDayDeveloperSettings()
{
    CategoryName = FName(TEXT("Tarnwick"));
    SectionName = FName(TEXT("Tarnwick Time of Day Settings"));
}

URZ_TimeOfDayDeveloperSettings* URZ_TimeOfDayDeveloperSettings::Get()
{
    // The class default object is one shared instance, so a change made through this pointer is
    // seen by every later caller.
    return GetMutableDefault<URZ_TimeOfDayDeveloperSettings>();
}

IMPLEMENT_CLASS(URZ_TimeOfDayDeveloperSettings)
    .Config("TimeOfDay")
    .DefaultConfig()
    .Property("Settings", &ThisClass::Settings, CPF_Config | CPF_Edit)
    .Function("Get", &ThisClass::Get, FUNC_BlueprintCallable | FUNC_BlueprintPure);
