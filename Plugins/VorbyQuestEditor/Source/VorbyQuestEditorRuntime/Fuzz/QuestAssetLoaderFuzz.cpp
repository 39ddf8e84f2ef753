// libFuzzer target over the loading of a quest asset. The input is the asset's JSON document, put in a
// project's content folder and read as the game reads quests: the asset manager's scan, the content
// loader with the asset's inline nodes, verbs and actions, the quest state's load with its check of the
// graph. A quest the load accepts is then started and each of its objectives completed; every flow node
// of the graph, accepted or not, is evaluated with each objective counted as about to complete (the
// walkers' own guards). Whatever the document holds (flow nodes that lead back to themselves,
// connections to nodes that are not there), nothing may crash or hang.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes seeds there: a quest
// that runs to its end, a flow node linked to itself, two flow nodes linked to each other, an objective
// connected to a node that is missing (the corpus kept beside this file was made so).

#include "CoreMinimal.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "NativeGameplayTags.h"
#include "Quest/RZ_QuestAsset.h"
#include "Quest/RZ_QuestStateSubsystem.h"
#include "Quest/RZ_QuestVerb.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// An objective whose verb says whether it is done the moment it is active.
class UQuestFuzzVerb : public URZ_QuestVerbAngelscriptBase
{
    DECLARE_CLASS(UQuestFuzzVerb, URZ_QuestVerbAngelscriptBase)

public:
    bool ShouldComplete(UWorld* World) const override { return bCompleteAtOnce; }
    bool ProcessTrigger(UWorld* World, const FInstancedStruct& Payload) const override { return true; }
    bool bCompleteAtOnce = false;
};
IMPLEMENT_CLASS(UQuestFuzzVerb).Property("bCompleteAtOnce", &ThisClass::bCompleteAtOnce, CPF_Edit);

namespace
{
UE_DEFINE_GAMEPLAY_TAG(QuestFuzzTag, "Fuzz.Quest");

const TCHAR* const AssetPath = TEXT("/Game/Quests/Q_Fuzz.Q_Fuzz");

// The project the target reads its content from: a folder of its own.
struct FFuzzProject
{
    std::filesystem::path Folder;
    std::filesystem::path AssetFile;

    FFuzzProject()
    {
        Folder = std::filesystem::temp_directory_path() / ("tw_questfuzz_" + std::to_string(static_cast<long long>(::getpid())));
        std::filesystem::create_directories(Folder / "Content" / "Quests");
        AssetFile = Folder / "Content" / "Quests" / "Q_Fuzz.json";
        FPaths::SetProjectDir(FString(Folder.string().c_str()) + TEXT("/"));
        FPaths::SetProjectSavedDir(FString((Folder / "Saved").string().c_str()) + TEXT("/"));
    }
    // The fuzzer ends with exit(), which takes the folder with it.
    ~FFuzzProject()
    {
        std::error_code Error;
        std::filesystem::remove_all(Folder, Error);
    }
};

// A quest document: the nodes (each a JSON object) and the links between them by name.
struct FSeedQuest
{
    struct FNode
    {
        std::string Class;
        std::string Name;
        std::string Extra;
        std::vector<std::string> Next;
        std::vector<std::string> Previous;
    };
    std::vector<FNode> Nodes;

