/*
 * Tests heat sources from three sides: how they register with the world's subsystem, how the
 * falloff cache turns their curves into sample tables, and how the strength they answer reaches
 * the renderer. Registration and script tests run in the shared test world through FHeatSources;
 * the falloff tests need no world and use loose sources made without an owner. They open an update
 * with BeginUpdate before asking for samples, since curves are compared again per update.
 */
#include "Curves/CurveFloat.h"
#include "RZ_HeatFalloffCache.h"
#include "HeatFieldTestWorld.h"
#include "ScriptHost.h"
#include "UObject/ReflectionBuilder.h"

// A source whose strength a subclass decides, as a script override would.
class URZ_FixedStrengthHeatSource : public URZ_HeatSourceComponent
{
    DECLARE_CLASS(URZ_FixedStrengthHeatSource, URZ_HeatSourceComponent)

public:
    // Overriding the native half is enough: callers go through GetHeatStrength, which ends here
    // for this class.
    float GetHeatStrength_Implementation() const override { return 0.0f; }
};
IMPLEMENT_CLASS(URZ_FixedStrengthHeatSource);

namespace
{
class FHeatSources : public FHeatFieldTestWorld
{
protected:
    URZ_HeatFieldSubsystem* Subsystem() const { return World->GetSubsystem<URZ_HeatFieldSubsystem>(); }
    TArray<URZ_HeatSourceComponent*> Registered() const
    {
        TArray<URZ_HeatSourceComponent*> Sources;
        // A source that died without unregistering would show up here as null and fail the
        // comparison, instead of being passed over.
        for (const TWeakObjectPtr<URZ_HeatSourceComponent>& Entry : Subsystem()->Sources) Sources.Add(Entry.Get());
        return Sources;
    }
};

UCurveFloat* MakeCurve(std::initializer_list<std::pair<float, float>> Keys)
{
    UCurveFloat* Curve = NewObject<UCurveFloat>();
    for (const auto& [Time, Value] : Keys) Curve->AddKey(Time, Value);
    return Curve;
}

URZ_HeatSourceComponent* MakeLooseSource(UCurveFloat* Curve, bool bLinear)
{
    URZ_HeatSourceComponent* Source = NewObject<URZ_HeatSourceComponent>();
    Source->IntensityCurve = Curve;
    Source->bLinearIntensity = bLinear;
    return Source;
}
}

// The list goes from A, B, C to A, C when B leaves, and to A, C, B when it returns at the end. The
// second OnRegister on A must neither add a duplicate nor move it. The removals that follow hit
// the middle, then the front, then the last one left.
TEST_F(FHeatSources, RegistrationKeepsOneEntryInOrderAndUnregistersWhereverItStands)
{
    ASSERT_NE(Subsystem(), nullptr);
    URZ_HeatSourceComponent* A = AddSource(FVector(0.0), 100.0f);
    URZ_HeatSourceComponent* B = AddSource(FVector(10.0), 100.0f);
    URZ_HeatSourceComponent* C = AddSource(FVector(20.0), 100.0f);
    B->UnregisterComponent();
    B->RegisterComponent();
    A->OnRegister();
    EXPECT_EQ(Registered(), (TArray<URZ_HeatSourceComponent*>{A, C, B}));
    C->UnregisterComponent();
    EXPECT_EQ(Registered(), (TArray<URZ_HeatSourceComponent*>{A, B}));
    A->UnregisterComponent();
    B->UnregisterComponent();
    EXPECT_EQ(Subsystem()->Sources.Num(), 0);
}

TEST_F(FHeatSources, ADedicatedServerRegistersNothing)
{
    World->SetNetMode(NM_DedicatedServer);
    AddSource(FVector(0.0), 100.0f);
    EXPECT_EQ(Subsystem()->Sources.Num(), 0);
}

// The native strength is Strength, whatever bHeatEnabled says; an override answers for itself.
TEST_F(FHeatSources, StrengthIsTheFieldUnlessOverridden)
{
    URZ_HeatSourceComponent* Source = NewObject<URZ_HeatSourceComponent>();
    Source->Strength = 0.6f;
    Source->bHeatEnabled = false;
    EXPECT_FLOAT_EQ(Source->GetHeatStrength(), 0.6f);
    URZ_FixedStrengthHeatSource* Overridden = NewObject<URZ_FixedStrengthHeatSource>();
    Overridden->Strength = 0.6f;
    EXPECT_FLOAT_EQ(Overridden->GetHeatStrength(), 0.0f);
}

TEST(HeatFalloff, DefaultTablesWithoutACurve)
{
    FRZ_HeatFalloffCache Cache;
    Cache.BeginUpdate();
    // Both references are held while the loop compares them, so the second request must not
    // overwrite the table the first one returned.
    const FRZ_HeatFalloffSamples& Linear = GetHeatFalloffSamples(Cache, *MakeLooseSource(nullptr, true));
    const FRZ_HeatFalloffSamples& Flat = GetHeatFalloffSamples(Cache, *MakeLooseSource(nullptr, false));
    for (int32 Index = 0; Index < RZHeatFalloffSampleCount; ++Index)
    {
        EXPECT_FLOAT_EQ(Linear[Index], static_cast<float>(Index) / 31.0f) << Index;
        EXPECT_EQ(Flat[Index], 1.0f) << Index;
    }
    EXPECT_EQ(Cache.GetNumEntries(), 0);
}

