/*
 * Draws the loaded quests as an ImGui list with one collapsing header each, narrowed by a search
 * text. Draw fetches the replication actor and hands it down, and DrawQuest uses it to pick one of
 * three bodies: active, completed or not started. The quest assets supply names, nodes, triggers
 * and conditions, while the actor answers which quests and objectives are active or completed.
 * State changes go through the subsystem's Debug functions, from buttons that are drawn only while
 * bButtons is true.
 */
#include "Debug/RZ_QuestDebugWindow.h"

#include "Engine/World.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestReplicationActor.h"
#include "Quest/RZ_QuestStartConditions.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
#include "RZ_CallbackObjects.h"
#include "Utils/RZ_CharacterPlacement.h"

namespace
{
// Scales 0-255 channels to ImGui's 0-1 range at full opacity: Colour(166, 119, 58) gives about
// (0.65, 0.47, 0.23, 1). The divisor must stay a float, since integer division would turn each
// channel below 255 into 0.
ImVec4 Colour(int32 Red, int32 Green, int32 Blue)
{
    return ImVec4(Red / 255.0f, Green / 255.0f, Blue / 255.0f, 1.0f);
}
const ImVec4 ActiveQuestColour = Colour(166, 119, 58);
const ImVec4 CompletedQuestColour = Colour(38, 69, 8);
const ImVec4 TriggerColour = Colour(166, 119, 58);
const ImVec4 ConditionColour = Colour(37, 135, 102);
const ImVec4 CompleteButtonColour = Colour(69, 129, 70);
const ImVec4 ActiveTitleColour = Colour(37, 81, 135);
const ImVec4 FlowTagColour = Colour(239, 189, 82);
const ImVec4 ProgressColour = Colour(130, 170, 143);
const ImVec4 CompletedTitleColour = Colour(63, 185, 72);

void ColouredText(const ImVec4& Colour, const FString& Text)
{
    // The text is passed as an argument and not as the format, so a percent sign in a quest title
    // is printed as it stands.
    ImGui::TextColored(Colour, "%s", *Text);
}

// "[AND]" or "[OR]" on the same line when the node's first follower is a flow node.
void DrawFlowTag(const URZ_QuestVerbNode& Node)
{
    const TArray<TObjectPtr<URZ_CommonGraphNode>>& Followers = Node.GetQuestOutgoingNodes();
    // The empty check has to come before Followers[0]. Only the first follower counts, and the
    // cast gives null for a node that is not a flow node, so no tag is drawn.
    const URZ_QuestFlowNode* Flow = Followers.IsEmpty() ? nullptr : Cast<URZ_QuestFlowNode>(Followers[0].Get());
    if (!Flow) return;
    // Joins the item drawn last, so callers must draw the node's title immediately before calling
    // this.
    ImGui::SameLine();
    ImGui::TextColored(FlowTagColour, "%s", Flow->QuestFlowType == ERZ_QuestFlowType::Or ? "[OR]" : "[AND]");
}

FString TagText(const URZ_QuestAsset& Quest)
{
    return Quest.QuestTag.ToString();
}
}

void FRZ_QuestDebugWindow::Draw(URZ_QuestStateSubsystem& Subsystem)
{
    ARZ_QuestReplicationActor* Actor = URZ_QuestStateSubsystem::GetQuestReplicationActor(&Subsystem);
    // Without the replication actor there is no state to show, so even the search box is left out.
    if (!Actor) return;
    ImGui::TextUnformatted("Search");
    Filter.Draw("##Search");
    ImGui::Separator();
    // Worked out once per draw and passed down, so all buttons of one frame follow the same
    // answer.
    const bool bButtons = RZ_NetUtils::IsNotPureClient(&Subsystem);
    // A button may change the loaded quests' lists, never the loaded quests themselves.
    const TArray<TObjectPtr<URZ_QuestAsset>> Quests = Subsystem.GetLoadedQuests();
    for (URZ_QuestAsset* Quest : Quests)
    {
        if (!IsValid(Quest)) continue;
        // A quest is hidden only when both its tag and its display name fail the filter.
        if (!Filter.PassFilter(*TagText(*Quest)) && !Filter.PassFilter(*Quest->QuestName.ToString())) continue;
        DrawQuest(Subsystem, *Actor, *Quest, bButtons);
    }
}

void FRZ_QuestDebugWindow::DrawQuest(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest, bool bButtons)
{
    // Both states are read once, before any button runs. A click that changes the quest therefore
    // cannot unbalance the colour push and pop below, which both depend on bColoured.
    const bool bActive = Actor.IsQuestActive(Quest.QuestTag);
    const bool bCompleted = Actor.IsQuestCompleted(Quest.QuestTag);
    const bool bColoured = bActive || bCompleted;
    // Active wins if both states hold, matching the order of the branches below.
    if (bColoured) ImGui::PushStyleColor(ImGuiCol_Header, bActive ? ActiveQuestColour : CompletedQuestColour);
    // ImGui also uses the label as the header's ID. The object name in brackets keeps two quests
    // with the same display name apart.
    const FString Label = FString::Printf(TEXT("%s (%s)"), *Quest.QuestName.ToString(), *Quest.GetName());
    if (ImGui::CollapsingHeader(*Label))
    {
        if (bActive) DrawActive(Subsystem, Actor, Quest, bButtons);
        else if (bCompleted)
        {
            // ImGui shows only what precedes "##" but hashes the whole label, so the tag gives
            // each quest's button its own ID while the user reads just "Decomplete".
            if (bButtons && ImGui::Button(*FString::Printf(TEXT("Decomplete##%s"), *TagText(Quest)))) Subsystem.DebugDecompleteQuest(Quest.QuestTag);
        }
        else DrawNotStarted(Subsystem, Quest, bButtons);
    }
    if (bColoured) ImGui::PopStyleColor();
}

