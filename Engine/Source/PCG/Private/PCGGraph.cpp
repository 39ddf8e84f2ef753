/*
 * Builds a directed acyclic graph of nodes, call by call or from JSON text, and works out the
 * order in which to run it. Edges hold indices into Nodes, not pointers or names, so the order of
 * Nodes must not change once an edge exists. The JSON loader goes through the same AddNodeOfClass
 * and AddEdge checks as other callers; GetExecutionOrder relies on the cycle check made there.
 * Loading from a file guards the path, reads the text and hands it to LoadFromJson.
 */
#include "PCGGraph.h"

#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "JsonObjectConverter.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "UObject/GCObject.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

namespace
{
bool HasPin(const TArray<FPCGPinProperties>& Pins, FName Label)
{
    for (const FPCGPinProperties& Pin : Pins)
    {
        if (Pin.Label == Label) return true;
    }
    return false;
}

// The result points into Pins, so it holds only while the caller keeps that array alive and
// unchanged.
const FPCGPinProperties* FindPin(const TArray<FPCGPinProperties>& Pins, FName Label)
{
    for (const FPCGPinProperties& Pin : Pins)
    {
        if (Pin.Label == Label) return &Pin;
    }
    return nullptr;
}

// A settings class by its name, with or without the "U" prefix.
UClass* FindSettingsClass(const FString& Name)
{
    if (Name.IsEmpty()) return nullptr;
    // Tries the name as given, then with "U" in front, then with a leading "U" cut off: "UFoo" is
    // looked up as "UFoo", "UUFoo" and "Foo". The first class found wins.
    for (const FString& Candidate : {Name, FString(TEXT("U")) + Name, Name.StartsWith(TEXT("U")) ? Name.RightChop(1) : Name})
    {
        if (UClass* Found = FindFirstObject<UClass>(*Candidate)) return Found;
    }
    return nullptr;
}
}

bool UPCGNode::HasInputPin(FName Label) const
{
    // Pins are described by the settings object, so a node without settings has none.
    return Settings && HasPin(Settings->InputPinProperties(), Label);
}

bool UPCGNode::HasOutputPin(FName Label) const
{
    return Settings && HasPin(Settings->OutputPinProperties(), Label);
}

// Linear search by title. With equal titles the lowest index wins, and the two add methods accept
// a title already in use, so uniqueness is up to callers such as LoadFromJson.
int32 UPCGGraph::FindNodeIndex(FName Title) const
{
    for (int32 Index = 0; Index < Nodes.Num(); ++Index)
    {
        if (Nodes[Index]->NodeTitle == Title) return Index;
    }
    return INDEX_NONE;
}

UPCGNode* UPCGGraph::AddNodeOfClass(UClass* SettingsClass, FName Title)
{
    // The base settings class runs nothing: it is not a node of its own.
    if (!SettingsClass || !SettingsClass->IsChildOf(UPCGSettings::StaticClass()) || SettingsClass == UPCGSettings::StaticClass() ||
        SettingsClass->HasAnyClassFlags(CLASS_Abstract))
    {
        return nullptr;
    }
    // The graph becomes the outer of the settings object here, and of the node in
    // AddNodeWithSettings.
    UPCGNode* Node = AddNodeWithSettings(NewObject<UPCGSettings>(this, SettingsClass), Title);
    return Node;
}

UPCGNode* UPCGGraph::AddNodeWithSettings(UPCGSettings* Settings, FName Title)
{
    // Callers may bring their own settings object, whose class has not passed the test in
    // AddNodeOfClass.
    if (!Settings || Settings->GetClass() == UPCGSettings::StaticClass()) return nullptr;
    UPCGNode* Node = NewObject<UPCGNode>(this);
    Node->NodeTitle = Title;
    Node->Settings = Settings;
    Nodes.Add(Node);
    return Node;
}

// Walks forward from To, depth first. If From turns up, an edge From -> To would close a loop.
// With A -> B and B -> C in place, a new C -> A starts at A, goes on to B, reaches C and returns
// true. Both indices must be valid.
bool UPCGGraph::WouldCreateCycle(int32 From, int32 To) const
{
    // A path To -> ... -> From already exists?
    TArray<int32> Stack = {To};
    TArray<bool> Seen;
    Seen.Init(false, Nodes.Num());
    while (!Stack.IsEmpty())
    {
        const int32 Current = Stack.Pop();
        if (Current == From) return true;
        // Several edges can push the same node; expanding it once bounds the walk.
        if (Seen[Current]) continue;
        Seen[Current] = true;
        for (const FPCGEdge& Edge : Edges)
        {
            if (Edge.FromNode == Current) Stack.Add(Edge.ToNode);
        }
    }
    return false;
}

