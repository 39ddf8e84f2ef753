#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "Quest/RZ_QuestAsset.h"

// How a journal shows one objective of a bundle.
enum class ERZ_QuestObjectiveEntryDisplayType : uint8
{
    Completed = 0,
    Active = 1,
    Locked = 2,
};
DECLARE_ENUM(ERZ_QuestObjectiveEntryDisplayType)

struct FRZ_ActiveObjectiveBundleEntry
{
    DECLARE_STRUCT(FRZ_ActiveObjectiveBundleEntry)

    ERZ_QuestObjectiveEntryDisplayType DisplayType = ERZ_QuestObjectiveEntryDisplayType::Completed;
    FGuid NodeID;
};

// Objectives shown together: loose ones, or the inputs of one flow node.
struct FRZ_ActiveObjectiveBundle
{
    DECLARE_STRUCT(FRZ_ActiveObjectiveBundle)

    bool bUsesFlow = false;
    ERZ_QuestFlowType FlowType = ERZ_QuestFlowType::And;
    TArray<FRZ_ActiveObjectiveBundleEntry> ObjectiveBundle;
};

// A quest's objectives grouped as its graph joins them, from the replicated lists (any machine).
class URZ_QuestFunctionLibrary : public UObject
{
    DECLARE_CLASS(URZ_QuestFunctionLibrary, UObject)

public:
    // The loose active objectives first, then one bundle per flow node that still has an unfinished
    // input (locked inputs last).
    static TArray<FRZ_ActiveObjectiveBundle> GetActiveObjectivesBundleFromQuest(UObject* WorldContext, URZ_QuestAsset* QuestAsset);
    // At most one bundle: the completed objectives that stand alone or whose group is finished.
    static TArray<FRZ_ActiveObjectiveBundle> GetCompletedObjectivesBundleFromQuest(UObject* WorldContext, URZ_QuestAsset* QuestAsset);
};
