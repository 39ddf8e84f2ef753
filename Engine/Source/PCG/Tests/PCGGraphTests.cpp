/*
 * Loads PCG graphs from JSON text and from content files, builds others by hand, and checks both
 * the graphs that result and the reasons given for refusals. The JSON tests go through a small
 * helper that hands back the graph or null plus an error text, while the hand-built graph goes
 * through calls that add nodes and edges one at a time. Nodes are identified by name when they are
 * connected and by index in the results, so the order in which they are added matters to the
 * expected arrays. Refusals are matched on a fragment of the message, which ties these tests to
 * the loader's wording.
 */
#include "Elements/PCGBasicElements.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "PCGGraph.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <string>

// A node whose input takes a single connection.
class UPCGTestSinglePinSettings : public UPCGSettings
{
    DECLARE_CLASS(UPCGTestSinglePinSettings, UPCGSettings)

public:
    TArray<FPCGPinProperties> InputPinProperties() const override
    {
        // The edge test connects to this pin by its name, so the two must change together.
        return {FPCGPinProperties(FName(TEXT("Only")), EPCGDataType::Point, false, false)};
    }
};
IMPLEMENT_CLASS(UPCGTestSinglePinSettings);

namespace
{
// Passes no outer and no name for the graph. On refusal the result is null and Error holds the
// reason.
UPCGGraph* Load(const FString& Json, FString& Error)
{
    return UPCGGraph::LoadFromJson(Json, nullptr, NAME_None, Error);
}
}

// The first node's class is written without the leading U and the others with it, so both
// spellings must resolve. The first edge names no pins and the second names both, which covers the
// default pins as well as explicit ones.
TEST(PCGGraphJson, NodesAndEdgesLoadWithTheirSettingsThroughReflection)
{
    FString Error;
    UPCGGraph* Graph = Load(R"({
        "Nodes": [
            {"Name": "Filter", "Class": "PCGDensityFilterSettings", "Settings": {"LowerBound": 0.25, "bInvertFilter": true}},
            {"Name": "Grid", "Class": "UPCGCreatePointsGridSettings", "Settings": {"CellSize": 250, "GridExtents": {"X": 1000, "Y": 500, "Z": 0}}},
            {"Name": "Tag", "Class": "UPCGAddAttributeSettings", "Settings": {"AttributeName": "Kind", "Value": 3, "bEnabled": false}}
        ],
        "Edges": [ {"From": "Grid", "To": "Filter"}, {"From": "Filter", "FromPin": "Out", "To": "Tag", "ToPin": "In"} ],
        "Output": "Tag"
    })",
                            Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    ASSERT_EQ(Graph->GetNodes().Num(), 3);
    // Nodes keep the order of the file, so index 0 is Filter even though it runs second. Cast
    // gives null for another class, which the assertion below catches before the pointers are
    // used.
    const auto* Filter = Cast<UPCGDensityFilterSettings>(Graph->GetNodes()[0]->Settings.Get());
    const auto* Grid = Cast<UPCGCreatePointsGridSettings>(Graph->GetNodes()[1]->Settings.Get());
    const auto* Tag = Cast<UPCGAddAttributeSettings>(Graph->GetNodes()[2]->Settings.Get());
    ASSERT_TRUE(Filter && Grid && Tag);
    // 0.25 has an exact float representation, so plain equality works without a tolerance.
    EXPECT_EQ(Filter->LowerBound, 0.25f);
    EXPECT_EQ(Filter->UpperBound, 1.0f);  // left at its default
    EXPECT_TRUE(Filter->bInvertFilter);
    EXPECT_EQ(Grid->CellSize, 250.0f);
    EXPECT_EQ(Grid->GridExtents, FVector(1000.0, 500.0, 0.0));
    EXPECT_EQ(Tag->AttributeName, FName(TEXT("Kind")));
    EXPECT_FALSE(Tag->bEnabled);
    // Execution follows the edges, not the order of the nodes in the file.
    EXPECT_EQ(Graph->GetExecutionOrder(), (TArray<int32>{1, 0, 2}));
    // The edges run Grid (1) to Filter (0) to Tag (2), and "Output" names Tag, hence index 2.
    EXPECT_EQ(Graph->GetOutputNodes(), (TArray<int32>{2}));
}

