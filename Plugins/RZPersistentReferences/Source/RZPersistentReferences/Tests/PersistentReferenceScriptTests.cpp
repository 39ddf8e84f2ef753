// The scripts' persistent-reference types and their reflected schemas.

#include "PersistentReferenceTestTypes.h"
#include "RZ_PersistentReferenceTypes.h"
#include "RZ_ReferenceSchema.h"
#include "RZ_ReferenceSubsystem.h"
#include "ScriptHost.h"

#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "Logging/LogCapture.h"
#include "UObject/UnrealType.h"

#include <angelscript.h>
#include <gtest/gtest.h>

#include <string>

using namespace AngelScript;

namespace
{
// Gives each test a fresh engine loop and world with three actors: a target published under the
// identity (1, 2, 3, 4), a context to resolve from, and one that is never bound. The scripts reach
// the actors through the static fields of UReferenceTestLibrary, which SetUp fills and TearDown
// clears.
class PersistentReferenceScriptTest : public ::testing::Test
{
protected:
    // A failed assertion in here makes the test framework skip the test body, so the tests can use
    // the world and the binding without checking them again.
    void SetUp() override
    {
        ASSERT_TRUE(Loop.Init({}));
        UWorld* World = Loop.GetWorld();
        Subsystem = World->GetSubsystem<URZ_ReferenceSubsystem>();
        // These fields are static because script code has no access to the fixture; it fetches the
        // actors with calls such as ReferenceTestLibrary::GetTarget().
        UReferenceTestLibrary::Target = World->SpawnActor(AActor::StaticClass());
        UReferenceTestLibrary::Context = World->SpawnActor(AActor::StaticClass());
        UReferenceTestLibrary::Unbound = World->SpawnActor(AActor::StaticClass());
        // The target gets exactly one component of this class and none of
        // UReferenceTestOtherComponent. The script relies on both: the first type must resolve to
        // a component, the second must give MissingComponent. A second component of this class
        // would make the first answer ambiguous.
        Component = NewObject<UReferenceTestComponent>(UReferenceTestLibrary::Target);
        Component->RegisterComponent();
        // Binding alone is not enough: an entry starts as Initializing, and the scripts expect
        // Available, so the binding just made is published at once.
        ASSERT_TRUE(Subsystem->Publish(Subsystem->BeginBinding(UReferenceTestLibrary::Target, FRZ_PersistentReference{FGuid(1, 2, 3, 4)})));
    }
    void TearDown() override
    {
        // The static fields outlive the fixture, so they are cleared before the loop ends and no
        // later test finds actors of a finished world in them.
        UReferenceTestLibrary::Target = UReferenceTestLibrary::Context = UReferenceTestLibrary::Unbound = nullptr;
        Loop.Exit();
    }

    // Members are destroyed in reverse order, so the host declared below goes before the loop.
    // Both are constructed before SetUp runs, and thus before Loop.Init.
    FEngineLoop Loop;
    FScriptHost Host;
    URZ_ReferenceSubsystem* Subsystem = nullptr;
    UReferenceTestComponent* Component = nullptr;
};
}