void FRZ_QuestDebugWindow::DrawNotStarted(URZ_QuestStateSubsystem& Subsystem, URZ_QuestAsset& Quest, bool bButtons)
{
    if (bButtons && ImGui::Button(*FString::Printf(TEXT("Activate##%s"), *TagText(Quest)))) Subsystem.DebugActivateQuest(Quest.QuestTag);
    // The cast also yields null when the start node has another type; then the Activate button is
    // all that is drawn.
    const URZ_QuestStartNode* Start = Cast<URZ_QuestStartNode>(Quest.GetStartNode());
    if (!Start) return;
    ImGui::TextUnformatted("Triggers:");
    ImGui::Indent();
    for (const URZ_CallbackObjectTriggerBase* Trigger : Start->Triggers)
    {
        if (Trigger) ColouredText(TriggerColour, Trigger->DescribeCallback(&Subsystem).ToString());
    }
    ImGui::Unindent();
    // Returns after Unindent, so the indentation is balanced on this path too. The conditions
    // heading is dropped when there are none, whereas the triggers heading is drawn even for an
    // empty list.
    if (Start->StartConditions.IsEmpty()) return;
    ImGui::TextUnformatted("Conditions:");
    ImGui::Indent();
    for (const URZ_QuestStartCondition* Condition : Start->StartConditions)
    {
        if (Condition) ColouredText(ConditionColour, Condition->GetDebugConditionContext(Subsystem.GetWorld()).ToString());
    }
    ImGui::Unindent();
}

void FRZ_QuestDebugWindow::DrawActive(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest, bool bButtons)
{
    if (bButtons)
    {
        if (ImGui::Button(*FString::Printf(TEXT("Deactivate##%s"), *TagText(Quest)))) Subsystem.DebugDeactivateQuest(Quest.QuestTag);
        ImGui::SameLine();
        if (ImGui::Button(*FString::Printf(TEXT("Finish##%s"), *TagText(Quest)))) Subsystem.DebugFinishQuest(Quest.QuestTag);
    }
    ImGui::TextUnformatted("Active Objectives:");
    ImGui::Indent();
    for (URZ_CommonGraphNode* Each : Quest.AllNodes)
    {
        URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(Each);
        // An objective is identified by quest tag plus node ID. Nodes that are not verb nodes fail
        // the cast and are passed over.
        if (Node && Actor.IsObjectiveActive(FRZ_QuestObjective(Quest.QuestTag, Node->NodeID))) DrawActiveObjective(Subsystem, Actor, Quest, *Node, bButtons);
    }
    ImGui::Unindent();
    ImGui::TextUnformatted("Completed Objectives:");
    ImGui::Indent();
    for (const URZ_CommonGraphNode* Each : Quest.AllNodes)
    {
        const URZ_QuestVerbNode* Node = Cast<URZ_QuestVerbNode>(Each);
        if (!Node || !Actor.IsObjectiveCompleted(FRZ_QuestObjective(Quest.QuestTag, Node->NodeID))) continue;
        // A node without a verb still draws an empty text, which gives the flow tag a line to
        // attach to.
        ColouredText(CompletedTitleColour, Node->Verb ? Node->Verb->GetVerbEditorTitle().ToString() : FString());
        DrawFlowTag(*Node);
    }
    ImGui::Unindent();
}

void FRZ_QuestDebugWindow::DrawActiveObjective(URZ_QuestStateSubsystem& Subsystem, ARZ_QuestReplicationActor& Actor, URZ_QuestAsset& Quest,
                                               URZ_QuestVerbNode& Node, bool bButtons)
{
    const FRZ_QuestObjective Key(Quest.QuestTag, Node.NodeID);
    if (bButtons)
    {
        ImGui::PushStyleColor(ImGuiCol_Button, CompleteButtonColour);
        // The node ID after "##" stays invisible and keeps the "[+]" buttons of several objectives
        // distinct, because their visible text is identical.
        const bool bPressed = ImGui::Button(*FString::Printf(TEXT("[+]##%s"), *Node.NodeID.ToString(EGuidFormats::Digits)), ImVec2(23.0f, 23.0f));
        ImGui::PopStyleColor();
        ImGui::SameLine();
        // Acts only after the button colour is popped; the rest of the row is still drawn in this
        // frame.
        if (bPressed) Subsystem.DebugCompleteObjective(Key.Quest, Key.Objective);
    }
    ColouredText(ActiveTitleColour, Node.Verb ? Node.Verb->GetVerbEditorTitle().ToString() : FString());
    DrawFlowTag(Node);
    ImGui::Indent();
    ImGui::Indent();
    // The verb turns the objective's state, as held by the replication actor, into progress text.
    // Without a verb the line stays empty.
    const FString Progress = Node.Verb ? Node.Verb->GetVerbState(Subsystem.GetWorld(), Actor.GetQuestObjectiveState(Key)).ToString() : FString();
    ColouredText(ProgressColour, Progress);
    ImGui::Unindent();
    ImGui::Unindent();
}
