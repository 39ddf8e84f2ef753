/*
 * Holds the reflection tables and behaviour of the types with which native code and scripts
 * declare console commands, arguments, readable states and value providers. Argument and state
 * builders are created in the transient package, set up by chained calls and then copied into a
 * command builder, so the templates can be discarded or reused. Value providers are called through
 * reflection first and fall back to their native implementation. A state is read by calling a
 * named function on the default object of its reader class, which reports its answer through a
 * context object. Invalid command declarations are flagged on the builder instead of stopping the
 * chain.
 */
#include "RZ_ConsoleDeclarations.h"

#include "RZDeveloperConsoleLog.h"

#include "Engine/AssetManager.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "RZ_ConsoleExecution.h"
#include "RZ_ConsoleRegistry.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

// Scripts refer to these values by the quoted names, so renaming one breaks scripts that use it.
IMPLEMENT_ENUM(ERZ_ConsoleRoute)
    .Value("Inferred", ERZ_ConsoleRoute::Inferred)
    .Value("Local", ERZ_ConsoleRoute::Local)
    .Value("Server", ERZ_ConsoleRoute::Server)
    .Value("HandlerManaged", ERZ_ConsoleRoute::HandlerManaged);
IMPLEMENT_ENUM(ERZ_ConsoleStateCategory)
    .Value("Gameplay", ERZ_ConsoleStateCategory::Gameplay)
    .Value("DebugTools", ERZ_ConsoleStateCategory::DebugTools)
    .Value("Rendering", ERZ_ConsoleStateCategory::Rendering)
    .Value("Scalability", ERZ_ConsoleStateCategory::Scalability)
    .Value("Audio", ERZ_ConsoleStateCategory::Audio)
    .Value("Networking", ERZ_ConsoleStateCategory::Networking)
    .Value("Other", ERZ_ConsoleStateCategory::Other);
IMPLEMENT_ENUM(ERZ_ConsoleOrigin).Value("Unreal", ERZ_ConsoleOrigin::Unreal).Value("Project", ERZ_ConsoleOrigin::Project);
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

// Scripts declare commands with the builders: every chaining call and factory is script-callable.
IMPLEMENT_CLASS(URZ_ConsoleArgumentBuilder)
    .Function("ChoiceText", &ThisClass::ChoiceText, FUNC_BlueprintCallable, {"Text", "Label"})
    .Function("ExampleText", &ThisClass::ExampleText, FUNC_BlueprintCallable, {"Text", "Label"})
    .Function("DefaultText", &ThisClass::DefaultText, FUNC_BlueprintCallable, {"Text"})
    .Function("OptionalOmitted", &ThisClass::OptionalOmitted, FUNC_BlueprintCallable)
    .Function("DependsOn", &ThisClass::DependsOn, FUNC_BlueprintCallable, {"Argument"})
    .Function("Examples", &ThisClass::Examples, FUNC_BlueprintCallable, {"Provider"})
    .Function("Range", &ThisClass::Range, FUNC_BlueprintCallable, {"Min", "Max"});
