/*
 * Builds a parameter schema: each typed Input or InOut call creates a placeholder provider, gives
 * it a name and stores it in Entries with an optional default. All builders go through
 * MakeParameter and AddParameter, which hold the rules on sealing, names and count. The Schema and
 * ParameterName set there are what provider resolution later uses to find the value bound to a
 * placeholder.
 */
#include "BehaviorTree/BtParameters.h"

#include "UObject/ReflectionBuilder.h"

// Serves two places: in a schema entry Value is the default, while in an occurrence's bindings it
// is the provider supplied, to be resolved from CallerScope.
IMPLEMENT_STRUCT(FBtParameterBinding)
    .Property("Parameter", &ThisStruct::Parameter)
    .Property("Value", &ThisStruct::Value)
    .Property("CallerScope", &ThisStruct::CallerScope);

// Joins the literals, so Vector registers VectorInput and VectorInOut. A type added here also
// needs a line in the definition list below, or its functions fail to link.
#define TW_BT_PARAMETER_FUNCTIONS(TypeName)                                                                       \
    .Function(#TypeName "Input", &ThisClass::TypeName##Input, FUNC_BlueprintCallable, {"Name", "Default"})       \
    .Function(#TypeName "InOut", &ThisClass::TypeName##InOut, FUNC_BlueprintCallable, {"Name", "Default"})

IMPLEMENT_CLASS(UBtParameters)
    .Property("Entries", &ThisClass::Entries, CPF_None)
    .Property("LastError", &ThisClass::LastError, CPF_None)
    TW_BT_PARAMETER_FUNCTIONS(Vector)
    TW_BT_PARAMETER_FUNCTIONS(Actor)
    TW_BT_PARAMETER_FUNCTIONS(Object)
    TW_BT_PARAMETER_FUNCTIONS(Class)
    TW_BT_PARAMETER_FUNCTIONS(Bool)
    TW_BT_PARAMETER_FUNCTIONS(Int)
    TW_BT_PARAMETER_FUNCTIONS(Float)
    TW_BT_PARAMETER_FUNCTIONS(Name)
    TW_BT_PARAMETER_FUNCTIONS(Duration)
    TW_BT_PARAMETER_FUNCTIONS(Tag)
    TW_BT_PARAMETER_FUNCTIONS(Tags)
    .Function("GetCount", &ThisClass::GetCount, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("GetParameter", &ThisClass::GetParameter, FUNC_BlueprintCallable | FUNC_BlueprintPure, {"Index"})
    .Function("GetLastError", &ThisClass::GetLastError, FUNC_BlueprintCallable | FUNC_BlueprintPure)
    .Function("IsSealed", &ThisClass::IsSealed, FUNC_BlueprintCallable | FUNC_BlueprintPure);

#undef TW_BT_PARAMETER_FUNCTIONS

namespace
{
// The 64 is plain text while the check uses BtLimits::MaxParameters, so the two need changing
// together.
const TCHAR* const GParameterNameError =
    TEXT("Parameter names must be nonempty and unique; maximum 64 parameters per schema.");
}

// Input yields a provider and takes any provider of that type as default; InOut yields a slot and
// demands a slot as default.
#define TW_BT_DEFINE_PARAMETER_BUILDERS(TypeName)                                                                \
    UBt##TypeName##Provider* UBtParameters::TypeName##Input(FName Name, UBt##TypeName##Provider* Default)       \
    {                                                                                                           \
        return MakeParameter<UBt##TypeName##Provider>(Name, Default);                                           \
    }                                                                                                           \
    UBt##TypeName##Slot* UBtParameters::TypeName##InOut(FName Name, UBt##TypeName##Slot* Default)               \
    {                                                                                                           \
        return MakeParameter<UBt##TypeName##Slot>(Name, Default);                                               \
    }

TW_BT_DEFINE_PARAMETER_BUILDERS(Vector)
TW_BT_DEFINE_PARAMETER_BUILDERS(Actor)
TW_BT_DEFINE_PARAMETER_BUILDERS(Object)
TW_BT_DEFINE_PARAMETER_BUILDERS(Class)
TW_BT_DEFINE_PARAMETER_BUILDERS(Bool)
TW_BT_DEFINE_PARAMETER_BUILDERS(Int)
TW_BT_DEFINE_PARAMETER_BUILDERS(Float)
TW_BT_DEFINE_PARAMETER_BUILDERS(Name)
TW_BT_DEFINE_PARAMETER_BUILDERS(Duration)
TW_BT_DEFINE_PARAMETER_BUILDERS(Tag)
TW_BT_DEFINE_PARAMETER_BUILDERS(Tags)

#undef TW_BT_DEFINE_PARAMETER_BUILDERS

template <typename T>
T* UBtParameters::MakeParameter(FName Name, UBtProvider* Default)
{
    // Created before the checks run, with the schema as its outer. Callers get null when the
    // parameter is refused.
    T* Parameter = NewObject<T>(this);
    // A refused parameter is simply not referenced: the collector drops it.
    return AddParameter(Name, Parameter, Default) ? Parameter : nullptr;
}

bool UBtParameters::AddParameter(FName Name, UBtProvider* Parameter, UBtProvider* Default)
{
    // A sealed schema refuses without touching LastError, so the text there may be absent or
    // belong to an earlier refusal.
    if (bSealed) return false;
    // FName comparison ignores case, so Target and target count as the same name.
    const bool bTaken = Entries.ContainsByPredicate(
        [Name](const FBtParameterBinding& Entry) { return Entry.Parameter && Entry.Parameter->ParameterName == Name; });
    if (Name.IsNone() || Entries.Num() >= BtLimits::MaxParameters || bTaken)
    {
        LastError = GParameterNameError;
        return false;
    }
    // ResolveProvider compares this schema with those of the enclosing occurrences, so a
    // placeholder belongs to exactly one schema.
    Parameter->Schema = this;
    Parameter->ParameterName = Name;
    FBtParameterBinding& Entry = Entries.AddDefaulted_GetRef();
    Entry.Parameter = Parameter;
    Entry.Value = Default;
    return true;
}

UBtProvider* UBtParameters::GetParameter(int32 Index) const
{
    return Entries.IsValidIndex(Index) ? Entries[Index].Parameter.Get() : nullptr;
}

// Matches by object identity, not by name; the pointer is null when the provider is not a
// parameter of this schema.
const FBtParameterBinding* UBtParameters::FindEntry(const UBtProvider* Parameter) const
{
    return Entries.FindByPredicate([Parameter](const FBtParameterBinding& Entry) { return Entry.Parameter == Parameter; });
}