// Runs a table of faulty inputs, each of which must give null and a message that contains the
// expected fragment.
TEST(PCGGraphJson, FaultyGraphsAreRefusedWithAReason)
{
    // Valid node entries that the cases below splice into their arrays, so that the fault lies in
    // what surrounds them.
    const FString Grid = TEXT(R"({"Name": "Grid", "Class": "UPCGCreatePointsGridSettings"})");
    const FString Filter = TEXT(R"({"Name": "Filter", "Class": "UPCGDensityFilterSettings"})");
    const FString Other = TEXT(R"({"Name": "Other", "Class": "UPCGDensityFilterSettings"})");
    struct FCase
    {
        const char* What;
        FString Json;
        const char* ErrorPart;
    };
    // Three cases share one message: a class that does not exist, a real class that is not a
    // settings class, and the settings base class itself. The case with no input on the grid
    // leaves out ToPin, so the loader falls back to 'In', which the grid lacks. The cycle needs
    // two edges, Filter to Other and back.
    const FCase Cases[] = {
        {"not JSON", TEXT("{"), "not a JSON object"},
        {"no nodes", TEXT("{}"), "Nodes"},
        {"unknown class", TEXT(R"({"Nodes": [{"Name": "A", "Class": "UNoSuchSettings"}]})"), "not a settings class"},
        {"not a settings class", TEXT(R"({"Nodes": [{"Name": "A", "Class": "UPCGGraph"}]})"), "not a settings class"},
        {"abstract settings", TEXT(R"({"Nodes": [{"Name": "A", "Class": "UPCGSettings"}]})"), "not a settings class"},
        {"duplicate name", FString(TEXT(R"({"Nodes": [)")) + Grid + TEXT(",") + Grid + TEXT("]}"), "used twice"},
        {"bad setting", TEXT(R"({"Nodes": [{"Name": "A", "Class": "UPCGDensityFilterSettings", "Settings": {"LowerBound": [1, 2]}}]})"),
         "do not fit"},
        {"unknown pin", FString(TEXT(R"({"Nodes": [)")) + Grid + TEXT(",") + Filter + TEXT(R"(], "Edges": [{"From": "Grid", "To": "Filter", "ToPin": "Points"}]})"),
         "no input pin 'Points'"},
        {"grid has no input", FString(TEXT(R"({"Nodes": [)")) + Filter + TEXT(",") + Grid + TEXT(R"(], "Edges": [{"From": "Filter", "To": "Grid"}]})"),
         "no input pin 'In'"},
        {"cycle", FString(TEXT(R"({"Nodes": [)")) + Filter + TEXT(",") + Other +
                      TEXT(R"(], "Edges": [{"From": "Filter", "To": "Other"}, {"From": "Other", "To": "Filter"}]})"),
         "cycle"},
        {"unknown node", FString(TEXT(R"({"Nodes": [)")) + Filter + TEXT(R"(], "Edges": [{"From": "Nobody", "To": "Filter"}]})"), "unknown node"},
        {"unknown output", FString(TEXT(R"({"Nodes": [)")) + Filter + TEXT(R"(], "Output": "Nobody"})"), "output node"},
    };
    for (const FCase& Case : Cases)
    {
        // Declared inside the loop so that text left by an earlier case cannot satisfy a later
        // check.
        FString Error;
        // EXPECT lets the remaining cases run after a failure, and What tells which one failed.
        EXPECT_EQ(Load(Case.Json, Error), nullptr) << Case.What;
        EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << Case.What << ": " << *Error;
    }
}

