/*
 * Reads a node's named input through the provider its declaration binds to it. An input without a
 * provider counts as success and leaves Value alone, so the caller's default stands, while a
 * provider of another type is a failure.
 */
#include "Navigation/RZ_BtMoveInputs.h"

#include "BehaviorTree/BtDeclarations.h"
#include "BehaviorTree/BtInstance.h"
#include "BehaviorTree/BtProviders.h"
#include "BehaviorTree/BtRuntimeNode.h"

namespace
{
const UBtProvider* BoundProvider(const UBtRuntimeNode* Node, FName InputName)
{
    const UBtNodeDefinition* Declaration = Node ? Node->GetDeclaration() : nullptr;
    return Declaration ? Declaration->GetProvider(InputName) : nullptr;
}
}

bool BtReadBoolInput(const UBtRuntimeNode* Node, FName InputName, uint8& Value)
{
    const UBtProvider* Provider = BoundProvider(Node, InputName);
    if (!Provider) return true;
    const auto* Reader = Cast<UBtBoolProvider>(Provider);
    if (!Reader) return false;
    // Starts from the caller's value; Value is written only after a successful read.
    bool Read = Value != 0;
    if (!Reader->Read(Node->GetInputs(), Read)) return false;
    Value = Read ? 1 : 0;
    return true;
}

bool BtReadFloatInput(const UBtRuntimeNode* Node, FName InputName, double& Value)
{
    const UBtProvider* Provider = BoundProvider(Node, InputName);
    if (!Provider) return true;
    const auto* Reader = Cast<UBtFloatProvider>(Provider);
    return Reader && Reader->Read(Node->GetInputs(), Value);
}
