// What scripts reach of the behaviour-tree builder: every method of a node declaration, every
// function of the "bt" namespace and every constructor and conversion of the argument structures.
// The builder tests check what these make; this table only keeps each name compiling.

#include "ScriptHost.h"
#include "ScriptReach.h"

#include <gtest/gtest.h>

namespace
{
// The native operations the builder's script names forward to, each reachable from scripts under
// its own name too, and the one field of every argument structure.
const FScriptNameEntry BuilderNames[] = {
    {"UBtNodeDefinition", "AddChild", EScriptName::Function},
    {"UBtNodeDefinition", "AddClass", EScriptName::Function},
    {"UBtNodeDefinition", "Uninterruptible", EScriptName::Function},
    {"UBtNodeDefinition", "Guard", EScriptName::Function},
    {"UBtNodeDefinition", "With", EScriptName::Function},
    {"UBtNodeDefinition", "WithOptional", EScriptName::Function},
    {"UBtNodeDefinition", "Bind", EScriptName::Function},
    {"UBtNodeDefinition", "MakeCall", EScriptName::Function},
    {"UBtNodeDefinition", "MakeCollection", EScriptName::Function},
    {"UBtNodeDefinition", "MakeNode", EScriptName::Function},
    {"UBtSubtreeDefinition", "Create", EScriptName::Function},
    {"UBtVectorProvider", "Constant", EScriptName::Function},
    {"UBtActorProvider", "Constant", EScriptName::Function},
    {"UBtObjectProvider", "Constant", EScriptName::Function},
    {"UBtClassProvider", "Constant", EScriptName::Function},
    {"UBtBoolProvider", "Constant", EScriptName::Function},
    {"UBtIntProvider", "Constant", EScriptName::Function},
    {"UBtFloatProvider", "Constant", EScriptName::Function},
    {"UBtNameProvider", "Constant", EScriptName::Function},
    {"UBtDurationProvider", "Constant", EScriptName::Function},
    {"UBtTagProvider", "Constant", EScriptName::Function},
    {"UBtTagsProvider", "Constant", EScriptName::Function},
    {"FBtVectorArg", "Provider", EScriptName::AssignableProperty},
    {"FBtActorArg", "Provider", EScriptName::AssignableProperty},
    {"FBtObjectArg", "Provider", EScriptName::AssignableProperty},
    {"FBtClassArg", "Provider", EScriptName::AssignableProperty},
    {"FBtBoolArg", "Provider", EScriptName::AssignableProperty},
    {"FBtIntArg", "Provider", EScriptName::AssignableProperty},
    {"FBtFloatArg", "Provider", EScriptName::AssignableProperty},
    {"FBtNameArg", "Provider", EScriptName::AssignableProperty},
    {"FBtDurationArg", "Provider", EScriptName::AssignableProperty},
    {"FBtTagArg", "Provider", EScriptName::AssignableProperty},
    {"FBtTagsArg", "Provider", EScriptName::AssignableProperty},
};
// The type named by the rows for declaration methods. The rows for the bt namespace use it too,
// although their code never touches Self.
constexpr const char* Node = "UBtNodeDefinition";
// Each row holds a type and script statements in which Self stands for a value of that type. The
// statements are only compiled, so null arguments and empty values are fine here. Variables in one
// row need different names because they share a scope. Results are stored in typed handles, which
// also pins the return type: a function that began to return another type would no longer compile.
// A new overload needs a statement of its own, as with Uninterruptible, which is written once
// without and once with a reason.
const FScriptReachEntry BuilderReach[] = {
    // Methods of a declaration; both Add overloads return the parent for chaining.
    {Node, "UBtNodeDefinition@ A = Self.Add(bt::Node(null)); UBtNodeDefinition@ B = Self.Add(BtNodeDefinition::StaticClass());"},
    {Node, "UBtNodeDefinition@ A = Self.Uninterruptible(); UBtNodeDefinition@ B = Self.Uninterruptible(\"Landing\");"},
    {Node, "UBtNodeDefinition@ G = Self.Guard(null);"},
    {Node, "UBtNodeDefinition@ A = Self.With(FName(\"Target\"), bt::Int(1)); UBtNodeDefinition@ B = Self.WithOptional(FName(\"Range\"), bt::Float(2));"},
    {Node, "UBtNodeDefinition@ A = Self.Bind(bt::Int(1), bt::Int(2));"},
    // The bt namespace.
    {Node, "UBtSubtreeDefinition@ S = bt::DefineSubtree(FName(\"Patrol\")); UBtNodeDefinition@ C = bt::Call(S);"},
    {Node, "FVector V; UBtVectorProvider@ P = bt::Vector(V); UBtActorProvider@ A = bt::Actor(null); UBtObjectProvider@ O = bt::Object(null);"},
    {Node, "UBtClassProvider@ C = bt::Class(null); UBtBoolProvider@ B = bt::Bool(true); UBtIntProvider@ I = bt::Int(3);"},
    {Node, "UBtFloatProvider@ F = bt::Float(2.5); UBtNameProvider@ N = bt::Name(FName(\"Home\"));"},
    {Node, "FBtDuration D; UBtDurationProvider@ P = bt::Duration(D);"},
    {Node, "UBtTagProvider@ T = bt::Tag(FGameplayTag()); UBtTagsProvider@ S = bt::Tags(FGameplayTagContainer());"},
    {Node, "UBtNodeDefinition@ M = bt::MakeCollection(EBtNodeKind::Sequence, FName(\"Steps\"));"},
    {Node, "UBtNodeDefinition@ A = bt::Node(null); UBtNodeDefinition@ B = bt::Node(null, FName(\"Labelled\"));"},
    // Argument structures: from a provider, back to it, and from plain values.
    {"FBtVectorArg", "FBtVectorArg A(bt::Vector(FVector())); UBtVectorProvider@ P = Self; FBtVectorArg B = FVector();"},
    {"FBtActorArg", "FBtActorArg A(bt::Actor(null)); UBtActorProvider@ P = Self; AActor@ None = null; FBtActorArg B(None);"},
    {"FBtObjectArg", "FBtObjectArg A(bt::Object(null)); UBtObjectProvider@ P = Self;"},
    {"FBtClassArg", "FBtClassArg A(bt::Class(null)); UBtClassProvider@ P = Self; FBtClassArg B = BtNodeDefinition::StaticClass();"},
    {"FBtBoolArg", "FBtBoolArg A(bt::Bool(false)); UBtBoolProvider@ P = Self; FBtBoolArg B = true;"},
    {"FBtIntArg", "FBtIntArg A(bt::Int(0)); UBtIntProvider@ P = Self; FBtIntArg B = 7;"},
    {"FBtFloatArg", "FBtFloatArg A(bt::Float(0)); UBtFloatProvider@ P = Self; FBtFloatArg B = 2.5;"},
    {"FBtNameArg", "FBtNameArg A(bt::Name(FName())); UBtNameProvider@ P = Self; FBtNameArg B = FName(\"Home\");"},
    {"FBtDurationArg", "FBtDurationArg A(bt::Duration(FBtDuration())); UBtDurationProvider@ P = Self; FBtDurationArg B = FBtDuration(); FBtDurationArg C = 1.5;"},
    {"FBtTagArg", "FBtTagArg A(bt::Tag(FGameplayTag())); UBtTagProvider@ P = Self; FBtTagArg B = FGameplayTag();"},
    {"FBtTagsArg", "FBtTagsArg A(bt::Tags(FGameplayTagContainer())); UBtTagsProvider@ P = Self; FBtTagsArg B = FGameplayTagContainer();"},
};
}

// Covers the native side of the builder: the functions that must be callable under their own class
// names, and the Provider field, which must be assignable and not just readable. It works from
// names alone, so it says nothing about parameters; the compiled statements in the other table do
// that.
TEST(BtScriptReach, EveryOperationTheBuilderForwardsToIsReachable)
{
    // The helper returns the names it could not reach, so the expected result is an empty list. A
    // renamed or removed function must be changed in the table as well, or it turns up here.
    EXPECT_EQ(FindNamesScriptsCannotReach(BuilderNames), TArray<FString>());
}

// Covers the names as scripts write them, with real argument and return types. Argument structures
// appear in up to three forms: built from a provider, converted back to one, and made from a plain
// value, as in FBtIntArg B = 7. FBtObjectArg has no plain value row, while FBtDurationArg has two,
// one from an FBtDuration and one from the number 1.5.
TEST(BtScriptReach, EveryBuilderNameScriptsWriteCompiles)
{
    FScriptHost Host;
    // Nothing is run here, so a pass shows that the names and types fit, not that the calls give
    // the right result.
    EXPECT_TRUE(CompileScriptReach(Host, TEXT("BtBuilderReach"), BuilderReach));
}