// Every expectation of the script logs an error when it fails.
TEST_F(PersistentReferenceScriptTest, ScriptsHoldResolveAndObserveReferences)
{
    // Loading only compiles the module; main runs with the call further down. The script takes the
    // identity from the bound target, carries it through a copy, a GUID and an assignment, and
    // expects all of them to be equal. The same identity asked as another class gives
    // TypeMismatch, so the type belongs to the question and not to the entry. Without a context an
    // empty reference still answers Empty, while a filled one answers Unavailable.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Refs"), TEXT("Refs.as"), R"(
        void Expect(bool Condition, const FString& in What) { if (!Condition) Error("failed: " + What); }

        void main()
        {
            AActor@ Target = ReferenceTestLibrary::GetTarget();
            AActor@ Context = ReferenceTestLibrary::GetContext();
            TPersistentRef<AActor> FromObject(Target);
            TPersistentRef<AActor> Copy(FromObject);
            TPersistentRef<AActor> FromGuid(FromObject.GetIdentity());
            TPersistentRef<AActor> Assigned;
            Assigned = FromGuid;
            Expect(!FromObject.IsEmpty(), "bound object gives its identity");
            Expect(FromObject == Copy && FromGuid == FromObject && Assigned == FromObject, "equal however made");
            Expect(FromObject.GetTypeHash() == FromGuid.GetTypeHash(), "equal hashes");
            Expect(FromObject.Resolve(Context) is Target, "resolves to the target");
            Expect(FromObject.Inspect(Context) == ERZ_ReferenceStatus::Available, "available");

            TPersistentRef<UReferenceTestListener> OtherType(FromObject.GetIdentity());
            Expect(OtherType.Inspect(Context) == ERZ_ReferenceStatus::TypeMismatch, "another class mismatches");
            Expect(OtherType.Resolve(Context) is null, "and resolves to null");

            TPersistentRef<AActor> Empty;
            Expect(Empty.IsEmpty() && Empty.Inspect(null) == ERZ_ReferenceStatus::Empty, "empty without a world");
            Expect(FromObject.Inspect(null) == ERZ_ReferenceStatus::Unavailable, "unavailable without a world");
            TPersistentRef<AActor> Unbound(ReferenceTestLibrary::GetUnbound());
            Expect(Unbound.IsEmpty(), "an unbound object gives the empty reference");

            TActorWithComponentRef<AActor, UReferenceTestComponent> WithComponent(FromObject.GetIdentity());
            Expect(WithComponent.ResolveActor(Context) is Target, "the actor");
            Expect(WithComponent.ResolveComponent(Context) !is null, "its one component");
            TActorWithComponentRef<AActor, UReferenceTestOtherComponent> Missing(FromObject.GetIdentity());
            Expect(Missing.Inspect(Context) == ERZ_ReferenceStatus::MissingComponent, "no such component");

            URZ_ReferenceObservation@ Watch = FromObject.Observe(Context);
            Expect(Watch !is null && Watch.GetStatus() == ERZ_ReferenceStatus::Available, "observed");
            FromObject.Reset();
            Expect(FromObject.IsEmpty(), "reset");
        }
    )"));
    // Capturing starts after the module is loaded, so only messages from running main are counted.
    FLogCapture Capture;
    // A true result only says that main ran; a failed Expect logs and carries on. The verdict on
    // the expectations therefore comes from the two log checks that follow.
    EXPECT_TRUE(Host.CallFunction(TEXT("Refs"), TEXT("void main()")));
    EXPECT_EQ(Capture.Count(ELogVerbosity::Error), 0);
    EXPECT_FALSE(Capture.Contains(TEXT("failed:")));
}

// Loading has to fail for each declaration, and the log must name both the reason and the place.
// The last two cases give the pair of classes in swapped order and an actor class where the
// component class belongs.
TEST_F(PersistentReferenceScriptTest, InstancesOfTheWrongClassesAreRefusedWithTheirMessage)
{
    struct FCase
    {
        // A complete module of one line, holding a single global variable.
        const char* Declaration;
        // Part of the logged message, not the whole line.
        const char* Expected;
    } Cases[] = {
        // A primitive or a value has no handle: the script engine refuses it before asking the type.
        {"TPersistentRef<int> R;", "invalid template type 'TPersistentRef<int>'"},
        {"TPersistentRef<FGuid> R;", "invalid template type 'TPersistentRef<FGuid>'"},
        {"TActorWithComponentRef<UReferenceTestComponent, AActor> R;", "Actor/component reference requires an actor class and a component class"},
        {"TActorWithComponentRef<AActor, AActor> R;", "Actor/component reference requires an actor class and a component class"},
    };
    for (const FCase& Case : Cases)
    {
        // A new capture for each case keeps the message of one declaration from satisfying the
        // next, which matters because the last two expect the same text.
        FLogCapture Capture;
        EXPECT_FALSE(Host.LoadModuleSource(TEXT("Bad"), TEXT("Bad.as"), FString(Case.Declaration))) << Case.Declaration;
        EXPECT_TRUE(Capture.Contains(Case.Expected, ELogVerbosity::Error)) << Case.Declaration;
        // Each source is a single line, so the error has to be reported in row 1 of the file name
        // given to the loader.
        EXPECT_TRUE(Capture.Contains(TEXT("Bad.as(1,"), ELogVerbosity::Error)) << Case.Declaration;
    }
    // Actor and component classes are objects too.
    EXPECT_TRUE(Host.LoadModuleSource(TEXT("Good"), TEXT("Good.as"), TEXT("TPersistentRef<AActor> A; TPersistentRef<UReferenceTestComponent> C;")));
}

// The texts have 0, 3 and 80 bytes. MD5 works on blocks of 64 bytes, so the last one fills a first
// block and leaves 16 bytes for a second, which tests that the state is carried from block to
// block; the other two fit into one padded block.
TEST(ReferenceSchema, Md5MatchesKnownDigests)
{
    struct FCase
    {
        const char* Text;
        const char* Digest;
    } Cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890", "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const FCase& Case : Cases)
    {
        // The size comes from strlen, so the closing zero byte is not part of the digest; for the
        // empty text the size is 0 although the pointer is valid.
        EXPECT_EQ(RZ_Md5Hex(reinterpret_cast<const uint8*>(Case.Text), std::strlen(Case.Text)), FString(Case.Digest)) << Case.Text;
    }
}

