/*
 * Checks the builder side of behavior trees before and during compile: nodes, collections, shared
 * subtree calls, parameter schemas and the per-type value rules. AddChild changes a declaration in
 * place and answers null on refusal, whereas With, WithOptional, Bind, Guard and Uninterruptible
 * return a changed copy, so their result must be used. A bad modifier or parameter name does not
 * stop the building; its message is stored on the declaration or schema and comes out, prefixed
 * with the node's path, when a definition compiles the tree. A successful compile then seals the
 * shared subtree and its schema. Providers and parameters are compared by object identity
 * throughout.
 */
#include "BehaviorTree/BtDefinition.h"
#include "BtTestNodes.h"
#include "CoreMinimal.h"

#include <gtest/gtest.h>

#include <limits>

using BtTest::CompileError;
using BtTest::Task;

TEST(BtDeclarationBuilder, MakeNodeTakesItsKindFromTheClass)
{
    struct FCase
    {
        UClass* Class;
        EBtNodeKind Kind;
    };
    const FCase Cases[] = {
        {UBtTestTask::StaticClass(), EBtNodeKind::Task},
        {UBtControl_Sequence::StaticClass(), EBtNodeKind::Control},
        {UBtTestSubtree::StaticClass(), EBtNodeKind::Subtree},
        {nullptr, EBtNodeKind::Task},
    };
    // The null class still yields a declaration: it falls back to kind Task with an empty label,
    // so the mistake surfaces at compile rather than here.
    for (const FCase& Case : Cases)
    {
        UBtNodeDefinition* Declaration = UBtNodeDefinition::MakeNode(Case.Class);
        EXPECT_EQ(Declaration->GetKind(), Case.Kind);
        EXPECT_EQ(Declaration->GetLabel(), Case.Class ? Case.Class->GetFName() : FName());
    }
    // Whether a child is accepted depends on the kind. Task and Invalid answer null, while a
    // Control takes the child and returns a non-null declaration for chaining.
    EXPECT_EQ(UBtNodeDefinition::MakeNode(UBtTestTask::StaticClass())->AddChild(Task()), nullptr);
    EXPECT_NE(UBtNodeDefinition::MakeNode(UBtControl_Sequence::StaticClass())->AddChild(Task()), nullptr);
    EXPECT_EQ(UBtNodeDefinition::MakeCollection(EBtNodeKind::Invalid, TEXT("X"))->AddChild(Task()), nullptr);
}

TEST(BtDeclarationBuilder, MakeCollectionNamesTheBuiltInControlOfEachKind)
{
    // The range ends at Control, so a kind numbered above it would not be covered by this loop.
    for (uint8 Raw = 0; Raw <= static_cast<uint8>(EBtNodeKind::Control); ++Raw)
    {
        const EBtNodeKind Kind = static_cast<EBtNodeKind>(Raw);
        UBtNodeDefinition* Declaration = UBtNodeDefinition::MakeCollection(Kind, TEXT("C"));
        // Task, Subtree and Control have no built-in class because the class has to come from the
        // caller through MakeNode, and Invalid has nothing to map to. Every other kind in the
        // range must map to one.
        const bool bHasClass = Kind != EBtNodeKind::Invalid && Kind != EBtNodeKind::Task && Kind != EBtNodeKind::Subtree &&
                               Kind != EBtNodeKind::Control;
        // Raw is printed as an int because a uint8 would be streamed as a character.
        EXPECT_EQ(Declaration->NodeClass.Get() != nullptr, bHasClass) << int(Raw);
        if (bHasClass)
        {
            EXPECT_TRUE(Declaration->NodeClass->IsChildOf(UBtControl::StaticClass())) << int(Raw);
        }
    }
    // The loop above proves only that some control class is present; these two lines pin the exact
    // class for two kinds.
    EXPECT_EQ(UBtNodeDefinition::CollectionClassFor(EBtNodeKind::Cooldown), UBtControl_CooldownAfterCompletion::StaticClass());
    EXPECT_EQ(UBtNodeDefinition::CollectionClassFor(EBtNodeKind::WeightedRandom), UBtControl_WeightedRandom::StaticClass());
}

