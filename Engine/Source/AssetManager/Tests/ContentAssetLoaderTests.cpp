/*
 * Writes small JSON files into a temporary content folder and checks what comes back when they are
 * loaded by soft path or listed by a scan. No engine loop runs here: LoadObject and LoadClass
 * finish within the call, so results can be checked at once. A file with "Class" gives an object,
 * one with "ParentClass" gives a class whose path ends in _C. Faults show up as null results,
 * default values or log messages, which is why many tests start a log capture before they load.
 */
#include "AssetManagerTestTypes.h"

#include "Engine/ContentAssetLoader.h"
#include "Logging/LogCapture.h"
#include "UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

TEST(ContentAssetLoader, LoadsAnObjectWithItsPropertiesAtItsSoftPath)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Items/Lantern"), UAssetTestItem::StaticClass(), TEXT("\"Weight\": 7, \"Label\": \"Brass lantern\""));

    UAssetTestItem* Lantern = LoadObject<UAssetTestItem>(nullptr, TEXT("/Game/Items/Lantern.Lantern"));
    ASSERT_NE(Lantern, nullptr);
    // The class default is 1, so 7 proves that the value came from the file.
    EXPECT_EQ(Lantern->Weight, 7);
    EXPECT_EQ(Lantern->Label, FString(TEXT("Brass lantern")));
    EXPECT_EQ(Lantern->GetPathName(), FString(TEXT("/Game/Items/Lantern.Lantern")));
    // RF_WasLoaded tells an object read from content from one made with NewObject.
    EXPECT_TRUE(Lantern->HasAnyFlags(RF_WasLoaded));
    // A second load finds the object in memory; a soft path resolves it.
    EXPECT_EQ(LoadObject<UAssetTestItem>(nullptr, TEXT("/Game/Items/Lantern.Lantern")), Lantern);
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/Items/Lantern.Lantern")).ResolveObject(), Lantern);
}

TEST(ContentAssetLoader, ReferencesToOtherAssetsLoadThemToo)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Data/Target"), UAssetTestPlainData::StaticClass(), TEXT("\"Count\": 3"));
    Content.WriteObject(TEXT("Data/Pointer"), UAssetTestPlainData::StaticClass(), TEXT("\"Other\": \"/Game/Data/Target.Target\""));
    // A reference back to the asset finds the object being loaded; a content class that derives from
    // itself gets no class rather than loading without end.
    Content.WriteObject(TEXT("Data/Loop"), UAssetTestPlainData::StaticClass(), TEXT("\"Other\": \"/Game/Data/Loop.Loop\""));
    Content.Write(TEXT("Data/Circle"), TEXT("{ \"ParentClass\": \"/Game/Data/Circle.Circle_C\" }"));

    UAssetTestPlainData* Pointer = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Data/Pointer.Pointer"));
    ASSERT_NE(Pointer, nullptr);
    // Other is declared as a plain UObject pointer, so the cast also checks that the path led to
    // an object of the right class.
    UAssetTestPlainData* Target = Cast<UAssetTestPlainData>(Pointer->Other.Get());
    ASSERT_NE(Target, nullptr);
    EXPECT_EQ(Target->Count, 3);

    FLogCapture Capture;
    UAssetTestPlainData* Loop = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Data/Loop.Loop"));
    ASSERT_NE(Loop, nullptr);
    // This works only if the object can be found under its path before its properties are read.
    // Otherwise the reference would start a second load of the same file.
    EXPECT_EQ(Loop->Other.Get(), Loop);
    // A class needs its parent before it can be made, so the circle can't be closed the way an
    // object's reference to itself can. The result is null and a message in the log.
    EXPECT_EQ(LoadClass<UObject>(nullptr, TEXT("/Game/Data/Circle.Circle_C")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("/Game/Data/Circle.Circle_C refers to itself while it loads")));
}

