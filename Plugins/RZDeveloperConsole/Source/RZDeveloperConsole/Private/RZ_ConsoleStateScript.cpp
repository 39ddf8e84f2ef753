// The script half of state declarations: the factories beside Boolean, the builder's chaining
// calls beside Label, ReadByName and Category, and the context's reported default.

#include "GameFramework/Actor.h"
#include "RZ_ConsoleDeclarations.h"
#include "UObject/Package.h"

#include <cmath>

namespace
{
// Nothing here keeps a reference to the new builder, so the receiver has to hold it against
// garbage collection.
URZ_ConsoleStateBuilder* MakeState(FName Id, ERZ_ConsoleStateKind Kind, TOptional<FString> Baseline)
{
    URZ_ConsoleStateBuilder* Builder = NewObject<URZ_ConsoleStateBuilder>(GetTransientPackage());
    Builder->Id = Id;
    Builder->Kind = Kind;
    Builder->Baseline = MoveTemp(Baseline);
    return Builder;
}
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
    // Without a baseline the sampler falls back to the variable's configured or constructor
    // default.
    return MakeState(NAME_None, ERZ_ConsoleStateKind::CVar, {});
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Default(const FString& Value)
{
    Baseline = Value;
    return this;
}

URZ_ConsoleStateBuilder* URZ_ConsoleStateBuilder::Local()
{
    // Local and OnServer write the same field, so the last call wins, and either overrides the
    // command's route.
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
    // With a class set, the sampler calls the reader once per matching actor and counts the true
    // answers.
    ActorClass = Class;
    return this;
}

void URZ_ConsoleStateContext::DefaultNumber(double InValue)
{
    // A value that is not finite clears the default, so the sampler uses Baseline instead.
    if (std::isfinite(InValue)) DefaultValue = FString::SanitizeFloat(InValue);
    else DefaultValue.Reset();
}
