#pragma once

#include "CoreMinimal.h"
#include "PCGSettings.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"

class FJsonObject;

// A node of a graph: its settings and its title.
class UPCGNode : public UObject
{
    DECLARE_CLASS(UPCGNode, UObject)

public:
    TObjectPtr<UPCGSettings> Settings;
    FName NodeTitle;

    const UPCGSettings* GetSettings() const { return Settings; }
    bool HasInputPin(FName Label) const;
    bool HasOutputPin(FName Label) const;
};

struct FPCGEdge
{
    int32 FromNode = INDEX_NONE;
    FName FromPin;
    int32 ToNode = INDEX_NONE;
    FName ToPin;
};

// Nodes joined by edges from output pins to input pins. The graph's output is the output of its
// output node, or of every node without outgoing edges when none is named.
//
// JSON form (files under Content/, e.g. Content/PCG/Forest.json):
//   { "Nodes": [ { "Name": "Grid", "Class": "PCGCreatePointsGridSettings", "Settings": { "CellSize": 100 } }, ... ],
//     "Edges": [ { "From": "Grid", "FromPin": "Out", "To": "Filter", "ToPin": "In" } ],
//     "Output": "Filter" }
class UPCGGraph : public UObject
{
    DECLARE_CLASS(UPCGGraph, UObject)

public:
    const TArray<TObjectPtr<UPCGNode>>& GetNodes() const { return Nodes; }
    const TArray<FPCGEdge>& GetEdges() const { return Edges; }
    int32 FindNodeIndex(FName Title) const;

    // Adds a node with new settings of the class; null when the class is not a settings class.
    UPCGNode* AddNodeOfClass(UClass* SettingsClass, FName Title);
    // Adds a node that uses the given settings object itself (not a copy); null without settings or
    // for the base settings class.
    UPCGNode* AddNodeWithSettings(UPCGSettings* Settings, FName Title);
    template <typename T>
    T* AddNode(FName Title)
    {
        UPCGNode* Node = AddNodeOfClass(T::StaticClass(), Title);
        return Node ? static_cast<T*>(Node->Settings.Get()) : nullptr;
    }
    // False (and nothing added) when a node or pin does not exist, an input pin that takes one
    // connection already has one, or the edge would close a cycle.
    bool AddEdge(FName FromNode, FName FromPin, FName ToNode, FName ToPin, FString* OutError = nullptr);
    void SetOutputNode(FName Title) { OutputNode = Title; }
    FName GetOutputNodeName() const { return OutputNode; }

    // Node indices in execution order (every node after the nodes feeding it; otherwise in the
    // order they were added).
    TArray<int32> GetExecutionOrder() const;
    // The nodes whose outputs are the graph's output.
    TArray<int32> GetOutputNodes() const;

    // Builds a graph from its JSON text. Null with OutError set on any fault: unknown class, a class
    // that is not a settings class, a settings member that does not fit its property, a duplicate
    // node name, or a bad edge.
    static UPCGGraph* LoadFromJson(const FString& JsonText, UObject* Outer, FName GraphName, FString& OutError);
    // Reads Content/<RelativePath> (under the project directory). The path must stay inside Content.
    static UPCGGraph* LoadFromContentFile(const FString& RelativePath, UObject* Outer, FString& OutError);

    static void AddReferencedObjects(UObject* InThis, class FReferenceCollector& Collector);

private:
    bool WouldCreateCycle(int32 From, int32 To) const;

    TArray<TObjectPtr<UPCGNode>> Nodes;
    TArray<FPCGEdge> Edges;
    FName OutputNode;
};