    static std::string Path(const std::string& Name) { return "\"/Game/Quests/Q_Fuzz.Q_Fuzz:" + Name + "\""; }
    static std::string List(const std::vector<std::string>& Names)
    {
        std::string Out;
        for (const std::string& Name : Names) Out += (Out.empty() ? "" : ", ") + (Name.empty() ? std::string("\"/Game/Quests/Q_Fuzz.Q_Fuzz:Missing\"") : Path(Name));
        return Out;
    }
    void Add(const char* Class, const std::string& Name, const std::string& Extra = std::string())
    {
        Nodes.push_back({std::string("/Script/VorbyQuestEditorRuntime.") + Class, Name, Extra, {}, {}});
    }
    FNode& Find(const std::string& Name)
    {
        for (FNode& Node : Nodes)
        {
            if (Node.Name == Name) return Node;
        }
        return Nodes.front();
    }
    // From -> To through output 0; an empty To connects to a node the document does not have.
    void Link(const std::string& From, const std::string& To)
    {
        Find(From).Next.push_back(To);
        if (!To.empty()) Find(To).Previous.push_back(From);
    }
    std::string Write() const
    {
        std::string Text = "{\n  \"Class\": \"/Script/VorbyQuestEditorRuntime.RZ_QuestAsset\",\n  \"Properties\": {\n"
                           "    \"QuestTag\": \"Fuzz.Quest\",\n    \"CompilationState\": \"Compiled\",\n"
                           "    \"StartNode\": " + Path("Start") + ",\n    \"EndNode\": " + Path("End") + ",\n    \"AllNodes\": [\n";
        for (size_t Index = 0; Index < Nodes.size(); ++Index)
        {
            const FNode& Node = Nodes[Index];
            Text += "      { \"Class\": \"" + Node.Class + "\", \"Name\": \"" + Node.Name + "\", \"Properties\": { \"NodeID\": { \"A\": 77, \"B\": 0, \"C\": 0, \"D\": " +
                    std::to_string(Index + 1) + " }" + Node.Extra + ", \"IngoingNodes\": [" + List(Node.Previous) +
                    "], \"OutgoingNodes\": [ { \"OutgoingNodes\": [" + List(Node.Next) + "] } ] } }" + (Index + 1 < Nodes.size() ? "," : "") + "\n";
        }
        return Text + "    ]\n  }\n}\n";
    }
};

// Start -> A, B -> And -> End, the objectives done as they become active.
FSeedQuest MakeRunningQuest()
{
    const std::string Verb = ", \"Verb\": { \"Class\": \"" + UQuestFuzzVerb::StaticClass()->GetPathName().ToStdString() +
                             "\", \"Properties\": { \"bCompleteAtOnce\": true } }";
    FSeedQuest Quest;
    Quest.Add("RZ_QuestStartNode", "Start",
              ", \"StartConditions\": [ { \"Class\": \"/Script/VorbyQuestEditorRuntime.RZ_QuestStartCondition_And\" } ]");
    Quest.Add("RZ_QuestVerbNode", "A", Verb);
    Quest.Add("RZ_QuestVerbNode", "B", Verb);
    Quest.Add("RZ_QuestFlowNode", "And", ", \"QuestFlowType\": \"And\"");
    Quest.Add("RZ_QuestEndNode", "End");
    Quest.Link("Start", "A");
    Quest.Link("Start", "B");
    Quest.Link("A", "And");
    Quest.Link("B", "And");
    Quest.Link("And", "End");
    return Quest;
}

void WriteSeeds(const char* Folder)
{
    const auto Write = [Folder](const char* Name, const FSeedQuest& Quest) { std::ofstream(std::string(Folder) + "/" + Name) << Quest.Write(); };
    Write("seed-running", MakeRunningQuest());
    FSeedQuest SelfLoop = MakeRunningQuest();
    SelfLoop.Link("And", "And");
    Write("seed-flow-linked-to-itself", SelfLoop);
    FSeedQuest TwoFlows = MakeRunningQuest();
    TwoFlows.Add("RZ_QuestFlowNode", "Or", ", \"QuestFlowType\": \"Or\"");
    TwoFlows.Link("And", "Or");
    TwoFlows.Link("Or", "And");
    Write("seed-two-flows-linked-to-each-other", TwoFlows);
    FSeedQuest Missing = MakeRunningQuest();
    Missing.Link("A", "");
    Write("seed-connection-to-a-missing-node", Missing);
}

// Lets the asset go: the next input's document loads afresh under the same path.
void Forget(UObject* Asset)
{
    Asset->ClearFlags(RF_Standalone);
    Asset->Rename(*MakeUniqueObjectName(GetTransientPackage(), Asset->GetClass()).ToString(), GetTransientPackage());
    Asset->MarkAsGarbage();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const FFuzzProject Project;
    static const bool bSeeded = [] {
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bSeeded;
    {
        std::ofstream File(Project.AssetFile, std::ios::binary | std::ios::trunc);
        File.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    }

    FEngineLoop Loop;
    if (!Loop.Init({})) return 0;
    UWorld* World = Loop.GetWorld();
    URZ_QuestStateSubsystem* Quests = URZ_QuestStateSubsystem::Get(World);
    APlayerState* Player = World ? World->SpawnActor<APlayerState>() : nullptr;
    // The assets' load completes on a later frame.
    for (int32 Frame = 0; Frame < 3; ++Frame) Loop.Tick(1.0f / 30.0f);
    URZ_QuestAsset* Quest = Cast<URZ_QuestAsset>(StaticFindObject(nullptr, nullptr, AssetPath));
    if (Quests && Player && Quest)
    {
        Quests->TryInitializeQuestState();
        TArray<FGuid> Objectives{FGuid()};
        for (const URZ_CommonGraphNode* Node : Quest->AllNodes)
        {
            if (Cast<URZ_QuestVerbNode>(Node)) Objectives.Add(Node->NodeID);
        }
        for (URZ_CommonGraphNode* Node : Quest->AllNodes)
        {
            const URZ_QuestFlowNode* Flow = Cast<URZ_QuestFlowNode>(Node);
            if (!IsValid(Flow)) continue;
            for (const FGuid& Pending : Objectives) Flow->EvaluateFlow(World, Pending);
        }
        if (Quests->GetLoadedQuests().Contains(Quest))
        {
            Quests->StartQuest(Quest->QuestTag, Player);
            for (const FGuid& Objective : Objectives)
            {
                Quests->CompleteObjective(Quest->QuestTag, Objective, Player, ERZ_ObjectiveCompletionMode::Normal);
            }
        }
    }
    if (UObject* Loaded = StaticFindObject(nullptr, nullptr, AssetPath)) Forget(Loaded);
    Loop.Exit();
    return 0;
}
