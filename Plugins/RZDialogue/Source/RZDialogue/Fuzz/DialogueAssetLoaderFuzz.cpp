// libFuzzer target over the loading of a dialogue asset. The input is the asset's JSON document, put in
// a project's content folder and loaded as content is (the content loader with the dialogue's inline
// nodes, conditions and actions, then the dialogue's own check of its graph); an instance is made of it
// when the dialogue subsystem accepts it, started, and walked: advances and registered choices over
// the first outputs, an interrupt and a resume. Whatever the document holds (action nodes that lead
// round to themselves, a next node that is missing), nothing may crash or hang.
//
// With TW_FUZZ_WRITE_SEEDS=<folder> in the environment, the target first writes seeds there: a dialogue
// that runs to its end, an action node linked to itself, two action nodes linked to each other, a
// content node whose next node is missing (the corpus kept beside this file was made so).

#include "CoreMinimal.h"
#include "Dialogue/RZ_Dialogue.h"
#include "Dialogue/RZ_DialogueInstance.h"
#include "Dialogue/RZ_DialogueParticipantInterface.h"
#include "Dialogue/RZ_DialogueSubsystem.h"
#include "Engine/EngineLoop.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Misc/Paths.h"
#include "NativeGameplayTags.h"
#include "UObject/GarbageCollection.h"
#include "UObject/Package.h"
#include "UObject/ReflectionBuilder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
UE_DEFINE_GAMEPLAY_TAG(DialogueFuzzSpeaker, "Fuzz.Dialogue.Speaker");
}

// The one participant of every fuzzed dialogue.
class ADialogueFuzzParticipant : public AActor, public IRZ_DialogueParticipantInterface
{
    DECLARE_CLASS(ADialogueFuzzParticipant, AActor)

public:
    FGameplayTag GetDialogueParticipantTag() const override { return DialogueFuzzSpeaker; }
};
IMPLEMENT_CLASS(ADialogueFuzzParticipant).Implements<URZ_DialogueParticipantInterface, IRZ_DialogueParticipantInterface>();

// An action that only counts how often it ran.
class UDialogueFuzzAction : public URZ_DialogueAction
{
    DECLARE_CLASS(UDialogueFuzzAction, URZ_DialogueAction)

public:
    void ApplyAction(const FRZ_DialogueContext& Context) const override { ++Applied; }
    static inline int64 Applied = 0;
};
IMPLEMENT_CLASS(UDialogueFuzzAction);

namespace
{
const TCHAR* const AssetPath = TEXT("/Game/Dialogue/DLG_Fuzz.DLG_Fuzz");
constexpr int32 StepsPerInput = 64;

// A folder removed with what holds it: the fuzzer ends with exit(), which takes it.
struct FRemovedFolder
{
    std::filesystem::path Path;
    ~FRemovedFolder()
    {
        std::error_code Error;
        std::filesystem::remove_all(Path, Error);
    }
};

struct FFuzzWorld
{
    // First, so that it goes after the engine loop, which may still write into it as it stops.
    FRemovedFolder Project;
    std::filesystem::path AssetFile;
    FEngineLoop Loop;
    ADialogueFuzzParticipant* Participant = nullptr;

    FFuzzWorld()
    {
        Project.Path = std::filesystem::temp_directory_path() / ("tw_dialoguefuzz_" + std::to_string(static_cast<long long>(::getpid())));
        const std::filesystem::path& Folder = Project.Path;
        std::filesystem::create_directories(Folder / "Content" / "Dialogue");
        AssetFile = Folder / "Content" / "Dialogue" / "DLG_Fuzz.json";
        FPaths::SetProjectDir(FString(Folder.string().c_str()) + TEXT("/"));
        FPaths::SetProjectSavedDir(FString((Folder / "Saved").string().c_str()) + TEXT("/"));
        Loop.Init({});
        Participant = Loop.GetWorld()->SpawnActor<ADialogueFuzzParticipant>();
        Participant->AddToRoot();
    }
};

// A dialogue document: the nodes (each a JSON object) and the links between them by name.
struct FSeedDialogue
{
    struct FNode
    {
        std::string Class;
        std::string Name;
        std::string Extra;
        std::vector<std::string> Next;
    };
    std::vector<FNode> Nodes;

