#pragma once

// The quest runtime in one include: graph assets and nodes, verbs, start conditions and actions,
// the replication actor and the quest state subsystem.
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestFunctionLibrary.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
