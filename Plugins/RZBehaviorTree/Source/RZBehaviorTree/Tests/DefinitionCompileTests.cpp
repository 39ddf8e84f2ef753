/*
 * Compiles declaration trees into definitions and checks the result or the exact error. A compile
 * walks the root and then the globals, giving each use of a declaration its own numbered
 * occurrence with a path, parent and scope. The large table feeds it trees at and just beyond the
 * limits, along with malformed nodes; the later tests cover numbering, sealing, reuse and subtree
 * building. Success seals the declarations and gives the definition a valid version, after which
 * it refuses another compile. Failure leaves no occurrences and seals nothing, so the same
 * declarations can be mended and tried again.
 */
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtSetTo.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <functional>

using BtTest::Sequence;
using BtTest::Task;

namespace
{
// A chain of Levels levels: sequences each holding the next, ending in a task.
UBtNodeDefinition* Chain(int32 Levels)
{
    UBtNodeDefinition* Node = Task(TEXT("Leaf"));
    // The loop starts at 1 because the leaf already counts as a level: Chain(3) is S, S, Leaf, and
    // Chain(1) is the leaf alone.
    for (int32 Level = 1; Level < Levels; ++Level) Node = Sequence(TEXT("S"))->AddChild(Node);
    return Node;
}

// With returns a copy, so callers have to use the returned declaration; the one passed in still
// has no Duration.
UBtNodeDefinition* WithDuration(UBtNodeDefinition* Declaration)
{
    return Declaration->With(TEXT("Duration"), UBtDurationProvider::Constant(FBtDuration{1.0}));
}

// One row of the error table. A row that leaves out Globals gets an empty array.
struct FCompileCase
{
    const char* Name;
    // A function rather than a finished tree, so each root is built when its row runs, and a row
    // may need several statements to set up its tree.
    std::function<UBtNodeDefinition*()> Root;
    // Empty: the compile succeeds.
    FString Error;
    TArray<UBtNodeDefinition*> Globals;
};

UBtNodeDefinition* WithInputs(UBtNodeDefinition* Declaration, int32 Count)
{
    // Every pass replaces the declaration with the copy that has one more input. The numbered
    // names keep the inputs distinct, so that a count of 65 meets the limit and not the
    // duplicate-name error.
    for (int32 Index = 0; Index < Count; ++Index) Declaration = Declaration->With(FName(*FString::Printf(TEXT("In%d"), Index)), UBtIntProvider::Constant(Index));
    return Declaration;
}

UBtNodeDefinition* WithGuards(UBtNodeDefinition* Declaration, int32 Count)
{
    // The same guard class may be added repeatedly, since guards, unlike inputs, carry no name
    // that must be unique. That lets one class fill the list to its limit.
    for (int32 Index = 0; Index < Count; ++Index) Declaration = Declaration->Guard(UBtTestGuard::StaticClass());
    return Declaration;
}

TArray<UBtNodeDefinition*> Tasks(int32 Count)
{
    TArray<UBtNodeDefinition*> Result;
    // One task stands in every slot, because a declaration may be used more than once and the
    // limit on globals counts entries, not distinct objects.
    UBtNodeDefinition* Shared = Task();
    for (int32 Index = 0; Index < Count; ++Index) Result.Add(Shared);
    return Result;
}
}

