/*
 * Covers the menu anchor's content event and the local settings' benchmark, quality caps and
 * upscaling. Small subclasses replace the parts that depend on content or hardware, so results do
 * not vary with the machine's DLSS support. Platform settings, scalability levels and console
 * variables are shared by the whole process, so the tests that change them save the old values
 * first and write them back last.
 */
#include "Settings/TarnwickPlatformSpecificRenderingSettings.h"
#include "Settings/TarnwickSettingsLocal.h"
#include "UI/RZ_MenuAnchor.h"
#include "HAL/IConsoleManager.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
// A machine whose graphics hardware runs DLSS, and that counts its saves.
class UTestDLSSSettingsLocal : public UTarnwickSettingsLocal
{
    DECLARE_CLASS(UTestDLSSSettingsLocal, UTarnwickSettingsLocal)

public:
    // Lets one settings object act as a machine without DLSS and then as one with it.
    bool IsDLSSSupported() const override { return bDLSS; }
    // Only counts, so the benchmark's save request can be checked without writing any settings.
    void SaveSettings() override { ++Saves; }
    bool bDLSS = false;
    int32 Saves = 0;
};

class UTestMenuContentSource : public UObject
{
    DECLARE_CLASS(UTestMenuContentSource, UObject)

public:
    // Returns its own object, so the caller can verify that the event reached this instance.
    UObject* MakeContent() { return this; }
};
}

// The content's menu anchor: its menu is one widget it made.
class UTestMenuAnchor : public URZ_MenuAnchor
{
    DECLARE_CLASS(UTestMenuAnchor, URZ_MenuAnchor)

public:
    // Overrides the content hook that the anchor's own callback asks for the menu.
    UObject* GetUserMenuContentWidget_Implementation() override { return Menu; }
    UObject* Menu = nullptr;
};

IMPLEMENT_CLASS(UTestDLSSSettingsLocal);
IMPLEMENT_CLASS(UTestMenuAnchor);
// Registered because the unbinding test binds this function by name.
IMPLEMENT_CLASS(UTestMenuContentSource).Function("MakeContent", &UTestMenuContentSource::MakeContent, FUNC_None);

TEST(MenuAnchor, BindingRoutesTheContentEventToTheContentsMenuWidget)
{
    UTestMenuAnchor* Anchor = NewObject<UTestMenuAnchor>();
    Anchor->Menu = NewObject<UTestMenuContentSource>(Anchor);
    EXPECT_FALSE(Anchor->OnGetUserMenuContentEvent.IsBound());
    // The anchor binds the event to its own response function, which returns whatever the content
    // hook gives, here Menu.
    Anchor->BindToUserMenuContentEventCallback();
    ASSERT_TRUE(Anchor->OnGetUserMenuContentEvent.IsBound());
    EXPECT_EQ(Anchor->OnGetUserMenuContentEvent.Execute(), Anchor->Menu);
    Anchor->UnbindFromUserMenuContentEventCallback();
    EXPECT_FALSE(Anchor->OnGetUserMenuContentEvent.IsBound());
    // The base hook supplies no widget, so the response is null rather than a failure.
    EXPECT_EQ(NewObject<URZ_MenuAnchor>()->OnGetUserMenuContentEvent_Response(), nullptr) << "no content: no menu";
}

TEST(MenuAnchor, UnbindingClearsTheContentCallback)
{
    URZ_MenuAnchor* Anchor = NewObject<URZ_MenuAnchor>();
    UTestMenuContentSource* Source = NewObject<UTestMenuContentSource>();
    // Binds an outside object instead of the anchor's own callback, to show that unbinding clears
    // whatever is bound.
    Anchor->OnGetUserMenuContentEvent.BindUFunction(Source, FName(TEXT("MakeContent")));
    ASSERT_TRUE(Anchor->OnGetUserMenuContentEvent.IsBound());
    EXPECT_EQ(Anchor->OnGetUserMenuContentEvent.Execute(), Source);
    Anchor->UnbindFromUserMenuContentEventCallback();
    EXPECT_FALSE(Anchor->OnGetUserMenuContentEvent.IsBound());
    // Both halves of the binding must go: the target object and the function name.
    EXPECT_EQ(Anchor->OnGetUserMenuContentEvent.GetUObject(), nullptr);
    EXPECT_TRUE(Anchor->OnGetUserMenuContentEvent.GetFunctionName().IsNone());
}