TEST(BtDeclarationBuilder, CopyingModifiersLeaveTheSourceUnchanged)
{
    UBtIntProvider* A = UBtIntProvider::Constant(1);
    UBtIntProvider* B = UBtIntProvider::Constant(2);
    UBtNodeDefinition* Source = Task(TEXT("S"));
    // Each With starts from the result before it, so Source has no Target, First has A, and Second
    // gets a second input under a name already taken.
    UBtNodeDefinition* First = Source->With(TEXT("Target"), A);
    UBtNodeDefinition* Second = First->With(TEXT("Target"), B);
    EXPECT_EQ(Source->GetProvider(TEXT("Target")), nullptr);
    EXPECT_EQ(First->GetProvider(TEXT("Target")), A);
    // The repeated name does not block the later provider: Second answers B, and the conflict is
    // visible only in its error. First stays clean because the message is written to the copy.
    EXPECT_EQ(Second->GetProvider(TEXT("Target")), B);
    EXPECT_TRUE(First->ConfigurationError.IsEmpty());
    // Compile puts the node path in front of the stored text, here "S: ", while ConfigurationError
    // on the next line holds the bare message.
    EXPECT_EQ(CompileError(Second), TEXT("S: Node input names must be nonempty and unique."));
    EXPECT_EQ(Source->With(NAME_None, A)->ConfigurationError, TEXT("Node input names must be nonempty and unique."));

    // A null provider means different things to the two modifiers. WithOptional adds no input at
    // all, but With records the input, which the compile then refuses.
    EXPECT_TRUE(Source->WithOptional(TEXT("Target"), nullptr)->Inputs.IsEmpty());
    EXPECT_EQ(CompileError(Source->With(TEXT("Target"), nullptr)), TEXT("S: Target: Missing provider or required writable capability."));

    UBtNodeDefinition* Guarded = Source->Guard(UBtTestGuard::StaticClass());
    EXPECT_EQ(Guarded->Guards.Num(), 1);
    EXPECT_TRUE(Source->Guards.IsEmpty());

    UBtNodeDefinition* Protected = Source->Uninterruptible(TEXT("Busy"));
    EXPECT_TRUE(Protected->IsUninterruptible());
    EXPECT_EQ(Protected->GetProtectionReason(), TEXT("Busy"));
    EXPECT_FALSE(Source->IsUninterruptible());
    // The protection reason has to survive a later, unrelated modifier; otherwise the order of
    // chained calls would decide whether a node is protected.
    EXPECT_EQ(Protected->With(TEXT("X"), A)->GetProtectionReason(), TEXT("Busy"));
}

// Each copying modifier carries every field of its source into the copy: a stored configuration error
// too, so a fault found early is still reported by the compile of a later variant. Only the seal is
// left behind.
TEST(BtDeclarationBuilder, ACopyKeepsEveryFieldOfItsSourceButTheSeal)
{
    UBtIntProvider* A = UBtIntProvider::Constant(1);
    UBtSubtreeDefinition* Shared = UBtSubtreeDefinition::Create(TEXT("Shared"));
    // The second With for "In" is a deliberate duplicate, which leaves a configuration error on
    // Source for the copies to inherit.
    UBtNodeDefinition* Source = UBtNodeDefinition::MakeCall(Shared)->With(TEXT("In"), A)->With(TEXT("In"), A)->Bind(A, A)->Guard(UBtTestGuard::StaticClass())->Uninterruptible(TEXT("Held"));
    // The seal, body and child are written straight into the fields, after the chain. A modifier
    // would have left the seal behind, and a subtree call does not accept AddChild.
    Source->bSealed = true;
    Source->SubtreeRoot = Task(TEXT("Body"));
    Source->Children.Add(Task(TEXT("Child")));
    // All five modifiers run on a sealed source, so sealing must not prevent copying. The loop
    // bound below has to match the number of entries here.
    const UBtNodeDefinition* Copies[] = {Source->With(TEXT("Other"), A), Source->WithOptional(TEXT("Other"), nullptr), Source->Bind(A, A),
                                         Source->Guard(UBtTestGuard::StaticClass()), Source->Uninterruptible(TEXT("Held"))};
    for (int32 Index = 0; Index < 5; ++Index)
    {
        SCOPED_TRACE(Index);
        const UBtNodeDefinition* Copy = Copies[Index];
        EXPECT_NE(Copy, Source);
        EXPECT_FALSE(Copy->IsSealed());
        EXPECT_EQ(Copy->GetKind(), EBtNodeKind::Subtree);
        EXPECT_EQ(Copy->GetLabel(), FName(TEXT("Shared")));
        EXPECT_EQ(Copy->SharedSubtree, Shared);
        // Body and children are compared by pointer, so a copy refers to the same child
        // declarations as its source and does not clone them.
        EXPECT_EQ(Copy->SubtreeRoot, Source->SubtreeRoot);
        EXPECT_EQ(Copy->Children, Source->Children);
        EXPECT_EQ(Copy->GetProvider(TEXT("In")), A);
        // At least one, not exactly one: the copies made by Bind and Guard may hold a second entry
        // beside the inherited one.
        EXPECT_GE(Copy->Bindings.Num(), 1);
        EXPECT_GE(Copy->Guards.Num(), 1);
        EXPECT_EQ(Copy->ConfigurationError, TEXT("Node input names must be nonempty and unique."));
        EXPECT_TRUE(Copy->IsUninterruptible());
        EXPECT_EQ(Copy->GetProtectionReason(), TEXT("Held"));
    }
}