TEST(ContentAssetLoader, ContentClassesDeriveFromTheirParentWithTheirOwnDefaults)
{
    FTempContent Content;
    Content.Write(TEXT("Classes/HeavyItem"),
                  FString::Printf(TEXT("{ \"ParentClass\": \"%s\", \"Properties\": { \"Weight\": 40 } }"),
                                  *UAssetTestItem::StaticClass()->GetPathName()));

    // The file is HeavyItem.json, but the class is asked for as HeavyItem_C. LoadClass also
    // requires it to derive from UAssetTestItem.
    UClass* Heavy = LoadClass<UAssetTestItem>(nullptr, TEXT("/Game/Classes/HeavyItem.HeavyItem_C"));
    ASSERT_NE(Heavy, nullptr);
    EXPECT_TRUE(Heavy->IsChildOf(UAssetTestItem::StaticClass()));
    // A class from content counts as not native and carries the blueprint flag, which lets other
    // code tell it from its C++ parent.
    EXPECT_FALSE(Heavy->IsNative());
    EXPECT_TRUE(Heavy->HasAnyClassFlags(CLASS_CompiledFromBlueprint));
    UAssetTestItem* Instance = NewObject<UAssetTestItem>(GetTransientPackage(), Heavy);
    ASSERT_NE(Instance, nullptr);
    // The new object starts from the defaults of Heavy, so Weight is 40 and not the 1 of the
    // native parent.
    EXPECT_EQ(Instance->Weight, 40);
    // The class file is not an object asset under the plain name.
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Classes/HeavyItem.HeavyItem")), nullptr);
}

TEST(ContentAssetLoader, OnlySafeContentPathsReachTheDisk)
{
    FTempContent Content;
    Content.WriteObject(TEXT("Safe/Thing"), UAssetTestPlainData::StaticClass());
    const FString ContentDir = FPaths::ProjectContentDir();
    // The object path and the class path with _C map to the same file. Whether it holds an object
    // or a class is decided by what is in it.
    EXPECT_EQ(FContentAssetLoader::GetAssetFilePath(TEXT("/Game/Safe/Thing.Thing")), FPaths::Combine(ContentDir, TEXT("Safe/Thing.json")));
    EXPECT_EQ(FContentAssetLoader::GetAssetFilePath(TEXT("/Game/Safe/Thing.Thing_C")), FPaths::Combine(ContentDir, TEXT("Safe/Thing.json")));

    // Safe/Thing.json exists, so forms such as /Game/Safe/Thing.Other are refused for the way they
    // are written and not for want of a file.
    const TCHAR* Rejected[] = {
        TEXT("/Game/../Secret.Secret"),        // leaves the content folder
        TEXT("/Game/Safe/../../Secret.Secret"),
        TEXT("/Game/./Safe/Thing.Thing"),      // "." segment
        TEXT("/Game//Thing.Thing"),            // empty segment
        TEXT("/Game/Safe\\Thing.Thing"),       // another separator
        TEXT("/Engine/Safe/Thing.Thing"),      // not the game's content
        TEXT("/Game/Safe/Thing.Other"),        // object name is not the asset's
        TEXT("/Game/Safe/Thing"),              // no object name
        TEXT("/Game/Safe/Thing."),
        TEXT("/Game/.Thing"),
        TEXT("/Game/Maps/Arena.Arena"),        // maps are the map loader's
    };
    for (const TCHAR* Path : Rejected)
    {
        // An empty result means that the path was refused. It is checked apart from LoadAsset,
        // which would also give null for a file that is merely absent.
        EXPECT_TRUE(FContentAssetLoader::GetAssetFilePath(Path).IsEmpty()) << Path;
        EXPECT_EQ(FContentAssetLoader::LoadAsset(Path), nullptr) << Path;
    }
}