TEST(ReferenceSchema, OneSchemaPerTypeWithAStableName)
{
    // Builds the expected text by hand, object class first and component class second; the order
    // matters, since swapping them would give another digest.
    const FString Text = AActor::StaticClass()->GetPathName() + TEXT("|") + UReferenceTestComponent::StaticClass()->GetPathName();
    // The characters are hashed as the bytes they are stored in. That agrees with MakeSchemaName
    // here because these class paths are plain ASCII; other characters are replaced before
    // hashing, as the next test shows.
    const FString Expected = FString(TEXT("Reference_")) + RZ_Md5Hex(reinterpret_cast<const uint8*>(*Text), static_cast<size_t>(Text.ToStdString().size()));
    EXPECT_EQ(URZ_ReferenceSchema::MakeSchemaName(AActor::StaticClass(), UReferenceTestComponent::StaticClass()), Expected);
    // Without a component class the text ends in None, so an actor reference and an
    // actor-with-component reference never share this name.
    EXPECT_NE(URZ_ReferenceSchema::MakeSchemaName(AActor::StaticClass(), nullptr), Expected);

    URZ_ReferenceSchema* Schema = URZ_ReferenceSchema::FindOrCreate(AActor::StaticClass(), UReferenceTestComponent::StaticClass());
    ASSERT_NE(Schema, nullptr);
    // Comparing pointers shows that the second call returns the kept schema and does not build an
    // equal one.
    EXPECT_EQ(Schema, URZ_ReferenceSchema::FindOrCreate(AActor::StaticClass(), UReferenceTestComponent::StaticClass()));
    EXPECT_EQ(Schema->GetPathName(), FString(TEXT("/Script/RZPersistentReferencesAS.")) + Expected);
    EXPECT_EQ(Schema->ObjectType, AActor::StaticClass());
    EXPECT_EQ(Schema->ComponentType, UReferenceTestComponent::StaticClass());
    // The schema describes memory laid out as the native record, so its size has to follow any
    // change to FRZ_PersistentReference.
    EXPECT_EQ(Schema->GetStructureSize(), static_cast<int32>(sizeof(FRZ_PersistentReference)));
    const FProperty* Id = Schema->FindPropertyByName(TEXT("Id"));
    ASSERT_NE(Id, nullptr);
    // Archives that save only SaveGame properties would skip the identity without this flag, and
    // the reference would come back empty.
    EXPECT_TRUE(Id->HasAnyPropertyFlags(CPF_SaveGame));
    EXPECT_EQ(URZ_ReferenceSchema::FindOrCreate(nullptr, nullptr), nullptr);
}

TEST(ReferenceSchema, TheNameIsTheDigestOfTheClassPathsOneByteACharacter)
{
    // The digest is written out here, while the previous test computes it with the same helper as
    // it expects the schema to use. A change to the text format or to the helper therefore shows
    // up here.
    EXPECT_EQ(URZ_ReferenceSchema::MakeSchemaName(AActor::StaticClass(), nullptr), FString(TEXT("Reference_7dcd0d970f4dfa08aa5be071c55435f0")))
        << "the digest of \"/Script/Engine.Actor|None\"";
    // The first text has two characters of two bytes each, the second one of four bytes and one of
    // three; both turn into "/Script/?.?|None" and so share a digest. In the third, the byte C3
    // announces a following byte that A cannot be, which gives "?A|None". Its literal is split in
    // two because A is a hexadecimal digit and would otherwise join the escape.
    struct FCase
    {
        const char* Text;
        const char* Name;
    } Cases[] = {
        // Every character above 127 is one question mark, however many bytes it takes.
        {"/Script/\xC3\x84.\xC3\x85|None", "Reference_e44828d00954d81532247adec210d01b"},
        {"/Script/\xF0\x9F\x98\x80.\xE2\x82\xAC|None", "Reference_e44828d00954d81532247adec210d01b"},
        // A malformed byte is one character and takes nothing after it along.
        {"\xC3" "A|None", "Reference_f355a5e2a8e7acdbc8bd4d2402a2613d"},
    };
    for (const FCase& Case : Cases)
    {
        EXPECT_EQ(URZ_ReferenceSchema::MakeSchemaNameOfText(FString(Case.Text)), FString(Case.Name)) << Case.Text;
    }
}