TEST(BtDeclarationBuilder, TwoCallsMadeFromOneTemplateCompileIndependently)
{
    UBtSubtreeDefinition* Shared = UBtSubtreeDefinition::Create(TEXT("Sub"));
    // A null default makes the parameter mandatory, so every call has to bind it.
    UBtIntProvider* Count = Shared->Parameters->IntInput(TEXT("Count"), nullptr);
    ASSERT_NE(Count, nullptr);
    Shared->SetRoot(Task(TEXT("Inner"))->With(TEXT("N"), Count));
    UBtNodeDefinition* Template = UBtNodeDefinition::MakeCall(Shared);
    UBtIntProvider* One = UBtIntProvider::Constant(1);
    UBtIntProvider* Two = UBtIntProvider::Constant(2);

    UBtDefinition* Definition = NewObject<UBtDefinition>();
    // Bind copies, so both calls come from one template without sharing a binding. Numbering runs
    // A 0, first call 1, its body 2, second call 3, its body 4, which gives the five occurrences
    // expected below.
    UBtNodeDefinition* Root = UBtNodeDefinition::MakeCollection(EBtNodeKind::Sequence, TEXT("A"))
                                  ->AddChild(Template->Bind(Count, One))
                                  ->AddChild(Template->Bind(Count, Two));
    ASSERT_TRUE(Definition->Compile(Root)) << *Definition->GetLastError();
    EXPECT_TRUE(Template->Bindings.IsEmpty());
    ASSERT_EQ(Definition->GetOccurrenceCount(), 5);
    const FBtNodeOccurrence& FirstCall = Definition->Occurrences[1];
    const FBtNodeOccurrence& SecondCall = Definition->Occurrences[3];
    ASSERT_EQ(FirstCall.Bindings.Num(), 1);
    ASSERT_EQ(SecondCall.Bindings.Num(), 1);
    EXPECT_EQ(FirstCall.Bindings[0].Value, One);
    EXPECT_EQ(SecondCall.Bindings[0].Value, Two);
    // A CallerScope of -1 means that the bound value is read outside any subtree call, since both
    // calls sit at the top level.
    EXPECT_EQ(FirstCall.Bindings[0].CallerScope, -1);
    // Compiling seals the shared subtree and its schema along with the tree. A new root is then
    // refused with false, so the compiled calls cannot lose the body they were built from.
    EXPECT_TRUE(Shared->IsSealed());
    EXPECT_TRUE(Shared->Parameters->IsSealed());
    EXPECT_FALSE(Shared->TrySetRoot(Task()));
    // Scope is the occurrence index of the enclosing call. The two bodies therefore resolve the
    // same Count parameter through calls 1 and 3, reaching One and Two.
    EXPECT_EQ(Definition->Occurrences[2].Scope, 1);
    EXPECT_EQ(Definition->Occurrences[4].Scope, 3);
}