IMPLEMENT_CLASS(URZ_ConsoleStringArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
IMPLEMENT_CLASS(URZ_ConsoleBoolArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"bValue", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"bValue"});
IMPLEMENT_CLASS(URZ_ConsoleIntArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
IMPLEMENT_CLASS(URZ_ConsoleFloatArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
// The factories are static, so scripts can start a declaration without having an object first.
IMPLEMENT_CLASS(URZ_ConsoleArgs)
    .Function("String", &ThisClass::String, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Bool", &ThisClass::Bool, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Int", &ThisClass::Int, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Float", &ThisClass::Float, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Inferred", &ThisClass::Inferred, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Custom", &ThisClass::Custom, FUNC_Static | FUNC_BlueprintCallable, {"Provider"});
// A reader function receives one of these contexts and answers by calling one of its reporting
// functions.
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
IMPLEMENT_CLASS(URZ_ConsoleCommandBuilder)
    .Function("Name", &ThisClass::Name, FUNC_BlueprintCallable, {"Value"})
    .Function("Alias", &ThisClass::Alias, FUNC_BlueprintCallable, {"Value", "Routing"})
    .Function("AliasBool", &ThisClass::AliasBool, FUNC_BlueprintCallable, {"Value", "bArgument", "Routing"})
    .Function("Help", &ThisClass::Help, FUNC_BlueprintCallable, {"Value"})
    .Function("Arg", &ThisClass::Arg, FUNC_BlueprintCallable, {"Argument", "Builder"})
    .Function("ArgProvider", &ThisClass::ArgProvider, FUNC_BlueprintCallable, {"Argument", "Provider"})
    .Function("Local", &ThisClass::Local, FUNC_BlueprintCallable)
    .Function("OnServer", &ThisClass::OnServer, FUNC_BlueprintCallable)
    .Function("HandlerManaged", &ThisClass::HandlerManaged, FUNC_BlueprintCallable)
    .Function("Sensitive", &ThisClass::Sensitive, FUNC_BlueprintCallable)
    .Function("ExecuteByName", &ThisClass::ExecuteByName, FUNC_BlueprintCallable, {"Function"})
    .Function("State", &ThisClass::State, FUNC_BlueprintCallable, {"Builder"})
    .Function("Origin", &ThisClass::Origin, FUNC_BlueprintCallable, {"Value"});
// Define is a native event: a script class overrides it, the registry calls it through reflection.
IMPLEMENT_CLASS(URZ_ConsoleCheat).Event("Define", &ThisClass::Define, FUNC_BlueprintEvent, {"Command"});
IMPLEMENT_CLASS(URZ_ConsoleDefinitions).Event("Define", &ThisClass::Define, FUNC_BlueprintEvent, {"Registry"});

IMPLEMENT_ENUM(ERZ_ConsoleValueStatus)
    .Value("Resolved", ERZ_ConsoleValueStatus::Resolved)
    .Value("Unknown", ERZ_ConsoleValueStatus::Unknown)
    .Value("Missing", ERZ_ConsoleValueStatus::Missing);

// Value is the text of the option, while Identity and AssetPath tell which asset it came from when
// URZ_ConsoleAssetValues::Enumerate built it.
IMPLEMENT_STRUCT(FRZ_ConsoleOption)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible)
    .Property("Label", &ThisStruct::Label, CPF_BlueprintVisible)
    .Property("Detail", &ThisStruct::Detail, CPF_BlueprintVisible)
    .Property("Icon", &ThisStruct::Icon, CPF_BlueprintVisible)
    .Property("Provider", &ThisStruct::Provider, CPF_BlueprintVisible)
    .Property("Identity", &ThisStruct::Identity, CPF_BlueprintVisible)
    .Property("AssetPath", &ThisStruct::AssetPath, CPF_BlueprintVisible)
    .Property("Resolution", &ThisStruct::Resolution, CPF_BlueprintVisible)
    .Property("Destination", &ThisStruct::Destination, CPF_BlueprintVisible)
    .Property("Status", &ThisStruct::Status, CPF_BlueprintVisible)
    .Property("Origin", &ThisStruct::Origin, CPF_BlueprintVisible)
    .Property("ContextRevision", &ThisStruct::ContextRevision, CPF_BlueprintVisible);

// Player is also what URZ_ConsoleValueProvider::GetWorld depends on, because it becomes
// QueryPlayer for the length of a call.
IMPLEMENT_STRUCT(FRZ_ConsoleValueContext)
    .Property("Player", &ThisStruct::Player, CPF_BlueprintVisible)
    .Property("Input", &ThisStruct::Input, CPF_BlueprintVisible)
    .Property("ParameterClass", &ThisStruct::ParameterClass, CPF_BlueprintVisible)
    .Property("bRemoteValues", &ThisStruct::bRemoteValues, CPF_BlueprintVisible)
    .Property("DependencyValue", &ThisStruct::DependencyValue, CPF_BlueprintVisible);

IMPLEMENT_STRUCT(FRZ_ConsoleValueResult)
    .Property("bValid", &ThisStruct::bValid, CPF_BlueprintVisible)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible)
    .Property("Error", &ThisStruct::Error, CPF_BlueprintVisible);

// Complete and ResolveValue are native events: a script class overrides them.
IMPLEMENT_CLASS(URZ_ConsoleValueProvider)
    .Event("Complete", &ThisClass::Complete_Implementation, FUNC_BlueprintEvent, {"Query"})
    .Event("ResolveValue", &ThisClass::ResolveValue_Implementation, FUNC_BlueprintEvent, {"Query", "Value"})
    .Property("TypeId", &ThisClass::TypeId, CPF_Edit | CPF_BlueprintVisible)
    .Property("RefreshSeconds", &ThisClass::RefreshSeconds, CPF_Edit | CPF_BlueprintVisible)
    .Property("bFilterByInput", &ThisClass::bFilterByInput, CPF_Edit | CPF_BlueprintVisible);

// Both helpers are static and keep no state, so provider scripts can call them without an
// instance.
IMPLEMENT_CLASS(URZ_ConsoleAssetValues)
    .Function("Enumerate", &URZ_ConsoleAssetValues::Enumerate, FUNC_BlueprintCallable | FUNC_Static, {"Type"})
    .Function("LoadedObject", &URZ_ConsoleAssetValues::LoadedObject, FUNC_BlueprintCallable | FUNC_Static, {"Option"});

namespace
{
// Makes the context's player the provider's QueryPlayer for one call and puts the previous one back.
class FQueryPlayerScope
{
public:
    // The old player is saved before the body overwrites it. Nested calls on the same provider
    // therefore unwind in order: if a call for player A triggers one for player B, A is back when
    // the inner call ends.
    FQueryPlayerScope(const URZ_ConsoleValueProvider& InProvider, const FRZ_ConsoleValueContext& Query)
        : Provider(InProvider), Previous(InProvider.QueryPlayer)
    {
        Provider.QueryPlayer = Query.Player;
    }
    ~FQueryPlayerScope() { Provider.QueryPlayer = Previous; }
    // A copy would restore the previous player a second time, possibly in the middle of another
    // call.
    FQueryPlayerScope(const FQueryPlayerScope&) = delete;
    FQueryPlayerScope& operator=(const FQueryPlayerScope&) = delete;

private:
    const URZ_ConsoleValueProvider& Provider;
    TWeakObjectPtr<APlayerController> Previous;
};
}

// The scope object lives until the result has been produced, so GetWorld works in a script
// override as well as in the native fallback.
TArray<FRZ_ConsoleOption> URZ_ConsoleValueProvider::Complete(const FRZ_ConsoleValueContext& Query) const
{
    const FQueryPlayerScope Scope(*this, Query);
    // Reflection calls need a mutable object, hence the const_cast. The name must match the one
    // registered with Event, or the override is not found and the native version runs.
    auto Call = ProcessEventWithArgs<TArray<FRZ_ConsoleOption>>(const_cast<URZ_ConsoleValueProvider*>(this), TEXT("Complete"), Query);
    return Call.WasCalled() ? std::move(Call).GetValue() : Complete_Implementation(Query);
}

FRZ_ConsoleValueResult URZ_ConsoleValueProvider::ResolveValue(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    const FQueryPlayerScope Scope(*this, Query);
    auto Call = ProcessEventWithArgs<FRZ_ConsoleValueResult>(const_cast<URZ_ConsoleValueProvider*>(this), TEXT("ResolveValue"), Query, Value);
    // WasCalled separates "no function ran" from "the function returned an empty result", so an
    // empty answer from an override is kept.
    return Call.WasCalled() ? std::move(Call).GetValue() : ResolveValue_Implementation(Query, Value);
}

// A provider without an override simply offers no suggestions.
TArray<FRZ_ConsoleOption> URZ_ConsoleValueProvider::Complete_Implementation(const FRZ_ConsoleValueContext& Query) const
{
    return {};
}

// Passes the text through unchanged and leaves the other result fields at their defaults.
FRZ_ConsoleValueResult URZ_ConsoleValueProvider::ResolveValue_Implementation(const FRZ_ConsoleValueContext& Query, const FString& Value) const
{
    FRZ_ConsoleValueResult Result;
    Result.Value = Value;
    return Result;
}

// Gives the world of the player being served. It is null when QueryPlayer is unset or the player
// has been destroyed, so overrides must handle a missing world.
UWorld* URZ_ConsoleValueProvider::GetWorld() const
{
    const APlayerController* Player = QueryPlayer.Get();
    return Player && IsValid(Player) ? Player->GetWorld() : nullptr;
}

// Turns each primary asset of one type into an option. The list is empty if the asset manager is
// not initialised yet or does not know the type, so an empty result does not prove that there are
// no such assets.
TArray<FRZ_ConsoleOption> URZ_ConsoleAssetValues::Enumerate(FPrimaryAssetType Type)
{
    TArray<FRZ_ConsoleOption> Options;
    UAssetManager* Manager = UAssetManager::GetIfInitialized();
    TArray<FPrimaryAssetId> Ids;
    if (!Manager || !Manager->GetPrimaryAssetIdList(Type, Ids)) return Options;
    for (const FPrimaryAssetId& Id : Ids)
    {
        // Type "Item" and name "Sword" give "Item:Sword". An incomplete id gives empty text, which
        // makes Identity None.
        const FString IdText = Id.PrimaryAssetType.IsValid() && !Id.PrimaryAssetName.IsNone()
                                   ? Id.PrimaryAssetType.ToString() + TEXT(":") + Id.PrimaryAssetName.ToString()
                                   : FString();
        FRZ_ConsoleOption& Option = Options.AddDefaulted_GetRef();
        Option.Identity = FName(*IdText);
        Option.AssetPath = Manager->GetPrimaryAssetPath(Id);
        const FString AssetName = Option.AssetPath.GetAssetName();
        // The asset name is preferred because it is what the path shows; the primary asset name
        // stands in when the path has none.
        Option.Value = AssetName.IsEmpty() ? Id.PrimaryAssetName.ToString() : AssetName;
        Option.Label = Option.Value;
        Option.Detail = IdText;
        // An id can be listed without a package path. The option is still returned, but marked
        // Missing.
        Option.Resolution = Option.AssetPath.GetLongPackageName().IsEmpty() ? ERZ_ConsoleValueStatus::Missing : ERZ_ConsoleValueStatus::Resolved;
    }
    return Options;
}

// Finds the object only if it is already in memory and never loads it, so null can mean either "no
// path" or "not loaded".
UObject* URZ_ConsoleAssetValues::LoadedObject(const FRZ_ConsoleOption& Option)
{
    return Option.AssetPath.IsNull() ? nullptr : Option.AssetPath.ResolveObject();
}

// Choices keeps one spelling per text, ignoring case, while Values gets an entry for every call.
// After "On" and then "on", Choices holds "On" and Values holds both. An empty label falls back to
// the text.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::ChoiceText(const FString& Text, const FString& Label)
{
    if (!Choices.ContainsByPredicate([&](const FString& Existing) { return Existing.Equals(Text, ESearchCase::IgnoreCase); })) Choices.Add(Text);
    Values.Add({Text, Label.IsEmpty() ? Text : Label});
    return this;
}

// Adds the text to Values only, so it is listed without becoming one of the Choices.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::ExampleText(const FString& Text, const FString& Label)
{
    Values.Add({Text, Label.IsEmpty() ? Text : Label});
    return this;
}

// A default and OptionalOmitted exclude each other: each call undoes the other, so the last one
// wins.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::DefaultText(const FString& Text)
{
    DefaultValue = Text;
    bOptionalOmitted = false;
    return this;
}

URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::OptionalOmitted()
{
    bOptionalOmitted = true;
    DefaultValue.Reset();
    return this;
}

URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::DependsOn(FName Argument)
{
    Dependency = Argument;
    return this;
}

URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::Examples(TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    ExampleProvider = Provider;
    return this;
}

// Both bounds are stored as one value, so a second call replaces the whole range.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::Range(double Min, double Max)
{
    Limits = FRZ_ConsoleArgumentRange{Min, Max};
    return this;
}

// Arg relies on this to carry a template into a command. A new builder field must be added here
// too, or it silently returns to its default in every declared command.
void URZ_ConsoleArgumentBuilder::CopyFrom(const URZ_ConsoleArgumentBuilder& Other)
{
    Kind = Other.Kind;
    ValueProvider = Other.ValueProvider;
    ExampleProvider = Other.ExampleProvider;
    Choices = Other.Choices;
    Values = Other.Values;
    DefaultValue = Other.DefaultValue;
    bOptionalOmitted = Other.bOptionalOmitted;
    Limits = Other.Limits;
    Dependency = Other.Dependency;
}

// The typed versions return their own class instead of the base, so typed calls can go on in the
// same chain.
URZ_ConsoleStringArgumentBuilder* URZ_ConsoleStringArgumentBuilder::Choice(const FString& Value, const FString& Label)
{
    ChoiceText(Value, Label);
    return this;
}

URZ_ConsoleStringArgumentBuilder* URZ_ConsoleStringArgumentBuilder::Default(const FString& Value)
{
    DefaultText(Value);
    return this;
}

URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleBoolArgumentBuilder::Choice(bool bValue, const FString& Label)
{
    // These exact spellings are also what Default stores, so a default of true matches the choice
    // "true".
    ChoiceText(bValue ? TEXT("true") : TEXT("false"), Label);
    return this;
}

URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleBoolArgumentBuilder::Default(bool bValue)
{
    DefaultText(bValue ? TEXT("true") : TEXT("false"));
    return this;
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleIntArgumentBuilder::Choice(int64 Value, const FString& Label)
{
    // Values are kept as text: 10 is stored as "10".
    ChoiceText(LexToString(Value), Label);
    return this;
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleIntArgumentBuilder::Default(int64 Value)
{
    DefaultText(LexToString(Value));
    return this;
}

URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleFloatArgumentBuilder::Choice(double Value, const FString& Label)
{
    // SanitizeFloat drops needless trailing zeros but keeps a decimal, so 0.50 becomes "0.5" and
    // 10 becomes "10.0".
    ChoiceText(FString::SanitizeFloat(Value), Label);
    return this;
}

URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleFloatArgumentBuilder::Default(double Value)
{
    DefaultText(FString::SanitizeFloat(Value));
    return this;
}

URZ_ConsoleStringArgumentBuilder* URZ_ConsoleArgs::String()
{
    // The transient package is only a temporary home. Arg makes a copy under the command, and that
    // copy is what the declaration keeps.
    return NewObject<URZ_ConsoleStringArgumentBuilder>(GetTransientPackage());
}

URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleArgs::Bool()
{
    return NewObject<URZ_ConsoleBoolArgumentBuilder>(GetTransientPackage());
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleArgs::Int()
{
    return NewObject<URZ_ConsoleIntArgumentBuilder>(GetTransientPackage());
}

URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleArgs::Float()
{
    return NewObject<URZ_ConsoleFloatArgumentBuilder>(GetTransientPackage());
}

URZ_ConsoleArgumentBuilder* URZ_ConsoleArgs::Inferred()
{
    // Starts from a string builder and changes only Kind. The copy made by Arg is then also of the
    // string class, so code must look at Kind, not at the class, to recognise it.
    URZ_ConsoleArgumentBuilder* Builder = String();
    Builder->Kind = ERZ_ConsoleArgumentKind::Inferred;
    return Builder;
}

URZ_ConsoleArgumentBuilder* URZ_ConsoleArgs::Custom(TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    // Same approach as Inferred. Provider is stored without a check, so an empty class is accepted
    // here.
    URZ_ConsoleArgumentBuilder* Builder = String();
    Builder->Kind = ERZ_ConsoleArgumentKind::Custom;
    Builder->ValueProvider = Provider;
    return Builder;
}

namespace
{
// Upper limit in characters for text a reader reports: a text of 200 is cut to its first 160.
constexpr int32 MaxStateTextLength = 160;
}

// Like the other reporting calls, this sets bRead to show that the reader answered. Detail is
// cleared to remove the message left by Prepare.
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
    // NaN and infinity count as read but not available. Their text then goes into Detail as the
    // explanation, while 2.5 gives Value "2.5" and an empty Detail.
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

// ReportedKind is not touched, so straight after Prepare it is still Unavailable. Value and Detail
// both carry the shortened reason.
void URZ_ConsoleStateContext::Unavailable(const FString& Reason)
{
    bRead = true;
    bAvailable = bHasValue = false;
    Value = Reason.Left(MaxStateTextLength);
    Detail = Value;
}

// Resets the context before a reader runs. InText stays visible if the reader returns without
// reporting anything, and bRead staying false marks that case.
void URZ_ConsoleStateContext::Prepare(const FString& InText)
{
    bRead = false;
    bAvailable = bHasValue = false;
    ReportedKind = ERZ_ConsoleStateKind::Unavailable;
    Value = InText;
    Detail = InText;
}

UWorld* URZ_ConsoleStateContext::GetWorld() const
{
    const APlayerController* Controller = Player.Get();
    return Controller ? Controller->GetWorld() : nullptr;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Label(const FString& Value)
{
    DisplayLabel = Value;
    return this;
}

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

// State on the command builder depends on this copy, so a new field of the state builder has to be
// added here as well.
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

// Always returns a context. One that nobody could fill carries a message instead of a value, so
// callers check bAvailable, not the pointer.
URZ_ConsoleStateContext* URZ_ConsoleStateBuilder::Read(APlayerController* Player) const
{
    URZ_ConsoleStateContext* Context = NewObject<URZ_ConsoleStateContext>(GetTransientPackage());
    Context->Player = Player;
    // Must run before the reader, because it would wipe out the reported value afterwards.
    Context->Prepare(TEXT("No state was returned by the reader."));
    // The reader runs on the class default object, so it should work from the context it is given
    // and not from instance data.
    UObject* ReaderObject = ReaderClass ? ReaderClass->GetDefaultObject() : nullptr;
    if (!ReaderObject || !ProcessEventWithArgs(ReaderObject, Reader, Context).WasCalled())
    {
        // Reached when there is no reader class or the named function could not be called. A
        // reader that ran but stayed silent keeps the message from Prepare instead.
        Context->Unavailable(FString::Printf(TEXT("State %s has no reader."), *Id.ToString()));
    }
    return Context;
}

URZ_ConsoleStateBuilder* URZ_ConsoleState::Boolean(FName Id)
{
    URZ_ConsoleStateBuilder* Builder = NewObject<URZ_ConsoleStateBuilder>(GetTransientPackage());
    Builder->Id = Id;
    Builder->Kind = ERZ_ConsoleStateKind::Boolean;
    // Uses the same spelling that the context's Boolean writes, so the baseline and a reported
    // value can be compared as text.
    Builder->Baseline = FString(TEXT("false"));
    return Builder;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Name(const FString& Value)
{
    CommandName = Value;
    return this;
}

// The check ignores case to match the lower-case keys of AliasOptions; two aliases differing only
// in case would share one entry there. A refused alias marks the whole command invalid but keeps
// the first one as it was.
URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Alias(const FString& Value, ERZ_ConsoleRoute Routing)
{
    const bool bDuplicate = Aliases.ContainsByPredicate([&](const FString& Existing) { return Existing.Equals(Value, ESearchCase::IgnoreCase); });
    if (bDuplicate)
    {
        bInvalid = true;
        UE_LOG(LogRZDeveloperConsole, Error, TEXT("Console definition %s: duplicate alias %s"), *CommandName, *Value);
        return this;
    }
    Aliases.Add(Value);
    FRZ_ConsoleAliasOptions Options;
    Options.Route = Routing;
    AliasOptions.Add(Value.ToLower(), Options);
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::AliasBool(const FString& Value, bool bArgument, ERZ_ConsoleRoute Routing)
{
    const int32 Before = Aliases.Num();
    Alias(Value, Routing);
    // Aliases grows only when Alias accepted the name. For a refused duplicate the argument is
    // dropped, so the earlier alias keeps its own.
    if (Aliases.Num() > Before) AliasOptions.FindOrAdd(Value.ToLower()).Value = bArgument;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Help(const FString& Value)
{
    HelpText = Value;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Arg(FName Argument, URZ_ConsoleArgumentBuilder* Builder)
{
    // An argument needs a name, a builder and a name not used before in this command. FName
    // comparison ignores case, so "Count" and "count" are the same argument.
    if (Argument.IsNone() || !Builder || ArgumentNames.Contains(Argument))
    {
        bInvalid = true;
        UE_LOG(LogRZDeveloperConsole, Error, TEXT("Console definition %s: missing or duplicate argument %s"), *CommandName, *Argument.ToString());
        return this;
    }
    // A copy: changing the template afterwards does not change this declaration.
    URZ_ConsoleArgumentBuilder* Copy = NewObject<URZ_ConsoleArgumentBuilder>(this, Builder->GetClass());
    Copy->CopyFrom(*Builder);
    // The position in ArgumentNames matches the position in Arguments, so the two must always be
    // extended together.
    ArgumentNames.Add(Argument);
    Arguments.Add(Copy);
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::ArgProvider(FName Argument, TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    return Arg(Argument, URZ_ConsoleArgs::Custom(Provider));
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Local()
{
    // Local, OnServer and HandlerManaged write the same field, so the last one called decides.
    Route = ERZ_ConsoleRoute::Local;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::OnServer()
{
    Route = ERZ_ConsoleRoute::Server;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Sensitive()
{
    bSensitive = true;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::HandlerManaged()
{
    Route = ERZ_ConsoleRoute::HandlerManaged;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::ExecuteByName(FName Function)
{
    // Only the name is stored; whether such a function exists is not checked at this point.
    HandlerFunction = Function;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Origin(ERZ_ConsoleOrigin Value)
{
    CommandOrigin = Value;
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::State(URZ_ConsoleStateBuilder* Builder)
{
    // A missing builder marks the command invalid without a log entry, unlike Alias and Arg.
    if (!Builder)
    {
        bInvalid = true;
        return this;
    }
    URZ_ConsoleStateBuilder* Copy = NewObject<URZ_ConsoleStateBuilder>(this);
    Copy->CopyFrom(*Builder);
    const URZ_ConsoleRegistry* Registry = Cast<URZ_ConsoleRegistry>(GetOuter());
    // Set after CopyFrom, which would otherwise overwrite it with the template's class. It is the
    // class the registry names as defining, and Read later calls the reader function on that
    // class's default object. Without a registry as outer it is null, and Read reports that the
    // state has no reader.
    Copy->ReaderClass = Registry ? Registry->DefiningClass : nullptr;
    States.Add(Copy);
    return this;
}

// Lists the command name first, if it is public, and then the aliases in the order they were
// added. The name is public when there is a handler class or when it differs from TargetName by
// more than case.
TArray<FString> URZ_ConsoleCommandBuilder::GetPublicNames() const
{
    TArray<FString> Names;
    const bool bCommandNameIsPublic = HandlerClass || !CommandName.Equals(TargetName, ESearchCase::IgnoreCase);
    const bool bAliased = Aliases.ContainsByPredicate([&](const FString& Alias) { return Alias.Equals(CommandName, ESearchCase::IgnoreCase); });
    // With alias "god" and CommandName "God", only "god" is returned, so one name never appears in
    // two spellings.
    if (bCommandNameIsPublic && !bAliased) Names.Add(CommandName);
    Names.Append(Aliases);
    return Names;
}

// States and Arguments are reported by hand because the reflection table of this class lists no
// properties for them. Any further array of objects held by the command would need the same
// treatment.
void URZ_ConsoleCommandBuilder::AddReferencedObjects(UObject* This, FReferenceCollector& Collector)
{
    URZ_ConsoleCommandBuilder* Command = static_cast<URZ_ConsoleCommandBuilder*>(This);
    for (TObjectPtr<URZ_ConsoleStateBuilder>& State : Command->States) Collector.AddReferencedObject(State);
    for (TObjectPtr<URZ_ConsoleArgumentBuilder>& Argument : Command->Arguments) Collector.AddReferencedObject(Argument);
    Super::AddReferencedObjects(This, Collector);
}

UWorld* URZ_ConsoleCheat::GetWorld() const
{
    // The class default object lives in a package and belongs to no game, so it reports no world.
    // Instances take the world from their outer and therefore have to be created under an object
    // that has one.
    if (HasAnyFlags(RF_ClassDefaultObject)) return nullptr;
    const UObject* Outer = GetOuter();
    return Outer ? Outer->GetWorld() : nullptr;
}

// Can be null, because Read passes on whatever player it was given; readers must check before
// using it.
APlayerController* URZ_ConsoleStateContext::GetPlayerController() const
{
    return Player.Get();
}