TEST(BtDefinitionCompile, TheCompileErrorTableReportsThePathAndTheFirstError)
{
    // Expected errors begin with the path of the node concerned: the root by its label, then
    // "/index:label" for each child, with "Body" for a subtree's root and "Globals/index" for a
    // global. Having too many globals concerns no single node and so has no path. Rows at a limit
    // are paired with rows one above it, which pins the boundary from both sides.
    const FCompileCase Cases[] = {
        {"a well-formed tree (control)", [] { return Sequence(TEXT("A"))->AddChild(Task()); }, FString()},
        {"null root", [] { return nullptr; }, TEXT("Root: Missing node declaration.")},
        {"128 levels compile", [] { return Chain(128); }, FString()},
        {"129 levels are refused", [] { return Chain(129); },
         FString(TEXT("S")) + [] {
             FString Path;
             // The path begins with the root "S". Levels 1 to 127 add "/0:S" and level 128 adds
             // "/0:Leaf", which makes 129 nodes in all, with the error placed on the one that goes
             // too deep.
             for (int32 Level = 1; Level <= 128; ++Level) Path += Level < 128 ? TEXT("/0:S") : TEXT("/0:Leaf");
             return Path;
         }() + TEXT(": Definition exceeds 128 levels or 4096 occurrences.")},
        {"4096 occurrences compile",
         [] {
             UBtNodeDefinition* Root = Sequence(TEXT("R"));
             UBtNodeDefinition* Leaf = Task();
             // The root counts too: 1 + 4095 leaves is exactly 4096 occurrences. The leaf is a
             // single shared declaration, so the limit applies to uses rather than objects.
             for (int32 Index = 0; Index < 4095; ++Index) Root->AddChild(Leaf);
             return Root;
         },
         FString()},
        {"4097 occurrences are refused",
         [] {
             UBtNodeDefinition* Root = Sequence(TEXT("R"));
             UBtNodeDefinition* Leaf = Task();
             // With the root as the first occurrence, the child at index 4095 would be number
             // 4097, which is why the error names R/4095.
             for (int32 Index = 0; Index < 4096; ++Index) Root->AddChild(Leaf);
             return Root;
         },
         TEXT("R/4095:T: Definition exceeds 128 levels or 4096 occurrences.")},
        {"a declaration inside itself",
         [] {
             UBtNodeDefinition* Outer = Sequence(TEXT("A"));
             UBtNodeDefinition* Inner = Sequence(TEXT("B"))->AddChild(Outer);
             // AddChild changes Outer in place, and Inner already holds that same object, so the
             // loop A, B, A is closed. A copying modifier could not produce it.
             return Outer->AddChild(Inner);
         },
         TEXT("A/0:B/0:A: Cycle in shared node declarations.")},
        {"a null child", [] { return Sequence(TEXT("A"))->AddChild(Task())->AddChild(nullptr); },
         TEXT("A/1:<null>: Missing node declaration.")},
        {"65 globals", [] { return Task(TEXT("Main")); }, TEXT("A definition supports at most 64 globals."), Tasks(65)},
        {"64 globals compile", [] { return Task(TEXT("Main")); }, FString(), Tasks(64)},
        {"a null global", [] { return Task(TEXT("Main")); }, TEXT("Globals/1: Missing node declaration."), {Task(), nullptr}},
        {"a builder error", [] { return Task(TEXT("A"))->With(TEXT("X"), UBtIntProvider::Constant(1))->With(TEXT("X"), UBtIntProvider::Constant(2)); },
         TEXT("A: Node input names must be nonempty and unique.")},
        {"a null input", [] { return Task(TEXT("A"))->With(TEXT("X"), nullptr); },
         TEXT("A: X: Missing provider or required writable capability.")},
        {"a null guard", [] { return Task(TEXT("A"))->Guard(nullptr); }, TEXT("A: Guard requires a concrete guard class.")},
        {"an abstract guard", [] { return Task(TEXT("A"))->Guard(UBtGuard::StaticClass()); }, TEXT("A: Guard requires a concrete guard class.")},
        {"a concrete guard compiles", [] { return Task(TEXT("A"))->Guard(UBtTestGuard::StaticClass()); }, FString()},
        {"an invalid kind", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Invalid, TEXT("A")); }, TEXT("A: Invalid node kind.")},
        {"a kind above the last", [] { return UBtNodeDefinition::MakeCollection(static_cast<EBtNodeKind>(21), TEXT("A")); },
         TEXT("A: Invalid node kind.")},
        {"a collection kind without a class", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Control, TEXT("A")); },
         TEXT("A: Node requires a concrete task, subtree or control class.")},
        {"an abstract task class", [] { return UBtNodeDefinition::MakeNode(UBtTestAbstractTask::StaticClass(), TEXT("A")); },
         TEXT("A: Node requires a concrete task, subtree or control class.")},
        {"a null task class", [] { return UBtNodeDefinition::MakeNode(nullptr, TEXT("A")); },
         TEXT("A: Node requires a concrete task, subtree or control class.")},
        {"a class that is no node", [] { return UBtNodeDefinition::MakeNode(UBtContext::StaticClass(), TEXT("A")); },
         TEXT("A: Node requires a concrete task, subtree or control class.")},
        {"a control class declared as a task",
         [] {
             UBtNodeDefinition* Declaration = UBtNodeDefinition::MakeNode(UBtControl_Sequence::StaticClass(), TEXT("A"));
             // MakeNode would have chosen Control for this class. Overwriting the kind creates the
             // mismatch between kind and class that the compile has to catch.
             Declaration->Kind = EBtNodeKind::Task;
             return Declaration;
         },
         TEXT("A: Node requires a concrete task, subtree or control class.")},
        {"bindings outside a call", [] { return Task(TEXT("A"))->Bind(UBtIntProvider::Constant(1), UBtIntProvider::Constant(2)); },
         TEXT("A: Only a shared subtree call accepts parameter bindings.")},
        {"a node class that refuses", [] { return UBtNodeDefinition::MakeNode(UBtTestRefusingTask::StaticClass(), TEXT("A")); },
         TEXT("A: Refused by the test task.")},
        {"a decorator without its child", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::ForceSuccess, TEXT("A")); },
         TEXT("A: Control requires 1..1 children.")},
        {"recover with one child", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Recover, TEXT("A"))->AddChild(Task()); },
         TEXT("A: Control requires 2..2 children.")},
        {"a wait with a child", [] { return WithDuration(UBtNodeDefinition::MakeCollection(EBtNodeKind::Wait, TEXT("A")))->AddChild(Task()); },
         TEXT("A: Control requires 0..0 children.")},
        {"a wait without duration", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Wait, TEXT("A")); },
         TEXT("A: Missing or wrong-type Duration input.")},
        {"a timeout with a float duration",
         [] {
             // The child is supplied so that the input is the only thing wrong. A plain float does
             // not count as a duration, even when its number would fit.
             return UBtNodeDefinition::MakeCollection(EBtNodeKind::Timeout, TEXT("A"))
                 ->With(TEXT("Duration"), UBtFloatProvider::Constant(1.0))
                 ->AddChild(Task());
         },
         TEXT("A: Missing or wrong-type Duration input.")},
        {"a wait with its duration", [] { return WithDuration(UBtNodeDefinition::MakeCollection(EBtNodeKind::Wait, TEXT("A"))); }, FString()},
        {"a repeat without count", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Repeat, TEXT("A"))->AddChild(Task()); },
         TEXT("A: Missing or wrong-type Count input.")},
        {"a resource without name", [] { return UBtNodeDefinition::MakeCollection(EBtNodeKind::Resource, TEXT("A"))->AddChild(Task()); },
         TEXT("A: Missing or wrong-type Resource input.")},
        {"a weighted choice without weight",
         [] {
             // Only X has a weight. The error is reported on the choice A, not on Y, because it is
             // the parent that demands the input from its children.
             return UBtNodeDefinition::MakeCollection(EBtNodeKind::WeightedRandom, TEXT("A"))
                 ->AddChild(Task(TEXT("X"))->With(TEXT("Weight"), UBtFloatProvider::Constant(1.0)))
                 ->AddChild(Task(TEXT("Y")));
         },
         TEXT("A: Each weighted choice requires a Float Weight input.")},
        {"65 children of a random choice",
         [] {
             UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::Random, TEXT("A"));
             // Random takes 1 to 64 children, so the 65th breaks the child limit long before the
             // limit on occurrences matters.
             for (int32 Index = 0; Index < 65; ++Index) Root->AddChild(Task());
             return Root;
         },
         TEXT("A: Control requires 1..64 children.")},
        {"a call of no subtree", [] { return Sequence(TEXT("A"))->AddChild(UBtNodeDefinition::MakeCall(nullptr)); },
         TEXT("A/0:None: Missing shared subtree definition.")},
        {"a subtree class that builds nothing", [] { return Sequence(TEXT("A"))->AddClass(UBtTestEmptySubtree::StaticClass()); },
         TEXT("A/0:BtTestEmptySubtree/Body: Missing node declaration.")},
        {"a subtree class inside itself", [] { return UBtNodeDefinition::MakeNode(UBtTestRecursiveSubtree::StaticClass(), TEXT("R")); },
         TEXT("R/Body/0:BtTestRecursiveSubtree: Recursive subtree class invocation.")},
        {"64 inputs compile", [] { return WithInputs(Task(TEXT("A")), 64); }, FString()},
        {"65 inputs are refused", [] { return WithInputs(Task(TEXT("A")), 65); }, TEXT("A: A declaration supports at most 64 inputs/bindings.")},
        {"64 guards compile", [] { return WithGuards(Task(TEXT("A")), 64); }, FString()},
        {"65 guards are refused", [] { return WithGuards(Task(TEXT("A")), 65); }, TEXT("A: A declaration supports at most 64 guards.")},
        {"a call of a subtree without schema",
         [] {
             UBtSubtreeDefinition* Subtree = UBtSubtreeDefinition::Create(TEXT("Bare"));
             Subtree->SetRoot(Task(TEXT("Body")));
             // Create supplies a schema, so it has to be removed by hand to reach this error.
             Subtree->Parameters = nullptr;
             return Sequence(TEXT("A"))->AddChild(UBtNodeDefinition::MakeCall(Subtree));
         },
         TEXT("A/0:Bare: Missing Parameters schema.")},
        {"a set-to between types",
         [] {
             // Destination is writable here but has another type than Source. The next row turns
             // this around, with equal types and a destination that cannot be written, so each
             // half of the rule is tested alone.
             return UBtNodeDefinition::MakeNode(UBtSetTo::StaticClass(), TEXT("A"))
                 ->With(TEXT("Source"), UBtIntProvider::Constant(1))
                 ->With(TEXT("Destination"), NewObject<UBtFloatSlot>());
         },
         TEXT("A: SetTo requires Source and writable Destination providers of the same type.")},
        {"a set-to into a plain provider",
         [] {
             return UBtNodeDefinition::MakeNode(UBtSetTo::StaticClass(), TEXT("A"))
                 ->With(TEXT("Source"), UBtIntProvider::Constant(1))
                 ->With(TEXT("Destination"), UBtIntProvider::Constant(2));
         },
         TEXT("A: SetTo requires Source and writable Destination providers of the same type.")},
    };
    for (const FCompileCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        // Every row needs its own definition, because one that has compiled refuses to compile
        // again.
        UBtDefinition* Definition = NewObject<UBtDefinition>();
        const bool bCompiled = Definition->CompileWithGlobals(Case.Root(), Case.Globals);
        EXPECT_EQ(bCompiled, Case.Error.IsEmpty());
        EXPECT_EQ(Definition->IsCompiled(), Case.Error.IsEmpty());
        EXPECT_EQ(Definition->GetLastError(), Case.Error) << *Definition->GetLastError();
        // A failed compile must not expose a partly built tree: even when the error lies deep in
        // the tree, the occurrence list is empty and the version invalid.
        if (!Case.Error.IsEmpty())
        {
            EXPECT_EQ(Definition->GetOccurrenceCount(), 0);
            EXPECT_FALSE(Definition->GetVersion().IsValid());
        }
    }
}

