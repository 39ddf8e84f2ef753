#pragma once

#include "CoreMinimal.h"

#include <imgui.h>

class URZ_QuestAsset;
class URZ_QuestStateSubsystem;
class URZ_QuestVerbNode;
class ARZ_QuestReplicationActor;

// The "Quest System" debug window of a world's quest state: every loaded quest with its state, the
// start triggers and conditions of quests not started, the objectives of active quests and their
// progress, and, on the server or standalone, buttons that drive quests. A client sees the same
// listing without buttons. Drawn with ImGui inside the current window; game thread only.
class FRZ_QuestDebugWindow
{
public:
    void Draw(URZ_QuestStateSubsystem& Subsystem);

private:
    void DrawQuest(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest, bool bButtons);
    static void DrawNotStarted(URZ_QuestStateSubsystem& Subsystem, URZ_QuestAsset& Quest, bool bButtons);
    static void DrawActive(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest, bool bButtons);
    static void DrawActiveObjective(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest,
                                    URZ_QuestVerbNode& Node, bool bButtons);

    // The search text lives on from frame to frame.
    ImGuiTextFilter Filter;
};
