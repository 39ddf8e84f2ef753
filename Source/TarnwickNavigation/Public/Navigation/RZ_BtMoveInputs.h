#pragma once

#include "CoreMinimal.h"

class UBtRuntimeNode;

// Typed inputs of a behaviour-tree move node, read inside the node's own callback. An input that the
// node's definition does not bind leaves Value as the caller's default and answers true; an input bound
// to a provider of another kind, or whose read fails, answers false.
bool BtReadBoolInput(const UBtRuntimeNode* Node, FName InputName, uint8& Value);
bool BtReadFloatInput(const UBtRuntimeNode* Node, FName InputName, double& Value);