// The first check that fails writes OutError, if given, and leaves Edges as it was.
bool UPCGGraph::AddEdge(FName FromNode, FName FromPin, FName ToNode, FName ToPin, FString* OutError)
{
    auto Fail = [OutError](const FString& Message)
    {
        if (OutError) *OutError = Message;
        return false;
    };
    // Names become indices here. The lines below index Nodes with them directly, so INDEX_NONE has
    // to be turned away before the pins are looked at.
    const int32 From = FindNodeIndex(FromNode);
    const int32 To = FindNodeIndex(ToNode);
    if (From == INDEX_NONE) return Fail(FString::Printf("edge from unknown node '%s'", *FromNode.ToString()));
    if (To == INDEX_NONE) return Fail(FString::Printf("edge to unknown node '%s'", *ToNode.ToString()));
    if (!Nodes[From]->HasOutputPin(FromPin)) return Fail(FString::Printf("node '%s' has no output pin '%s'", *FromNode.ToString(), *FromPin.ToString()));
    // Held in a local because Input points into this array further down.
    const TArray<FPCGPinProperties> InputPins = Nodes[To]->Settings->InputPinProperties();
    const FPCGPinProperties* Input = FindPin(InputPins, ToPin);
    if (!Input) return Fail(FString::Printf("node '%s' has no input pin '%s'", *ToNode.ToString(), *ToPin.ToString()));
    // A pin for a single connection is full as soon as one edge ends on it, whichever node that
    // edge comes from.
    if (!Input->bAllowMultipleConnections)
    {
        for (const FPCGEdge& Edge : Edges)
        {
            if (Edge.ToNode == To && Edge.ToPin == ToPin)
                return Fail(FString::Printf("input pin '%s' of node '%s' takes one connection", *ToPin.ToString(), *ToNode.ToString()));
        }
    }
    // Tested last because it is the costliest check; comparing the indices first spares the walk
    // for a node wired to itself.
    if (From == To || WouldCreateCycle(From, To)) return Fail(FString::Printf("edge '%s' -> '%s' would close a cycle", *FromNode.ToString(), *ToNode.ToString()));
    Edges.Add(FPCGEdge{From, FromPin, To, ToPin});
    return true;
}

// Incoming counts the unmet edges into each node, and a node is ready at zero. With nodes 0, 1, 2
// and edges 2 -> 0 and 1 -> 0 the counts start at 2, 0, 0 and the order is 1, 2, 0.
TArray<int32> UPCGGraph::GetExecutionOrder() const
{
    TArray<int32> Order;
    TArray<int32> Incoming;
    Incoming.Init(0, Nodes.Num());
    // Two edges between the same pair of nodes count twice; the loop below also subtracts once per
    // edge, so the count still reaches zero.
    for (const FPCGEdge& Edge : Edges) ++Incoming[Edge.ToNode];
    TArray<bool> Done;
    Done.Init(false, Nodes.Num());
    // Always the lowest-index ready node next: the order depends only on the graph.
    while (Order.Num() < Nodes.Num())
    {
        int32 Next = INDEX_NONE;
        for (int32 Index = 0; Index < Nodes.Num(); ++Index)
        {
            if (!Done[Index] && Incoming[Index] == 0)
            {
                Next = Index;
                break;
            }
        }
        // Without this exit a cycle would loop forever; with it the order just comes back shorter
        // than Nodes.
        if (Next == INDEX_NONE) break;  // edges are checked for cycles when added
        Done[Next] = true;
        Order.Add(Next);
        for (const FPCGEdge& Edge : Edges)
        {
            if (Edge.FromNode == Next) --Incoming[Edge.ToNode];
        }
    }
    return Order;
}

// A named output node is the sole result. With no name set, or one that matches no node, the nodes
// without outgoing edges are the outputs, in index order.
TArray<int32> UPCGGraph::GetOutputNodes() const
{
    if (!OutputNode.IsNone())
    {
        const int32 Index = FindNodeIndex(OutputNode);
        if (Index != INDEX_NONE) return {Index};
    }
    TArray<int32> Result;
    for (int32 Index = 0; Index < Nodes.Num(); ++Index)
    {
        bool bHasOutgoing = false;
        for (const FPCGEdge& Edge : Edges) bHasOutgoing |= Edge.FromNode == Index;
        if (!bHasOutgoing) Result.Add(Index);
    }
    return Result;
}