// Values are sampled at j / 31 and clamped to 0..1; what is no number becomes 0.
TEST(HeatFalloff, CurveSamplesAreClamped)
{
    FRZ_HeatFalloffCache Cache;
    Cache.BeginUpdate();
    const FRZ_HeatFalloffSamples& Samples = GetHeatFalloffSamples(Cache, *MakeLooseSource(MakeCurve({{0.0f, 1.5f}, {1.0f, -0.2f}}), true));
    EXPECT_EQ(Samples[0], 1.0f);
    EXPECT_EQ(Samples[31], 0.0f);
    // Sample 15 lies at 15 / 31 on the line from 1.5 to -0.2: 1.5 - 1.7 * 0.4839 = 0.677. The
    // curve is evaluated first and clamped afterwards; clamping the keys first would give 1 -
    // 0.4839 = 0.516.
    EXPECT_NEAR(Samples[15], 1.5f - 1.7f * 15.0f / 31.0f, 1e-5f);
    const FRZ_HeatFalloffSamples& Broken =
        GetHeatFalloffSamples(Cache, *MakeLooseSource(MakeCurve({{0.0f, std::numeric_limits<float>::quiet_NaN()}}), true));
    EXPECT_EQ(Broken[0], 0.0f);
}

// Two sources on one curve cost one comparison per update; an edit re-makes the samples at the next
// update; a curve that is gone leaves the cache at the next update.
TEST(HeatFalloff, CurvesAreComparedOncePerUpdateAndRebakedOnChange)
{
    FRZ_HeatFalloffCache Cache;
    UCurveFloat* Curve = MakeCurve({{0.0f, 0.2f}, {1.0f, 0.8f}});
    URZ_HeatSourceComponent* First = MakeLooseSource(Curve, true);
    // The second source differs in bLinearIntensity, which must not lead to a table of its own as
    // long as a curve is set.
    URZ_HeatSourceComponent* Second = MakeLooseSource(Curve, false);
    for (int32 Update = 0; Update < 3; ++Update)
    {
        Cache.BeginUpdate();
        GetHeatFalloffSamples(Cache, *First);
        GetHeatFalloffSamples(Cache, *Second);
    }
    EXPECT_EQ(Cache.GetNumBakes(), 1);
    // Six requests over three updates give three comparisons, the update that baked the table
    // included.
    EXPECT_EQ(Cache.GetNumComparisons(), 3);

    Curve->AddKey(1.0f, 0.4f);
    Cache.BeginUpdate();
    EXPECT_NEAR(GetHeatFalloffSamples(Cache, *First)[31], 0.4f, 1e-6f);
    EXPECT_EQ(Cache.GetNumBakes(), 2);

    // Marking and collecting makes the curve really go away, and the BeginUpdate that follows then
    // has to drop its entry.
    Curve->MarkAsGarbage();
    CollectGarbage();
    Cache.BeginUpdate();
    EXPECT_EQ(Cache.GetNumEntries(), 0);
}

// A script source whose strength answers 0 is left out of the update; one answering 0.4 is sent at 0.4.
TEST_F(FHeatSources, AScriptStrengthDecidesWhetherTheSourceIsSent)
{
    FScriptHost Host;
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Strength"), TEXT("Strength.as"), R"(
        class UColdEmber : URZ_HeatSourceComponent
        {
            float GetHeatStrength() const override { return 0.0f; }
        }
        class UDimEmber : URZ_HeatSourceComponent
        {
            float GetHeatStrength() const override { return 0.4f; }
        }
    )"));
    ARZ_HeatFieldRenderer* Renderer = SpawnRenderer([](ARZ_HeatFieldRenderer& R) { R.Resolution = 8; R.WorldSize = 800.0f; });
    PlaceCamera(FVector(0.0));
    for (const auto& [ClassName, Count, Scale] : {std::tuple{TEXT("UColdEmber"), 0, 0.0f}, std::tuple{TEXT("UDimEmber"), 1, 0.4f}})
    {
        UClass* Class = Host.FindScriptClass(ClassName);
        ASSERT_NE(Class, nullptr) << ClassName;
        AActor* Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector(0.0), FRotator::ZeroRotator);
        auto* Source = Cast<URZ_HeatSourceComponent>(NewObject<UObject>(Owner, Class));
        ASSERT_NE(Source, nullptr);
        // The field says 1 in both passes, so a strength of 0 or 0.4 has to come from the script.
        Source->Strength = 1.0f;
        // With no curve and no linear ramp the table is all ones, so after scaling a sample equals
        // the strength itself.
        Source->bLinearIntensity = false;
        Owner->SetRootComponent(Source);
        Source->RegisterComponent();
        EXPECT_FLOAT_EQ(Source->GetHeatStrength(), Scale) << ClassName;
        Renderer->Tick(1.0f);
        EXPECT_EQ(Renderer->ActiveSourceCount, Count) << ClassName;
        FlushRenderingCommands();
        const TArray<float>& Falloff = Renderer->GetRenderState()->CachedFalloffSamples;
        // The cold source expects an empty array, so the loop below has nothing to check for it;
        // the dim one expects one full table.
        EXPECT_EQ(Falloff.Num(), Count * RZHeatFalloffSampleCount) << ClassName;
        for (float Sample : Falloff) EXPECT_FLOAT_EQ(Sample, Scale) << ClassName;
        Source->UnregisterComponent();
    }
}
