// What scripts reach of the graph-parameter setters: every setter a script value can be given to
// compiles from one generated script; a script sets three parameters of a graph instance.

#include "PCGGraphInstance.h"
#include "RZ_PCGBlueprintFunctionLibrary.h"
#include "ScriptHost.h"
#include "ScriptReach.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

namespace
{
// The nineteen setters, every one a static function scripts call.
const FScriptNameEntry GraphParameterNames[] = {
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterBool", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterByte", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterInt", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterInt64", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterFloat", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterDouble", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterName", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterString", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterObject", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterClass", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterSoftObject", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterSoftClass", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterSoftPath", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterVector", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterVector2D", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterVector4", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterQuat", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterRotator", EScriptName::Function},
    {"URZ_PCGBlueprintFunctionLibrary", "SetGraphParameterTransform", EScriptName::Function},
};
// Adjacent string literals are joined by the compiler. For "SetGraphParameterInt" and "3" the
// row's text is: EPropertyBagResult R = RZ_PCGBlueprintFunctionLibrary::SetGraphParameterInt(Self,
// FName("P"), 3); Script code writes the library's name without the leading U that the name table
// above has.
#define TW_SETTER(Name, Value) {"UPCGGraphInstance", "EPropertyBagResult R = RZ_PCGBlueprintFunctionLibrary::" Name "(Self, FName(\"P\"), " Value ");"}
// One statement per setter. They are there to be compiled, so no parameter "P" has to exist. The
// values also show which script expressions each setter takes: Self serves as an object and as a
// soft object, and null as a class and as a soft class.
const FScriptReachEntry GraphParameterReach[] = {
    TW_SETTER("SetGraphParameterBool", "true"),
    TW_SETTER("SetGraphParameterByte", "uint8(3)"),
    TW_SETTER("SetGraphParameterInt", "3"),
    TW_SETTER("SetGraphParameterInt64", "int64(3)"),
    TW_SETTER("SetGraphParameterFloat", "0.5f"),
    TW_SETTER("SetGraphParameterDouble", "0.5"),
    TW_SETTER("SetGraphParameterName", "FName(\"N\")"),
    TW_SETTER("SetGraphParameterString", "\"S\""),
    TW_SETTER("SetGraphParameterObject", "Self"),
    TW_SETTER("SetGraphParameterClass", "null"),
    TW_SETTER("SetGraphParameterSoftPath", "FSoftObjectPath()"),
    TW_SETTER("SetGraphParameterSoftObject", "Self"),
    TW_SETTER("SetGraphParameterSoftClass", "null"),
    TW_SETTER("SetGraphParameterVector", "FVector()"),
    TW_SETTER("SetGraphParameterVector2D", "FVector2D()"),
    TW_SETTER("SetGraphParameterVector4", "FVector4()"),
    TW_SETTER("SetGraphParameterQuat", "FQuat()"),
    TW_SETTER("SetGraphParameterRotator", "FRotator()"),
    TW_SETTER("SetGraphParameterTransform", "FTransform()"),
};
#undef TW_SETTER
}

TEST(GraphParameterScripts, EverySetterIsReachable)
{
    // The helper answers the names that scripts can't reach, so an empty array means that all of
    // them were found.
    EXPECT_EQ(FindNamesScriptsCannotReach(GraphParameterNames), TArray<FString>());
}

TEST(PCGScripts, EveryGraphParameterSetterCompiles)
{
    FScriptHost Host;
    // Checks that the signatures fit script values, which the lookup by name above does not show.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("GraphParameterReach"), GraphParameterReach));
}

// The script sets a count, a scale and a name; a missing parameter is refused and leaves the rest.
TEST(PCGScripts, AScriptSetsGraphParameters)
{
    // Only a raw pointer holds this instance, so it is rooted for as long as the script and the
    // checks below use it.
    UPCGGraphInstance* Instance = NewObject<UPCGGraphInstance>(GetTransientPackage());
    Instance->AddToRoot();
    // Refers to the instance's own bag and not to a copy, so what the script sets through the
    // instance can be read here afterwards.
    FInstancedPropertyBag& Bag = *Instance->GetMutableUserParametersStruct();
    // The names and types have to match the calls in the script: an int32 for
    // SetGraphParameterInt, a double for SetGraphParameterDouble and an FName for
    // SetGraphParameterName.
    Bag.AddProperty(TEXT("Count"), FInstancedPropertyBag::FValue(std::in_place_type<int32>, 0));
    Bag.AddProperty(TEXT("Scale"), FInstancedPropertyBag::FValue(std::in_place_type<double>, 0.0));
    Bag.AddProperty(TEXT("Biome"), FInstancedPropertyBag::FValue(std::in_place_type<FName>, FName()));
    {
        // The block ends the host's life before the values are read, which shows that they are
        // kept by the instance and do not depend on the script.
        FScriptHost Host;
        // Run returns 1 when the set of "Missing" does not succeed and 0 when it does. It drops
        // the results of the other three sets, so those are checked through the bag below. They
        // come after the refused one, which shows that a refusal does not stop the script.
        ASSERT_TRUE(Host.LoadModuleSource(TEXT("Params"), TEXT("Params.as"), R"(
            int Run(UPCGGraphInstance@ Instance)
            {
                int Refused = RZ_PCGBlueprintFunctionLibrary::SetGraphParameterInt(Instance, FName("Missing"), 1) == EPropertyBagResult::Success ? 0 : 1;
                RZ_PCGBlueprintFunctionLibrary::SetGraphParameterInt(Instance, FName("Count"), 12);
                RZ_PCGBlueprintFunctionLibrary::SetGraphParameterDouble(Instance, FName("Scale"), 2.5);
                RZ_PCGBlueprintFunctionLibrary::SetGraphParameterName(Instance, FName("Biome"), FName("Marsh"));
                return Refused;
            }
        )"));
        // The declaration has to match the script's signature, including the @ that marks an
        // object handle.
        const TOptional<int32> Result = RunScriptIntFunction(Host, TEXT("Params"), "int Run(UPCGGraphInstance@)", {Instance});
        // Comparing with a set optional tells a returned 1 both from a returned 0 and from no
        // result at all.
        EXPECT_EQ(Result, TOptional<int32>(1)) << "the missing parameter is refused";
    }
    // GetValue returns a pointer to the stored value, so each one is checked for null before it is
    // dereferenced.
    const int32* Count = Bag.GetValue<int32>(TEXT("Count"));
    const double* Scale = Bag.GetValue<double>(TEXT("Scale"));
    const FName* Biome = Bag.GetValue<FName>(TEXT("Biome"));
    ASSERT_NE(Count, nullptr);
    ASSERT_NE(Scale, nullptr);
    ASSERT_NE(Biome, nullptr);
    EXPECT_EQ(*Count, 12);
    EXPECT_DOUBLE_EQ(*Scale, 2.5);
    EXPECT_EQ(*Biome, FName(TEXT("Marsh")));
    // Comes after the last read, because Count, Scale and Biome point into the instance's bag.
    Instance->RemoveFromRoot();
}