TEST(BtDeclarationBuilder, CallBindingsAreCheckedAgainstTheSchema)
{
    struct FCase
    {
        const char* Name;
        FString Error;
    };
    // Each case builds a fresh subtree with an int input "N" (no default) and an in-out "Out" whose
    // default is a plain provider.
    auto Build = [](const char* Which) -> UBtNodeDefinition* {
        UBtSubtreeDefinition* Shared = UBtSubtreeDefinition::Create(TEXT("Sub"));
        UBtIntProvider* N = Shared->Parameters->IntInput(TEXT("N"), nullptr);
        UBtIntSlot* Out = Shared->Parameters->IntInOut(TEXT("Out"), reinterpret_cast<UBtIntSlot*>(NewObject<UBtIntSlot>()));
        Shared->SetRoot(Task(TEXT("Inner"))->With(TEXT("In"), N));
        UBtNodeDefinition* Call = UBtNodeDefinition::MakeCall(Shared);
        UBtIntSlot* Caller = NewObject<UBtIntSlot>();
        const FString Case(Which);
        if (Case == TEXT("good")) return Call->Bind(N, UBtIntProvider::Constant(1))->Bind(Out, Caller);
        if (Case == TEXT("missing")) return Call->Bind(Out, Caller);
        // Out is left unbound here and may be, because it has a default; the float bound to the
        // int input N is what gets reported.
        if (Case == TEXT("wrong type")) return Call->Bind(N, UBtFloatProvider::Constant(1.0));
        if (Case == TEXT("twice")) return Call->Bind(N, UBtIntProvider::Constant(1))->Bind(N, UBtIntProvider::Constant(2));
        // The foreign parameter is also an int input called "N", but it belongs to another schema.
        // A binding is matched by the parameter object, so an equal name does not help.
        if (Case == TEXT("foreign")) return Call->Bind(UBtSubtreeDefinition::Create(TEXT("X"))->Parameters->IntInput(TEXT("N"), nullptr), Caller);
        // The types agree, yet a constant provider is not writable and an in-out parameter needs a
        // writable one.
        if (Case == TEXT("plain into in-out")) return Call->Bind(N, UBtIntProvider::Constant(1))->Bind(Out, UBtIntProvider::Constant(2));
        if (Case == TEXT("schema error"))
        {
            // Adding "N" again leaves its message on the schema, and the compile of a call reports
            // it even though the first N is bound correctly.
            Shared->Parameters->IntInput(TEXT("N"), nullptr);
            return Call->Bind(N, UBtIntProvider::Constant(1));
        }
        return nullptr;
    };
    const FCase Cases[] = {
        {"good", FString()},
        {"missing", TEXT("Sub: N: missing or wrong-type binding/default.")},
        {"wrong type", TEXT("Sub: N: missing or wrong-type binding/default.")},
        {"twice", TEXT("Sub: Duplicate or foreign-schema parameter binding.")},
        {"foreign", TEXT("Sub: Duplicate or foreign-schema parameter binding.")},
        {"plain into in-out", TEXT("Sub: Out: Missing provider or required writable capability.")},
        {"schema error", TEXT("Sub: Parameter names must be nonempty and unique; maximum 64 parameters per schema.")},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(CompileError(Build(Case.Name)), Case.Error);
    }
}