TEST(ContentAssetLoader, UnreadableAssetsGiveNoObjectWithAWarning)
{
    FTempContent Content;
    Content.Write(TEXT("Bad/NotJson"), TEXT("this is not json"));
    // Valid JSON, but with neither "Class" nor "ParentClass" there is nothing to make an object
    // from.
    Content.Write(TEXT("Bad/NoClass"), TEXT("{ \"Properties\": {} }"));
    Content.Write(TEXT("Bad/UnknownClass"), TEXT("{ \"Class\": \"/Script/Nowhere.NoSuchClass\" }"));
    // Two different faults in one file: Count is an int32 that gets an array, and Missing names a
    // property the class does not have.
    Content.WriteObject(TEXT("Bad/OddProperty"), UAssetTestPlainData::StaticClass(), TEXT("\"Count\": [1, 2], \"Missing\": 1"));

    // One capture serves all the loads below, so each expected message contains the name of the
    // file, class or property it belongs to.
    FLogCapture Capture;
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/NotJson.NotJson")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("NotJson.json is not a JSON object"), ELogVerbosity::Warning));
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/NoClass.NoClass")), nullptr);
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/UnknownClass.UnknownClass")), nullptr);
    EXPECT_TRUE(Capture.Contains(TEXT("/Script/Nowhere.NoSuchClass is not a class assets can be made of"), ELogVerbosity::Warning));
    // There is no such file at all, which gives the same null as a file that can't be read.
    EXPECT_EQ(LoadObject<UObject>(nullptr, TEXT("/Game/Bad/Missing.Missing")), nullptr);

    // Properties that cannot be read are skipped; the asset still loads.
    UAssetTestPlainData* Odd = LoadObject<UAssetTestPlainData>(nullptr, TEXT("/Game/Bad/OddProperty.OddProperty"));
    ASSERT_NE(Odd, nullptr);
    // The array is not applied even in part, so Count keeps its default of 0.
    EXPECT_EQ(Odd->Count, 0);
    EXPECT_TRUE(Capture.Contains(TEXT("has no property Missing"), ELogVerbosity::Warning));
    EXPECT_TRUE(Capture.Contains(TEXT("the value of Count could not be read"), ELogVerbosity::Warning));
}

TEST(ContentAssetLoader, ScanListsAssetsInPathOrderWithoutLoadingThemAndSkipsMaps)
{
    FTempContent Content;
    // Written out of path order, so the order checked below has to come from the scan and not from
    // the time the files were made.
    Content.WriteObject(TEXT("B/Second"), UAssetTestItem::StaticClass());
    Content.WriteObject(TEXT("A/First"), UAssetTestPlainData::StaticClass());
    // Cut off in the middle of an array, so it can't be parsed. The scan leaves it out and goes on
    // with the rest.
    Content.Write(TEXT("A/Broken"), TEXT("[1, 2"));
    Content.Write(TEXT("Maps/Arena"), TEXT("{ \"Actors\": [] }"));
    Content.Write(TEXT("C/Kind"), FString::Printf(TEXT("{ \"ParentClass\": \"%s\" }"), *UAssetTestItem::StaticClass()->GetPathName()));

    const TArray<FContentAssetLoader::FAssetHeader> Headers = FContentAssetLoader::ScanContent();
    // Five files give three headers: Broken is unreadable and Arena lies under Maps.
    ASSERT_EQ(Headers.Num(), 3);
    EXPECT_EQ(Headers[0].ObjectPath, FString(TEXT("/Game/A/First.First")));
    EXPECT_EQ(Headers[0].Class, UAssetTestPlainData::StaticClass());
    EXPECT_EQ(Headers[1].ObjectPath, FString(TEXT("/Game/B/Second.Second")));
    EXPECT_EQ(Headers[1].AssetName, FName(TEXT("Second")));
    EXPECT_EQ(Headers[2].ObjectPath, FString(TEXT("/Game/C/Kind.Kind_C")));
    EXPECT_TRUE(Headers[2].bIsClassAsset);
    // For a class asset the header names the class it derives from, not Kind_C, which the scan has
    // not made.
    EXPECT_EQ(Headers[2].Class, UAssetTestItem::StaticClass());
    // ResolveObject only looks in memory, so null shows that listing an asset did not load it.
    EXPECT_EQ(FSoftObjectPath(TEXT("/Game/B/Second.Second")).ResolveObject(), nullptr);
}

namespace
{
// Returned by value: the characters reached through the * operator live until the end of the full
// expression, long enough for Printf to copy them.
FString NodeClass() { return UAssetTestNode::StaticClass()->GetPathName(); }
FString LeafClass() { return UAssetTestLeafNode::StaticClass()->GetPathName(); }
}

