// What scripts reach of the attribute contributions: the aggregate's operations, the contribution
// record and its maker, and the sources' and responders' own operations and events. A script
// source pushes a contribution when it joins and a script responder hears the sum every frame.

#include "AttributeContributionTestWorld.h"
#include "GAS/Contribution/AttributeContributionAggregateComponent.h"
#include "GAS/Contribution/AttributeContributionSource.h"
#include "GameFramework/Actor.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

// An actor whose aggregate scripts reach.
class ATwScriptContributionActor : public AActor
{
    DECLARE_CLASS(ATwScriptContributionActor, AActor)

public:
    // Each spawned actor gets its own aggregate, which the world's tick then drives.
    ATwScriptContributionActor() { Aggregate = CreateDefaultSubobject<UAttributeContributionAggregateComponent>(TEXT("Aggregate")); }
    TObjectPtr<UAttributeContributionAggregateComponent> Aggregate;
};
// The property has no script flags; the test passes the component to the script as an argument
// instead.
IMPLEMENT_CLASS(ATwScriptContributionActor).Property("Aggregate", &ThisClass::Aggregate, CPF_None);

namespace
{
// The contribution record, read-only to scripts; the aggregate's operations; a source's own
// operations (for its script code) and events; a responder's events; the record's maker.
const FScriptNameEntry ContributionNames[] = {
    {"FAttributeContribution", "Source", EScriptName::Property},
    {"FAttributeContribution", "Id", EScriptName::Property},
    {"FAttributeContribution", "Amount", EScriptName::Property},
    {"FAttributeContribution", "AmountDecayPerSecond", EScriptName::Property},
    {"FAttributeContribution", "SecondsRemaining", EScriptName::Property},
    {"FAttributeContribution", "SecondsDurationInitial", EScriptName::Property},
    {"UAttributeContributionAggregateComponent", "Sources", EScriptName::Property},
    {"UAttributeContributionAggregateComponent", "AddContribution", EScriptName::Function},
    {"UAttributeContributionAggregateComponent", "AddSource", EScriptName::Function},
    {"UAttributeContributionAggregateComponent", "AddResponder", EScriptName::Function},
    {"UAttributeContributionAggregateComponent", "GetActiveContributions", EScriptName::Function},
    {"UAttributeContributionAggregateComponent", "HasContribution", EScriptName::Function},
    {"UAttributeContributionSource", "bShouldTick", EScriptName::Property},
    {"UAttributeContributionSource", "ApplyContribution", EScriptName::Function},
    {"UAttributeContributionSource", "ApplyContributionWithDuration", EScriptName::Function},
    {"UAttributeContributionSource", "ApplyContributionMomentarily", EScriptName::Function},
    {"UAttributeContributionSource", "ApplyContributionRaw", EScriptName::Function},
    {"UAttributeContributionSource", "ClearContribution", EScriptName::Function},
    {"UAttributeContributionSource", "ClearContributionId", EScriptName::Function},
    {"UAttributeContributionSource", "GetAggregateComponent", EScriptName::Function},
    {"UAttributeContributionSource", "GetOwningActor", EScriptName::Function},
    {"UAttributeContributionSource", "OnInitialized", EScriptName::Override},
    {"UAttributeContributionSource", "Tick", EScriptName::Override},
    {"UAttributeContributionResponder", "Initialize", EScriptName::Override},
    {"UAttributeContributionResponder", "Respond", EScriptName::Override},
    {"UAttributeContributionLibrary", "Make", EScriptName::Function},
};
// The type of Self in the first two rows below.
constexpr const char* Aggregate = "UAttributeContributionAggregateComponent";
// The source's Apply, Clear and Get functions are protected, so they cannot be called on Self from
// outside; ContributionScript covers them from within a derived class, along with the events. The
// null arguments need only fit the parameter types, and the native AddSource and AddResponder
// return early on null.
const FScriptReachEntry ContributionReach[] = {
    {Aggregate, "FAttributeContribution C; Self.AddContribution(C); Self.AddSource(null); Self.AddResponder(null);"},
    {Aggregate, "array<FAttributeContribution> All = Self.GetActiveContributions(); bool B = Self.HasContribution(\"Threat\"); int N = Self.Sources.length();"},
    {"FAttributeContribution", "UAttributeContributionSource@ S = Self.Source; FString Id = Self.Id; double A = Self.Amount + Self.AmountDecayPerSecond + Self.SecondsRemaining + Self.SecondsDurationInitial;"},
    {"UAttributeContributionSource", "FAttributeContribution C = AttributeContributionLibrary::Make(Self, \"Threat\", 2.0, 0.5, 3.0); bool T = Self.bShouldTick;"},
};

// A source and a responder written as scripts, using the source's own operations.
const char* const ContributionScript = R"(
class UScriptThreatSource : UAttributeContributionSource
{
    void OnInitialized() override
    {
        ApplyContribution(4.0, 0.0);
        ApplyContributionWithDuration(1.0, 10.0, 0.0);
        ApplyContributionMomentarily(0.5);
        FAttributeContribution Raw = AttributeContributionLibrary::Make(null, "Raw", 2.0, 0.0, -1.0);
        ApplyContributionRaw(Raw);
        if (GetAggregateComponent() is null || GetOwningActor() is null) ClearContribution();
        ClearContributionId("Nothing");
    }
    void Tick(float DeltaTime) override {}
}
class UScriptSumResponder : UAttributeContributionResponder
{
    UPROPERTY() double LastSum = -1.0;
    UPROPERTY() int Joined = 0;
    void Initialize(UAttributeContributionAggregateComponent@ Component) override { Joined += 1; }
    void Respond(double AttributeValue) override { LastSum = AttributeValue; }
}

void Join(UAttributeContributionAggregateComponent@ Aggregate, UObject@ Source, UObject@ Responder)
{
    Aggregate.AddSource(cast<UAttributeContributionSource>(Source));
    Aggregate.AddResponder(cast<UAttributeContributionResponder>(Responder));
}
)";