TEST(BtDeclarationBuilder, AParameterOutsideItsCallAndAForwardedParameterAreResolvedByScope)
{
    UBtSubtreeDefinition* Inner = UBtSubtreeDefinition::Create(TEXT("Inner"));
    UBtIntProvider* InnerN = Inner->Parameters->IntInput(TEXT("InnerN"), nullptr);
    Inner->SetRoot(Task(TEXT("Use"))->With(TEXT("In"), InnerN));

    // Used by a node outside any call.
    EXPECT_EQ(CompileError(Task(TEXT("Lone"))->With(TEXT("In"), InnerN)), TEXT("Lone: In: Parameter is outside its caller scope: InnerN"));

    // An outer subtree forwards its own parameter to the inner one.
    UBtSubtreeDefinition* Outer = UBtSubtreeDefinition::Create(TEXT("Outer"));
    UBtIntProvider* OuterN = Outer->Parameters->IntInput(TEXT("OuterN"), nullptr);
    // The body of Outer is itself a call, and it passes on the parameter OuterN rather than a
    // value.
    Outer->SetRoot(UBtNodeDefinition::MakeCall(Inner)->Bind(InnerN, OuterN));
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(UBtNodeDefinition::MakeCall(Outer)->Bind(OuterN, UBtIntProvider::Constant(7))))
        << *Definition->GetLastError();
    // The occurrences are the Outer call 0, the Inner call 1 and the Use task 2. A subtree's root
    // appears in the path as "Body" in place of its label, hence "Outer/Body/Body".
    ASSERT_EQ(Definition->GetOccurrenceCount(), 3);
    EXPECT_EQ(Definition->GetOccurrencePath(2), TEXT("Outer/Body/Body"));
    // InnerN is looked up in scope 1, where it leads to OuterN; that binding's CallerScope 0 says
    // where to look next, and there the constant 7 is found.
    EXPECT_EQ(Definition->Occurrences[1].Bindings[0].CallerScope, 0);
    EXPECT_EQ(Definition->Occurrences[2].Scope, 1);

    // Forwarding an outer parameter that the outer call leaves unbound fails at the outer call.
    UBtSubtreeDefinition* Unbound = UBtSubtreeDefinition::Create(TEXT("Unbound"));
    UBtIntProvider* UnboundN = Unbound->Parameters->IntInput(TEXT("UnboundN"), nullptr);
    UBtSubtreeDefinition* Inner2 = UBtSubtreeDefinition::Create(TEXT("Inner2"));
    UBtIntProvider* Inner2N = Inner2->Parameters->IntInput(TEXT("Inner2N"), nullptr);
    Inner2->SetRoot(Task());
    Unbound->SetRoot(UBtNodeDefinition::MakeCall(Inner2)->Bind(Inner2N, UnboundN));
    // The inner call is bound properly, so the error names the outer call and its own parameter
    // UnboundN.
    EXPECT_EQ(CompileError(UBtNodeDefinition::MakeCall(Unbound)), TEXT("Unbound: UnboundN: missing or wrong-type binding/default."));
}

TEST(BtParameters, BuildersRefuseBadNamesAndTheSixtyFifthAndStaySilentOnceSealed)
{
    UBtSubtreeDefinition* Shared = UBtSubtreeDefinition::Create(TEXT("Sub"));
    UBtParameters* Schema = Shared->Parameters;
    EXPECT_EQ(Schema->GetOuter(), Shared);
    UBtIntProvider* None = Schema->IntInput(NAME_None, nullptr);
    EXPECT_EQ(None, nullptr);
    const FString Message = TEXT("Parameter names must be nonempty and unique; maximum 64 parameters per schema.");
    EXPECT_EQ(Schema->GetLastError(), Message);

    // A new schema is used because the refused name above has already left an error on the other
    // one.
    UBtParameters* Fresh = UBtSubtreeDefinition::Create(TEXT("Fresh"))->Parameters;
    for (int32 Index = 0; Index < 64; ++Index)
    {
        UBtFloatProvider* Parameter = Fresh->FloatInput(FName(*FString::Printf(TEXT("P%d"), Index)), nullptr);
        ASSERT_NE(Parameter, nullptr) << Index;
        EXPECT_TRUE(Parameter->IsParameter());
        EXPECT_EQ(Parameter->GetSchema(), Fresh);
        EXPECT_EQ(Parameter->GetOuter(), Fresh);
    }
    // P0 to P63 fill the schema without an error. P64 is the 65th and is refused with null,
    // leaving the count at 64, so index 64 is one past the end.
    EXPECT_TRUE(Fresh->GetLastError().IsEmpty());
    EXPECT_EQ(Fresh->FloatInput(TEXT("P64"), nullptr), nullptr);
    EXPECT_EQ(Fresh->GetLastError(), Message);
    EXPECT_EQ(Fresh->GetCount(), 64);
    EXPECT_EQ(Fresh->GetParameter(64), nullptr);
    EXPECT_EQ(Fresh->GetParameter(0)->GetParameterName(), FName(TEXT("P0")));

    UBtParameters* Duplicates = UBtSubtreeDefinition::Create(TEXT("Dup"))->Parameters;
    UBtVectorSlot* First = Duplicates->VectorInOut(TEXT("Where"), nullptr);
    ASSERT_NE(First, nullptr);
    EXPECT_TRUE(First->IsWritable());
    // Names are unique across value types and across input and in-out parameters: a vector "Where"
    // blocks a bool "Where".
    EXPECT_EQ(Duplicates->BoolInput(TEXT("Where"), nullptr), nullptr);
    EXPECT_EQ(Duplicates->GetLastError(), Message);

    UBtSubtreeDefinition* Sealed = UBtSubtreeDefinition::Create(TEXT("Sealed"));
    Sealed->SetRoot(Task());
    UBtDefinition* Definition = NewObject<UBtDefinition>();
    ASSERT_TRUE(Definition->Compile(UBtNodeDefinition::MakeCall(Sealed)));
    // Once sealed, a schema still answers null but records no error, unlike the refusals above.
    // Callers must check the returned pointer and not rely on GetLastError.
    EXPECT_EQ(Sealed->Parameters->FloatInput(TEXT("Late"), nullptr), nullptr);
    EXPECT_TRUE(Sealed->Parameters->GetLastError().IsEmpty());
}

