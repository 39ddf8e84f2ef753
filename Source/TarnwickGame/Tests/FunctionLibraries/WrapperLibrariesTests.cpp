/*
 * Checks two thin libraries, each called directly from C++ and then by function name through
 * reflection, the way scripts reach them. The first sets the widget class of a component and has
 * to ignore a null or dying one. The second builds attribute captures, which are tried against an
 * effect spec whose source and target hold different health, so the number read tells which side
 * was used.
 */
#include "Components/WidgetComponent.h"
#include "FunctionLibraries/RZ_ModMagnitudeCalculationLibrary.h"
#include "FunctionLibraries/RZ_WidgetComponentFunctionLibrary.h"
#include "GameplayEffect.h"
#include "TarnwickAbilityTestTypes.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Adds nothing to its base; it exists so that the class read back is one that nothing else here
// would set.
class UTwWrapperLibraryWidget : public UUserWidget
{
    DECLARE_CLASS(UTwWrapperLibraryWidget, UUserWidget)

public:
    UTwWrapperLibraryWidget() = default;
};
IMPLEMENT_CLASS(UTwWrapperLibraryWidget);

// ---- Widget components.

TEST(RZ_WidgetComponentFunctionLibrary, GivesAValidComponentTheClassAndLeavesOthersAlone)
{
    UWidgetComponent* Component = NewObject<UWidgetComponent>(GetTransientPackage());
    URZ_WidgetComponentFunctionLibrary::SetWidgetClass(Component, UTwWrapperLibraryWidget::StaticClass());
    EXPECT_EQ(Component->GetWidgetClass().Get(), UTwWrapperLibraryWidget::StaticClass());
    // For a live component null is a real value that clears the class, not a call to ignore. It
    // also resets the component for the reflected call below, whose last check would otherwise
    // pass even if that call did nothing.
    URZ_WidgetComponentFunctionLibrary::SetWidgetClass(Component, nullptr);
    EXPECT_EQ(Component->GetWidgetClass().Get(), nullptr);

    // Scripts reach it by name.
    const auto Called = ProcessEventWithArgs(GetMutableDefault<URZ_WidgetComponentFunctionLibrary>(), TEXT("SetWidgetClass"), Component,
                                             UTwWrapperLibraryWidget::StaticClass());
    // The lookup by name and the effect of the call are checked apart, so a failure shows whether
    // the function was not reached or did not do its work.
    EXPECT_TRUE(Called.WasCalled()) << LexToString(Called.GetResult());
    EXPECT_EQ(Component->GetWidgetClass().Get(), UTwWrapperLibraryWidget::StaticClass());
}

TEST(RZ_WidgetComponentFunctionLibrary, MissingOrDyingComponentsAreNeutral)
{
    UWidgetComponent* Dying = NewObject<UWidgetComponent>(GetTransientPackage());
    Dying->MarkAsGarbage();
    struct FCase
    {
        const char* Name;
        UWidgetComponent* Component;
    };
    for (const FCase& Case : {FCase{"null", nullptr}, FCase{"marked as garbage", Dying}})
    {
        URZ_WidgetComponentFunctionLibrary::SetWidgetClass(Case.Component, UTwWrapperLibraryWidget::StaticClass());
        // The null row has no component to read, so for it the call just has to return. Both rows
        // look at the dying component, which must still have no class.
        EXPECT_EQ(Dying->GetWidgetClass().Get(), nullptr) << Case.Name;
    }
}

// ---- Attribute captures: a capture made here reads the attribute of the side it names.

class FTwModMagnitudeLibraryTest : public FTwAbilityTest
{
};

TEST_F(FTwModMagnitudeLibraryTest, ACaptureReadsItsSideAndAMissingAttributeReadsNothing)
{
    ATwTestAbilityPawn* Source = SpawnPawn();
    ATwTestAbilityPawn* Target = SpawnPawn();
    // Each pawn gets a set of its own, so the same attribute can hold 30 on the source and 70 on
    // the target.
    Source->AbilitySystem->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Source));
    Target->AbilitySystem->AddSpawnedAttribute(NewObject<UTwTestVitalsSet>(Target));
    const FGameplayAttribute Health = Attr(UTwTestVitalsSet::StaticClass(), TEXT("Health"));
    Source->AbilitySystem->SetNumericAttributeBase(Health, 30.0f);
    Target->AbilitySystem->SetNumericAttributeBase(Health, 70.0f);
    // The source side enters through the context made by its component. The target is assigned by
    // hand in the next step because the effect is never applied to anyone.
    FGameplayEffectSpec Application(NewObject<UGameplayEffect>(GetTransientPackage()), Source->AbilitySystem->MakeEffectContext());
    Application.Target = Target->AbilitySystem;

    struct FCase
    {
        const char* Name;
        FGameplayAttribute Attribute;
        EGameplayEffectAttributeCaptureSource Side;
        bool bSnapshot;
        bool bCaptured;
        float Value;
    };
    const FCase Cases[] = {
        {"source", Health, EGameplayEffectAttributeCaptureSource::Source, true, true, 30.0f},
        {"target", Health, EGameplayEffectAttributeCaptureSource::Target, false, true, 70.0f},
        {"no attribute", FGameplayAttribute(), EGameplayEffectAttributeCaptureSource::Target, true, false, 0.0f},
    };
    for (const FCase& Case : Cases)
    {
        const FGameplayEffectAttributeCaptureDefinition Capture =
            URZ_ModMagnitudeCalculationLibrary::CaptureGameplayAttribute(Case.Attribute, Case.Side, Case.bSnapshot);
        EXPECT_EQ(Capture.bSnapshot, Case.bSnapshot) << Case.Name;
        // Starts at a value no row expects. The row without an attribute wants 0, so a failed
        // capture has to write 0 and not leave the variable as it was.
        float Value = -1.0f;
        EXPECT_EQ(Capture.AttemptCapture(Application, Value), Case.bCaptured) << Case.Name;
        EXPECT_FLOAT_EQ(Value, Case.Value) << Case.Name;
    }

    // Scripts reach it by name.
    const TReflectedCallResult<FGameplayEffectAttributeCaptureDefinition> Called = ProcessEventWithArgs<FGameplayEffectAttributeCaptureDefinition>(
        GetMutableDefault<URZ_ModMagnitudeCalculationLibrary>(), TEXT("CaptureGameplayAttribute"), Health,
        EGameplayEffectAttributeCaptureSource::Target, true);
    ASSERT_TRUE(Called.WasCalled()) << LexToString(Called.GetResult());
    float Value = 0.0f;
    EXPECT_TRUE(Called.GetValue().AttemptCapture(Application, Value));
    // 70 is the target's health. A side argument lost on the way through reflection could give the
    // source's 30 instead.
    EXPECT_FLOAT_EQ(Value, 70.0f);
}
