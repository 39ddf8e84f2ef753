// A user widget's tree: made once when the widget is initialized, with the content's OnInitialized
// run after it; the widgets the tree constructs, found by name and visited from the root through
// panels.

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/CanvasPanel.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "UObject/GarbageCollection.h"
#include "UObject/ReflectionBuilder.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Content that builds its widgets when it is initialized: a column with a title and a line.
class UTwTreeTestWidget : public UUserWidget
{
    DECLARE_CLASS(UTwTreeTestWidget, UUserWidget)

public:
    UTwTreeTestWidget() = default;
    void OnInitialized_Implementation() override
    {
        ++Runs;
        bHadTree = WidgetTree != nullptr;
        UVerticalBox* Column = WidgetTree->ConstructWidget<UVerticalBox>(UVerticalBox::StaticClass(), FName(TEXT("Column")));
        WidgetTree->RootWidget = Column;
        for (const TCHAR* Name : {TEXT("Title"), TEXT("Line")})
        {
            UTextBlock* Text = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(Name));
            Text->SetText(FText::FromString(Name));
            Column->AddChild(Text);
        }
    }
    int32 Runs = 0;
    bool bHadTree = false;
};
IMPLEMENT_CLASS(UTwTreeTestWidget);

namespace
{
TEST(WidgetTree, InitializingMakesTheTreeOnceAndRunsTheContentAfterIt)
{
    UTwTreeTestWidget* Widget = NewObject<UTwTreeTestWidget>();
    Widget->AddToRoot();
    EXPECT_FALSE(Widget->IsInitialized());
    EXPECT_EQ(Widget->WidgetTree, nullptr);
    EXPECT_TRUE(Widget->Initialize());
    EXPECT_FALSE(Widget->Initialize()) << "once only";
    EXPECT_EQ(Widget->Runs, 1);
    EXPECT_TRUE(Widget->bHadTree);
    ASSERT_NE(Widget->WidgetTree, nullptr);
    EXPECT_EQ(Widget->WidgetTree->GetOuter(), Widget);

    // The tree keeps what it made: the widgets live as long as the widget does.
    const TWeakObjectPtr<UWidget> Title(Widget->WidgetTree->FindWidget(FName(TEXT("Title"))));
    CollectGarbage();
    ASSERT_TRUE(Title.IsValid());
    TArray<FString> Visited;
    Widget->WidgetTree->ForEachWidget([&](UWidget& Each) {
        const UTextBlock* Text = Cast<UTextBlock>(&Each);
        Visited.Add(Text ? Text->GetText().ToString() : Each.GetClass()->GetName());
    });
    EXPECT_EQ(Visited, (TArray<FString>{TEXT("VerticalBox"), TEXT("Title"), TEXT("Line")}));
    Widget->RemoveFromRoot();
}

// Widgets only, of a class that can be made; a name already taken gets a unique one.
TEST(WidgetTree, ConstructWidgetMakesWidgetsOfConcreteClassesUnderUniqueNames)
{
    UWidgetTree* Tree = NewObject<UWidgetTree>();
    struct FCase
    {
        UClass* Class;
        bool bMade;
    };
    const FCase Cases[] = {
        {UTextBlock::StaticClass(), true},
        {UCanvasPanel::StaticClass(), true},
        {UObject::StaticClass(), false},
        {nullptr, false},
    };
    for (const FCase& Case : Cases)
    {
        SCOPED_TRACE(Case.Class ? TCHAR_TO_UTF8(*Case.Class->GetName()) : "no class");
        UWidget* Made = Tree->ConstructWidget(Case.Class, FName(TEXT("Made")));
        EXPECT_EQ(Made != nullptr, Case.bMade);
        EXPECT_TRUE(Made == nullptr || Made->IsA(Case.Class));
    }
    ASSERT_EQ(Tree->AllWidgets.Num(), 2);
    EXPECT_EQ(Tree->AllWidgets[0]->GetFName(), FName(TEXT("Made")));
    EXPECT_NE(Tree->AllWidgets[1]->GetFName(), FName(TEXT("Made"))) << "the second one took a name of its own";
    EXPECT_EQ(Tree->FindWidget(FName(TEXT("Made"))), Tree->AllWidgets[0]);
    EXPECT_EQ(Tree->FindWidget(FName(TEXT("Missing"))), nullptr);
    int32 Visits = 0;
    Tree->ForEachWidget([&](UWidget&) { ++Visits; });
    EXPECT_EQ(Visits, 0) << "nothing without a root";

    // A user widget comes made whole, with its own tree and content.
    auto* Nested = Cast<UTwTreeTestWidget>(Tree->ConstructWidget(UTwTreeTestWidget::StaticClass(), FName(TEXT("Nested"))));
    ASSERT_NE(Nested, nullptr);
    EXPECT_TRUE(Nested->IsInitialized());
    EXPECT_EQ(Nested->Runs, 1);
    EXPECT_EQ(Tree->FindWidget(FName(TEXT("Nested"))), Nested);
}
}
