#pragma once

#include "BehaviorTree/BtDeclarations.h"
#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

// One compiled place of a declaration. Occurrences are in pre-order: each precedes its descendants.
struct FBtNodeOccurrence
{
    DECLARE_STRUCT(FBtNodeOccurrence)

    TObjectPtr<UBtNodeDefinition> Definition;
    TSubclassOf<UBtRuntimeNode> NodeClass;
    TArray<int32> Children;
    int32 Parent = -1;
    FString Path;
    // The nearest enclosing shared-subtree call; -1 outside any call.
    int32 Scope = -1;
    // For a shared-subtree call: the called subtree's schema and one binding per schema parameter.
    TObjectPtr<UBtParameters> Schema;
    TArray<FBtParameterBinding> Bindings;
};

// A tree compiled once from a root declaration and up to 64 global task declarations into flat,
// immutable arrays that every instance running it shares. A failed compile leaves it empty with
// LastError set ("<occurrence path>: <message>"); a compiled definition never changes.
class UBtDefinition : public UObject
{
    DECLARE_CLASS(UBtDefinition, UObject)

public:
    UBtDefinition() = default;

    bool Compile(UBtNodeDefinition* Root);
    bool CompileWithGlobals(UBtNodeDefinition* Root, const TArray<UBtNodeDefinition*>& Globals);

    bool IsCompiled() const { return bCompiled; }
    FString GetLastError() const { return LastError; }
    FGuid GetVersion() const { return Version; }
    int32 GetOccurrenceCount() const { return Occurrences.Num(); }
    TArray<int32> GetGlobalOccurrences() const { return GlobalOccurrences; }
    UBtNodeDefinition* GetOccurrenceDefinition(int32 Index) const;
    FString GetOccurrencePath(int32 Index) const;

    // Index 0 is the root of the main tree; each global tree follows.
    TArray<FBtNodeOccurrence> Occurrences;
    TArray<int32> GlobalOccurrences;
    FGuid Version;
    bool bCompiled = false;
    FString LastError;

private:
    bool bCompiling = false;
};