TEST(BtDefinitionCompile, OccurrencesArePreOrderWithPathsParentsAndScopes)
{
    UBtSubtreeDefinition* Shared = UBtSubtreeDefinition::Create(TEXT("B"));
    Shared->SetRoot(Task(TEXT("Inner")));
    // Numbering is depth first, parent before children: A 0, First 1, the call B 2, its body 3.
    // The global follows the whole main tree as 4.
    UBtNodeDefinition* Root = Sequence(TEXT("A"))->AddChild(Task(TEXT("First")))->AddChild(UBtNodeDefinition::MakeCall(Shared));
    UBtNodeDefinition* Global = Task(TEXT("G"));
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->CompileWithGlobals(Root, {Global})) << *Definition->GetLastError();

    const TCHAR* const Paths[] = {TEXT("A"), TEXT("A/0:First"), TEXT("A/1:B"), TEXT("A/1:B/Body"), TEXT("Globals/0")};
    ASSERT_EQ(Definition->GetOccurrenceCount(), 5);
    for (int32 Index = 0; Index < 5; ++Index) EXPECT_EQ(Definition->GetOccurrencePath(Index), Paths[Index]) << Index;
    // An index outside 0 to 4, negative ones included, gives an empty path or a null definition,
    // so these getters can be called with an unchecked index.
    EXPECT_EQ(Definition->GetOccurrencePath(5), FString());
    EXPECT_EQ(Definition->GetOccurrencePath(-1), FString());
    EXPECT_EQ(Definition->GetOccurrenceDefinition(5), nullptr);
    EXPECT_EQ(Definition->GetOccurrenceDefinition(4), Global);
    EXPECT_EQ(Definition->GetGlobalOccurrences(), TArray<int32>({4}));

    const TArray<FBtNodeOccurrence>& Occurrences = Definition->Occurrences;
    // The children of A are occurrence indices, not declarations. The global is not among them,
    // and its Parent of -1 marks it as a root of its own.
    EXPECT_EQ(Occurrences[0].Children, TArray<int32>({1, 2}));
    EXPECT_EQ(Occurrences[3].Parent, 2);
    EXPECT_EQ(Occurrences[4].Parent, -1);
    // A call runs as a sequence over its body, and the body is in the call's scope.
    EXPECT_EQ(Occurrences[2].NodeClass.Get(), UBtControl_Sequence::StaticClass());
    EXPECT_EQ(Occurrences[2].Schema, Shared->Parameters);
    // The call itself belongs to the scope around it, -1 at the top level; its body is the first
    // to be in scope 2.
    EXPECT_EQ(Occurrences[2].Scope, -1);
    EXPECT_EQ(Occurrences[3].Scope, 2);
    EXPECT_TRUE(Definition->GetVersion().IsValid());
}

