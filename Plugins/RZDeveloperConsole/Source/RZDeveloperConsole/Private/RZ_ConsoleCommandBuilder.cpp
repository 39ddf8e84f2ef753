/*
 * Collects one console command declaration through chained calls and exposes those calls to
 * scripts through reflection. Each chaining call stores its input and returns the same builder,
 * and a later route call replaces an earlier one. Bad input does not break the chain: it sets
 * bInvalid, which nothing here clears again. Argument and state templates are copied into objects
 * created under the command, and the garbage collection hook at the end keeps those copies alive.
 * Log messages carry the command name only when Name ran first.
 */
#include "RZ_ConsoleCommandBuilder.h"

#include "RZDeveloperConsoleLog.h"

#include "RZ_ConsoleArgumentBuilder.h"
#include "RZ_ConsoleRegistry.h"
#include "RZ_ConsoleStateBuilder.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_ENUM(ERZ_ConsoleRoute)
    .Value("Inferred", ERZ_ConsoleRoute::Inferred)
    .Value("Local", ERZ_ConsoleRoute::Local)
    .Value("Server", ERZ_ConsoleRoute::Server)
    .Value("HandlerManaged", ERZ_ConsoleRoute::HandlerManaged);
// Route is filled for each accepted alias, while Value is set only through AliasBool.
IMPLEMENT_STRUCT(FRZ_ConsoleAliasOptions)
    .Property("Route", &ThisStruct::Route, CPF_BlueprintVisible)
    .Property("Value", &ThisStruct::Value, CPF_BlueprintVisible);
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

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Name(const FString& Value)
{
    CommandName = Value;
    return this;
}

// Aliases keeps the spelling as passed, but AliasOptions is keyed by lower case, so a lookup must
// lower the alias first. Duplicates are refused regardless of case: after "God", adding "god"
// marks the command invalid and leaves the first entry and its route untouched.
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
    // The count shows whether Alias accepted the name. Without this check a refused duplicate
    // would overwrite the argument of the earlier alias that shares its lower-case key.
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
    if (Argument.IsNone() || !Builder || ArgumentNames.Contains(Argument))
    {
        bInvalid = true;
        UE_LOG(LogRZDeveloperConsole, Error, TEXT("Console definition %s: missing or duplicate argument %s"), *CommandName, *Argument.ToString());
        return this;
    }
    // A copy: changing the template afterwards does not change this declaration.
    URZ_ConsoleArgumentBuilder* Copy = NewObject<URZ_ConsoleArgumentBuilder>(this, Builder->GetClass());
    Copy->CopyFrom(*Builder);
    // ArgumentNames and Arguments run in parallel: index i in one belongs to index i in the other.
    // Both grow together here, and a refused argument adds to neither.
    ArgumentNames.Add(Argument);
    Arguments.Add(Copy);
    return this;
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::ArgProvider(FName Argument, TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    // A null check in Arg cannot catch an empty Provider, because Custom wraps it in a builder
    // first.
    return Arg(Argument, URZ_ConsoleArgs::Custom(Provider));
}

URZ_ConsoleCommandBuilder* URZ_ConsoleCommandBuilder::Local()
{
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
    if (!Builder)
    {
        bInvalid = true;
        return this;
    }
    URZ_ConsoleStateBuilder* Copy = NewObject<URZ_ConsoleStateBuilder>(this);
    Copy->CopyFrom(*Builder);
    const URZ_ConsoleRegistry* Registry = Cast<URZ_ConsoleRegistry>(GetOuter());
    // The reader class comes from the registry that owns this command and replaces whatever the
    // template carried. With any other kind of outer it becomes null.
    Copy->ReaderClass = Registry ? Registry->DefiningClass : nullptr;
    States.Add(Copy);
    return this;
}

TArray<FString> URZ_ConsoleCommandBuilder::GetPublicNames() const
{
    TArray<FString> Names;
    // Without a handler class, a command named like its target (ignoring case) is left out and
    // only its aliases are returned. For CommandName "Fly", TargetName "fly" and alias "Hover" the
    // result is just "Hover".
    const bool bCommandNameIsPublic = HandlerClass || !CommandName.Equals(TargetName, ESearchCase::IgnoreCase);
    const bool bAliased = Aliases.ContainsByPredicate([&](const FString& Alias) { return Alias.Equals(CommandName, ESearchCase::IgnoreCase); });
    // A name that is also an alias is skipped here because the aliases appended next already
    // contain it.
    if (bCommandNameIsPublic && !bAliased) Names.Add(CommandName);
    Names.Append(Aliases);
    return Names;
}

// An outer does not keep its inner objects alive, so the copies made by Arg and State must be
// reported here or they could be collected while the command still points to them.
void URZ_ConsoleCommandBuilder::AddReferencedObjects(UObject* This, FReferenceCollector& Collector)
{
    URZ_ConsoleCommandBuilder* Command = static_cast<URZ_ConsoleCommandBuilder*>(This);
    for (TObjectPtr<URZ_ConsoleStateBuilder>& State : Command->States) Collector.AddReferencedObject(State);
    for (TObjectPtr<URZ_ConsoleArgumentBuilder>& Argument : Command->Arguments) Collector.AddReferencedObject(Argument);
    Super::AddReferencedObjects(This, Collector);
}