TEST_F(PersistentReferenceScriptTest, TheTypesOperationsAreDeclaredAsScriptsCallThem)
{
    asIScriptEngine* Engine = Host.GetEngine();
    // Reads is compiled but never called. Calling a method that is not const on its const
    // parameters would be a compile error, so a successful load already shows that these
    // operations leave the reference unchanged.
    ASSERT_TRUE(Host.LoadModuleSource(TEXT("Forms"), TEXT("Forms.as"), R"(
        TPersistentRef<AActor> Object;
        TActorWithComponentRef<AActor, UReferenceTestComponent> WithComponent;
        // Everything but the changes works on a const reference.
        bool Reads(const TPersistentRef<AActor>&in R, const TActorWithComponentRef<AActor, UReferenceTestComponent>&in C, UObject@ Context)
        {
            return R.Inspect(Context) == C.Inspect(Context) && R.Resolve(Context) is C.ResolveActor(Context) &&
                   C.ResolveComponent(Context) is null && R.Observe(Context) is null && R.IsEmpty() && R.GetIdentity() == C.GetIdentity();
        }
    )"));
    // The expected declarations name the concrete classes of the instance: ResolveComponent
    // returns UReferenceTestComponent@ and not UActorComponent@, so scripts need no cast.
    struct FCase
    {
        const char* Instance;
        const char* Method;
        const char* Declaration;
    } Cases[] = {
        {"TPersistentRef<AActor>", "Inspect", "ERZ_ReferenceStatus Inspect(UObject@ Context) const"},
        {"TPersistentRef<AActor>", "Resolve", "AActor@ Resolve(UObject@ Context) const"},
        {"TPersistentRef<AActor>", "Observe", "URZ_ReferenceObservation@ Observe(UObject@ Consumer) const"},
        {"TPersistentRef<AActor>", "GetIdentity", "FGuid GetIdentity() const"},
        {"TPersistentRef<AActor>", "opEquals", "bool opEquals(const TPersistentRef<AActor>&in Other) const"},
        {"TActorWithComponentRef<AActor,UReferenceTestComponent>", "ResolveActor", "AActor@ ResolveActor(UObject@ Context) const"},
        {"TActorWithComponentRef<AActor,UReferenceTestComponent>", "ResolveComponent",
         "UReferenceTestComponent@ ResolveComponent(UObject@ Context) const"},
        {"TActorWithComponentRef<AActor,UReferenceTestComponent>", "Observe", "URZ_ReferenceObservation@ Observe(UObject@ Consumer) const"},
    };
    for (const FCase& Case : Cases)
    {
        const asITypeInfo* Type = Engine->GetTypeInfoByDecl(Case.Instance);
        ASSERT_NE(Type, nullptr) << Case.Instance;
        const asIScriptFunction* Function = Type->GetMethodByName(Case.Method);
        ASSERT_NE(Function, nullptr) << Case.Instance << "::" << Case.Method;
        // The flags leave out the object name and the namespace and include the parameter names,
        // so renaming a parameter fails this check too. Both sides become std::string because
        // comparing two char pointers would compare addresses.
        EXPECT_EQ(std::string(Function->GetDeclaration(false, false, true)), std::string(Case.Declaration)) << Case.Instance;
    }
    const asITypeInfo* Type = Engine->GetTypeInfoByDecl("TPersistentRef<AActor>");
    ASSERT_NE(Type, nullptr);
    // Constructors share one name and cannot be fetched by it like the methods above, so their
    // declarations are joined into one text, each closed by a semicolon.
    std::string Constructors;
    for (asUINT Index = 0; Index < Type->GetBehaviourCount(); ++Index)
    {
        asEBehaviours Kind;
        const asIScriptFunction* Function = Type->GetBehaviourByIndex(Index, &Kind);
        // The behaviours of a type include more than constructors, and Kind, filled by the call
        // above, tells them apart.
        if (Kind == asBEHAVE_CONSTRUCT) Constructors += std::string(Function->GetDeclaration(false, false, true)) + ";";
    }
    for (const char* Constructor : {"TPersistentRef()", "TPersistentRef(const FGuid&in Identity)", "TPersistentRef(const TPersistentRef<AActor>&in Other)",
                                    "TPersistentRef(AActor@ Object)"})
    {
        // The added semicolon makes the match reach the end of a declaration. The order of
        // registration does not matter, and further constructors would not fail the test.
        EXPECT_NE(Constructors.find(std::string(Constructor) + ";"), std::string::npos) << Constructor << " in " << Constructors;
    }
}