TEST(BtDefinitionCompile, ARootWithoutLabelAndATaskNamedByItsClassFormThePaths)
{
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, NAME_None)
                                  ->AddClass(UBtTestTask::StaticClass());
    // A child added by class takes the class name as its label, and that label then forms its part
    // of the path.
    EXPECT_EQ(Root->GetChild(0)->GetLabel(), UBtTestTask::StaticClass()->GetFName());
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Root));
    // A missing label is no error: the empty name is written as "None", and child paths build on
    // that text.
    EXPECT_EQ(Definition->GetOccurrencePath(0), TEXT("None"));
    EXPECT_EQ(Definition->GetOccurrencePath(1), TEXT("None/0:") + UBtTestTask::StaticClass()->GetName());
}

TEST(BtDefinitionCompile, ASecondCompileIsRefusedAndKeepsTheFirstResult)
{
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Sequence(TEXT("A"))->AddChild(Task())));
    const FGuid Version = Definition->GetVersion();
    EXPECT_FALSE(Definition->Compile(Task(TEXT("Other"))));
    // The refusal sets the error text although the definition stays compiled with its old version
    // and both occurrences. IsCompiled, not an empty GetLastError, therefore tells whether a
    // definition is usable.
    EXPECT_EQ(Definition->GetLastError(), TEXT("Cannot compile a sealed definition or reenter compilation."));
    EXPECT_TRUE(Definition->IsCompiled());
    EXPECT_EQ(Definition->GetVersion(), Version);
    EXPECT_EQ(Definition->GetOccurrenceCount(), 2);
}

