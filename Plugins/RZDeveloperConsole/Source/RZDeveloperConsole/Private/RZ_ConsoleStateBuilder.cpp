/*
 * Describes console states and reads their current values. The static factories in
 * URZ_ConsoleState create a builder with a kind and, except for CVar, a baseline; chained calls
 * then fill in the rest. Read creates a fresh context, passes it to the named reader function on
 * the reader class's default object, and returns it. The reader answers by calling one of the
 * context's reporting methods, which store the value as text together with flags for whether it
 * can be used.
 */
#include "RZ_ConsoleStateBuilder.h"

#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

#include <cmath>

IMPLEMENT_ENUM(ERZ_ConsoleStateCategory)
    .Value("Gameplay", ERZ_ConsoleStateCategory::Gameplay)
    .Value("DebugTools", ERZ_ConsoleStateCategory::DebugTools)
    .Value("Rendering", ERZ_ConsoleStateCategory::Rendering)
    .Value("Scalability", ERZ_ConsoleStateCategory::Scalability)
    .Value("Audio", ERZ_ConsoleStateCategory::Audio)
    .Value("Networking", ERZ_ConsoleStateCategory::Networking)
    .Value("Other", ERZ_ConsoleStateCategory::Other);
// Builders made by the factories below carry Boolean, Number, Text or CVar. A context reports
// Boolean, Number or Text, and stays at Unavailable until one of those is called.
IMPLEMENT_ENUM(ERZ_ConsoleStateKind)
    .Value("Boolean", ERZ_ConsoleStateKind::Boolean)
    .Value("Number", ERZ_ConsoleStateKind::Number)
    .Value("Text", ERZ_ConsoleStateKind::Text)
    .Value("CVar", ERZ_ConsoleStateKind::CVar)
    .Value("Unavailable", ERZ_ConsoleStateKind::Unavailable);
IMPLEMENT_ENUM(ERZ_ConsoleStateScope)
    .Value("Inherit", ERZ_ConsoleStateScope::Inherit)
    .Value("Local", ERZ_ConsoleStateScope::Local)
    .Value("Server", ERZ_ConsoleStateScope::Server);

