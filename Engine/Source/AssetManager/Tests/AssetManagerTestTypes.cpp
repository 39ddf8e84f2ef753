/*
 * Registers the test classes and the edge struct with reflection, so that asset files can name the
 * classes and set the listed members under "Properties" by these names.
 */
#include "AssetManagerTestTypes.h"

#include "UObject/ReflectionBuilder.h"

IMPLEMENT_CLASS(UAssetTestItem)
    .Property("Weight", &ThisClass::Weight, CPF_Edit)
    .Property("Label", &ThisClass::Label, CPF_Edit)
    .Property("Related", &ThisClass::Related, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestRecipe);

IMPLEMENT_CLASS(UAssetTestTaggedItem)
    .Property("IdType", &ThisClass::IdType, CPF_Edit)
    .Property("IdName", &ThisClass::IdName, CPF_Edit)
    .Property("Other", &ThisClass::Other, CPF_Edit)
    .Property("Others", &ThisClass::Others, CPF_Edit)
    .Property("Related", &ThisClass::Related, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestPlainData)
    .Property("Count", &ThisClass::Count, CPF_Edit)
    .Property("Other", &ThisClass::Other, CPF_Edit);

// bPostLoaded has no entry here, so an asset file can't set it by name. When a test finds it true,
// PostLoad has run.
IMPLEMENT_CLASS(UAssetTestNode)
    .Property("Value", &ThisClass::Value, CPF_Edit)
    .Property("Next", &ThisClass::Next, CPF_Edit)
    .Property("Children", &ThisClass::Children, CPF_Edit | CPF_InstancedReference)
    .Property("Soft", &ThisClass::Soft, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestLeafNode);

// The abstract mark is what the loader tests rely on when they expect an inline object of this
// class to be refused.
IMPLEMENT_CLASS(UAssetTestAbstractNode).Abstract();

IMPLEMENT_STRUCT(FAssetTestEdge)
    .Property("Target", &ThisStruct::Target, CPF_Edit)
    .Property("Weight", &ThisStruct::Weight, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestGraph)
    .Property("Root", &ThisClass::Root, CPF_Edit | CPF_InstancedReference)
    .Property("Nodes", &ThisClass::Nodes, CPF_Edit | CPF_InstancedReference)
    .Property("Edges", &ThisClass::Edges, CPF_Edit);

IMPLEMENT_CLASS(UAssetTestManager);
