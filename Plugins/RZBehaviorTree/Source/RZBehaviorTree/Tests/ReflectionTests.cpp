/*
 * Looks up script-facing functions of the behaviour tree classes by name in Unreal's reflection
 * data, then checks one struct property and three class flags. The lookups happen at run time on
 * the class objects, so a function that exists in C++ but is not registered with the reflection is
 * reported here although the code still compiles.
 */
#include "BehaviorTree/BtControls.h"
#include "BehaviorTree/BtDefinition.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtRuntimeSubsystem.h"
#include "BehaviorTree/RZ_BtComponent.h"
#include "CoreMinimal.h"
#include "UObject/Class.h"

#include <gtest/gtest.h>

// Scripts reach the runner only through the reflection: a registration the reflection refused would
// leave scripts without the operation.
TEST(BtReflection, TheScriptVisibleOperationsAreReflected)
{
    struct FCase
    {
        UClass* Class;
        const char* Function;
    };
    const FCase Cases[] = {
        {UBtNodeDefinition::StaticClass(), "MakeNode"},       {UBtNodeDefinition::StaticClass(), "With"},
        {UBtNodeDefinition::StaticClass(), "Uninterruptible"}, {UBtSubtreeDefinition::StaticClass(), "TrySetRoot"},
        {UBtParameters::StaticClass(), "DurationInOut"},      {UBtDefinition::StaticClass(), "CompileWithGlobals"},
        {UBtFloatProvider::StaticClass(), "Read"},            {UBtFloatProvider::StaticClass(), "Evaluate"},
        {UBtActorSlot::StaticClass(), "Clear"},               {UBtIntSlot::StaticClass(), "EvaluateWrite"},
        {UBtRuntimeNode::StaticClass(), "Initialize"},        {UBtRuntimeNode::StaticClass(), "OnEvent"},
        {UBtRuntimeNode::StaticClass(), "RecordDebugTimer"},  {UBtControl::StaticClass(), "EvaluateChildren"},
        {UBtControl::StaticClass(), "TraceDecision"},         {UBtInstance::StaticClass(), "GetDebugSnapshot"},
        {UBtInstance::StaticClass(), "GetTraceEvents"},       {UBtInstance::StaticClass(), "SendEvent"},
        {URZ_BtComponent::StaticClass(), "ConfigureFactories"}, {URZ_BtComponent::StaticClass(), "IsContextReady"},
        {UBtRuntimeSubsystem::StaticClass(), "GetPendingCleanupCount"}, {UBtGuard::StaticClass(), "CanContinue"},
        {UBtContextFactory::StaticClass(), "CreateContext"},  {UBtDefinitionFactory::StaticClass(), "Build"},
    };
    for (const FCase& Case : Cases)
    {
        // The expectation is not fatal, so the loop goes on after a missing function. The message
        // names the row, for example BtControl.TraceDecision, because the expression itself reads
        // the same for each row.
        EXPECT_NE(Case.Class->FindFunctionByName(FName(Case.Function)), nullptr) << *Case.Class->GetName() << "." << Case.Function;
    }
    EXPECT_NE(FBtDebugSnapshot::StaticStruct()->FindPropertyByName(FName(TEXT("Nodes"))), nullptr);
    // Unreal does not create objects of an abstract class, so the two bases must carry the flag,
    // while a concrete control such as the sequence must not, or no tree could create it.
    EXPECT_TRUE(UBtControl::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_TRUE(UBtProvider::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
    EXPECT_FALSE(UBtControl_Sequence::StaticClass()->HasAnyClassFlags(CLASS_Abstract));
}