TEST(ContentAssetLoader, InlineObjectsAreMadeInsideTheObjectHoldingThemAndMayReferToEachOther)
{
    // The five class names fill the text in order: First is a node, its child Inner a leaf, Second
    // a leaf, the unnamed one a node and Edge a node.
    FTempContent Content;
    // Root refers to a node written later in the file; the leaf's Next refers to an object nested
    // two levels down; the edge's target sits in a struct member.
    Content.WriteObject(TEXT("Graphs/Tree"), UAssetTestGraph::StaticClass(), FString::Printf(TEXT(
        "\"Root\": \"/Game/Graphs/Tree.Tree:First\","
        "\"Nodes\": ["
        "  { \"Class\": \"%s\", \"Name\": \"First\", \"Properties\": { \"Value\": 1, \"Next\": \"/Game/Graphs/Tree.Tree:Second\","
        "      \"Children\": [ { \"Class\": \"%s\", \"Name\": \"Inner\", \"Properties\": { \"Value\": 11 } } ] } },"
        "  { \"Class\": \"%s\", \"Name\": \"Second\", \"Properties\": { \"Value\": 2, \"Next\": \"/Game/Graphs/Tree.Tree:First.Inner\" } },"
        "  { \"Class\": \"%s\" }"
        "],"
        "\"Edges\": [ { \"Target\": { \"Class\": \"%s\", \"Name\": \"Edge\", \"Properties\": { \"Value\": 5 } }, \"Weight\": 3 } ]"),
        *NodeClass(), *LeafClass(), *LeafClass(), *NodeClass(), *NodeClass()));

    UAssetTestGraph* Graph = LoadObject<UAssetTestGraph>(nullptr, TEXT("/Game/Graphs/Tree.Tree"));
    ASSERT_NE(Graph, nullptr);
    ASSERT_EQ(Graph->Nodes.Num(), 3);
    UAssetTestNode* First = Graph->Nodes[0];
    UAssetTestNode* Second = Graph->Nodes[1];
    ASSERT_NE(First, nullptr);
    ASSERT_NE(Second, nullptr);
    // The third entry has only a class. It still has to be made and must keep its place in the
    // array.
    ASSERT_NE(Graph->Nodes[2], nullptr);
    // Root stands before Nodes in the file and names First by path. Both must be one object, so
    // the reference can't be settled until the inline objects have been made.
    EXPECT_EQ(Graph->Root.Get(), First);
    // An object written in an array of the asset has the asset as its outer, whereas one written
    // in another inline object's property has that object, as Inner shows.
    EXPECT_EQ(First->GetOuter(), Graph);
    EXPECT_EQ(First->Value, 1);
    EXPECT_EQ(First->Next.Get(), Second);
    EXPECT_TRUE(Second->IsA<UAssetTestLeafNode>());
    ASSERT_EQ(First->Children.Num(), 1);
    UAssetTestNode* Inner = First->Children[0];
    ASSERT_NE(Inner, nullptr);
    EXPECT_EQ(Inner->GetOuter(), First);
    EXPECT_EQ(Inner->Value, 11);
    // The path Tree:First.Inner goes through First to its child, so it reaches an object that is
    // not held directly by the asset.
    EXPECT_EQ(Second->Next.Get(), Inner);
    // A colon separates the asset from its inner objects, and further levels are joined by dots.
    // References in the files use the same form.
    EXPECT_EQ(Inner->GetPathName(), FString(TEXT("/Game/Graphs/Tree.Tree:First.Inner")));
    // An unnamed object gets a name of its own; every object is loaded.
    EXPECT_EQ(Graph->Nodes[2]->GetOuter(), Graph);
    EXPECT_FALSE(Graph->Nodes[2]->GetName().IsEmpty());
    // Get() turns the last entry into a raw pointer, since every element of the braced list must
    // have the same type.
    for (UAssetTestNode* Node : {First, Second, Inner, Graph->Nodes[2].Get()})
    {
        // bPostLoaded is set by PostLoad alone, so this shows that inline objects get the call as
        // well as the asset that holds them.
        EXPECT_TRUE(Node->bPostLoaded) << *Node->GetName();
        EXPECT_TRUE(Node->HasAnyFlags(RF_WasLoaded)) << *Node->GetName();
    }
    ASSERT_EQ(Graph->Edges.Num(), 1);
    ASSERT_NE(Graph->Edges[0].Target, nullptr);
    // The edge is a struct and can't be an outer, so its target belongs to the graph itself.
    EXPECT_EQ(Graph->Edges[0].Target->GetOuter(), Graph);
    EXPECT_EQ(Graph->Edges[0].Target->Value, 5);
    EXPECT_EQ(Graph->Edges[0].Weight, 3);
}

