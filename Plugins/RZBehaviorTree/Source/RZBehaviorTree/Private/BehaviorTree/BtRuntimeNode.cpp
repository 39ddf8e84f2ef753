#include "BehaviorTree/BtRuntimeNode.h"

#include "BehaviorTree/BtContext.h"
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtSetTo.h"
#include "UObject/ReflectedCall.h"
#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UBtContext)
    .Property("Owner", &ThisClass::Owner, CPF_BlueprintVisible)
    .Property("Data", &ThisClass::Data, CPF_BlueprintVisible)
    .Property("DeltaTime", &ThisClass::DeltaTime, CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_Transient);

IMPLEMENT_CLASS(UBtRuntimeNode)
    .Event("ValidateDeclaration", &ThisClass::ValidateDeclaration_Implementation, FUNC_Const, {"Declaration", "Error"})
    .Function("GetOccurrenceId", &ThisClass::GetOccurrenceId, FUNC_BlueprintCallable | FUNC_BlueprintPure);
IMPLEMENT_CLASS(UBtTask);
IMPLEMENT_CLASS(UBtControl)
    .Abstract()
    .Property("MinChildren", &ThisClass::MinChildren, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("MaxChildren", &ThisClass::MaxChildren, CPF_Edit | CPF_DisableEditOnInstance)
    .Property("bConcurrentChildren", &ThisClass::bConcurrentChildren, CPF_Edit | CPF_DisableEditOnInstance);

IMPLEMENT_CLASS(UBtControl_Sequence);
IMPLEMENT_CLASS(UBtControl_Selector);
IMPLEMENT_CLASS(UBtControl_ParallelAll);
IMPLEMENT_CLASS(UBtControl_MainWithCompanions);
IMPLEMENT_CLASS(UBtControl_Services);
IMPLEMENT_CLASS(UBtControl_Random);
IMPLEMENT_CLASS(UBtControl_WeightedRandom);
IMPLEMENT_CLASS(UBtControl_Recover);
IMPLEMENT_CLASS(UBtControl_Decorator);
IMPLEMENT_CLASS(UBtControl_ForceSuccess);
IMPLEMENT_CLASS(UBtControl_ForceFailure);
IMPLEMENT_CLASS(UBtControl_Duration).Abstract();
IMPLEMENT_CLASS(UBtControl_Wait);
IMPLEMENT_CLASS(UBtControl_Timeout);
IMPLEMENT_CLASS(UBtControl_Every);
IMPLEMENT_CLASS(UBtControl_CooldownAfterCompletion);
IMPLEMENT_CLASS(UBtControl_Repeat);
IMPLEMENT_CLASS(UBtControl_Retry);
IMPLEMENT_CLASS(UBtControl_Resource);
IMPLEMENT_CLASS(UBtSetTo);

bool UBtRuntimeNode::ValidateDeclaration(UBtNodeDefinition* Declaration, FString& Error) const
{
    return ProcessEventWithArgs<bool>(const_cast<UBtRuntimeNode*>(this), TEXT("ValidateDeclaration"), Declaration, Error);
}

bool UBtControl::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    const bool bSettingsOrdered = 0 <= MinChildren && MinChildren <= MaxChildren && MaxChildren <= BtLimits::MaxChildren;
    if (Declaration && bSettingsOrdered && MinChildren <= Declaration->GetChildCount() &&
        Declaration->GetChildCount() <= MaxChildren)
    {
        return true;
    }
    Error = FString::Printf(TEXT("Control requires %d..%d children."), MinChildren, MaxChildren);
    return false;
}

namespace
{
// The declaration's input of that name is a provider of class T (or a subclass).
template <typename T>
bool HasInputOf(const UBtNodeDefinition* Declaration, const TCHAR* Name)
{
    const UBtProvider* Provider = Declaration->GetProvider(FName(Name));
    return IsValid(Provider) && Provider->IsA(T::StaticClass());
}

// The child-count rule of every control, then one typed input.
template <typename T>
bool ValidateWithInput(const UBtControl* Control, UBtNodeDefinition* Declaration, const TCHAR* Name, const TCHAR* Message,
                       FString& Error)
{
    if (!Control->UBtControl::ValidateDeclaration_Implementation(Declaration, Error)) return false;
    if (HasInputOf<T>(Declaration, Name)) return true;
    Error = Message;
    return false;
}
}

bool UBtControl_Random::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    if (!UBtControl::ValidateDeclaration_Implementation(Declaration, Error)) return false;
    if (!bWeighted) return true;
    for (int32 Index = 0; Index < Declaration->GetChildCount(); ++Index)
    {
        const UBtNodeDefinition* Child = Declaration->GetChild(Index);
        if (!IsValid(Child) || !HasInputOf<UBtFloatProvider>(Child, TEXT("Weight")))
        {
            Error = TEXT("Each weighted choice requires a Float Weight input.");
            return false;
        }
    }
    return true;
}

bool UBtControl_Duration::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    return ValidateWithInput<UBtDurationProvider>(this, Declaration, TEXT("Duration"), TEXT("Missing or wrong-type Duration input."),
                                                  Error);
}

bool UBtControl_Repeat::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    return ValidateWithInput<UBtIntProvider>(this, Declaration, TEXT("Count"), TEXT("Missing or wrong-type Count input."), Error);
}

bool UBtControl_Resource::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    return ValidateWithInput<UBtNameProvider>(this, Declaration, TEXT("Resource"), TEXT("Missing or wrong-type Resource input."),
                                              Error);
}

bool UBtSetTo::ValidateDeclaration_Implementation(UBtNodeDefinition* Declaration, FString& Error) const
{
    const UBtProvider* Source = Declaration ? Declaration->GetProvider(FName(TEXT("Source"))) : nullptr;
    const UBtProvider* Destination = Declaration ? Declaration->GetProvider(FName(TEXT("Destination"))) : nullptr;
    if (IsValid(Source) && IsValid(Destination) && Destination->IsWritable() &&
        Source->GetValueType() == Destination->GetValueType())
    {
        return true;
    }
    Error = TEXT("SetTo requires Source and writable Destination providers of the same type.");
    return false;
}