    static std::string Path(const std::string& Name) { return "\"/Game/Dialogue/DLG_Fuzz.DLG_Fuzz:" + Name + "\""; }
    void Add(const char* Class, const std::string& Name, const std::string& Extra = std::string())
    {
        Nodes.push_back({std::string("/Script/RZDialogue.") + Class, Name, Extra, {}});
    }
    // From -> To through output 0; an empty To connects to a node the document does not have.
    void Link(const std::string& From, const std::string& To)
    {
        for (FNode& Node : Nodes)
        {
            if (Node.Name == From) Node.Next.push_back(To.empty() ? std::string("Missing") : To);
        }
    }
    std::string Write() const
    {
        std::string Text = "{\n  \"Class\": \"/Script/RZDialogue.RZ_Dialogue\",\n  \"Properties\": {\n    \"CompilationState\": \"Compiled\",\n"
                           "    \"StartNode\": " + Path("Start") + ",\n    \"AllNodes\": [\n";
        for (size_t Index = 0; Index < Nodes.size(); ++Index)
        {
            const FNode& Node = Nodes[Index];
            std::string Next;
            for (const std::string& To : Node.Next) Next += (Next.empty() ? "" : ", ") + Path(To);
            Text += "      { \"Class\": \"" + Node.Class + "\", \"Name\": \"" + Node.Name + "\", \"Properties\": { \"NodeID\": { \"A\": 88, \"B\": 0, \"C\": 0, \"D\": " +
                    std::to_string(Index + 1) + " }" + Node.Extra + ", \"OutgoingNodes\": [ { \"OutgoingNodes\": [" + Next + "] } ] } }" +
                    (Index + 1 < Nodes.size() ? "," : "") + "\n";
        }
        return Text + "    ]\n  }\n}\n";
    }
};

// Start -> Hello (two lines) -> Act -> Bye -> Quit.
FSeedDialogue MakeRunningDialogue()
{
    FSeedDialogue Dialogue;
    Dialogue.Add("RZ_DialogueStartNode", "Start");
    Dialogue.Add("RZ_DialogueContentNode", "Hello",
                 ", \"Speaker\": \"Fuzz.Dialogue.Speaker\", \"Lines\": [ { \"Line\": \"Hello.\" }, { \"Line\": \"Again.\" } ], "
                 "\"Choices\": [ { \"ChoiceText\": \"Go on\" } ]");
    Dialogue.Add("RZ_DialogueActionNode", "Act",
                 ", \"Actions\": [ { \"Class\": \"" + UDialogueFuzzAction::StaticClass()->GetPathName().ToStdString() + "\" } ]");
    Dialogue.Add("RZ_DialogueContentNode", "Bye", ", \"Speaker\": \"Fuzz.Dialogue.Speaker\", \"Lines\": [ { \"Line\": \"Bye.\" } ]");
    Dialogue.Add("RZ_DialogueQuitNode", "Quit");
    Dialogue.Link("Start", "Hello");
    Dialogue.Link("Hello", "Act");
    Dialogue.Link("Act", "Bye");
    Dialogue.Link("Bye", "Quit");
    return Dialogue;
}

void WriteSeeds(const char* Folder)
{
    const auto Write = [Folder](const char* Name, const FSeedDialogue& Dialogue) { std::ofstream(std::string(Folder) + "/" + Name) << Dialogue.Write(); };
    Write("seed-running", MakeRunningDialogue());
    FSeedDialogue SelfLoop = MakeRunningDialogue();
    SelfLoop.Link("Act", "Act");
    Write("seed-action-linked-to-itself", SelfLoop);
    FSeedDialogue TwoActions = MakeRunningDialogue();
    TwoActions.Add("RZ_DialogueActionNode", "Back");
    TwoActions.Nodes[2].Next = {"Back"};
    TwoActions.Link("Back", "Act");
    Write("seed-two-actions-linked-to-each-other", TwoActions);
    FSeedDialogue Missing = MakeRunningDialogue();
    Missing.Nodes[3].Next = {"Missing"};
    Write("seed-next-node-missing", Missing);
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
    static FFuzzWorld World;
    static const bool bSeeded = [] {
        if (const char* Folder = std::getenv("TW_FUZZ_WRITE_SEEDS")) WriteSeeds(Folder);
        return true;
    }();
    (void)bSeeded;
    static int64 Inputs = 0;
    {
        std::ofstream File(World.AssetFile, std::ios::binary | std::ios::trunc);
        File.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    }

    UObject* Loaded = LoadObject<UObject>(nullptr, AssetPath);
    URZ_DialogueSubsystem* Subsystem = URZ_DialogueSubsystem::Get(World.Loop.GetWorld());
    if (URZ_Dialogue* Dialogue = Cast<URZ_Dialogue>(Loaded); Dialogue && Subsystem)
    {
        UClass* InstanceClass = ARZ_DialogueInstance::StaticClass();
        TArray<AActor*> Participants{World.Participant};
        if (ARZ_DialogueInstance* Instance = Subsystem->CreateDialogueInstance(Dialogue, InstanceClass, nullptr, Participants))
        {
            Instance->StartDialogue();
            for (int32 Step = 0; Step < StepsPerInput && !Instance->HasEnded(); ++Step)
            {
                const int32 Choice = Step % 3;
                if (Step % 5 == 4) Instance->RegisterChoice(Choice, true);
                else Instance->AdvanceDialogue(Choice, true);
                if (Step == 20 && Instance->InterruptDialogue()) Instance->ResumeDialogue();
            }
            Instance->Destroy();
        }
    }
    if (UObject* Asset = StaticFindObject(nullptr, nullptr, AssetPath)) Forget(Asset);
    if (++Inputs % 64 == 0) CollectGarbage();
    return 0;
}