// These are the calls and fields a reader function sees by name. Prepare is not among them, since
// it belongs to Read, which must run it before the reader.
IMPLEMENT_CLASS(URZ_ConsoleStateContext)
    .Function("Boolean", &ThisClass::Boolean, FUNC_BlueprintCallable, {"bValue"})
    .Function("Number", &ThisClass::Number, FUNC_BlueprintCallable, {"Value"})
    .Function("Text", &ThisClass::Text, FUNC_BlueprintCallable, {"Value"})
    .Function("DefaultNumber", &ThisClass::DefaultNumber, FUNC_BlueprintCallable, {"Value"})
    .Function("Unavailable", &ThisClass::Unavailable, FUNC_BlueprintCallable, {"Reason"})
    .Property("Player", &ThisClass::Player, CPF_BlueprintVisible)
    .Property("Actor", &ThisClass::Actor, CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_ConsoleStateBuilder)
    .Function("Label", &ThisClass::Label, FUNC_BlueprintCallable, {"Value"})
    .Function("ReadByName", &ThisClass::ReadByName, FUNC_BlueprintCallable, {"Function"})
    .Function("Category", &ThisClass::Category, FUNC_BlueprintCallable, {"Value"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"})
    .Function("Local", &ThisClass::Local, FUNC_BlueprintCallable)
    .Function("OnServer", &ThisClass::OnServer, FUNC_BlueprintCallable)
    .Function("StoredArgument", &ThisClass::StoredArgument, FUNC_BlueprintCallable)
    .Function("Actors", &ThisClass::Actors, FUNC_BlueprintCallable, {"Class"})
    .Property("Id", &ThisClass::Id, CPF_BlueprintVisible)
    .Property("DisplayLabel", &ThisClass::DisplayLabel, CPF_BlueprintVisible)
    .Property("Baseline", &ThisClass::Baseline, CPF_BlueprintVisible)
    .Property("Kind", &ThisClass::Kind, CPF_BlueprintVisible)
    .Property("StateCategory", &ThisClass::StateCategory, CPF_BlueprintVisible)
    .Property("bStoredArgument", &ThisClass::bStoredArgument, CPF_BlueprintVisible)
    .Property("Reader", &ThisClass::Reader, CPF_BlueprintVisible)
    .Property("ReaderClass", &ThisClass::ReaderClass, CPF_BlueprintVisible)
    .Property("NativeReaderClass", &ThisClass::NativeReaderClass, CPF_BlueprintVisible)
    .Property("Scope", &ThisClass::Scope, CPF_BlueprintVisible)
    .Property("bValid", &ThisClass::bValid, CPF_BlueprintVisible)
    .Property("ActorClass", &ThisClass::ActorClass, CPF_BlueprintVisible);
IMPLEMENT_CLASS(URZ_ConsoleState)
    .Function("Boolean", &ThisClass::Boolean, FUNC_Static | FUNC_BlueprintCallable, {"Id"})
    .Function("Number", &ThisClass::Number, FUNC_Static | FUNC_BlueprintCallable, {"Id"})
    .Function("Text", &ThisClass::Text, FUNC_Static | FUNC_BlueprintCallable, {"Id"})
    .Function("CVar", &ThisClass::CVar, FUNC_Static | FUNC_BlueprintCallable);

namespace
{
// Counts characters and limits both reported text and the reason for an unavailable state: a text
// of 200 characters keeps its first 160.
constexpr int32 MaxStateTextLength = 160;
}

// Writes the same lower-case spelling as the baseline in URZ_ConsoleState::Boolean, so value and
// baseline can be compared as text. Like the other reporting methods it overwrites an earlier
// report, so the last call wins.
void URZ_ConsoleStateContext::Boolean(bool bValue)
{
    bRead = true;
    bAvailable = bHasValue = true;
    ReportedKind = ERZ_ConsoleStateKind::Boolean;
    Value = bValue ? TEXT("true") : TEXT("false");
    Detail.Empty();
}

void URZ_ConsoleStateContext::Number(double InValue)
{
    bRead = true;
    // Infinity and NaN count as read but not as available. Their text still goes into Value and
    // Detail, so there is something to show; for a finite number Detail stays empty.
    bAvailable = bHasValue = FMath::IsFinite(InValue);
    ReportedKind = ERZ_ConsoleStateKind::Number;
    Value = FString::SanitizeFloat(InValue);
    Detail = bHasValue ? FString() : Value;
}

void URZ_ConsoleStateContext::Text(const FString& InValue)
{
    bRead = true;
    bAvailable = bHasValue = true;
    ReportedKind = ERZ_ConsoleStateKind::Text;
    Value = InValue.Left(MaxStateTextLength);
    Detail.Empty();
}

// The reader did answer, so bRead becomes true; this tells a deliberate refusal from a reader that
// reported nothing. The reason fills both Value and Detail.
void URZ_ConsoleStateContext::Unavailable(const FString& Reason)
{
    bRead = true;
    bAvailable = bHasValue = false;
    Value = Reason.Left(MaxStateTextLength);
    Detail = Value;
}

// Sets the state that remains if the reader never reports: not read, not available, with the given
// text as explanation. Unlike the reporting methods it does not shorten the text.
void URZ_ConsoleStateContext::Prepare(const FString& InText)
{
    bRead = false;
    bAvailable = bHasValue = false;
    ReportedKind = ERZ_ConsoleStateKind::Unavailable;
    Value = InText;
    Detail = InText;
}

// The context lives in the transient package, which belongs to no world, so the world has to come
// from the player. Without a player the result is null.
UWorld* URZ_ConsoleStateContext::GetWorld() const
{
    const APlayerController* Controller = Player.Get();
    return Controller ? Controller->GetWorld() : nullptr;
}

APlayerController* URZ_ConsoleStateContext::GetPlayerController() const
{
    return Player.Get();
}

// Separate from the value: it does not touch bRead, so a reader that calls only this still counts
// as not having reported. A number that is not finite clears an earlier default instead of storing
// it.
void URZ_ConsoleStateContext::DefaultNumber(double InValue)
{
    if (std::isfinite(InValue)) DefaultValue = FString::SanitizeFloat(InValue);
    else DefaultValue.Reset();
}

// Like the setters after it, returns the same builder and not a copy, so calls can be chained and
// a held pointer sees later changes.
URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Label(const FString& Value)
{
    DisplayLabel = Value;
    return this;
}

// Stores the name only. Nothing is looked up until Read, so a name that does not exist shows up
// there as an unavailable state and not here.
URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::ReadByName(FName Function)
{
    Reader = Function;
    return this;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Category(ERZ_ConsoleStateCategory Value)
{
    StateCategory = Value;
    return this;
}

// Replaces the baseline the factory chose, for example "false" for a Boolean state. The text is
// taken as given and not checked against the kind.
URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Default(const FString& Value)
{
    Baseline = Value;
    return this;
}

// Shares one field with OnServer, so the later of the two calls decides.
URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Local()
{
    Scope = ERZ_ConsoleStateScope::Local;
    return this;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::OnServer()
{
    Scope = ERZ_ConsoleStateScope::Server;
    return this;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::StoredArgument()
{
    bStoredArgument = true;
    return this;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Actors(TSubclassOf<AActor> Class)
{
    ActorClass = Class;
    return this;
}

// Copies field by field, including the Id, so the target becomes the same state under the same
// name. A field added to the builder must be added here too, or copies silently keep their old
// value.
void URZ_ConsoleStateBuilder::CopyFrom(const URZ_ConsoleStateBuilder& Other)
{
    Id = Other.Id;
    DisplayLabel = Other.DisplayLabel;
    Baseline = Other.Baseline;
    Kind = Other.Kind;
    StateCategory = Other.StateCategory;
    bStoredArgument = Other.bStoredArgument;
    Reader = Other.Reader;
    ReaderClass = Other.ReaderClass;
    NativeReaderClass = Other.NativeReaderClass;
    Scope = Other.Scope;
    bValid = Other.bValid;
    ActorClass = Other.ActorClass;
}

// Never returns null; a failure is reported inside the context. Nothing here holds on to the new
// object, so a caller that keeps it beyond the current work must reference it, or garbage
// collection can take it.
URZ_ConsoleStateContext* URZ_ConsoleStateBuilder::Read(APlayerController* Player) const
{
    URZ_ConsoleStateContext* Context = NewObject<URZ_ConsoleStateContext>(GetTransientPackage());
    Context->Player = Player;
    // Must come before the call, because the reader's report overwrites it. A reader that runs but
    // reports nothing leaves this text in place.
    Context->Prepare(TEXT("No state was returned by the reader."));
    UObject* ReaderObject = ReaderClass ? ReaderClass->GetDefaultObject() : nullptr;
    // The reader runs on the class default object, which is shared between reads, so results
    // belong in the context and not in members of the reader. A missing class and a function that
    // could not be called end in the same message.
    if (!ReaderObject || !ProcessEventWithArgs(ReaderObject, Reader, Context).WasCalled())
    {
        Context->Unavailable(FString::Printf(TEXT("State %s has no reader."), *Id.ToString()));
    }
    return Context;
}

namespace
{
// An unset baseline differs from an empty one: unset means the state has none. The builder is
// transient and unreferenced, so the caller has to keep it alive.
URZ_ConsoleStateBuilder* MakeState(FName Id, ERZ_ConsoleStateKind Kind, TOptional<FString> Baseline)
{
    URZ_ConsoleStateBuilder* Builder = NewObject<URZ_ConsoleStateBuilder>(GetTransientPackage());
    Builder->Id = Id;
    Builder->Kind = Kind;
    Builder->Baseline = MoveTemp(Baseline);
    return Builder;
}
}

URZ_ConsoleStateBuilder* URZ_ConsoleState::Boolean(FName Id)
{
    URZ_ConsoleStateBuilder* Builder = NewObject<URZ_ConsoleStateBuilder>(GetTransientPackage());
    Builder->Id = Id;
    Builder->Kind = ERZ_ConsoleStateKind::Boolean;
    Builder->Baseline = FString(TEXT("false"));
    return Builder;
}

URZ_ConsoleStateBuilder* URZ_ConsoleState::Number(FName Id)
{
    return MakeState(Id, ERZ_ConsoleStateKind::Number, FString(TEXT("0")));
}

URZ_ConsoleStateBuilder* URZ_ConsoleState::Text(FName Id)
{
    return MakeState(Id, ERZ_ConsoleStateKind::Text, FString());
}

URZ_ConsoleStateBuilder* URZ_ConsoleState::CVar()
{
    // A variable has no name or baseline of its own at this point, so the Id is NAME_None and the
    // empty braces leave the baseline unset.
    return MakeState(NAME_None, ERZ_ConsoleStateKind::CVar, {});
}