TEST(AutoBenchmark, RunsOnceOfferedCapsAtHighAndPicksDLSSOnlyWhereTheHardwareHasIt)
{
    // This is the shared default object, not a copy, so the change to its flag is visible to all
    // code until it is restored below.
    UTarnwickPlatformSpecificRenderingSettings* Platform = GetMutableDefault<UTarnwickPlatformSpecificRenderingSettings>();
    const bool bSavedSupport = Platform->bSupportsAutomaticVideoQualityBenchmark;
    const Scalability::FQualityLevels SavedLevels = Scalability::GetQualityLevels();

    UTestDLSSSettingsLocal* Settings = NewObject<UTestDLSSSettingsLocal>();
    // The platform flag decides first: a fresh settings object with no stored result is offered
    // the benchmark only once the flag is on.
    Platform->bSupportsAutomaticVideoQualityBenchmark = false;
    EXPECT_FALSE(Settings->ShouldRunAutoBenchmarkAtStartup());
    Platform->bSupportsAutomaticVideoQualityBenchmark = true;
    EXPECT_TRUE(Settings->ShouldRunAutoBenchmarkAtStartup());

    // Starts above the cap, so the drop from Epic to High shows that ray tracing is limited along
    // with the scalability groups.
    Settings->RayTracingQuality = ETarnwickRayTracingQuality::Epic;
    Settings->ScalabilityQuality.ResolutionQuality = 80.0f;
    // The argument decides whether the result is saved: false leaves Saves at 0, and the later run
    // with true raises it to 1.
    Settings->RunAutoBenchmark(false);
    EXPECT_FALSE(Settings->ShouldRunAutoBenchmarkAtStartup()) << "a CPU result is stored";
    // -1 stands for no result yet. Any other value ends the startup offer.
    EXPECT_NE(Settings->LastCPUBenchmarkResult, -1.0f);
    // Scalability levels count from 0 for low, so the cap at High is 2.
    EXPECT_EQ(Settings->ScalabilityQuality.ShadowQuality, 2);
    EXPECT_EQ(Settings->ScalabilityQuality.GlobalIlluminationQuality, 2);
    EXPECT_EQ(Settings->ScalabilityQuality.LandscapeQuality, 2);
    EXPECT_EQ(Settings->RayTracingQuality, ETarnwickRayTracingQuality::High);
    EXPECT_EQ(Scalability::GetQualityLevels(), Settings->ScalabilityQuality) << "the levels are applied";
    EXPECT_EQ(Settings->UpscalingMode, ETarnwickUpscalingMode::TSR) << "no DLSS: the mode stays";
    EXPECT_EQ(Settings->Saves, 0);

    // Same object, now with DLSS support. A direct call still runs the benchmark, although it is
    // no longer offered at startup.
    Settings->bDLSS = true;
    Settings->RunAutoBenchmark(true);
    EXPECT_EQ(Settings->UpscalingMode, ETarnwickUpscalingMode::DLSS);
    EXPECT_EQ(Settings->Saves, 1);

    Platform->bSupportsAutomaticVideoQualityBenchmark = bSavedSupport;
    Scalability::SetQualityLevels(SavedLevels, true);
}

TEST(AutoBenchmark, QualityCapsKeepGlobalIlluminationAtLeastMedium)
{
    UTarnwickSettingsLocal* Settings = NewObject<UTarnwickSettingsLocal>();
    Settings->ScalabilityQuality.ResolutionQuality = 70.0f;
    // A limit below the range ends at the lowest level, 0, except for global illumination, which
    // stops at 1. ResolutionQuality is a percentage and not a level, so the cap leaves its 70
    // alone.
    Settings->LimitQualityLevels(-3);
    EXPECT_EQ(Settings->ScalabilityQuality.ViewDistanceQuality, 0);
    EXPECT_EQ(Settings->ScalabilityQuality.GlobalIlluminationQuality, 1);
    EXPECT_EQ(Settings->ScalabilityQuality.ResolutionQuality, 70.0f);
}

TEST(AutoBenchmark, UpscalingSettingsReachTheConsoleVariablesThatExist)
{
    IConsoleManager& Console = IConsoleManager::Get();
    IConsoleVariable* Method = Console.FindConsoleVariable(TEXT("r.AntiAliasingMethod"));
    IConsoleVariable* Percentage = Console.FindConsoleVariable(TEXT("r.ScreenPercentage"));
    ASSERT_NE(Method, nullptr) << "the renderer's variables exist";
    ASSERT_NE(Percentage, nullptr);
    // Kept as text, so that each value can be written back in the form it was read.
    const FString MethodBefore = Method->GetString();
    const FString PercentageBefore = Percentage->GetString();
    UTarnwickSettingsLocal* Settings = NewObject<UTarnwickSettingsLocal>();
    // TAA selects method 2 and renders at the full 100 percent.
    Settings->UpscalingMode = ETarnwickUpscalingMode::TAA;
    Settings->ApplyUpscalingSettings();
    EXPECT_EQ(Method->GetInt(), 2);
    EXPECT_FLOAT_EQ(Percentage->GetFloat(), 100.0f);
    Settings->UpscalingMode = ETarnwickUpscalingMode::DLSS;
    // With DLSS the quality choice sets the screen percentage: UltraQuality gives 77, with method
    // 4.
    Settings->UpscalingQuality = ETarnwickUpscalingQuality::UltraQuality;
    Settings->ApplyUpscalingSettings();
    EXPECT_EQ(Method->GetInt(), 4);
    EXPECT_FLOAT_EQ(Percentage->GetFloat(), 77.0f);
    // The DLSS switch is not registered here, yet the other two variables were still set, so a
    // missing variable must not stop the rest.
    EXPECT_EQ(Console.FindConsoleVariable(TEXT("r.NGX.DLSS.Enable")), nullptr) << "the missing switch is skipped";
    // Written back with the variable's current set-by priority, because the console ignores a
    // write of lower priority than the last one.
    Method->Set(*MethodBefore, Method->GetSetBy());
    Percentage->Set(*PercentageBefore, Percentage->GetSetBy());
}