TEST(PCGGraphJson, ContentFilesAreReadFromInsideTheContentFolderOnly)
{
    const FString OldProjectDir = FPaths::ProjectDir();
    // The process id keeps test processes that run at the same time out of each other's folder.
    const std::string Root = (std::filesystem::temp_directory_path() / ("tw_pcg_graph_test_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(Root + "/Content/PCG/Tests");
    // Must come before the paths below are built, because the content folder is derived from the
    // project folder. It then resolves to the Content directory created above.
    FPaths::SetProjectDir(FString(Root.c_str()) + TEXT("/"));
    const FString File = FPaths::Combine(FPaths::ProjectContentDir(), TEXT("PCG"), TEXT("Tests"), TEXT("GraphTest.json"));
    ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT(R"({"Nodes": [{"Name": "Grid", "Class": "UPCGCreatePointsGridSettings"}]})"), *File));
    FString Error;
    UPCGGraph* Graph = UPCGGraph::LoadFromContentFile(TEXT("PCG/Tests/GraphTest.json"), nullptr, Error);
    ASSERT_NE(Graph, nullptr) << *Error;
    // No name is passed in; the graph takes it from the file name without folder or extension.
    EXPECT_EQ(Graph->GetFName(), FName(TEXT("GraphTest")));
    // The second path starts inside the folder, but its first ".." only undoes "PCG" and the next
    // one climbs out of the content folder. The message must speak of the location, not of a file
    // that cannot be read.
    for (const TCHAR* Escape : {TEXT("../Secrets.json"), TEXT("PCG/../../x.json"), TEXT("/etc/passwd"), TEXT("")})
    {
        EXPECT_EQ(UPCGGraph::LoadFromContentFile(Escape, nullptr, Error), nullptr) << Escape;
        EXPECT_TRUE(Error.Contains(TEXT("inside the content folder"))) << *Error;
    }
    // This path stays inside the folder, so the refusal has a different reason. Error still holds
    // the previous text, and the check below shows that it was replaced.
    EXPECT_EQ(UPCGGraph::LoadFromContentFile(TEXT("PCG/Tests/Missing.json"), nullptr, Error), nullptr);
    EXPECT_TRUE(Error.Contains(TEXT("cannot read")));
    FPaths::SetProjectDir(OldProjectDir);
    std::filesystem::remove_all(Root);
}

// Indices follow the order of adding: A is 0, B is 1, F is 2, S is 3 and Shared is 4.
TEST(PCGGraph, EdgesRespectSingleConnectionPinsAndRefuseCycles)
{
    UPCGGraph* Graph = NewObject<UPCGGraph>();
    ASSERT_NE(Graph->AddNode<UPCGCreatePointsGridSettings>(FName(TEXT("A"))), nullptr);
    ASSERT_NE(Graph->AddNode<UPCGCreatePointsGridSettings>(FName(TEXT("B"))), nullptr);
    ASSERT_NE(Graph->AddNode<UPCGDensityFilterSettings>(FName(TEXT("F"))), nullptr);
    // The filter's input takes many connections.
    EXPECT_TRUE(Graph->AddEdge(FName(TEXT("A")), FName(TEXT("Out")), FName(TEXT("F")), FName(TEXT("In"))));
    EXPECT_TRUE(Graph->AddEdge(FName(TEXT("B")), FName(TEXT("Out")), FName(TEXT("F")), FName(TEXT("In"))));
    FString Error;
    // An edge from a node to itself is the shortest cycle, and it is refused although the pin
    // would accept another connection.
    EXPECT_FALSE(Graph->AddEdge(FName(TEXT("F")), FName(TEXT("Out")), FName(TEXT("F")), FName(TEXT("In")), &Error));
    EXPECT_TRUE(Error.Contains(TEXT("cycle")));
    ASSERT_NE(Graph->AddNode<UPCGTestSinglePinSettings>(FName(TEXT("S"))), nullptr);
    EXPECT_TRUE(Graph->AddEdge(FName(TEXT("A")), FName(TEXT("Out")), FName(TEXT("S")), FName(TEXT("Only"))));
    // A already occupies this pin. The limit is on the input side: A's output feeds both F and S.
    EXPECT_FALSE(Graph->AddEdge(FName(TEXT("B")), FName(TEXT("Out")), FName(TEXT("S")), FName(TEXT("Only")), &Error));
    EXPECT_TRUE(Error.Contains(TEXT("takes one connection")));
    // Five edges were tried and two refused, so a refused edge leaves nothing behind.
    EXPECT_EQ(Graph->GetEdges().Num(), 3);
    // A node may use an existing settings object itself.
    UPCGDensityFilterSettings* Shared = NewObject<UPCGDensityFilterSettings>();
    UPCGNode* SharedNode = Graph->AddNodeWithSettings(Shared, FName(TEXT("Shared")));
    ASSERT_NE(SharedNode, nullptr);
    EXPECT_EQ(SharedNode->Settings.Get(), Shared);
    // Null settings and an object of the bare settings base class are both refused with a null
    // node, and neither uses up an index.
    EXPECT_EQ(Graph->AddNodeWithSettings(nullptr, FName(TEXT("None"))), nullptr);
    EXPECT_EQ(Graph->AddNodeWithSettings(NewObject<UPCGSettings>(), FName(TEXT("Base"))), nullptr);
    // No output was named here, so the nodes without an outgoing edge count as outputs: A and B
    // feed others, which leaves F, S and Shared.
    EXPECT_EQ(Graph->GetOutputNodes(), (TArray<int32>{2, 3, 4}));
}