TEST(BtDefinitionCompile, ASuccessfulCompileSealsWhatItUsedAndAFailedOneSealsNothing)
{
    UBtNodeDefinition* Leaf = Task();
    // ForceFailure needs exactly one child and has none yet, which makes the first compile fail
    // after the valid Leaf has been visited.
    UBtNodeDefinition* Decorator = UBtNodeDefinition::MakeCollection(EBtNodeKind::ForceFailure, TEXT("D"));
    UBtNodeDefinition* Root = Sequence(TEXT("A"))->AddChild(Leaf)->AddChild(Decorator);
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    EXPECT_FALSE(Definition->Compile(Root));
    EXPECT_EQ(Definition->GetLastError(), TEXT("A/1:D: Control requires 1..1 children."));
    // Sealing has to wait until the whole tree has passed. Were Leaf sealed on the way, the failed
    // attempt would freeze declarations that still need changes.
    EXPECT_FALSE(Root->IsSealed());
    EXPECT_FALSE(Leaf->IsSealed());

    // Mended, the same declarations compile into the same definition.
    ASSERT_NE(Decorator->AddChild(Leaf), nullptr);
    ASSERT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
    // Leaf is now used twice, directly under A and under D, giving the occurrences A, Leaf, D,
    // Leaf.
    EXPECT_EQ(Definition->GetOccurrenceCount(), 4);
    for (UBtNodeDefinition* Declaration : {Root, Leaf, Decorator}) EXPECT_TRUE(Declaration->IsSealed());
    // After the seal both ways of adding a child answer null and leave the count at 2.
    EXPECT_EQ(Root->AddChild(Task()), nullptr);
    EXPECT_EQ(Root->AddClass(UBtTestTask::StaticClass()), nullptr);
    EXPECT_EQ(Root->GetChildCount(), 2);

    // To vary a sealed tree, copy it: With works on a sealed source and returns an unsealed
    // declaration with its own child list. Adding to the copy takes it from 2 to 3 children and
    // leaves Root at 2.
    UBtNodeDefinition* Copy = Root->With(TEXT("Extra"), UBtIntProvider::Constant(3));
    EXPECT_FALSE(Copy->IsSealed());
    EXPECT_NE(Copy->AddChild(Task()), nullptr);
    EXPECT_EQ(Copy->GetChildCount(), 3);
    EXPECT_EQ(Root->GetChildCount(), 2);
    EXPECT_EQ(Root->GetProvider(TEXT("Extra")), nullptr);
}

