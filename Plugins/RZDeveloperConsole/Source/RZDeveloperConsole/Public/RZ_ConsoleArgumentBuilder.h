#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "RZ_ConsoleValueProvider.h"
#include "Templates/SubclassOf.h"
#include "UObject/Object.h"

// How an argument is parsed and completed.
enum class ERZ_ConsoleArgumentKind : uint8
{
    Inferred = 0,
    String = 1,
    Integer = 2,
    Number = 3,
    Boolean = 4,
    // Values come from a value provider, which also accepts or refuses a typed value.
    Custom = 5,
};

// A closed numeric range of an argument; valid only when both ends are finite and ordered.
struct FRZ_ConsoleArgumentRange
{
    DECLARE_STRUCT(FRZ_ConsoleArgumentRange)

    double Minimum = 0.0;
    double Maximum = 0.0;
};

// The declaration of one argument. Builders made by URZ_ConsoleArgs are templates: a command keeps
// its own copy.
class URZ_ConsoleArgumentBuilder : public UObject
{
    DECLARE_CLASS(URZ_ConsoleArgumentBuilder, UObject)

public:
    URZ_ConsoleArgumentBuilder() = default;

    // The value calls below take the value's canonical text (the typed builders convert theirs).
    URZ_ConsoleArgumentBuilder* ChoiceText(const FString& Text, const FString& Label = FString());
    URZ_ConsoleArgumentBuilder* ExampleText(const FString& Text, const FString& Label = FString());
    URZ_ConsoleArgumentBuilder* DefaultText(const FString& Text);
    // The argument may be left out; leaving it out ends the argument list.
    URZ_ConsoleArgumentBuilder* OptionalOmitted();
    URZ_ConsoleArgumentBuilder* DependsOn(FName Argument);
    URZ_ConsoleArgumentBuilder* Examples(TSubclassOf<URZ_ConsoleValueProvider> Provider);
    URZ_ConsoleArgumentBuilder* Range(double Min, double Max);

    // Copies every declared field from another builder.
    void CopyFrom(const URZ_ConsoleArgumentBuilder& Other);

    ERZ_ConsoleArgumentKind Kind = ERZ_ConsoleArgumentKind::String;
    TSubclassOf<URZ_ConsoleValueProvider> ValueProvider;
    TSubclassOf<URZ_ConsoleValueProvider> ExampleProvider;
    // Declared choices (no two equal ignoring case) and the options offered for the argument.
    TArray<FString> Choices;
    TArray<FRZ_ConsoleOption> Values;
    TOptional<FString> DefaultValue;
    bool bOptionalOmitted = false;
    TOptional<FRZ_ConsoleArgumentRange> Limits;
    FName Dependency;
};

class URZ_ConsoleStringArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleStringArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleStringArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::String; }

    URZ_ConsoleStringArgumentBuilder* Choice(const FString& Value, const FString& Label = FString());
    URZ_ConsoleStringArgumentBuilder* Example(const FString& Value, const FString& Label = FString());
    URZ_ConsoleStringArgumentBuilder* Default(const FString& Value);
};

class URZ_ConsoleBoolArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleBoolArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleBoolArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Boolean; }

    URZ_ConsoleBoolArgumentBuilder* Choice(bool bValue, const FString& Label = FString());
    URZ_ConsoleBoolArgumentBuilder* Example(bool bValue, const FString& Label = FString());
    URZ_ConsoleBoolArgumentBuilder* Default(bool bValue);
};

class URZ_ConsoleIntArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleIntArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleIntArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Integer; }

    URZ_ConsoleIntArgumentBuilder* Choice(int64 Value, const FString& Label = FString());
    URZ_ConsoleIntArgumentBuilder* Example(int64 Value, const FString& Label = FString());
    URZ_ConsoleIntArgumentBuilder* Default(int64 Value);
};

class URZ_ConsoleFloatArgumentBuilder : public URZ_ConsoleArgumentBuilder
{
    DECLARE_CLASS(URZ_ConsoleFloatArgumentBuilder, URZ_ConsoleArgumentBuilder)

public:
    URZ_ConsoleFloatArgumentBuilder() { Kind = ERZ_ConsoleArgumentKind::Number; }

    URZ_ConsoleFloatArgumentBuilder* Choice(double Value, const FString& Label = FString());
    URZ_ConsoleFloatArgumentBuilder* Example(double Value, const FString& Label = FString());
    URZ_ConsoleFloatArgumentBuilder* Default(double Value);
};

// Factories of argument builders.
class URZ_ConsoleArgs : public UObject
{
    DECLARE_CLASS(URZ_ConsoleArgs, UObject)

public:
    URZ_ConsoleArgs() = default;

    static URZ_ConsoleStringArgumentBuilder* String();
    static URZ_ConsoleBoolArgumentBuilder* Bool();
    static URZ_ConsoleIntArgumentBuilder* Int();
    static URZ_ConsoleFloatArgumentBuilder* Float();
    // A string argument whose type the handler parameter decides.
    static URZ_ConsoleArgumentBuilder* Inferred();
    static URZ_ConsoleArgumentBuilder* Custom(TSubclassOf<URZ_ConsoleValueProvider> Provider);
};