TEST(ContentAssetLoader, ContentClassDefaultsMayHoldInlineObjects)
{
    FTempContent Content;
    Content.Write(TEXT("Classes/Forest"),
                  FString::Printf(TEXT("{ \"ParentClass\": \"%s\", \"Properties\": { \"Root\": { \"Class\": \"%s\", \"Properties\": { \"Value\": 9 } } } }"),
                                  *UAssetTestGraph::StaticClass()->GetPathName(), *NodeClass()));
    UClass* Forest = LoadClass<UAssetTestGraph>(nullptr, TEXT("/Game/Classes/Forest.Forest_C"));
    ASSERT_NE(Forest, nullptr);
    // The values under "Properties" of a class file end up in the class default object, so that is
    // where the inline node is looked for.
    const UAssetTestGraph* Defaults = Cast<UAssetTestGraph>(Forest->GetDefaultObject());
    ASSERT_NE(Defaults, nullptr);
    ASSERT_NE(Defaults->Root, nullptr);
    EXPECT_EQ(Defaults->Root->Value, 9);
    // The node belongs to the default object and not to the class, just as the nodes of a loaded
    // graph belong to the graph.
    EXPECT_EQ(Defaults->Root->GetOuter(), Defaults);
}

TEST(ContentAssetLoader, BadInlineObjectsRefuseTheWholeAssetNamingFileAndProperty)
{
    struct FCase
    {
        // Also used as the file and asset name, so labels must be unique, plain names.
        const TCHAR* Label;
        FString Properties;
        FString Expected; // the error after "<file>: "
    };
    const FString Graph = UAssetTestGraph::StaticClass()->GetPathName();
    // An expected text starts with the way to the faulty value: a dot for a property, an index for
    // an array element. Names clash without regard to case, as Twin and twin do. DeepFault has a
    // fault in each of two elements and expects the report for Nodes[0]. NestedFault drops the
    // empty first element, so the report goes down to Nodes[0].Children[0].Next.
    const FCase Cases[] = {
        {TEXT("NoClass"), TEXT("\"Root\": { \"Properties\": {} }"), TEXT("Root: an inline object needs a \"Class\"")},
        {TEXT("ClassNotString"), TEXT("\"Root\": { \"Class\": 4 }"), TEXT("Root: an inline object needs a \"Class\"")},
        {TEXT("UnknownClass"), TEXT("\"Nodes\": [ { \"Class\": \"/Script/Nowhere.NoNode\" } ]"),
         TEXT("Nodes[0]: /Script/Nowhere.NoNode is not a class inline objects can be made of")},
        {TEXT("AbstractClass"), FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\" }"), *UAssetTestAbstractNode::StaticClass()->GetPathName()),
         FString::Printf(TEXT("Root: %s is not a class inline objects can be made of"), *UAssetTestAbstractNode::StaticClass()->GetPathName())},
        {TEXT("WrongClass"), FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\" }"), *UAssetTestPlainData::StaticClass()->GetPathName()),
         FString::Printf(TEXT("Root: %s is not a AssetTestNode"), *UAssetTestPlainData::StaticClass()->GetPathName())},
        {TEXT("BadName"), FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Name\": \"a.b\" }"), *NodeClass()),
         TEXT("Root: the \"Name\" of an inline object must be a plain name")},
        {TEXT("DuplicateName"),
         FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Name\": \"Twin\" }, \"Nodes\": [ { \"Class\": \"%s\", \"Name\": \"twin\" } ]"), *NodeClass(), *NodeClass()),
         TEXT("Nodes[0]: another inline object is named twin")},
        {TEXT("PropertiesNotObject"), FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Properties\": [1] }"), *NodeClass()),
         TEXT("Root: the \"Properties\" of an inline object must be an object")},
        {TEXT("UnknownMember"), FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Title\": \"Root\" }"), *NodeClass()),
         TEXT("Root: an inline object has no member \"Title\"")},
        {TEXT("SoftReference"),
         FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Properties\": { \"Soft\": { \"Class\": \"%s\" } } }"), *NodeClass(), *NodeClass()),
         TEXT("Root.Soft: takes a path, not an inline object")},
        {TEXT("DeepFault"),
         FString::Printf(TEXT("\"Nodes\": [ {}, { \"Class\": \"%s\", \"Name\": \"Outer\", \"Properties\": { \"Children\": [ { \"Class\": \"%s\", \"Properties\": { \"Next\": { \"Name\": \"X\" } } } ] } } ]"),
                         *NodeClass(), *LeafClass()),
         TEXT("Nodes[0]: an inline object needs a \"Class\"")},
        {TEXT("NestedFault"),
         FString::Printf(TEXT("\"Nodes\": [ { \"Class\": \"%s\", \"Name\": \"Outer\", \"Properties\": { \"Children\": [ { \"Class\": \"%s\", \"Properties\": { \"Next\": { \"Name\": \"X\" } } } ] } } ]"),
                         *NodeClass(), *LeafClass()),
         TEXT("Nodes[0].Children[0].Next: an inline object needs a \"Class\"")},
    };
    FTempContent Content;
    // Every file carries the name of its case, so the loads below can't find an object left by
    // another one.
    for (const FCase& Case : Cases) Content.WriteObject(FString(TEXT("Bad/")) + Case.Label, UAssetTestGraph::StaticClass(), Case.Properties);
    // The control: the same kind of file, well formed, loads.
    Content.WriteObject(TEXT("Bad/Control"), UAssetTestGraph::StaticClass(),
                        FString::Printf(TEXT("\"Root\": { \"Class\": \"%s\", \"Name\": \"Twin\", \"Properties\": { \"Children\": [ { \"Class\": \"%s\", \"Name\": \"Twin\" } ] } }"),
                                        *NodeClass(), *LeafClass()));

    for (const FCase& Case : Cases)
    {
        // A new capture for each case, so that a message from an earlier one can't satisfy the
        // check.
        FLogCapture Capture;
        const FString Path = FString::Printf(TEXT("/Game/Bad/%s.%s"), Case.Label, Case.Label);
        EXPECT_EQ(LoadObject<UAssetTestGraph>(nullptr, *Path), nullptr) << Case.Label;
        // A refused asset must not stay behind half built, or a later load would find it in memory
        // and return it as if it were good.
        EXPECT_EQ(StaticFindObject(nullptr, nullptr, *Path), nullptr) << Case.Label;
        // Builds the full path of the file the way the message prints it, so the check covers the
        // file name as well as the property.
        const FString File = FPaths::Combine(FPaths::ProjectContentDir(), FString(TEXT("Bad/")) + Case.Label + TEXT(".json"));
        // These faults are errors and refuse the asset, whereas an unknown or unreadable plain
        // property is a warning and is skipped.
        EXPECT_TRUE(Capture.Contains(File + TEXT(": ") + Case.Expected, ELogVerbosity::Error)) << Case.Label << ": " << *Case.Expected;
    }
    FLogCapture Capture;
    UAssetTestGraph* Control = LoadObject<UAssetTestGraph>(nullptr, TEXT("/Game/Bad/Control.Control"));
    ASSERT_NE(Control, nullptr);
    ASSERT_NE(Control->Root, nullptr);
    ASSERT_EQ(Control->Root->Children.Num(), 1);
    // The same name under another outer is no clash.
    EXPECT_EQ(Control->Root->Children[0]->GetName(), FString(TEXT("Twin")));
    // Shows that the errors above come from the faults and not from inline objects as such.
    EXPECT_FALSE(Capture.Contains(TEXT("Control.json"), ELogVerbosity::Error));
}