TEST(BtDefinitionCompile, ADeclarationUsedTwiceBecomesTwoOccurrences)
{
    UBtNodeDefinition* Leaf = Task(TEXT("L"));
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Sequence(TEXT("A"))->AddChild(Leaf)->AddChild(Sequence(TEXT("B"))->AddChild(Leaf))));
    EXPECT_EQ(Definition->GetOccurrenceCount(), 4);
    // Occurrences 1 and 3 point back to the same declaration, so the pointer cannot tell the two
    // uses apart; the index and the path can.
    EXPECT_EQ(Definition->GetOccurrenceDefinition(1), Leaf);
    EXPECT_EQ(Definition->GetOccurrenceDefinition(3), Leaf);
    EXPECT_EQ(Definition->GetOccurrencePath(3), TEXT("A/1:B/0:L"));
}

TEST(BtDefinitionCompile, ASubtreeClassIsBuiltOnceAndItsBodyKeptOnTheDeclaration)
{
    // The counter is static and outlives a single test, so it is reset before any compile here
    // could build the class.
    UBtTestSubtree::BuildCount = 0;
    UBtNodeDefinition* Call = UBtNodeDefinition::MakeNode(UBtTestSubtree::StaticClass(), TEXT("Sub"));
    EXPECT_EQ(Call->GetKind(), EBtNodeKind::Subtree);
    // The children of a subtree node come from its class, so none can be added from outside.
    EXPECT_EQ(Call->AddChild(Task()), nullptr);
    UBtNodeDefinition* Other = UBtNodeDefinition::MakeNode(UBtTestSubtree::StaticClass(), TEXT("Again"));
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(Sequence(TEXT("A"))->AddChild(Call)->AddChild(Other))) << *Definition->GetLastError();
    // Two calls of one class within a compile share a single build, and both declarations keep the
    // same body pointer.
    EXPECT_EQ(UBtTestSubtree::BuildCount, 1);
    ASSERT_NE(Call->SubtreeRoot, nullptr);
    EXPECT_EQ(Call->SubtreeRoot, Other->SubtreeRoot);
    EXPECT_EQ(Definition->GetOccurrencePath(2), TEXT("A/0:Sub/Body"));
    // The body holds one further node, so the first call takes up occurrences 1 to 3 and the
    // second starts at 4, with its body at 5.
    EXPECT_EQ(Definition->GetOccurrencePath(5), TEXT("A/1:Again/Body"));

    // A later compile uses the kept body instead of building again.
    UBtDefinition* Second = NewObject<UBtDefinition>();
    // Call was sealed by the first compile. Sealing forbids changes but not reuse, so another
    // definition can still compile it.
    ASSERT_TRUE(Second->Compile(Call));
    EXPECT_EQ(UBtTestSubtree::BuildCount, 1);
}