TEST(BtValueRules, EachTypeAcceptsAndDescribesItsValues)
{
    // Constant stores whatever it is given, NaN included; judging the value is left to Accepts.
    UBtFloatProvider* NaN = UBtFloatProvider::Constant(std::numeric_limits<double>::quiet_NaN());
    ASSERT_NE(NaN, nullptr);
    EXPECT_TRUE(NaN->HasConstant());
    EXPECT_FALSE(BtValueRules::Accepts(NaN->ConstantValue));
    EXPECT_TRUE(BtValueRules::Accepts(2.5));
    EXPECT_EQ(BtValueRules::Text(2.5), TEXT("2.500000"));
    // A duration must be finite and not negative, with zero allowed.
    EXPECT_FALSE(BtValueRules::Accepts(FBtDuration{-1.0}));
    EXPECT_TRUE(BtValueRules::Accepts(FBtDuration{0.0}));
    EXPECT_FALSE(BtValueRules::Accepts(FBtDuration{std::numeric_limits<double>::infinity()}));
    // One infinite component is enough to refuse the whole vector.
    EXPECT_FALSE(BtValueRules::Accepts(FVector(0.0, std::numeric_limits<double>::infinity(), 0.0)));
    EXPECT_EQ(BtValueRules::Text(FVector(1.0, 2.0, 3.0)), TEXT("X=1.000 Y=2.000 Z=3.000"));
    // The casts select the overload, as a bare nullptr carries no object type. Null objects and
    // empty class references are refused as values, though Text can still describe a null object
    // as "None".
    EXPECT_FALSE(BtValueRules::Accepts(static_cast<const AActor*>(nullptr)));
    EXPECT_FALSE(BtValueRules::Accepts(static_cast<const UObject*>(nullptr)));
    EXPECT_EQ(BtValueRules::Text(static_cast<const UObject*>(nullptr)), TEXT("None"));
    EXPECT_FALSE(BtValueRules::Accepts(TSubclassOf<UObject>()));
    EXPECT_EQ(BtValueRules::Text(TSubclassOf<UObject>(UBtTestTask::StaticClass())), UBtTestTask::StaticClass()->GetName());
    EXPECT_EQ(BtValueRules::Text(true), TEXT("true"));
    EXPECT_EQ(BtValueRules::Text(-4), TEXT("-4"));
    EXPECT_EQ(BtValueRules::Text(FBtDuration{1.5}), TEXT("1.500000"));

    // Slots are writable and start without a constant.
    UBtDurationSlot* Slot = NewObject<UBtDurationSlot>();
    EXPECT_TRUE(Slot->IsWritable());
    EXPECT_FALSE(Slot->HasConstant());
    EXPECT_EQ(Slot->GetValueType(), EBtValueType::Duration);
    EXPECT_FALSE(UBtDurationProvider::Constant(FBtDuration{1.0})->IsWritable());
}
