/*
 * Collects what a command declares about one argument: its kind, choices, examples, default,
 * limits, dependency and providers. The factories of URZ_ConsoleArgs create a builder, and each
 * chaining call stores one setting and returns the builder. The typed builders turn their values
 * into text and pass them to the text calls of the base class, so the base holds every setting in
 * one form. Nothing is checked at declaration time; the stored settings are read when an argument
 * is validated.
 */
#include "RZ_ConsoleArgumentBuilder.h"

#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

// Scripts declare commands with the builders: every chaining call and factory is script-callable.
IMPLEMENT_STRUCT(FRZ_ConsoleArgumentRange)
    .Property("Minimum", &ThisStruct::Minimum, CPF_BlueprintVisible)
    .Property("Maximum", &ThisStruct::Maximum, CPF_BlueprintVisible);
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
    .Function("Example", &ThisClass::Example, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
IMPLEMENT_CLASS(URZ_ConsoleBoolArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"bValue", "Label"})
    .Function("Example", &ThisClass::Example, FUNC_BlueprintCallable, {"bValue", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"bValue"});
IMPLEMENT_CLASS(URZ_ConsoleIntArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Example", &ThisClass::Example, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
IMPLEMENT_CLASS(URZ_ConsoleFloatArgumentBuilder)
    .Function("Choice", &ThisClass::Choice, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Example", &ThisClass::Example, FUNC_BlueprintCallable, {"Value", "Label"})
    .Function("Default", &ThisClass::Default, FUNC_BlueprintCallable, {"Value"});
// The factories are registered as static, so a script calls them without having a builder first.
IMPLEMENT_CLASS(URZ_ConsoleArgs)
    .Function("String", &ThisClass::String, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Bool", &ThisClass::Bool, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Int", &ThisClass::Int, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Float", &ThisClass::Float, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Inferred", &ThisClass::Inferred, FUNC_Static | FUNC_BlueprintCallable)
    .Function("Custom", &ThisClass::Custom, FUNC_Static | FUNC_BlueprintCallable, {"Provider"});

// Choices restricts what validation accepts, while Values pairs a text with its label. The
// restriction list ignores case: after "Wolf", a choice of "wolf" adds no second entry there but
// still adds a labelled one. One choice is enough to make every undeclared value an error.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::ChoiceText(const FString& Text, const FString& Label)
{
    if (!Choices.ContainsByPredicate([&](const FString& Existing) { return Existing.Equals(Text, ESearchCase::IgnoreCase); })) Choices.Add(Text);
    Values.Add({Text, Label.IsEmpty() ? Text : Label});
    return this;
}

// Adds only the labelled entry and leaves Choices alone, so an example does not limit which values
// are accepted.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::ExampleText(const FString& Text, const FString& Label)
{
    Values.Add({Text, Label.IsEmpty() ? Text : Label});
    return this;
}

// A default and an omitted optional exclude each other: each of the two calls clears what the
// other set, so the last one made wins.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::DefaultText(const FString& Text)
{
    DefaultValue = Text;
    bOptionalOmitted = false;
    return this;
}

// Records that the argument may be left out with no value put in its place, which is why a default
// set earlier is dropped.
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

// Kept apart from ValueProvider: validation resolves values through that one and never asks the
// example provider.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::Examples(TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    ExampleProvider = Provider;
    return this;
}

// Both ends belong to the range, so with 1 and 10 the values 1 and 10 pass and 11 fails. Min must
// not exceed Max, or every number is refused. The limits apply to numeric arguments only, and a
// second call replaces the first.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgumentBuilder::Range(double Min, double Max)
{
    Limits = FRZ_ConsoleArgumentRange{Min, Max};
    return this;
}

// Replaces this builder's settings rather than merging them: choices and labels declared here
// before the call are lost. A new setting on the builder has to be added to this list too, or
// copies will miss it.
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

// The typed calls repeat the base ones so that they return the typed builder; the base calls
// return the base type, after which Choice, Example and Default could no longer be chained.
URZ_ConsoleStringArgumentBuilder* URZ_ConsoleStringArgumentBuilder::Choice(const FString& Value, const FString& Label)
{
    ChoiceText(Value, Label);
    return this;
}

URZ_ConsoleStringArgumentBuilder* URZ_ConsoleStringArgumentBuilder::Example(const FString& Value, const FString& Label)
{
    ExampleText(Value, Label);
    return this;
}

URZ_ConsoleStringArgumentBuilder* URZ_ConsoleStringArgumentBuilder::Default(const FString& Value)
{
    DefaultText(Value);
    return this;
}

// Booleans are stored as the words true and false. A typed 1 or 0 still matches them, because
// boolean choices are compared by meaning and not by spelling.
URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleBoolArgumentBuilder::Choice(bool bValue, const FString& Label)
{
    ChoiceText(bValue ? TEXT("true") : TEXT("false"), Label);
    return this;
}

URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleBoolArgumentBuilder::Example(bool bValue, const FString& Label)
{
    ExampleText(bValue ? TEXT("true") : TEXT("false"), Label);
    return this;
}

URZ_ConsoleBoolArgumentBuilder* URZ_ConsoleBoolArgumentBuilder::Default(bool bValue)
{
    DefaultText(bValue ? TEXT("true") : TEXT("false"));
    return this;
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleIntArgumentBuilder::Choice(int64 Value, const FString& Label)
{
    ChoiceText(LexToString(Value), Label);
    return this;
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleIntArgumentBuilder::Example(int64 Value, const FString& Label)
{
    ExampleText(LexToString(Value), Label);
    return this;
}

URZ_ConsoleIntArgumentBuilder* URZ_ConsoleIntArgumentBuilder::Default(int64 Value)
{
    DefaultText(LexToString(Value));
    return this;
}

// The number is stored as text, so 0.5 becomes "0.5". Choices of a numeric argument are compared
// as numbers, so a different spelling such as "0.50" matches as well.
URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleFloatArgumentBuilder::Choice(double Value, const FString& Label)
{
    ChoiceText(FString::SanitizeFloat(Value), Label);
    return this;
}

URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleFloatArgumentBuilder::Example(double Value, const FString& Label)
{
    ExampleText(FString::SanitizeFloat(Value), Label);
    return this;
}

URZ_ConsoleFloatArgumentBuilder* URZ_ConsoleFloatArgumentBuilder::Default(double Value)
{
    DefaultText(FString::SanitizeFloat(Value));
    return this;
}

// Each call creates a new object in the transient package, so it is not saved with any asset.
// Nothing here holds on to it: the caller must keep a reference the garbage collector can see if
// the builder is to live on.
URZ_ConsoleStringArgumentBuilder* URZ_ConsoleArgs::String()
{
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

// Starts from a string builder and overwrites its kind, so that the argument's type name decides
// whether it is read as an integer or a boolean. The base type is returned, which leaves the text
// calls for chaining.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgs::Inferred()
{
    URZ_ConsoleArgumentBuilder* Builder = String();
    Builder->Kind = ERZ_ConsoleArgumentKind::Inferred;
    return Builder;
}

// The provider given here resolves the typed text during validation and may replace it with
// another value. With a null class that step is passed over.
URZ_ConsoleArgumentBuilder* URZ_ConsoleArgs::Custom(TSubclassOf<URZ_ConsoleValueProvider> Provider)
{
    URZ_ConsoleArgumentBuilder* Builder = String();
    Builder->Kind = ERZ_ConsoleArgumentKind::Custom;
    Builder->ValueProvider = Provider;
    return Builder;
}