// Failure returns null with the reason in OutError, and the half-built graph is not handed out.
// Nodes must be read before edges, because AddEdge looks up its ends among the nodes already
// added.
UPCGGraph* UPCGGraph::LoadFromJson(const FString& JsonText, UObject* Outer, FName GraphName, FString& OutError)
{
    TSharedPtr<FJsonObject> Root;
    if (!FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(JsonText), Root) || !Root)
    {
        OutError = TEXT("not a JSON object");
        return nullptr;
    }
    // Without an outer the graph lives in the transient package, which is not saved.
    UPCGGraph* Graph = NewObject<UPCGGraph>(Outer ? Outer : GetTransientPackage(), GraphName);
    const TArray<TSharedPtr<FJsonValue>>* NodeValues = nullptr;
    if (!Root->TryGetArrayField(TEXT("Nodes"), NodeValues))
    {
        OutError = TEXT("no \"Nodes\" array");
        return nullptr;
    }
    for (const TSharedPtr<FJsonValue>& Value : *NodeValues)
    {
        const TSharedPtr<FJsonObject>* NodeObject = nullptr;
        if (!Value || !Value->TryGetObject(NodeObject))
        {
            OutError = TEXT("a node is not an object");
            return nullptr;
        }
        FString Name;
        FString ClassName;
        (*NodeObject)->TryGetStringField(TEXT("Name"), Name);
        (*NodeObject)->TryGetStringField(TEXT("Class"), ClassName);
        // Edges and "Output" refer to nodes by name, so a name has to be present and unique.
        if (Name.IsEmpty() || Graph->FindNodeIndex(FName(*Name)) != INDEX_NONE)
        {
            OutError = FString::Printf("node name '%s' is empty or used twice", *Name);
            return nullptr;
        }
        // An unknown class gives null here, which AddNodeOfClass refuses just like a class that is
        // no settings class; both end in the same message.
        UClass* SettingsClass = FindSettingsClass(ClassName);
        UPCGNode* Node = Graph->AddNodeOfClass(SettingsClass, FName(*Name));
        if (!Node)
        {
            OutError = FString::Printf("node '%s': '%s' is not a settings class", *Name, *ClassName);
            return nullptr;
        }
        const TSharedPtr<FJsonObject>* SettingsObject = nullptr;
        // "Settings" is optional: a node without it keeps the values its class starts with.
        if ((*NodeObject)->TryGetObjectField(TEXT("Settings"), SettingsObject) &&
            !FJsonObjectConverter::JsonObjectToUStruct(ToSharedRef(*SettingsObject), SettingsClass, Node->Settings.Get()))
        {
            OutError = FString::Printf("node '%s': settings do not fit the properties of '%s'", *Name, *ClassName);
            return nullptr;
        }
    }
    const TArray<TSharedPtr<FJsonValue>>* EdgeValues = nullptr;
    // "Edges" is optional too; a graph of unconnected nodes is valid.
    if (Root->TryGetArrayField(TEXT("Edges"), EdgeValues))
    {
        for (const TSharedPtr<FJsonValue>& Value : *EdgeValues)
        {
            const TSharedPtr<FJsonObject>* EdgeObject = nullptr;
            if (!Value || !Value->TryGetObject(EdgeObject))
            {
                OutError = TEXT("an edge is not an object");
                return nullptr;
            }
            const FJsonObject& Edge = **EdgeObject;
            FString From;
            FString To;
            // These values stay when the JSON names no pin, so {"From": "A", "To": "B"} joins pin
            // "Out" of A to pin "In" of B.
            FString FromPin = TEXT("Out");
            FString ToPin = TEXT("In");
            Edge.TryGetStringField(TEXT("From"), From);
            Edge.TryGetStringField(TEXT("To"), To);
            Edge.TryGetStringField(TEXT("FromPin"), FromPin);
            Edge.TryGetStringField(TEXT("ToPin"), ToPin);
            if (!Graph->AddEdge(FName(*From), FName(*FromPin), FName(*To), FName(*ToPin), &OutError))
            {
                return nullptr;
            }
        }
    }
    FString Output;
    // A missing or empty "Output" leaves the choice to the fallback in GetOutputNodes.
    if (Root->TryGetStringField(TEXT("Output"), Output) && !Output.IsEmpty())
    {
        if (Graph->FindNodeIndex(FName(*Output)) == INDEX_NONE)
        {
            OutError = FString::Printf("output node '%s' does not exist", *Output);
            return nullptr;
        }
        Graph->SetOutputNode(FName(*Output));
    }
    return Graph;
}

UPCGGraph* UPCGGraph::LoadFromContentFile(const FString& RelativePath, UObject* Outer, FString& OutError)
{
    // Graph files come from content: refuse paths that leave the content folder.
    FString Relative = RelativePath;
    // Normalizing comes first so that the checks below see one kind of slash.
    FPaths::NormalizeFilename(Relative);
    // The test looks for two dots anywhere, so a plain file name such as "a..b.json" is refused as
    // well.
    if (Relative.IsEmpty() || !FPaths::IsRelative(Relative) || Relative.Contains(TEXT("..")))
    {
        OutError = FString::Printf("'%s' is not a path inside the content folder", *RelativePath);
        return nullptr;
    }
    const FString FullPath = FPaths::Combine(FPaths::ProjectContentDir(), Relative);
    FString Text;
    if (!FFileHelper::LoadFileToString(Text, *FullPath))
    {
        OutError = FString::Printf("cannot read '%s'", *FullPath);
        return nullptr;
    }
    // The graph is named after the file without folder or extension: "Graphs/Forest.json" gives
    // "Forest".
    return LoadFromJson(Text, Outer, FName(*FPaths::GetBaseFilename(Relative)), OutError);
}

// Nodes is not among the properties registered below, so it is reported by hand to keep the nodes
// alive as long as the graph.
void UPCGGraph::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
    UPCGGraph* This = static_cast<UPCGGraph*>(InThis);
    Collector.AddReferencedObjects(This->Nodes, This);
    Super::AddReferencedObjects(InThis, Collector);
}

IMPLEMENT_CLASS(UPCGNode)
    .Property("Settings", &ThisClass::Settings, CPF_None)
    .Property("NodeTitle", &ThisClass::NodeTitle, CPF_None);
IMPLEMENT_CLASS(UPCGGraph);