using FContributionScriptTest = FAttributeContributionWorldTest;
}

TEST(AttributeContributionScripts, EveryNameTheContributionsGiveScriptsIsReachable)
{
    // The call yields the names that were not found, so an empty list is a pass.
    EXPECT_EQ(FindNamesScriptsCannotReach(ContributionNames), TArray<FString>());
}

// Goes further than the name table: the snippets also fix the argument and result types that
// scripts rely on.
TEST(AttributeContributionScripts, EveryNameTheContributionsGiveScriptsCompiles)
{
    FScriptHost Host;
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("ContributionReach"), ContributionReach));
}

// The source's Apply calls reach the aggregate under its Id ("Threat"); the raw one keeps its own.
TEST_F(FContributionScriptTest, AScriptSourceContributesAndAScriptResponderHearsTheSum)
{
    ATwScriptContributionActor* Actor = World->SpawnActor<ATwScriptContributionActor>();
    ASSERT_NE(Actor, nullptr);
    FScriptHost Host;
    // "Threat" is the module's name here and the contribution Id further down; the two are
    // independent.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Threat"), TEXT("Threat.as"), ContributionScript));
    UClass* SourceClass = Host.FindScriptClass(TEXT("UScriptThreatSource"));
    UClass* ResponderClass = Host.FindScriptClass(TEXT("UScriptSumResponder"));
    ASSERT_NE(SourceClass, nullptr);
    ASSERT_NE(ResponderClass, nullptr);
    // Cast to the native class because ContributionId is set from here. The responder can stay a
    // UObject, as it is only read through reflection.
    auto* Source = Cast<UAttributeContributionSource>(NewObject<UObject>(Actor, SourceClass));
    UObject* Responder = NewObject<UObject>(Actor, ResponderClass);
    ASSERT_NE(Source, nullptr);
    // Has to come before Join, since AddSource raises OnInitialized at once. With an empty Id the
    // source's own three pushes would be logged and dropped, leaving only "Raw" and a sum of 2.
    Source->ContributionId = TEXT("Threat");
    // The declaration must match the script's Join, and the arguments follow its order. AddSource
    // and AddResponder do nothing without authority, so the checks below also depend on the
    // spawned actor having it.
    ASSERT_TRUE(RunScriptFunction(Host, TEXT("Threat"), "void Join(UAttributeContributionAggregateComponent@, UObject@, UObject@)",
                                  {Actor->Aggregate, Source, Responder}));

    // The later, smaller Threat contributions do not replace the larger first one.
    EXPECT_TRUE(Actor->Aggregate->HasContribution(TEXT("Threat")));
    // This record was made with a null source, which does not matter: the aggregate goes by Id and
    // amount.
    EXPECT_TRUE(Actor->Aggregate->HasContribution(TEXT("Raw")));
    // Five calls reach the list and two entries remain. Threat 4.0 is added, 1.0 and 0.5 lose to
    // it, Raw 2.0 is added under its own Id, and clearing "Nothing" finds no match.
    // ClearContribution is not reached, because both getters return an object once the source has
    // joined.
    EXPECT_EQ(Actor->Aggregate->GetActiveContributions().Num(), 2);
    // Neither entry changes in this frame: a decay of 0.0 means none and a duration of -1.0 means
    // no limit. The source's bShouldTick is still false, so its Tick adds nothing.
    World->Tick(LEVELTICK_All, 0.1f);
    // The script class has no native type, so its variables are read through reflection. CastField
    // gives null when the property has another type, so the asserts below check the type as well
    // as the name.
    const FDoubleProperty* LastSum = CastField<FDoubleProperty>(ResponderClass->FindPropertyByName(TEXT("LastSum")));
    const FIntProperty* Joined = CastField<FIntProperty>(ResponderClass->FindPropertyByName(TEXT("Joined")));
    ASSERT_NE(LastSum, nullptr);
    ASSERT_NE(Joined, nullptr);
    // 4.0 from Threat plus 2.0 from Raw. The variable starts at -1.0, so a responder that was not
    // called would show up here.
    EXPECT_DOUBLE_EQ(*LastSum->ContainerPtrToValuePtr<double>(Responder), 6.0);
    // AddResponder raised Initialize once, and the tick did not raise it again.
    EXPECT_EQ(*Joined->ContainerPtrToValuePtr<int32>(Responder), 1);
}
